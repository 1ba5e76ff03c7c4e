// The painted chat list in its pane, offscreen in virtual time: following the end while
// rows stream in, holding the place while rows above re-measure or the width changes,
// cell reuse, stale preparations, the wheel chain over an inner box, selection and
// copying, row reveals and chat focus (the buttons and pointer conveniences:
// ChatListInputTest).

#include "ChatListFixture.h"
#include "store/diagnostics/PerfSignpost.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatGlyphWarmUp.h"
#include "ui/chat/list/ChatMessageCell.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/list/WorkingRow.h"
#include "ui/chat/rows/ChatRowReveal.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolRowCell.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

namespace {

ChatItem bashItem(const QString &id, const QString &result)
{
    ChatItem it = toolCall(id, QStringLiteral("use-") + id, result);
    it.text = QStringLiteral("Bash: ls");
    it.tool->input = QStringLiteral("{\"command\":\"ls\"}");
    return it;
}

// What the window shows once the paints its events asked for ran: its backing store.
QImage onScreen(ChatPaneFixture &p)
{
    QCoreApplication::processEvents();
    return p.window.screen()->grabWindow(p.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same window painted whole, every row anew.
QImage paintedAnew(ChatPaneFixture &p)
{
    return p.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when the screen shows what a whole paint shows, else how many pixels differ.
QString staleness(ChatPaneFixture &p, const char *when)
{
    const QImage shown = onScreen(p);
    const QImage anew = paintedAnew(p);
    if (shown.size() != anew.size())
        return QStringLiteral("%1: the shots differ in size").arg(QLatin1String(when));
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(anew.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            differing += (a[x] & 0xffffff) != (b[x] & 0xffffff) ? 1 : 0;
    }
    return differing == 0
        ? QString()
        : QStringLiteral("%1: %2 pixels differ from a whole paint").arg(QLatin1String(when)).arg(differing);
}

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("line %1 of the output").arg(i);
    return out.join(u'\n');
}

} // namespace

class ChatListViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ChatRowHeightCache::shared().clear(); }

