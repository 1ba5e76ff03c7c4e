// Board rows as flowed text inside a block: options pick by a click on their
// text or beside it, quick sends show beside picks, the passage menu copies
// and quotes, a snapshot board keeps its options inactive, and renders of
// picked and changed options, light and dark.

#include "BoardFlowSamples.h"
#include "platform/DesktopColorScheme.h"
#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "support/RenderChecks.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using namespace halvery;
using namespace halvery::test;

namespace {

struct FlowShown
{
    int changes = 0;
    BoardBlockElement element;
    FlowShown(const BoardBlock &block, const BoardCellEnvironment &env, double width = 500)
        : element(BoardListBlock { QStringLiteral("block-0"), 0, false, block, {} }, env, [this] { ++changes; })
    {
        element.layOut(width);
    }
    // A point of the element whose hit carries `name`: the middle of the first
    // column of such points found scanning the rows.
    std::optional<QPointF> find(const QString &name, double width = 500) const
    {
        for (double y = 0; y < 600; y += 2)
            for (double x = 0; x < width; x += 4)
                if (element.hitTest(QPointF(x, y)).name == name) {
                    double bottom = y;
                    while (element.hitTest(QPointF(x, bottom + 1)).name == name)
                        ++bottom;
                    return QPointF(x, (y + bottom) / 2);
                }
        return std::nullopt;
    }
};

bool hasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

class BoardFlowViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A click on an option toggles its pick; the picked option then shows its
    // quick send, which sends the pick.
    void optionsPickByClickAndQuickSend()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        const std::optional<QPointF> onA = shown.find(QStringLiteral("board.pick.A"));
        QVERIFY(onA);
        const BoardElementHit hit = shown.element.hitTest(*onA);
        QCOMPARE(hit.help, QStringLiteral("Pick option A"));
        hit.action();
        QCOMPARE(f.state().draftPicks(), (QList<Pick> { Pick { QStringLiteral("A"), QString() } }));
        QVERIFY(shown.changes > 0);
        shown.element.layOut(500);
        QCOMPARE(shown.element.hitTest(*onA).help, QStringLiteral("Remove pick"));
        // The quick send sits at the right edge, on the option's first line.
        const std::optional<QPointF> send = shown.find(QStringLiteral("board.pick.send"));
        QVERIFY(send);
        QVERIFY(send->x() >= 500 - 28 - 8 - 1 && send->x() < 500 - 8);
        QVERIFY(shown.find(QStringLiteral("board.pick.B")));
        shown.element.hitTest(*onA).action();
        QVERIFY(f.state().draftPicks().isEmpty());
        shown.element.layOut(500);
        QVERIFY(!shown.find(QStringLiteral("board.pick.send")));
    }

    // Hovering an unpicked option shows its quick send; moving off hides it.
    void hoverShowsTheQuickSend()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        QVERIFY(!shown.find(QStringLiteral("board.pick.send")));
        const std::optional<QPointF> onA = shown.find(QStringLiteral("board.pick.A"));
        QVERIFY(onA);
        QVERIFY(shown.element.hover(*onA));
        QVERIFY(!shown.element.hover(*onA + QPointF(2, 0)));
        const std::optional<QPointF> send = shown.find(QStringLiteral("board.pick.send"));
        QVERIFY(send);
        QVERIFY(std::abs(send->y() - onA->y()) < 30);
        // Another layout keeps the hover; leaving clears it.
        shown.element.layOut(501);
        QVERIFY(shown.find(QStringLiteral("board.pick.send"), 501));
        QVERIFY(shown.element.hover(std::nullopt));
        QVERIFY(!shown.find(QStringLiteral("board.pick.send"), 501));
        // Over plain text no option is hovered.
        QVERIFY(!shown.element.hover(QPointF(40, 10)));
    }

    // Links in flowed text open; plain text does nothing on a click.
    void linksOpenAndTextIsInert()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        bool sawLink = false;
        for (double x = 0; x < 500 && !sawLink; x += 2) {
            const BoardElementHit hit = shown.element.hitTest(QPointF(x, 10));
            if (hit.link) {
                QCOMPARE(hit.link->toString(), QStringLiteral("https://example.com/ci"));
                QVERIFY(!hit.action);
                sawLink = true;
            }
        }
        QVERIFY(sawLink);
        QVERIFY(!shown.element.hitTest(QPointF(40, 10)).action);
        QVERIFY(shown.element.hitTest(QPointF(40, 10)).menu);
    }

    // On a read-only store or a snapshot board options neither toggle nor send.
    void optionsStayInactiveOnSnapshotsAndReadOnly()
    {
        FlowFixture f;
        f.state().setDraftPicks({ Pick { QStringLiteral("A"), QString() } });
        BoardCellEnvironment env = f.env();
        env.draw.isReadOnly = true; // a snapshot board
        FlowShown shown(flowBlock(), env);
        QVERIFY(!shown.find(QStringLiteral("board.pick.A")));
        QVERIFY(!shown.find(QStringLiteral("board.pick.send")));
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        FlowShown readOnly(flowBlock(), f.env());
        QVERIFY(!readOnly.find(QStringLiteral("board.pick.A")));
    }

    // The passage menu of a row: its entries, and copy and copy-command put
    // exactly their text on the clipboard.
    void passageMenuCopies()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        QWidget host;
        const std::optional<QPointF> onB = shown.find(QStringLiteral("board.pick.B"));
        QVERIFY(onB);
        // On the option's first line (between its rows no passage lies).
        const QPointF onItem(onB->x(), shown.element.findAnchors().value(QStringLiteral("find-b:l:4")) + 4);
        const BoardElementHit hit = shown.element.hitTest(onItem);
        QCOMPARE(hit.name, QStringLiteral("board.pick.B"));
        QVERIFY(hit.menu);
        hit.menu(QPoint(10, 10), &host);
        auto *menu = host.findChild<QMenu *>(QStringLiteral("board.passageMenu"));
        QVERIFY(menu);
        QStringList titles;
        for (QAction *action : menu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList { QStringLiteral("Quote in Message"), QStringLiteral("Copy Command"),
                             QStringLiteral("Copy") }));
        menu->actions().at(1)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("npm test --watch"));
        menu->actions().at(2)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Run `npm test --watch` while editing"));
        menu->close();
    }

    // Over a link the passage menu's "Copy" copies the link's target, not the paragraph.
    void passageMenuCopiesALink()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        std::optional<BoardElementHit> onLink;
        for (double y = 0; y < 60 && !onLink; y += 2)
            for (double x = 0; x < 500 && !onLink; x += 3)
                if (const BoardElementHit hit = shown.element.hitTest(QPointF(x, y)); hit.link)
                    onLink = hit;
        QVERIFY(onLink);
        QVERIFY(onLink->menu);
        QWidget host;
        onLink->menu(QPoint(10, 10), &host);
        auto *menu = host.findChild<QMenu *>(QStringLiteral("board.passageMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Copy"));
        menu->actions().last()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/ci"));
        menu->close();
    }

    void findAnchorsPerRow()
    {
        FlowFixture f;
        FlowShown shown(flowBlock(), f.env());
        const QHash<QString, double> anchors = shown.element.findAnchors();
        for (const int line : { 1, 3, 4, 5, 7, 9 })
            QVERIFY2(anchors.contains(QStringLiteral("find-b:l:%1").arg(line)), qPrintable(QString::number(line)));
        QVERIFY(anchors.value(QStringLiteral("find-b:l:3")) < anchors.value(QStringLiteral("find-b:l:4")));
        QVERIFY(anchors.value(QStringLiteral("find-b:l:4")) < anchors.value(QStringLiteral("find-b:l:9")));
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("checks");
        QTest::newRow("light 480") << false << 480 << false;
        QTest::newRow("dark 480") << true << 480 << true;
        QTest::newRow("light 1000") << false << 1000 << true;
        QTest::newRow("dark 1000") << true << 1000 << false;
    }
    void renders()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(bool, checks);
        MemoryAppearancePreferences appearance;
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        FlowFixture f;
        f.state().setDraftPicks({ Pick { QStringLiteral("B"), QString() } });
        BoardCellEnvironment env = f.env(dark);
        env.draw.changedLines = { 3, 7 };
        FlowShown shown(flowBlock(checks), env, width - 32);
        const double height = shown.element.layOut(width - 32);
        // The pointer over the first option.
        const std::optional<QPointF> onA = shown.find(QStringLiteral("board.pick.A"), width - 32);
        QVERIFY(onA);
        QVERIFY(shown.element.hover(*onA));
        QVERIFY(height > 150);
        QImage image(QSize(width, int(height) + 32) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(dark ? QColor(30, 30, 30) : Qt::white);
        {
            QPainter painter(&image);
            painter.translate(16, 16);
            shown.element.paint(painter);
        }
        QVERIFY(hasContent(image));
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(image.save(folder + QStringLiteral("/board-flow-options-%1-%2.png").arg(dark ? "dark" : "light").arg(width)));
        // Nothing is drawn outside the element's box.
        const QRectF drawn = inkBox(image, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        QVERIFY2(QRectF(16, 16, width - 32, height).adjusted(-3, -3, 3, 3).contains(drawn),
            qPrintable(QStringLiteral("drawn in %1,%2 %3x%4")
                           .arg(drawn.x())
                           .arg(drawn.y())
                           .arg(drawn.width())
                           .arg(drawn.height())));
        // The options line up: the same marker in the same place, the texts in one column,
        // whether picked, hovered or neither.
        QList<QList<InkRun>> options;
        for (const BoardAccessiblePart &part : shown.element.accessibleParts()) {
            if (part.identifier.startsWith(QStringLiteral("board.pick.")))
                options << firstLineRuns(image, part.frame.translated(16, 16), env.bodySize() * 1.2);
        }
        QCOMPARE(options.size(), 2);
        for (const QList<InkRun> &runs : std::as_const(options)) {
            QVERIFY(runs.size() >= 2 && options.first().size() >= 2);
            QVERIFY2(std::abs(runs[0].left - options.first()[0].left) <= 2, "markers apart");
            QVERIFY2(std::abs(runs[1].left - options.first()[1].left) <= 2, "texts apart");
        }
    }
};

HALVERY_TEST(BoardFlowViewTest);
#include "BoardFlowViewTest.moc"
