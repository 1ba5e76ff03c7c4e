// The native Bash cell: reports only changes (also across reuse), keeps its output text
// through a resize, collapses on a header click, offers exactly its two copy entries,
// shows more lines, scrolls a capped output inside the chat, and renders every form.

#include "ui/tools/bash/BashToolCell.h"
#include "ChatListFixture.h"
#include "ChatRenderCheck.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

using namespace halvery;
using namespace halvery::test;

namespace {

QString bashNumbered(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("\x1b[3%1mline %2\x1b[0m of the output").arg(1 + i % 6).arg(i);
    return out.join(u'\n');
}

// Builds a Bash call that carries its command twice, as the readable text after "Bash: " and as
// JSON input. The "use-" prefix makes the tool use id differ from the item id, so a test can tell
// which of the two was copied.
ChatItem bashCall(const QString &id, const QString &command, const QString &result, bool isError = false)
{
    ChatItem it = toolCall(id, QStringLiteral("use-") + id, result);
    it.text = QStringLiteral("Bash: ") + command;
    // The command is put in a one-element array to let Qt do the JSON escaping, and the brackets
    // are then cut off: ["ls"] becomes "ls" with its quotes. A command with quotes or backslashes
    // therefore still gives valid input.
    it.tool->input = QStringLiteral("{\"command\":%1}")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray { command }).toJson(QJsonDocument::Compact))
                                  .mid(1)
                                  .chopped(1));
    it.tool->isError = isError;
    return it;
}

// Makes a row entry that is open. The item id is added to a copy of the context, so the caller's
// context stays as it was and its other settings, such as the full result ids, are kept.
ChatListEntry entryFor(const ChatItem &it, const ChatRowContext &context = {}, const ChatRowCost &cost = {})
{
    ChatRowContext c = context;
    c.expandedIDs.insert(it.id);
    return ChatListEntry::row({ ChatRowModel::Kind::item, it.id, { it }, {} }, c, cost);
}

// Clicks at a point given in the row's own coordinates, which are also those of the frames in the
// cell's layout. It holds the fixture by reference and must not outlive it.
struct Clicker
{
    ChatPaneFixture &p;
    void click(const QString &rowID, QPointF local)
    {
        // The row's place is asked for on each click, because an earlier click may have changed
        // row heights and moved it.
        const QPointF at = p.list().rowRect(rowID).topLeft() + local;
        QTest::mouseClick(p.list().viewport(), Qt::LeftButton, {}, at.toPoint());
        p.settle();
    }
};

} // namespace

class BashToolCellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The height cache is shared by the whole process, and two tests use the id "b1" for calls
    // with different outputs. Clearing it keeps the heights of one test out of the next.
    void init() { ChatRowHeightCache::shared().clear(); }

    // Counts the callbacks of a bare cell, without a list. Size and anchors are reported
    // independently: each may change while the other stays.
    void reportsOnlyChanges()
    {
        BashToolCell cell;
        int sizes = 0;
        int anchors = 0;
        ChatInnerOffsets last;
        cell.onSize = [&](QSizeF) { ++sizes; };
        cell.onAnchors = [&](const ChatInnerOffsets &a) {
            ++anchors;
            last = a;
        };
        ChatCellEnvironment env;
        const ChatListEntry a = entryFor(bashCall(QStringLiteral("a"), QStringLiteral("ls"), QStringLiteral("one")));
        const ChatListEntry b = entryFor(bashCall(QStringLiteral("b"), QStringLiteral("pwd"), QStringLiteral("two")));
        // The second pass repeats the same entry at the same width, so it must leave both counters
        // at 1.
        for (int pass = 0; pass < 2; ++pass) {
            cell.configure(a, QStringLiteral("s"), env);
            cell.layOut(600);
        }
        QCOMPARE(sizes, 1);
        QCOMPARE(anchors, 1);
        QCOMPARE(last.value(QStringLiteral("find-c:a")), 8.0);
        // Reused for another call of the same height: only the anchor (its key names the item).
        cell.configure(b, QStringLiteral("s"), env);
        cell.layOut(600);
        QCOMPARE(sizes, 1);
        QCOMPARE(anchors, 2);
        QVERIFY(last.contains(QStringLiteral("find-c:b")));
        // A narrower width changes the size but not the anchor's offset or key, so only the size
        // counter moves.
        cell.layOut(500);
        QCOMPARE(sizes, 2);
        QCOMPARE(anchors, 2);
        // A row of another shape leaves the cell as it was.
        cell.configure(
            ChatListEntry::row(
                { ChatRowModel::Kind::item, QStringLiteral("m"), { item(QStringLiteral("m")) }, {} }, {}, {}),
            QStringLiteral("s"), env);
        cell.layOut(400);
        QCOMPARE(cell.rowLayout()->content.command, QStringLiteral("pwd"));
    }

    // Follows one failed call through a real list: layout, resize, menu, show more, collapse. The
    // steps build on each other; for example, the copy checks run while five lines are still
    // hidden.
    void inTheList()
    {
        ChatPaneFixture p(false, QSize(700, 600));
        QList<ChatItem> chat = conversation(4);
        chat << bashCall(QStringLiteral("b1"), QStringLiteral("cd app && npm test"), bashNumbered(25), true);
        chat << conversation(1, 4);
        p.state().setChatItemExpanded(QStringLiteral("b1"), true);
        p.setChat(chat);
        p.list().scroll(ChatListScrollTarget::row(QStringLiteral("b1")));
        p.settle();
        // The cast gives null both for a missing cell and for a cell of another kind, so the check
        // below stops the test before the pointer is used.
        auto *cell = dynamic_cast<BashToolCell *>(p.list().cell(QStringLiteral("b1")));
        QVERIFY(cell);
        const BashToolCellLayout &layout = *cell->rowLayout();
        QCOMPARE(layout.output.hidden, qsizetype(5));
        // The command is split after the operator, so "&&" stays with the part before it.
        QCOMPARE(layout.subCommands, QStringList({ QStringLiteral("cd app &&"), QStringLiteral("npm test") }));
        // The prepared height and the cell's own agree.
        QCOMPARE(p.list().rowRect(QStringLiteral("b1")).height(), layout.rowHeight);
        QCOMPARE(p.list().anchorOffsets(QStringLiteral("b1")).value(QStringLiteral("find-c:b1")), 8.0);

        // A resize re-wraps the kept output text: no text is rebuilt.
        const quint64 builds = BashToolCell::outputTextBuilds();
        // Two counters tell re-wrapping from rebuilding: the layout passes of this cell must grow
        // while the number of text builds stays put. The build counter is static, so a build by
        // another cell would show up in it too.
        const int passes = cell->layoutPasses();
        p.window.resize(560, 600);
        p.settle();
        QVERIFY(cell->layoutPasses() > passes);
        QCOMPARE(cell->rowLayout()->rowWidth, double(p.list().viewport()->width()));
        QCOMPARE(BashToolCell::outputTextBuilds(), builds);

        // In the list the header shows its "More" button.
        const QString dir = renderOutputDir(QStringLiteral("bash"));
        const QImage shot = p.list().viewport()->grab().toImage();
        QVERIFY(hasContent(shot));
        QVERIFY(shot.save(dir + QStringLiteral("/cell-in-list-light.png")));

        // Menu entries and what they copy.
        QCOMPARE(CopyMenus::describe(cell->contextMenu({}, {})),
            QStringList({ QStringLiteral("Copy Command and Output"), QStringLiteral("Copy Full Details") }));
        QList<CopyMenuItem> shown;
        // The presenter takes the place of the real menu and only records the items. It captures a
        // local by reference, so it is removed again right after the click, before any check can
        // leave the function.
        BashToolCell::setMenuPresenter([&shown](const QList<CopyMenuItem> &items, bool) { shown = items; });
        Clicker clicker { p };
        clicker.click(QStringLiteral("b1"), cell->rowLayout()->menuFrame.center());
        BashToolCell::setMenuPresenter({});
        QCOMPARE(shown.size(), 2);
        shown[0].action();
        const QString both = QGuiApplication::clipboard()->text();
        QVERIFY(both.startsWith(QStringLiteral("$ cd app && npm test")));
        QVERIFY(both.contains(QStringLiteral("line 24 of the output")));
        QVERIFY(!both.contains(QChar(0x1B)));
        shown[1].action();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("use-b1")));

        // Show more: the item joins the full results and all lines show.
        clicker.click(QStringLiteral("b1"), cell->rowLayout()->outputShowMoreFrame->center());
        QVERIFY(p.state().fullResultItemIDs().contains(QStringLiteral("b1")));
        // The cell is looked up again because the row now has another form, and the old pointer
        // need not be the one on show.
        cell = dynamic_cast<BashToolCell *>(p.list().cell(QStringLiteral("b1")));
        QVERIFY(cell);
        QCOMPARE(cell->rowLayout()->output.hidden, qsizetype(0));
        QVERIFY(cell->rowLayout()->output.visibleText.contains(QStringLiteral("line 24")));

        // A click on the header band (not on a button) collapses the call.
        const QRectF header = cell->rowLayout()->headerFrame;
        // 30 from the left edge at mid height is a point on the header band away from its buttons.
        // Once collapsed, the row is no longer drawn by a Bash cell, which the last check uses.
        clicker.click(QStringLiteral("b1"), QPointF(header.left() + 30, header.center().y()));
        QVERIFY(!p.state().expandedChatItemIDs().contains(QStringLiteral("b1")));
        QVERIFY(!dynamic_cast<BashToolCell *>(p.list().cell(QStringLiteral("b1"))));
    }

    // With its full result on, a long output is laid out whole but capped in height, and the wheel
    // must move the text inside the box before it moves the chat.
    void cappedOutputScrolls()
    {
        ChatPaneFixture p(false, QSize(700, 700));
        QList<ChatItem> chat = conversation(20);
        chat << bashCall(QStringLiteral("b1"), QStringLiteral("cat log"), bashNumbered(120)) << conversation(1, 20);
        p.state().setChatItemExpanded(QStringLiteral("b1"), true);
        p.state().setFullResultItemIDs({ QStringLiteral("b1") });
        p.setChat(chat);
        auto *cell = dynamic_cast<BashToolCell *>(p.list().cell(QStringLiteral("b1")));
        QVERIFY(cell);
        const BashToolCellLayout &layout = *cell->rowLayout();
        QVERIFY(layout.output.isCapped);
        const QPointF inside = layout.outputTextFrame->center();
        const std::optional<ChatRowCell::InnerBox> box = cell->innerBoxAt(inside);
        QVERIFY(box);
        QCOMPARE(box->offset, 0.0);
        // Room for more than 100 means that the two wheel steps of 40 below cannot run into the
        // end of the box.
        QVERIFY(box->largest > 100);
        const QPointF at = p.list().rowRect(QStringLiteral("b1")).topLeft() + inside;
        // A wheel event outside the viewport would miss the cell, and the unchanged chat offset
        // would then prove nothing.
        QVERIFY(at.y() > 0 && at.y() < p.list().viewport()->height());
        const double chatOffset = p.list().offset();
        p.wheel(-40, Qt::ScrollBegin, at);
        p.wheel(-40, Qt::ScrollUpdate, at);
        QCOMPARE(p.list().offset(), chatOffset);
        QVERIFY(cell->outputOffset() > 0);
        // Below the cap nothing scrolls inside.
        QVERIFY(!cell->innerBoxAt(layout.headerFrame.center()));
    }

    // Paints each form in both themes with a bare cell and keeps the pictures. The checks ask only
    // for a plausible height and for some content; they don't compare pixels.
    void renders()
    {
        const QString dir = renderOutputDir(QStringLiteral("bash"));
        struct Form
        {
            const char *name;
            ChatItem item;
            // Puts the item among the full results, so that 100 lines give the capped form and not
            // the folded one.
            bool all = false;
            bool footer = false;
        };
        // The text itself is just three lines. The two cut marks alone select the cut form, so no
        // huge input is needed.
        ChatItem cut = bashCall(QStringLiteral("c"), QStringLiteral("cat big.json"), bashNumbered(3));
        cut.tool->inputCutAt = 12000;
        cut.tool->resultCutAt = 1234567;
        const QList<Form> forms {
            { "short",
                bashCall(QStringLiteral("s"), QStringLiteral("cd /home/ann/app/web && npm run build"),
                    QStringLiteral("\x1b[32mbuilt\x1b[0m in 2.1s")) },
            { "error",
                bashCall(QStringLiteral("e"), QStringLiteral("npm test; make"),
                    QStringLiteral("Exit code 2\n\x1b[1;31mFAIL\x1b[0m src/app.test.ts"), true) },
            { "folded", bashCall(QStringLiteral("f"), QStringLiteral("ls -la"), bashNumbered(30)) },
            { "capped", bashCall(QStringLiteral("k"), QStringLiteral("seq 100"), bashNumbered(100)), true },
            { "cut", cut },
            { "footer", bashCall(QStringLiteral("t"), QStringLiteral("git status"), QStringLiteral("clean")), false,
                true },
        };
        for (const bool dark : { false, true }) {
            ChatCellEnvironment env;
            env.isDark = dark;
            env.accent = AppPalette::color(PaletteColor::accentBlue, dark);
            for (const Form &form : forms) {
                ChatRowContext context;
                if (form.all)
                    context.fullResultIDs.insert(form.item.id);
                ChatRowCost cost;
                if (form.footer) {
                    TurnCost turn;
                    turn.totalUsd = 0.042;
                    cost.footer = ChatCardFooter { turn, false, 1'700'000'000, std::nullopt };
                }
                // A new cell for each form and theme keeps anything left from the previous one out
                // of the picture.
                BashToolCell cell;
                cell.configure(entryFor(form.item, context, cost), QStringLiteral("s"), env);
                const double height = cell.layOut(640);
                QVERIFY(height > 60);
                // The width must equal the one passed to layOut, or the drawing would be clipped
                // or leave a gap. A fraction of the height is dropped.
                QImage image(QSize(640, int(height)), QImage::Format_ARGB32_Premultiplied);
                image.fill(AppPalette::system(SystemColor::windowBackground, dark));
                {
                    // The inner block ends the painter before the image is checked and saved,
                    // since an image should not be read while it is still being painted on.
                    QPainter painter(&image);
                    cell.paint(painter, 0, {});
                }
                QVERIFY2(hasContent(image), form.name);
                QVERIFY(image.save(QStringLiteral("%1/cell-%2-%3.png")
                                       .arg(dir, QString::fromLatin1(form.name),
                                           dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            }
        }
    }
};

HALVERY_TEST(BashToolCellTest);
#include "BashToolCellTest.moc"