    void appendsWhilePinnedKeepTheLastRowVisible()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(20);
        p.setChat(chat);
        QVERIFY(lastRowVisible(p));
        for (int i = 0; i < 50; ++i) {
            chat << conversation(1, 20 + i);
            p.setChat(chat);
            QVERIFY2(lastRowVisible(p), qPrintable(QStringLiteral("after append %1").arg(i)));
            QVERIFY(p.coordinator().isPinned());
        }
        // A reply that grows while streaming stays in view too.
        for (int step = 0; step < 10; ++step) {
            chat.last().text += QStringLiteral("\n") + paragraph(step, 2);
            p.setChat(chat);
            QVERIFY(lastRowVisible(p));
        }
        QVERIFY(p.state().isChatWatching());
        // Only the rows in view and the overscan have cells.
        QVERIFY(p.list().cellCount() < 40);
    }

    // A look's fonts and glyphs are met off screen after the list's first paint in that look:
    // not in the paint, but a step a turn of the event loop after it, once per typography
    // and scale in a process, and the rows shown stay as they were.
    void firstPaintInALookWarmsItsFonts()
    {
        ChatPaneFixture p;
        p.setChat(conversation(6));
        // A size no other test uses, so that this look is not warmed yet in this process.
        p.appearance.setFontSize(23);
        p.settle();
        const int cells = p.list().cellCount();
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents();
        const QImage shown = p.list().viewport()->grab().toImage();
        const int before = ChatGlyphWarmUp::stepsTaken();
        p.appearance.setFontSize(24);
        p.list().viewport()->repaint();
        QCOMPARE(ChatGlyphWarmUp::stepsTaken(), before);
        // A step a turn.
        QCoreApplication::processEvents();
        QCOMPARE(ChatGlyphWarmUp::stepsTaken(), before + 1);
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents();
        const int steps = ChatGlyphWarmUp::stepsTaken() - before;
        QVERIFY(steps > 1 && steps < 100);
        // Back in the first look, which ran already: nothing more, and the same pixels.
        p.appearance.setFontSize(23);
        p.settle();
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(ChatGlyphWarmUp::stepsTaken(), before + steps);
        QCOMPARE(p.list().cellCount(), cells);
        QCOMPARE(p.list().viewport()->grab().toImage(), shown);

        // Another scale is another set of glyphs.
        ChatGlyphWarmUp scaled;
        scaled.afterPaint(*p.list().environment(), 400, 2);
        QVERIFY(scaled.isRunning());
        for (int i = 0; i < 100 && scaled.isRunning(); ++i)
            QCoreApplication::processEvents();
        QVERIFY(!scaled.isRunning());
        QCOMPARE(ChatGlyphWarmUp::stepsTaken(), before + 2 * steps);
        scaled.afterPaint(*p.list().environment(), 400, 2);
        QVERIFY(!scaled.isRunning());
    }

    // A reply taller than the view that arrives while the list follows the end is laid out
    // first only as far as it shows, the rest in the next turn: the end stays in view, the
    // pixels do not move when the rest comes in, and then every part can be hit.
    void tallReplyAtTheEndIsLaidOutFromItsEnd()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(20);
        p.setChat(chat);
        ChatItem tall = item(QStringLiteral("tall"), ChatItemKind::claude, 1'700'000'000'000.0 + 20 * 60'000.0);
        QStringList blocks;
        for (int i = 0; i < 24; ++i)
            blocks << paragraph(i, 3);
        blocks.insert(2, QStringLiteral("| Name | Size |\n|---|---:|\n| first | 1 |\n| second | 22 |"));
        blocks.insert(4, QStringLiteral("```\nint main() { return 0; }\n```"));
        blocks << QStringLiteral("The end of the reply.");
        tall.text = blocks.join(QStringLiteral("\n\n"));
        chat << tall;
        // The store's change and the pane's refresh, laid out and painted in one turn.
        p.state().setChat(chat);
        p.listPane().refresh();
        p.list().layoutCells();
        QString rowID;
        for (const ChatListEntry &entry : p.list().entries()) {
            if (entry.id().contains(QStringLiteral("tall")))
                rowID = entry.id();
        }
        ChatRowCell *cell = p.list().cell(rowID);
        QVERIFY(cell);
        QVERIFY(cell->isProvisional());
        QVERIFY(cell->height() > 2 * p.list().viewport()->height());
        QVERIFY(lastRowVisible(p));
        // The rows' pixels (the overlay thumb beside them follows the new content height).
        const auto rows = [&p] {
            const QImage whole = paintedAnew(p);
            return whole.copy(0, 0, whole.width() - 16, whole.height());
        };
        const QImage shown = rows();
        const QString firstText = cell->texts().first()->text()->text();

        QCoreApplication::processEvents();
        QVERIFY(!cell->isProvisional());
        QVERIFY(lastRowVisible(p));
        QCOMPARE(rows(), shown);
        QCOMPARE(staleness(p, "laid out whole"), QString());
        const ChatTextElement *top = cell->texts().first();
        QCOMPARE(top->text()->text(), firstText);
        QVERIFY(top->contains(top->origin + QPointF(4, 4)));
    }

    // A long code box at the top of what shows of such a reply is laid out only from its end
    // down: the frame shows the pixels of the whole layout, which keeps them where they are.
    void tallCodeBoxAtTheEndIsLaidOutFromItsEnd()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(20);
        p.setChat(chat);
        ChatItem tall = item(QStringLiteral("tall"), ChatItemKind::claude, 1'700'000'000'000.0 + 20 * 60'000.0);
        QStringList lines;
        for (int i = 0; i < 90; ++i)
            lines << QStringLiteral("    total += weigh(\"item %1\", %1 * 3); // keeps the %1th").arg(i);
        tall.text = paragraph(0, 3) + QStringLiteral("\n\n```cpp\n") + lines.join(u'\n')
            + QStringLiteral("\n```\n\nThe end of the reply.");
        chat << tall;
        p.state().setChat(chat);
        p.listPane().refresh();
        p.list().layoutCells();
        QString rowID;
        for (const ChatListEntry &entry : p.list().entries()) {
            if (entry.id().contains(QStringLiteral("tall")))
                rowID = entry.id();
        }
        ChatRowCell *cell = p.list().cell(rowID);
        QVERIFY(cell);
        QVERIFY(cell->isProvisional());
        QCOMPARE(cell->texts().size(), 3);
        QVERIFY(cell->texts()[1]->isPartial());
        QVERIFY(lastRowVisible(p));
        // Where the code box's last line sits from the reply's end, to the fraction of a point.
        const auto lastLineFromEnd = [cell] {
            const ChatTextElement *code = cell->texts()[1];
            return cell->height() - code->lineTop(int(code->text()->length()) - 1);
        };
        const double fromEnd = lastLineFromEnd();
        const auto rows = [&p] {
            const QImage whole = paintedAnew(p);
            return whole.copy(0, 0, whole.width() - 16, whole.height());
        };
        const QImage shown = rows();
        QCoreApplication::processEvents();
        QVERIFY(!cell->isProvisional());
        QVERIFY(!cell->texts()[1]->isPartial());
        QVERIFY(lastRowVisible(p));
        QCOMPARE(lastLineFromEnd(), fromEnd);
        QCOMPARE(rows(), shown);
        QCOMPARE(staleness(p, "laid out whole"), QString());
    }

    // A jump that lands beside a tall reply lays out only the part of it that shows (from
    // its end when it reaches above the view, from its start when it reaches below): the
    // frame shows every pixel a whole layout shows there, and nothing moves when the rest
    // is laid out in the next turn.
    void jumpBesideATallReplyShowsItsPartWhole_data()
    {
        QTest::addColumn<double>("reach"); // where the view lands, as a share of the reply
        QTest::addColumn<bool>("covers"); // the reply reaches past both edges of the view
        QTest::newRow("its end in view") << 0.97 << false;
        QTest::newRow("its start in view") << 0.03 << false;
        QTest::newRow("over the view, nearer its start") << 0.4 << true;
        // (The reply measures about two thirds of its estimate: this one's end shows just
        // below the view, within the band laid out.)
        QTest::newRow("over the view, nearer its end") << 0.6 << false;
        QTest::newRow("over the view, around its middle") << 0.5 << true;
    }
    void jumpBesideATallReplyShowsItsPartWhole()
    {
        QFETCH(double, reach);
        QFETCH(bool, covers);
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(30);
        ChatItem tall = item(QStringLiteral("tall"), ChatItemKind::claude, 1'700'000'000'000.0 + 30 * 60'000.0);
        QStringList blocks;
        // Paragraphs between tables and code boxes: parts a layout may place one by one.
        for (int i = 0; i < 40; ++i) {
            blocks << paragraph(i, 3);
            if (i % 4 == 1)
                blocks << QStringLiteral("| Name | Size |\n|---|---:|\n| first | %1 |\n| second | 22 |").arg(i);
            else if (i % 4 == 3)
                blocks << QStringLiteral("```\nint main() { return %1; }\n```").arg(i);
        }
        tall.text = blocks.join(QStringLiteral("\n\n"));
        chat << tall << conversation(30, 31);
        p.setChat(chat);
        p.list().scroll(ChatListScrollTarget::offset(0));
        p.settle();
        QString rowID;
        for (const ChatListEntry &entry : p.list().entries()) {
            if (entry.id().contains(QStringLiteral("tall")))
                rowID = entry.id();
        }
        const std::optional<ChatVisibleRow> frame = p.list().frame(rowID);
        QVERIFY(frame);
        const double view = p.list().geometry().containerHeight;
        QVERIFY(frame->maxY - frame->minY > 3 * view);
        p.list().setOffset(frame->minY + reach * (frame->maxY - frame->minY) - view / 2);
        ChatRowCell *cell = p.list().cell(rowID);
        QVERIFY(cell);
        QVERIFY(cell->isProvisional());
        if (covers) {
            // Over the whole view, neither end of the reply is laid out in the jump's frame.
            const QList<const ChatTextElement *> texts = cell->texts();
            QVERIFY(texts.size() > 2);
            QVERIFY(texts.first()->width() < 0);
            QVERIFY(texts.last()->width() < 0);
        }
        const auto rows = [&p] {
            const QImage whole = paintedAnew(p);
            return whole.copy(0, 0, whole.width() - 16, whole.height());
        };
        const QImage shown = rows();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!cell->isProvisional());
        QCOMPARE(rows(), shown);
        QCOMPARE(staleness(p, "laid out whole"), QString());
    }

    // Rows measured shorter than their estimates in a jump's frame bring further rows into
    // view: those are laid out in the same frame, none is left blank.
    void jumpLaysOutEveryRowThatComesIntoView()
    {
        ChatPaneFixture p;
        p.setChat(conversation(300));
        p.list().scroll(ChatListScrollTarget::offset(0));
        p.settle();
        for (const double share : { 0.3, 0.5, 0.7, 0.9 }) {
            const ChatScroll::Geometry g = p.list().geometry();
            p.list().setOffset((g.contentHeight - g.containerHeight) * share);
            for (const ChatVisibleRow &row : p.list().visibleRows()) {
                const ChatRowCell *cell = p.list().cell(row.id);
                QVERIFY2(cell && cell->hasLayout(), qPrintable(QStringLiteral("%1 at %2").arg(row.id).arg(share)));
            }
        }
    }

    // A session's chat memos go with the last pane that shows it: opened again it
    // shows the same rows, and a row left open still carries into the run it
    // joined while no pane showed it.
    void closingTheLastPaneLetsGoOfTheMemos()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(30);
        chat << bashItem(QStringLiteral("b1"), lines(3));
        p.setChat(chat);
        const QList<ChatRowModel> rows = p.state().chatRows();
        QCOMPARE(rows.last().id, QStringLiteral("b1"));
        QCOMPARE(p.state().runChat(), chat);
        p.state().setChatItemExpanded(QStringLiteral("b1"), true);
        const auto reopen = [&p] {
            p.pane = new ChatPane(*p.f.store, p.shell, QStringLiteral("s"), {}, &p.window, p.f.clock);
            p.window.layout()->addWidget(p.pane);
            p.pane->show();
            p.settle();
        };
        delete new ChatPane(*p.f.store, p.shell, QStringLiteral("s"), {}, &p.window, p.f.clock);
        QVERIFY(p.state().chatRowsMemo && p.state().runChatMemo);
        delete std::exchange(p.pane, nullptr);
        QVERIFY(!p.state().chatRowsMemo && !p.state().runChatMemo);
        reopen();
        QCOMPARE(p.state().chatRows(), rows);
        QVERIFY(p.list().frame(QStringLiteral("b1")));

        delete std::exchange(p.pane, nullptr);
        chat << bashItem(QStringLiteral("b2"), lines(2));
        p.state().setChat(chat);
        reopen();
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("run-b1")));
        QVERIFY(p.list().frame(QStringLiteral("run-b1")));
    }

    void scrollingUpNeverJumps()
    {
        ChatPaneFixture p;
        p.setChat(conversation(300));
        QVERIFY(lastRowVisible(p));
        // 2,000 points up in wheel steps: rows entering from above are measured, and the
        // rows in view move by exactly the wheel's distance.
        double moved = 0;
        double worst = 0;
        while (moved < 2000) {
            const QString row = p.firstFullyVisibleRow();
            const double before = p.rowTop(row);
            p.wheel(120);
            p.settle();
            worst = std::max(worst, std::abs(p.rowTop(row) - before - 120));
            moved += 120;
        }
        QVERIFY2(worst <= 0.5, qPrintable(QString::number(worst)));
        QVERIFY(!p.coordinator().isPinned());
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        QVERIFY(!p.list().isUserScrolling());

        // Rows above change their heights (their texts grow): the reading place holds.
        const QString row = p.firstFullyVisibleRow();
        const double before = p.rowTop(row);
        QList<ChatItem> chat = p.state().chat();
        for (int i = 0; i < 40; ++i)
            chat[i].text += QStringLiteral("\n") + paragraph(i, 3);
        p.setChat(chat);
        QVERIFY2(std::abs(p.rowTop(row) - before) <= 0.5, qPrintable(QString::number(p.rowTop(row) - before)));
    }

    void newWidthKeepsThePlace()
    {
        ChatPaneFixture p;
        p.setChat(conversation(200));
        for (int i = 0; i < 20; ++i) {
            p.wheel(120);
            p.settle();
        }
        // The reading place: the first row ending below the visible top, and how far into it.
        const QString row = p.list().visibleRows().first().id;
        const auto gapNow = [&] { return p.list().frame(row)->minY - p.list().geometry().visibleMinY; };
        const double gap = gapNow();
        // Rows around the view take the new width at once, the others in idle passes that
        // move the offset with them: the place holds at every step.
        p.window.resize(430, 500);
        QVERIFY(p.list().staleHeightCount() > 100);
        QVERIFY2(std::abs(gapNow() - gap) <= 0.5, qPrintable(QString::number(gapNow() - gap)));
        p.settle();
        QCOMPARE(p.list().staleHeightCount(), 0);
        QVERIFY2(std::abs(gapNow() - gap) <= 0.5, qPrintable(QString::number(gapNow() - gap)));
        // The first row, far above, has its height at the new width (in whole points).
        const double bodySize = p.list().environment()->bodySize();
        QCOMPARE(p.list().rowHeight(0),
            std::max(1.0, std::ceil(ChatRowHeightEstimator::estimate(p.list().entries().first(), 430, bodySize))));
        // Cells were laid out again at the new width.
        QCOMPARE(p.list().cell(row)->laidOutWidth(), double(p.list().viewport()->width()));
        // At the end, the list stays at the end while the rows above settle.
        p.coordinator().jumpToBottom();
        p.settle();
        p.window.resize(560, 500);
        p.settle();
        QCOMPARE(p.list().staleHeightCount(), 0);
        QVERIFY(lastRowVisible(p));
    }

    void reuseResetsCellState()
    {
        ChatPaneFixture p;
        p.setChat(conversation(200));
        const QList<ChatVisibleRow> rows = p.list().visibleRows();
        ChatRowCell *cell = p.list().cell(rows.last().id);
        QVERIFY(cell);
        cell->hoveredButton = 0;
        cell->focusedButton = 0;
        // Far away, the cell returns to its pool and shows another row of its kind.
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        bool reused = false;
        // The cell may show a row in view or one in the overscan.
        for (const ChatListEntry &entry : p.list().entries()) {
            if (p.list().cell(entry.id()) == cell) {
                reused = true;
                QCOMPARE(cell->hoveredButton, -1);
                QCOMPARE(cell->focusedButton, -1);
            }
        }
        QVERIFY(reused || p.list().pooledCellCount() > 0);

        // A cell keeps its layout while entry, environment and width stay; a new entry resets it.
        ChatMessageCell alone(QStringLiteral("reply"));
        ChatCellEnvironment env;
        const QList<ChatItem> chat = conversation(4);
        const ChatListEntry a = ChatListEntry::row({ ChatRowModel::Kind::item, chat[1].id, { chat[1] }, {} }, {}, {});
        const ChatListEntry b = ChatListEntry::row({ ChatRowModel::Kind::item, chat[3].id, { chat[3] }, {} }, {}, {});
        alone.configure(a, QStringLiteral("s"), env);
        alone.layOut(400);
        alone.hoveredButton = 1;
        QVERIFY(alone.configure(a, QStringLiteral("s"), env));
        alone.layOut(400);
        QCOMPARE(alone.layoutPasses(), 1);
        QCOMPARE(alone.hoveredButton, 1);
        QVERIFY(!alone.configure(b, QStringLiteral("s"), env));
        QCOMPARE(alone.hoveredButton, -1);
    }

    // The working row's animation frame repaints its dot only when the drawn
    // pulse took a step since the dot was painted (before: every frame).
    void workingDotRepaintsAtPulseSteps()
    {
        WorkingRow row;
        ChatCellEnvironment env;
        row.configure(ChatListEntry::working(true), QStringLiteral("s"), env);
        row.layOut(400);
        const qint64 start = 1'700'000'000'000;
        QImage image(QSize(400, int(row.height())), QImage::Format_ARGB32_Premultiplied);
        const auto paintAt = [&](qint64 ms) {
            QPainter p(&image);
            row.paint(p, double(ms), {});
        };
        paintAt(start);
        const double half = WorkingRow::kPulseHalfPeriodMs / 1000;
        const qint64 step = WorkingIndicator::msToNextStep(start, half);
        QVERIFY(step > 1);
        const std::optional<QRectF> between = row.animatedRect(double(start + step - 1));
        QVERIFY(between && between->isEmpty());
        const std::optional<QRectF> atStep = row.animatedRect(double(start + step));
        QVERIFY(atStep && !atStep->isEmpty() && atStep->width() < 40);
        paintAt(start + step);
        const std::optional<QRectF> after = row.animatedRect(double(start + step + 1));
        QVERIFY(after && after->isEmpty());
    }

    // The working row's dot is drawn in amber, in light and dark, as the list
    // shows it on screen.
    void workingDotIsAmber_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void workingDotIsAmber()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark);
        SessionInfo info = sampleInfo("s");
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        p.setChat(conversation(2));
        auto *working = dynamic_cast<WorkingRow *>(p.list().cell(QStringLiteral("working")));
        QVERIFY(working && working->isShown());
        const QRect row = p.list().rowRect(QStringLiteral("working")).toAlignedRect();
        QVERIFY(!row.isEmpty());
        const QImage screen = p.window.screen()->grabWindow(p.window.winId()).toImage();
        // The most saturated pixel at the row's leading end is the dot's.
        const QPoint topLeft = p.list().viewport()->mapTo(&p.window, row.topLeft());
        QColor dot;
        for (int y = topLeft.y(); y < topLeft.y() + row.height(); ++y) {
            for (int x = topLeft.x(); x < topLeft.x() + std::min(row.width(), 60); ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.hsvSaturation() > dot.hsvSaturation())
                    dot = c;
            }
        }
        const QColor amber = AppPalette::color(PaletteColor::amber, dark);
        QVERIFY2(dot.hsvSaturation() > 100, qPrintable(dot.name()));
        QVERIFY2(std::abs(dot.hsvHue() - amber.hsvHue()) <= 12, qPrintable(dot.name() + u' ' + amber.name()));
    }

    void stalePreparationsAreDropped()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(80);
        // An expanded Bash row away from both ends, never shown: it is prepared off screen.
        chat.insert(40, bashItem(QStringLiteral("b1"), lines(30)));
        p.state().setChatItemExpanded(QStringLiteral("b1"), true);
        p.setChat(chat);
        QVERIFY(p.list().preparationCount() > 0);
        std::optional<ChatListEntry> bash;
        for (const ChatListEntry &entry : p.list().entries()) {
            if (entry.id() == u"b1")
                bash = entry;
        }
        QVERIFY(bash);
        QCOMPARE(bash->reuseKind(), QStringLiteral("tool.bash.native"));
        const ChatRowHeightKey key { QStringLiteral("s"), QStringLiteral("b1"),
            ChatRowHeightKey::keyWidth(p.list().viewport()->width()), p.list().environment()->typographyKey() };
        const quint64 generation = p.list().preparationGeneration();
        p.list().storePreparedHeights({ { QStringLiteral("b1"), 345 } }, QStringLiteral("other"), generation);
        p.list().storePreparedHeights({ { QStringLiteral("b1"), 345 } }, QStringLiteral("s"), generation - 1);
        QVERIFY(ChatRowHeightCache::shared().height(key, *bash) != 345.0);
        p.list().storePreparedHeights({ { QStringLiteral("m5"), 345 } }, QStringLiteral("s"), generation);
        QVERIFY(
            ChatRowHeightCache::shared().height(
                { QStringLiteral("s"), QStringLiteral("m5"), key.width, key.typographyKey }, p.list().entries().at(5))
            != 345.0);
        p.list().storePreparedHeights({ { QStringLiteral("b1"), 345 } }, QStringLiteral("s"), generation);
        QCOMPARE(ChatRowHeightCache::shared().height(key, *bash), std::optional<double>(345.0));
        // A streamed row does not prepare again the rows whose heights are known.
        const int runs = p.list().preparationCount();
        p.setChat(chat + conversation(1, 80));
        QCOMPARE(p.list().preparationCount(), runs);

        // The preparation itself: a cancelled one stops before its first row; with a Bash
        // measure installed only the single finished foreground Bash row gets a height,
        // made with the typography's code family.
        ChatRowPreparationRequest request;
        request.sessionID = QStringLiteral("s");
        request.width = 600;
        request.codeFamily = QStringLiteral("Iosevka");
        request.rows << ChatRowPreparationRow { QStringLiteral("b1"), { chat[40] }, { QStringLiteral("b1") }, {},
            false };
        ChatItem running = bashItem(QStringLiteral("b2"), {});
        running.tool->result.reset();
        request.rows << ChatRowPreparationRow { QStringLiteral("b2"), { running }, { QStringLiteral("b2") }, {},
            false };
        auto cancel = std::make_shared<std::atomic_bool>(true);
        const quint64 before = ChatRowPreparation::preparedRowCount();
        QVERIFY(ChatRowPreparation::prepare(request, cancel).isEmpty());
        QCOMPARE(ChatRowPreparation::preparedRowCount(), before);
        QString family;
        ChatRowPreparation::setBashHeight(
            [&family](const ChatRowPreparation::BashContent &content, double, double, const QString &codeFamily) {
                family = codeFamily;
                return 100.0 + content.result.count(u'\n');
            });
        const ChatRowPreparation::Heights heights = ChatRowPreparation::prepare(request);
        ChatRowPreparation::setBashHeight({});
        QCOMPARE(heights.size(), 1);
        QCOMPARE(heights.value(QStringLiteral("b1")), 129.0);
        QCOMPARE(family, QStringLiteral("Iosevka"));
    }

    void wheelChainOverAnInnerBox()
    {
        ChatPaneFixture p(false, QSize(600, 700));
        QList<ChatItem> chat = conversation(30);
        QStringList paths;
        for (int i = 0; i < 120; ++i)
            paths << QStringLiteral("src/area/file%1.cpp").arg(i);
        ChatItem tool = bashItem(QStringLiteral("t1"), paths.join(u'\n'));
        tool.tool->name = QStringLiteral("Glob");
        tool.text = QStringLiteral("Glob: **/*.cpp");
        chat << tool << conversation(1, 30);
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        p.state().setFullResultItemIDs({ QStringLiteral("t1") });
        p.setChat(chat);
        auto *cell = dynamic_cast<ToolRowCell *>(p.list().cell(QStringLiteral("t1")));
        QVERIFY(cell);
        // The box: the result's frame inside the row, wherever the row is now.
        QPointF at;
        const auto findBox = [&]() -> std::optional<ChatRowCell::InnerBox> {
            const QRectF row = p.list().rowRect(QStringLiteral("t1"));
            for (double y = 0; y < row.height(); y += 4) {
                at = QPointF(row.center().x(), row.top() + y);
                if (at.y() <= 0 || at.y() >= p.list().viewport()->height())
                    continue;
                if (const auto box = cell->innerBoxAt(QPointF(at.x(), y)))
                    return box;
            }
            return std::nullopt;
        };
        std::optional<ChatRowCell::InnerBox> box = findBox();
        QVERIFY(box);
        QCOMPARE(box->offset, 0.0);
        // A gesture towards the top: the box is at its top, so the chat takes it at once.
        const double offset = p.list().offset();
        p.wheel(30, Qt::ScrollBegin, at);
        p.wheel(30, Qt::ScrollUpdate, at);
        QVERIFY(p.list().offset() < offset);
        // A gesture towards the end scrolls the box until it reaches its end.
        QVERIFY(findBox());
        const double chatOffset = p.list().offset();
        p.wheel(-40, Qt::ScrollBegin, at);
        p.wheel(-40, Qt::ScrollUpdate, at);
        QCOMPARE(p.list().offset(), chatOffset);
        QCOMPARE(
            cell->innerBoxAt(QPointF(at.x(), at.y() - p.list().rowRect(QStringLiteral("t1")).top()))->offset, 80.0);
        // A plain mouse wheel scrolls the box while it can.
        p.wheel(-2000, Qt::NoScrollPhase, at);
        const auto after = cell->innerBoxAt(QPointF(at.x(), at.y() - p.list().rowRect(QStringLiteral("t1")).top()));
        QVERIFY(after && after->offset == after->largest);
        // A mainly horizontal move goes nowhere.
        QWheelEvent sideways(at, p.list().viewport()->mapToGlobal(at), QPoint(-50, 2), QPoint(), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        const double still = p.list().offset();
        QApplication::sendEvent(p.list().viewport(), &sideways);
        QCOMPARE(p.list().offset(), still);
    }

    void selectsAndCopies()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(3);
        chat[1].text = QStringLiteral("Copy these words from the reply");
        p.setChat(chat);
        const QRectF row = p.list().rowRect(chat[1].id);
        ChatRowCell *cell = p.list().cell(chat[1].id);
        QVERIFY(cell && !cell->texts().isEmpty());
        const QPointF origin = cell->texts().first()->origin;
        const QPoint start = (QPointF(origin.x() + 1, row.top() + origin.y() + 4)).toPoint();
        const QPoint end = start + QPoint(120, 0);
        QWidget *viewport = p.list().viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(
            QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        const QString selected = p.list().selectedText();
        QVERIFY2(selected.startsWith(QStringLiteral("Copy")), qPrintable(selected));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&p.list(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        // A click elsewhere drops the selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, viewport->height() - 2));
        QVERIFY(p.list().selectedText().isEmpty());
    }

    void revealBringsARowIntoView()
    {
        ChatPaneFixture p;
        p.setChat(conversation(200));
        const QString target = QStringLiteral("m7");
        QVERIFY(!p.list().rowRect(target).intersects(p.list().viewport()->rect()));
        ChatRowReveal::shared().reveal(QStringLiteral("other"), target);
        p.settle();
        QVERIFY(!p.list().rowRect(target).intersects(p.list().viewport()->rect()));
        ChatRowReveal::shared().reveal(QStringLiteral("s"), target);
        p.settle();
        p.f.clock.advance(ChatListPane::kRevealChecks * ChatListPane::kRevealIntervalMs);
        p.settle();
        QVERIFY(p.list().rowRect(target).intersects(p.list().viewport()->rect()));
    }

    void focusFollowsTheShell()
    {
        ChatPaneFixture p;
        p.setChat(conversation(4));
        auto *field = new QLineEdit(&p.window);
        p.window.layout()->addWidget(field);
        p.window.activateWindow();
        field->setFocus();
        QApplication::processEvents();
        p.shell.requestChatFocus();
        QApplication::processEvents();
        QVERIFY(p.pane->chatHasFocus());
        QVERIFY(!field->hasFocus());
        QVERIFY(p.shell.isChatFocused());
        QCOMPARE(p.shell.handledChatFocusRequest(), p.shell.chatFocusRequest());
        // The board taking keyboard focus takes it from the chat.
        p.shell.boardKeys().focus(p.state(), BoardFocusTarget::block(1));
        QApplication::processEvents();
        QVERIFY(!p.shell.isChatFocused());

        // A request made while no chat pane is shown is honoured by the next one, once.
        delete p.pane;
        p.pane = nullptr;
        p.shell.boardKeys().drop();
        p.shell.requestChatFocus();
        auto *pane = new ChatPane(*p.f.store, p.shell, QStringLiteral("s"), {}, &p.window, p.f.clock);
        p.pane = pane;
        p.window.layout()->addWidget(pane);
        pane->show();
        QApplication::processEvents();
        QVERIFY(pane->chatHasFocus());
        QCOMPARE(p.shell.handledChatFocusRequest(), p.shell.chatFocusRequest());
    }

    // A change of the entries paints anew from the first row it moves down and the rows
    // shown anew (the rows above only move with the offset), and the screen shows what a
    // whole paint shows.
    void entryChangesPaintTheRowsTheyReach_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("largestShare"); // of the view painted anew
        // The rows above moved up by the new row's height: little more than the new row.
        QTest::addRow("a reply streamed in at the end") << QStringLiteral("append") << 0.5;
        QTest::addRow("a reply in view grows") << QStringLiteral("grow") << 0.9;
        QTest::addRow("the last rows removed") << QStringLiteral("remove") << 1.0;
        QTest::addRow("a row in view grows, scrolled up") << QStringLiteral("grow up") << 0.8;
        // The reply above the view's top shows its new actions: the rows below it stay.
        QTest::addRow("a prompt after a reply reaching above the view")
            << QStringLiteral("prompt after a tall reply") << 0.95;
    }
    void entryChangesPaintTheRowsTheyReach()
    {
        QFETCH(QString, change);
        QFETCH(double, largestShare);
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(300);
        if (change == u"prompt after a tall reply") {
            // A reply in lists and code the height estimate misses, its end in the upper
            // part of the view over a tool call.
            ChatItem reply = item(QStringLiteral("tall"), ChatItemKind::claude, chat.last().at + 60'000);
            for (int i = 0; i < 14; ++i) {
                reply.text += QStringLiteral("- %1\n  - a nested point\n\n```\ncode line %2\n```\n\n")
                                  .arg(paragraph(i, 1))
                                  .arg(i);
            }
            chat << reply << bashItem(QStringLiteral("after"), lines(3));
        }
        p.setChat(chat);
        if (change == u"grow up") {
            for (int step = 0; step < 6; ++step) {
                p.wheel(120);
                p.settle();
            }
        }
        // The list's own focus changes repaint it whole: it has none here.
        p.list().clearFocus();
        QCOMPARE(staleness(p, "shown"), QString());
        const double before = p.list().repaintedArea();
        if (change == u"grow up") {
            // A row halfway down the view: the rows above it keep their pixels.
            const QList<ChatVisibleRow> shown = p.list().visibleRows();
            QVERIFY(shown.size() >= 3);
            const QString row = shown.at(shown.size() / 2).id;
            const auto it = std::find_if(chat.begin(), chat.end(), [&](const ChatItem &i) { return i.id == row; });
            QVERIFY(it != chat.end());
            it->text += QStringLiteral("\n\nOne more paragraph, streamed in late.");
        } else if (change == u"append") {
            chat << conversation(1, 301);
            chat.last().text = QStringLiteral("A short reply streamed in.");
        } else if (change == u"prompt after a tall reply") {
            chat << item(QStringLiteral("prompt"), ChatItemKind::person, chat.last().at + 60'000);
            chat.last().text = QStringLiteral("A prompt after the reply.");
        } else if (change == u"grow") {
            chat[chat.size() - 3].text += QStringLiteral("\n\nOne more paragraph, streamed in late.");
        } else {
            chat.resize(chat.size() - 2);
        }
        p.state().setChat(chat);
        p.listPane().refresh();
        QCoreApplication::processEvents();
        const QSize viewport = p.list().viewport()->size();
        const double share = (p.list().repaintedArea() - before) / (double(viewport.width()) * viewport.height());
        QCOMPARE(staleness(p, qPrintable(change)), QString());
        QVERIFY2(share <= largestShare, qPrintable(QStringLiteral("%1 of the view painted anew").arg(share)));
    }

    // Streamed items appended at the end, each in one frame, with the view following the
    // end: an item whose measured height differs from its estimate moves the offset more
    // than once in the frame (following the end, then settling), and rows change between
    // the moves. After every frame the screen is a whole paint's.
    void streamedAppendsKeepTheScreenWhole_data()
    {
        QTest::addColumn<bool>("covered"); // a notice over the middle of the list
        QTest::addRow("open") << false;
        QTest::addRow("under a notice") << true;
    }
    void streamedAppendsKeepTheScreenWhole()
    {
        QFETCH(bool, covered);
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(300);
        p.setChat(chat);
        QLabel notice(QStringLiteral("A notice over the chat"), &p.window);
        if (covered) {
            QWidget *viewport = p.list().viewport();
            const QPoint origin = viewport->mapTo(&p.window, QPoint());
            notice.setStyleSheet(QStringLiteral("background: rgba(200, 60, 60, 120); border: 2px solid black;"));
            notice.setGeometry(origin.x() + viewport->width() / 3, origin.y() + viewport->height() / 3,
                viewport->width() / 3, viewport->height() / 4);
            notice.show();
            notice.raise();
        }
        p.list().clearFocus();
        p.settle();
        QCOMPARE(staleness(p, "shown"), QString());
        const QString table = QStringLiteral("| file | lines | state |\n|---|---|---|\n| a.cpp | 120 | changed |\n"
                                             "| b.cpp | 64 | new |\n| c.h | 9 | removed |\n");
        const QString code = QStringLiteral("```cpp\nint main()\n{\n    return 0;\n}\n```\n");
        const QList<std::pair<char, QString>> items {
            { 't', lines(3) },
            { 'c', QStringLiteral("A short reply.") },
            { 't', lines(40) },
            { 'c', paragraph(7, 6) + QStringLiteral("\n\n") + table + QStringLiteral("\n") + code },
            { 't', QString() },
            { 'c', QStringLiteral("# Done\n\n") + table + table },
            { 'p', paragraph(3, 2) },
            { 'c', code + code + code + QStringLiteral("\nThat is all.") },
            { 't', lines(2) },
            // A reply in view grows as a call after it streams in.
            { 'g', paragraph(5, 3) },
            { 'c', paragraph(9, 1) },
            { 'g', paragraph(2, 4) },
        };
        int n = 0;
        for (const auto &[kind, text] : items) {
            const QString id = QStringLiteral("x%1").arg(n++);
            if (kind == 'g') {
                const auto reply = std::find_if(
                    chat.rbegin(), chat.rend(), [](const ChatItem &it) { return it.kind == ChatItemKind::claude; });
                QVERIFY(reply != chat.rend());
                reply->text += QStringLiteral("\n\n") + text;
                ChatItem it = bashItem(id, lines(2));
                it.at = chat.last().at + 1000;
                chat << it;
            } else if (kind == 't') {
                ChatItem it = bashItem(id, text);
                it.at = chat.last().at + 1000;
                chat << it;
            } else {
                chat << item(id, kind == 'c' ? ChatItemKind::claude : ChatItemKind::person, chat.last().at + 1000);
                chat.last().text = text;
            }
            p.state().setChat(chat);
            p.listPane().refresh();
            p.list().layoutCells();
            QVERIFY(lastRowVisible(p));
            QCOMPARE(staleness(p, qPrintable(QStringLiteral("appended %1").arg(id))), QString());
        }
    }

    // A widget over the list (a notice, a badge) shows above the rows the window moved:
    // wherever it lies, the screen after each wheel step is a whole paint's.
    void screenStaysWholeUnderAWidgetAboveIt_data()
    {
        QTest::addColumn<QRect>("over"); // in the list's viewport, by per cent; empty: the keyboard ring
        QTest::addRow("in the middle") << QRect(30, 40, 40, 20);
        QTest::addRow("along the left edge") << QRect(0, 0, 5, 100);
        QTest::addRow("across the top") << QRect(0, 0, 100, 10);
        QTest::addRow("over all of it") << QRect(0, 0, 100, 100);
        QTest::addRow("the chat's keyboard ring") << QRect();
    }
    void screenStaysWholeUnderAWidgetAboveIt()
    {
        QFETCH(QRect, over);
        ChatPaneFixture p;
        p.setChat(conversation(300));
        QWidget *viewport = p.list().viewport();
        const QPoint origin = viewport->mapTo(&p.window, QPoint());
        const QSize size = viewport->size();
        QLabel notice(QStringLiteral("A notice over the chat"), &p.window);
        if (over.isEmpty()) {
            p.shell.setFocusRingsFromKeyboard(true);
            p.shell.setIsChatFocused(true);
            QWidget *ring = p.pane->findChild<QWidget *>(QStringLiteral("chat.focusRing"));
            QVERIFY(ring && ring->isVisible());
        } else {
            notice.setStyleSheet(QStringLiteral("background: rgba(200, 60, 60, 120); border: 2px solid black;"));
            notice.setGeometry(origin.x() + size.width() * over.x() / 100, origin.y() + size.height() * over.y() / 100,
                size.width() * over.width() / 100, size.height() * over.height() / 100);
            notice.show();
            notice.raise();
        }
        p.settle();
        QCOMPARE(staleness(p, "shown"), QString());
        for (const double step : { 120.0, 120.0, -60.0, 37.0, -120.0 }) {
            p.wheel(step);
            p.settle();
            QCOMPARE(staleness(p, "a wheel step"), QString());
        }
    }

    // Narrow widgets above the list come and go between wheel steps: the list keeps the
    // rows' pixels of each column under them, laid out anew when one comes or goes; the
    // screen after each step is a whole paint's.
    void screenStaysWholeAsColumnsAboveItComeAndGo()
    {
        ChatPaneFixture p;
        p.setChat(conversation(300));
        QWidget *viewport = p.list().viewport();
        const QPoint origin = viewport->mapTo(&p.window, QPoint());
        const QSize size = viewport->size();
        const auto column = [&](int atPercent) {
            auto *badge = new QLabel(QStringLiteral("|"), &p.window);
            badge->setStyleSheet(QStringLiteral("background: rgba(60, 60, 200, 120);"));
            badge->setGeometry(origin.x() + size.width() * atPercent / 100, origin.y(), 12, size.height());
            return badge;
        };
        std::unique_ptr<QLabel> left(column(5));
        left->show();
        p.settle();
        QCOMPARE(staleness(p, "shown"), QString());
        const auto steps = [&](const char *when) {
            for (const double step : { 120.0, -60.0, 37.0 }) {
                p.wheel(step);
                p.settle();
                QCOMPARE(staleness(p, when), QString());
            }
        };
        steps("under one column");
        if (QTest::currentTestFailed())
            return;
        std::unique_ptr<QLabel> middle(column(60));
        middle->show();
        middle->raise();
        steps("a second column come");
        if (QTest::currentTestFailed())
            return;
        left->hide();
        steps("the first column gone");
        if (QTest::currentTestFailed())
            return;
        left->show();
        left->raise();
        steps("the first column back");
    }

    // A scroll moves the painted pixels and paints only the band it uncovers; whatever
    // changes in a row before or after the move still reaches the screen.
    void screenShowsEveryChangeAfterScrolling_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("beforeThePaint"); // made in the scroll's turn, before it paints
        for (const char *change : { "text", "hover", "selection", "look" }) {
            QTest::addRow("%s after the paint", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s in the scroll's turn", change) << QString::fromLatin1(change) << true;
        }
    }
    void screenShowsEveryChangeAfterScrolling()
    {
        QFETCH(QString, change);
        QFETCH(bool, beforeThePaint);
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(300);
        p.setChat(chat);
        QCOMPARE(staleness(p, "shown"), QString());
        const double before = p.list().repaintedArea();
        for (int step = 0; step < 8; ++step) {
            p.wheel(120);
            p.settle();
        }
        // The rows above were laid out before they entered: each step painted anew little
        // more than the band it uncovered.
        const QSize viewport = p.list().viewport()->size();
        const double perStep = (p.list().repaintedArea() - before) / 8 / (viewport.width() * 120.0);
        QVERIFY2(perStep < 1.5, qPrintable(QStringLiteral("%1 bands per step").arg(perStep)));
        QCOMPARE(staleness(p, "wheel steps up"), QString());

        const auto makeChange = [&] {
            const QString row = p.firstFullyVisibleRow();
            const QRectF rect = p.list().rowRect(row);
            QWidget *viewport = p.list().viewport();
            if (change == u"text") {
                for (ChatItem &it : chat) {
                    if (it.id == row)
                        it.text = QStringLiteral("Changed after the scroll.");
                }
                p.state().setChat(chat);
                p.listPane().refresh();
            } else if (change == u"hover") {
                const QPoint at = rect.center().toPoint();
                QMouseEvent move(
                    QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            } else if (change == u"selection") {
                ChatRowCell *cell = p.list().cell(row);
                QVERIFY(cell && !cell->texts().isEmpty());
                const QPointF origin = cell->texts().first()->origin;
                QTest::mouseDClick(
                    viewport, Qt::LeftButton, {}, QPointF(origin.x() + 4, rect.top() + origin.y() + 4).toPoint());
                QVERIFY(!p.list().selectedText().isEmpty());
            } else {
                p.scheme.setPrefersDark(true);
            }
        };
        if (beforeThePaint) {
            makeChange();
            if (QTest::currentTestFailed())
                return;
            p.wheel(-60);
        } else {
            p.wheel(-60);
            p.settle();
            QCOMPARE(staleness(p, "the step before the change"), QString());
            makeChange();
            if (QTest::currentTestFailed())
                return;
        }
        p.settle();
        QCOMPARE(staleness(p, "the change"), QString());
        for (int step = 0; step < 4; ++step) {
            p.wheel(step % 2 == 0 ? -120 : 60);
            p.settle();
            QCOMPARE(staleness(p, "a step after the change"), QString());
        }
    }

    // Showing a chat marks its hot paths for a profiler: grouping the items into rows,
    // making the cells and measuring the rows.
    void marksItsHotPaths()
    {
        static QSet<QByteArray> marked;
        marked.clear();
        PerfSignpost::setObserver([](const char *name, qint64) { marked.insert(QByteArray(name)); });
        {
            ChatPaneFixture p;
            p.setChat(conversation(6));
            p.settle();
        }
        PerfSignpost::setObserver(nullptr);
        for (const char *name : { "chat rows", "chat cell", "chat row height" })
            QVERIFY2(marked.contains(name), name);
    }

    // In a reply: a double click selects a word, a third click its paragraph.
    void tripleClickSelectsAParagraph()
    {
        ChatPaneFixture p;
        ChatItem reply = item(QStringLiteral("r1"), ChatItemKind::claude, 1'700'000'000'000.0);
        reply.text = QStringLiteral("Opening words here\n\nSecond paragraph of the reply");
        p.setChat({ reply });
        p.settle();
        ChatRowCell *cell = p.list().cell(QStringLiteral("r1"));
        QVERIFY(cell && !cell->texts().isEmpty());
        const ChatTextElement *text = nullptr;
        qsizetype second = -1;
        for (const ChatTextElement *element : cell->texts()) {
            if (element->text() && (second = element->text()->text().indexOf(QStringLiteral("Second"))) >= 0) {
                text = element;
                break;
            }
        }
        QVERIFY(text);
        const QRectF row = p.list().rowRect(QStringLiteral("r1"));
        QPoint at;
        for (double x = 0; x < row.width() && at.isNull(); x += 2) {
            for (double y = 0; y < row.height() && at.isNull(); y += 2) {
                if (text->characterIndex(QPointF(x, y)) == int(second) + 2)
                    at = QPointF(x, row.top() + y).toPoint();
            }
        }
        QVERIFY(!at.isNull());
        QWidget *viewport = p.list().viewport();
        const quint64 t = 1'000'000;
        sendTimedListMouse(viewport, QEvent::MouseButtonPress, at, t);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, at, t + 10);
        sendTimedListMouse(viewport, QEvent::MouseButtonDblClick, at, t + 100);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, at, t + 110);
        QCOMPARE(p.list().selectedText(), QStringLiteral("Second"));
        sendTimedListMouse(viewport, QEvent::MouseButtonPress, at, t + 200);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, at, t + 210);
        QCOMPARE(p.list().selectedText(), QStringLiteral("Second paragraph of the reply"));
    }

    // A drag from one cell of a reply's table into others selects across the cells in
    // reading order, painted in each; Copy joins a row's cells by tabs, rows by line breaks.
    void tableSelectsAcrossCells_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tableSelectsAcrossCells()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark);
        ChatItem reply = item(QStringLiteral("r1"), ChatItemKind::claude, 1'700'000'000'000.0);
        reply.text = QStringLiteral("Sizes:\n\n| Name | Size |\n|---|---|\n| alpha | 1 |\n| beta | 2 |");
        p.setChat({ reply });
        p.settle();
        ChatRowCell *cell = p.list().cell(QStringLiteral("r1"));
        QVERIFY(cell);
        const QList<ChatTextTable> tables = cell->textTables();
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables.first().count, 6);
        QCOMPARE(tables.first().columns, 2);
        const QList<const ChatTextElement *> texts = cell->texts();
        const int first = tables.first().first;
        QCOMPARE(texts.value(first + 1)->text()->text(), QStringLiteral("Size"));
        const QRectF row = p.list().rowRect(QStringLiteral("r1"));
        const auto boxOf = [&](int text) {
            return QRectF(texts[text]->origin + row.topLeft(), QSizeF(texts[text]->width(), texts[text]->height()));
        };
        // From the start of "Size" to past the end of "2".
        const QRectF size = boxOf(first + 1);
        const QRectF two = boxOf(first + 5);
        const QPoint from = QPointF(size.left() + 1, size.center().y()).toPoint();
        const QPoint to = QPointF(two.right() - 1, two.center().y()).toPoint();
        const QImage before = paintedAnew(p);
        QWidget *viewport = p.list().viewport();
        sendTimedListMouse(viewport, QEvent::MouseButtonPress, from, 1000);
        sendTimedListMouse(viewport, QEvent::MouseMove, (from + to) / 2, 1050);
        sendTimedListMouse(viewport, QEvent::MouseMove, to, 1100);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, to, 1150);
        QCOMPARE(p.list().selectedText(), QStringLiteral("Size\nalpha\t1\nbeta\t2"));
        // Every cell in the span shows the selection, the one before it does not.
        const QImage after = paintedAnew(p);
        const auto differs = [&](int text) {
            const QRect r = boxOf(text).translated(viewport->mapTo(&p.window, QPoint())).toAlignedRect();
            return before.copy(r) != after.copy(r);
        };
        QVERIFY(!differs(first));
        for (int text = first + 1; text < first + 6; ++text)
            QVERIFY2(differs(text), qPrintable(texts[text]->text()->text()));
        const QString folder
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/chat";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(after.save(folder + QStringLiteral("/table-selection-%1.png").arg(dark ? "dark" : "light")));
        QTest::keyClick(&p.list(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Size\nalpha\t1\nbeta\t2"));
    }

    void earlierRowLoadsAPage()
    {
        ChatPaneFixture p;
        p.setChat(conversation(6));
        p.state().setEarlierRows(3);
        p.settle();
        QCOMPARE(p.list().entries().first().id(), QStringLiteral("earlier"));
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        p.f.source.sent.clear();
        const QRectF row = p.list().rowRect(QStringLiteral("earlier"));
        QTest::mouseClick(p.list().viewport(), Qt::LeftButton, {}, row.center().toPoint());
        p.f.drain();
        QVERIFY(p.state().earlierRequest().has_value());
        p.settle();
        const auto *earlier = std::get_if<ChatListEntry::Earlier>(&p.list().entries().first().value());
        QVERIFY(earlier);
        QCOMPARE(earlier->model.action, ShowEarlierModel::Action::loading);
    }

    // A page too large for one frame reaches the list a turn after the store
    // took it: until then the list shows what it showed, then the whole page
    // with whatever streamed in between, and the jump to the top ends at the top.
    void largePageReachesTheListWhole()
    {
        ChatPaneFixture p;
        const int earlier = int(ChatListPane::kRowsPerStep);
        QList<ChatItem> page = conversation(earlier);
        p.f.source.yield(ServerToApp {
            ServerToApp::ChatTail { ChatTail { QStringLiteral("s"), conversation(20, earlier), earlier, {}, {} } } });
        p.settle();
        QVERIFY(!p.listPane().jumpToTop());
        p.f.drain();
        const QList<ChatListEntry> before = p.list().entries();
        p.f.source.yield(ServerToApp {
            ServerToApp::ChatPage { ChatPage { QStringLiteral("s"), QStringLiteral("m%1").arg(earlier), page, 0 } } });
        bool sawListBehind = false;
        for (int turn = 0; turn < 20 && !sawListBehind; ++turn) {
            QCoreApplication::processEvents();
            if (p.state().chat().size() == earlier + 20 && p.list().entries() == before)
                sawListBehind = true;
        }
        QVERIFY(sawListBehind);
        // A row of the page changes and one is added before the list takes the page.
        ChatItem changed = page.at(3);
        changed.text = QStringLiteral("changed while the page was on its way");
        p.f.source.yield(ServerToApp {
            ServerToApp::Chat { QStringLiteral("s"), { changed, conversation(1, earlier + 20).first() }, false } });
        p.f.drain();
        p.settle();
        QStringList expected;
        for (int i = 0; i <= earlier + 20; ++i)
            expected << QStringLiteral("m%1").arg(i);
        QStringList shown;
        for (const ChatListEntry &entry : p.list().entries()) {
            if (entry.isRow())
                shown << entry.id();
        }
        QCOMPARE(shown, expected);
        QCOMPARE(p.list().entries().at(3).asRow()->model.items.first().text, changed.text);
        QVERIFY(!p.state().isTopPending());
        QCOMPARE(p.list().geometry().visibleMinY, 0.0);
    }

    // A page too large for one frame goes in front of the rows the reader
    // looks at: they stay where they were on the screen, and every row is
    // listed once, in order, and found where it is drawn.
    void largePageHoldsTheReadingPlace_data()
    {
        QTest::addColumn<int>("left");
        QTest::newRow("the last page") << 0;
        QTest::newRow("more pages left") << 300;
    }
    void largePageHoldsTheReadingPlace()
    {
        QFETCH(int, left);
        ChatPaneFixture p;
        const int page = int(ChatListPane::kRowsPerStep) + 10;
        const int shown = 30;
        p.f.source.yield(ServerToApp { ServerToApp::ChatTail {
            ChatTail { QStringLiteral("s"), conversation(shown, left + page), left + page, {}, {} } } });
        p.settle();
        p.coordinator().perform(ChatListScrollTarget::offset(p.list().geometry().contentHeight / 2));
        p.settle();
        QVERIFY(!p.coordinator().isPinned());
        const QString held = p.list().visibleRows().first().id;
        const double heldY = p.list().rowRect(held).top();
        p.f.source.yield(ServerToApp { ServerToApp::ChatPage { ChatPage {
            QStringLiteral("s"), QStringLiteral("m%1").arg(left + page), conversation(page, left), left } } });
        p.f.drain();
        p.settle();
        QCOMPARE(p.list().rowRect(held).top(), heldY);
        QStringList expected;
        for (int i = left; i < left + page + shown; ++i)
            expected << QStringLiteral("m%1").arg(i);
        QStringList listed;
        double lastTop = -1;
        for (const ChatListEntry &entry : p.list().entries()) {
            const std::optional<ChatVisibleRow> frame = p.list().frame(entry.id());
            QVERIFY2(frame && frame->minY > lastTop, qPrintable(entry.id()));
            lastTop = frame->minY;
            if (entry.isRow())
                listed << entry.id();
        }
        QCOMPARE(listed, expected);
        QCOMPARE(p.list().entries().first().id() == u"earlier", left > 0);
    }

    // A page built over several turns is indexed in them: once listed, every
    // row is found by its id, with its first item, and nothing else is.
    void largePageIsIndexedWhole()
    {
        ChatPaneFixture p;
        const int earlier = int(3 * ChatListPane::kEntriesPerTurn + 10);
        p.f.source.yield(ServerToApp {
            ServerToApp::ChatTail { ChatTail { QStringLiteral("s"), conversation(20, earlier), earlier, {}, {} } } });
        p.settle();
        QVERIFY(!p.listPane().jumpToTop());
        p.f.drain();
        p.f.source.yield(ServerToApp { ServerToApp::ChatPage {
            ChatPage { QStringLiteral("s"), QStringLiteral("m%1").arg(earlier), conversation(earlier), 0 } } });
        p.f.drain();
        p.settle();
        const QHash<QString, QString> &index = p.listPane().coordinator().firstItemIDByRowID();
        qsizetype rows = 0;
        for (const ChatListEntry &entry : p.list().entries()) {
            const ChatListEntry::Row *row = entry.asRow();
            if (!row)
                continue;
            ++rows;
            QCOMPARE(index.value(row->model.id), ChatRows::firstItemID(row->model));
            QVERIFY2(p.list().frame(row->model.id).has_value(), qPrintable(row->model.id));
        }
        QCOMPARE(rows, qsizetype(earlier + 20));
        QCOMPARE(index.size(), rows);
        QCOMPARE(p.list().geometry().visibleMinY, 0.0);
    }
};

HALVERY_TEST(ChatListViewTest);
#include "ChatListViewTest.moc"
