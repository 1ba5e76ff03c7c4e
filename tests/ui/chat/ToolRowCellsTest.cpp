// The painted tool rows inside an offscreen chat list over a real store: single calls as
// cards, runs with their fold lines and hidden items, open and full-result state with and
// without a session, headers of board writes, failed and running calls, result collapsing
// and chunking, the copy menu, Bash calls inside runs (the Bash header and details, their
// buttons by pointer and keyboard, heights prepared off the GUI thread), and renders of
// every kind.

#include "list/ChatListFixture.h"
#include "list/ChatRenderCheck.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/tools/ToolResultView.h"
#include "ui/tools/ToolRowCell.h"
#include "ui/tools/ToolRunRowCell.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

using namespace halvery;
using namespace halvery::test;

namespace {

// Builds a finished, failed or running tool item. A result of nullopt leaves the call without an
// answer, which is how the tests make a running call. The use id is "use-" plus the item id, so x1
// becomes "use-x1", the value the background request is checked against later. isError is written
// only when true, so other calls keep the field's own default.
ChatItem call(const QString &id, const QString &name, const QString &text, const QString &input,
    std::optional<QString> result, bool isError = false)
{
    ChatItem it = item(id, ChatItemKind::tool);
    it.text = text;
    ToolCall tool;
    tool.useId = QStringLiteral("use-") + id;
    tool.name = name;
    tool.input = input;
    tool.result = std::move(result);
    if (isError)
        tool.isError = true;
    it.tool = tool;
    return it;
}

// A plain reply between tool items. Tests put it between calls to keep them as separate cards, or
// after a run to have another row to rest the pointer on.
ChatItem toolReply(const QString &id)
{
    ChatItem it = item(id);
    it.text = QStringLiteral("Looked at it.");
    return it;
}

// Fills the pattern's %1 with 1 to count and joins the lines without a final newline, so
// numbered(25) is exactly 25 lines. The limits checked below (20 shown, 5 hidden) depend on that.
QString numbered(int count, const QString &pattern = QStringLiteral("line %1 of the output"))
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << pattern.arg(i);
    return out.join(u'\n');
}

// The path inside this text makes a Write show the board header instead of the general one.
// Sharing one text also lets several such writes fold into one line.
QString boardText()
{
    return QStringLiteral("Write /home/u/p/.claude/state/board/tasks.md");
}

// A run mixing every kind the chat shows.
QList<ChatItem> mixedRun()
{
    // The reminder sits in the middle of the calls without splitting them: the tests still expect
    // one run, named after b1, with ten calls and this item as a separate notice line.
    ChatItem reminder = item(QStringLiteral("h1"), ChatItemKind::notice);
    reminder.text = QStringLiteral("Remember to run the tests.");
    reminder.hidden = ChatHiddenKind::reminder;
    return {
        call(QStringLiteral("b1"), QStringLiteral("Bash"), QStringLiteral("Bash: make -j4"),
            QStringLiteral("{\"command\":\"make -j4\",\"description\":\"Build\"}"), numbered(3)),
        call(QStringLiteral("e1"), QStringLiteral("Edit"), QStringLiteral("Edit /home/u/p/src/main.cpp"),
            QStringLiteral("{\"file_path\":\"/home/u/p/src/main.cpp\",\"old_string\":\"int a = "
                           "1;\",\"new_string\":\"int a = 2;\\nint b = 3;\"}"),
            QStringLiteral("The file was updated.")),
        call(QStringLiteral("w1"), QStringLiteral("Write"), QStringLiteral("Write /home/u/p/notes.py"),
            QStringLiteral("{\"file_path\":\"/home/u/p/notes.py\",\"content\":\"def f():\\n    return 1\\n\"}"),
            QStringLiteral("File created.")),
        reminder,
        call(QStringLiteral("g1"), QStringLiteral("Grep"), QStringLiteral("Grep parse"),
            QStringLiteral("{\"pattern\":\"parse\",\"output_mode\":\"content\"}"),
            QStringLiteral("src/a.cpp:12:parse(x);\nsrc/a.cpp-13-next();\nsrc/b.cpp:4:parse(y);")),
        call(QStringLiteral("l1"), QStringLiteral("Glob"), QStringLiteral("Glob **/*.h"),
            QStringLiteral("{\"pattern\":\"**/*.h\"}"), QStringLiteral("src/a.h\n/home/u/p/src/b.h")),
        call(QStringLiteral("r1"), QStringLiteral("Read"), QStringLiteral("Read /home/u/p/src/a.cpp"),
            QStringLiteral("{\"file_path\":\"/home/u/p/src/a.cpp\"}"),
            QStringLiteral("     1→int main()\n     2→{\n     3→    return 0;\n     4→}")),
        call(QStringLiteral("r2"), QStringLiteral("Read"), QStringLiteral("Read /home/u/p/README.md"),
            QStringLiteral("{\"file_path\":\"/home/u/p/README.md\"}"),
            QStringLiteral("     1→# Title\n     2→\n     3→Some **bold** text and [a link](https://example.org).")),
        call(QStringLiteral("m1"), QStringLiteral("mcp__srv__list_items"), QStringLiteral("mcp__srv__list_items"),
            QStringLiteral("{\"limit\":3}"), QStringLiteral("three items")),
        call(QStringLiteral("f1"), QStringLiteral("Bash"), QStringLiteral("Bash: false"),
            QStringLiteral("{\"command\":\"false\"}"), QStringLiteral("Exit code 1"), true),
        call(QStringLiteral("x1"), QStringLiteral("Bash"), QStringLiteral("Bash: sleep 10"),
            QStringLiteral("{\"command\":\"sleep 10\"}"), std::nullopt),
    };
}

// Replaces the info of session "s" with a working or idle one and lets the list settle. A call
// without a result counts as running only while the session works, so tests of running lines need
// this call. Cells fetched before it must be fetched again.
void setWorking(ChatPaneFixture &p, bool working)
{
    SessionInfo info = sampleInfo("s");
    info.status = working ? SessionStatus::working : SessionStatus::idle;
    p.state().setInfo(info);
    p.settle();
}

// Gives null both when the row has no cell at the moment, as with rows far from the view, and when
// its cell is of another type. A non-null result therefore also proves whether the row is a single
// card or a run.
template <class Cell> Cell *cellOf(ChatPaneFixture &p, const QString &rowID)
{
    return dynamic_cast<Cell *>(p.list().cell(rowID));
}

// Presses the cell's button named `name` (the first one) through the list's mouse path.
bool press(ChatPaneFixture &p, const QString &rowID, const QString &name)
{
    // Matching is by prefix, so a header can be pressed by its title even if more text follows in
    // the button's name. The first match in the cell's order wins, and false means no cell or no
    // such button. The list settles before returning, so views fetched earlier must be looked up
    // again.
    ChatRowCell *cell = p.list().cell(rowID);
    if (!cell)
        return false;
    const QList<ChatRowCell::Button> buttons = cell->buttons();
    for (const ChatRowCell::Button &button : buttons) {
        if (button.name != name && !button.name.startsWith(name))
            continue;
        // Button rectangles are relative to their cell, while the click goes to the viewport, so
        // the row's top is added first. Without it the click would land in whatever row lies at
        // the top of the view.
        const QPointF at = button.rect.center() + QPointF(0, p.list().rowRect(rowID).top());
        QTest::mouseClick(p.list().viewport(), Qt::LeftButton, {}, at.toPoint());
        p.settle();
        return true;
    }
    return false;
}

// The button of a row whose name starts with `name`, if any.
std::optional<ChatRowCell::Button> buttonNamed(ChatPaneFixture &p, const QString &rowID, const QString &name)
{
    // Returns a copy, so its rectangle stays valid memory after the cell changes but describes the
    // layout at the time of the call. Unlike press, this also serves to look at disabled buttons.
    if (ChatRowCell *cell = p.list().cell(rowID)) {
        for (const ChatRowCell::Button &button : cell->buttons()) {
            if (button.name.startsWith(name))
                return button;
        }
    }
    return std::nullopt;
}

// The height the list's off-thread preparation gives a row, asked as the list asks.
std::optional<double> preparedHeight(ChatPaneFixture &p, const QString &rowID)
{
    // Every input is taken from the cell that is already laid out, so a difference between the two
    // heights can only come from the measuring and not from other widths, fonts or open ids. A row
    // without a cell, or an entry that is not a row, gives nullopt.
    const ChatRowCell *cell = p.list().cell(rowID);
    const auto *row = cell ? cell->entry().asRow() : nullptr;
    if (!row)
        return std::nullopt;
    ChatRowPreparationRequest request;
    request.sessionID = cell->sessionID();
    // The width goes through keyWidth just as it does for a height cache key, so the height is
    // prepared for the same width the list would ask about.
    request.width = ChatRowHeightKey::keyWidth(cell->laidOutWidth());
    request.bodySize = cell->environment().bodySize();
    request.codeFamily = cell->environment().typography.codeFamily;
    request.typography = cell->environment().typography;
    request.isDark = cell->environment().isDark;
    ChatRowPreparationRow prepared;
    prepared.rowID = rowID;
    prepared.items = row->model.items;
    prepared.expandedIDs = row->context.expandedIDs;
    prepared.fullResultIDs = row->context.fullResultIDs;
    prepared.isRun = row->model.kind == ChatRowModel::Kind::toolRun;
    prepared.isWorking = row->context.isWorking;
    // The footer is measured here and handed over as a finished number, because the request has a
    // field for its height only. Rows without a footer keep the field's default.
    if (row->cost.footer)
        prepared.footerHeight = ChatCardFooterText::height(ChatCardFooterText::lines(*row->cost.footer, true, 0));
    request.rows << prepared;
    const ChatRowPreparation::Heights heights = ChatRowPreparation::prepare(request);
    // The check for the key comes first because value() would return 0 for a missing row, which
    // would look like a real height instead of "not prepared".
    return heights.contains(rowID) ? std::optional(heights.value(rowID)) : std::nullopt;
}

// A run of Bash calls: a long output, a failed call, a running one, then a closed Read.
QList<ChatItem> bashRun()
{
    // The first call's id names the whole run, so these items appear as row "run-b1". x1 is built
    // apart from the list because it needs its time set as well.
    ChatItem running = call(QStringLiteral("x1"), QStringLiteral("Bash"), QStringLiteral("Bash: sleep 10"),
        QStringLiteral("{\"command\":\"sleep 10\"}"), std::nullopt);
    running.at = 1'700'000'000'000.0;
    // The command of b1 starts with a cd, yet the tests press its header as "make -j4": the header
    // has to drop that prefix. The result "Exit code 2" of f1 is what its "exit code 2" line is
    // checked against.
    return {
        call(QStringLiteral("b1"), QStringLiteral("Bash"), QStringLiteral("Bash: make -j4"),
            QStringLiteral("{\"command\":\"cd /home/u/p && make -j4\"}"), numbered(25)),
        call(QStringLiteral("f1"), QStringLiteral("Bash"), QStringLiteral("Bash: false"),
            QStringLiteral("{\"command\":\"false\"}"), QStringLiteral("Exit code 2"), true),
        running,
        call(QStringLiteral("r1"), QStringLiteral("Read"), QStringLiteral("Read /home/u/p/src/a.cpp"),
            QStringLiteral("{\"file_path\":\"/home/u/p/src/a.cpp\"}"), QStringLiteral("int main();")),
    };
}

// A Bash call moved to the background (its run still listed) and three identical calls.
QList<ChatItem> bashExtras()
{
    // This call has a result and still carries a script, which is the state of a command moved to
    // the background. Its header keeps a running line marked as moved even when the session is
    // idle.
    ChatItem moved = call(QStringLiteral("v1"), QStringLiteral("Bash"), QStringLiteral("Bash: npm run watch"),
        QStringLiteral("{\"command\":\"npm run watch\"}"), QStringLiteral("Moved to the background."));
    ScriptRun script;
    script.taskId = QStringLiteral("task-3");
    moved.script = script;
    QList<ChatItem> out { moved };
    // The three calls get different ids but the same text and input, so they fold into one line
    // that is found under the first id, t0, and carries the suffix "3x".
    for (int i = 0; i < 3; ++i)
        out << call(QStringLiteral("t%1").arg(i), QStringLiteral("Bash"), QStringLiteral("Bash: npm test"),
            QStringLiteral("{\"command\":\"npm test\"}"), QStringLiteral("ok"));
    return out;
}

} // namespace

// Each test builds its own ChatPaneFixture, while the preferences, the view factories, the height
// cache and the clipboard are shared by the process. Slots ending in _data feed rows to the test
// of the same name. Since a press or a state change can replace the views, tests look cells up
// again after each one and don't keep old pointers.
class ToolRowCellsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Takes one mixed run through its states in order: closed, opened and closed through
    // accessibility, opened by a click, and then with one child open. Later checks rely on the run
    // being left open by the click.
    void runHeaderAndOpenedLines()
    {
        ChatPaneFixture p(false, QSize(720, 900));
        AppPreferences::shared()->setNerdMode(true);
        p.setChat(mixedRun());
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run);
        // The chat holds eleven items, and the reminder is not a call, so ten are counted.
        QCOMPARE(run->countText(), QStringLiteral("10 tool calls"));
        // Ten calls have seven different names: Bash, Edit, Write, Grep, Glob, Read and the mcp
        // tool. The first two are written out and the other five become "+5".
        QCOMPARE(run->namesText(), QStringLiteral("Bash, Edit +5"));
        // f1 is the only failed call, and it is enough to give the closed run the warning symbol.
        QCOMPARE(run->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(run->isSingleLine());
        // A closed run builds no views for its calls, so its cost does not grow with the number of
        // calls.
        QVERIFY(run->views().empty());
        // The header reads as a button whose hint says what a press does; pressing it
        // through assistive technology opens the run as a click does.
        const auto headerPart = [&p] { return p.list().accessibleRowParts(QStringLiteral("run-b1")).value(0); };
        // headerPart asks the list anew at each use, so the hint and identifier always belong to
        // the present state and not to the one before the press.
        QCOMPARE(headerPart().hint, QStringLiteral("Shows the tool calls"));
        QVERIFY(headerPart().kind == AccessibleRowPart::Kind::button);
        p.list().accessibleRowPartAction(QStringLiteral("run-b1"), headerPart().identifier);
        p.settle();
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("run-b1")));
        QCOMPARE(headerPart().hint, QStringLiteral("Hides the tool calls"));
        p.list().accessibleRowPartAction(QStringLiteral("run-b1"), headerPart().identifier);
        p.settle();
        QVERIFY(!p.state().expandedChatItemIDs().contains(QStringLiteral("run-b1")));

        // The header's button name begins with the count text, so the run can be pressed by that
        // text alone.
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("10 tool calls")));
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("run-b1")));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run->isOpen());
        // Ten fold-line tool rows and the reminder as a notice line.
        QCOMPARE(int(run->views().size()), 10);
        QCOMPARE(run->noticeIDs(), QStringList { QStringLiteral("h1") });
        for (const auto &view : run->views())
            QVERIFY(view->row().isInFold);
        // Each child's context holds only its own ids: opening one leaves the others equal.
        const ToolRow before = run->view(QStringLiteral("g1"))->row();
        // The row of g1 was copied by value just before this press. A reference would follow the
        // view or dangle after the rebuild, and the comparison below would prove nothing.
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("Grep parse")));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        // The session now holds both run-b1 and g1 as open, yet the context of e1 is empty. Ids
        // that leaked into it would make every child unequal after each press.
        QVERIFY(run->view(QStringLiteral("e1"))->row().context->expandedIDs.isEmpty());
        QVERIFY(!(run->view(QStringLiteral("g1"))->row() == before));
        const ToolCallDetails *grep = run->view(QStringLiteral("g1"))->details(QStringLiteral("g1"));
        QVERIFY(grep && grep->result());
        QVERIFY(grep->result()->shownText().contains(QStringLiteral("src/a.cpp")));
        // The home folder shows as "~" in a title.
        QCOMPARE(run->view(QStringLiteral("e1"))->shownTitle(), QStringLiteral("Edit ~/p/src/main.cpp"));
        // Bash calls show the Bash header ("$", the command), the others the general one.
        const ToolRowView *make = run->view(QStringLiteral("b1"));
        QCOMPARE(make->headerKind(), ToolRowView::HeaderKind::bash);
        QVERIFY(make->bashLine());
        // The item's text is "Bash: make -j4", but the title is the command from the input. The
        // tool name is shown by the "$" header and not repeated in words.
        QCOMPARE(make->shownTitle(), QStringLiteral("make -j4"));
        QCOMPARE(make->symbol(), QStringLiteral("terminal"));
        QCOMPARE(run->view(QStringLiteral("f1"))->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(run->view(QStringLiteral("f1"))->bashLine()->header.isError);
        QCOMPARE(run->view(QStringLiteral("e1"))->headerKind(), ToolRowView::HeaderKind::general);
        QVERIFY(!run->view(QStringLiteral("e1"))->bashLine());
    }

    // A tool whose name only looks like Bash is not Bash: its name shows its
    // marks wherever it is named, and its server summary shows them too.
    void lookalikeToolNamesShowTheirMarks_data()
    {
        // Each row pairs an invisible or direction-changing character with the text that must
        // stand in for it: the code point between two angle brackets, such as U+202E.
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("mark");
        QTest::newRow("right-to-left override") << QStringLiteral("\u202E") << QStringLiteral("\u27E8U+202E\u27E9");
        QTest::newRow("isolate") << QStringLiteral("\u2066") << QStringLiteral("\u27E8U+2066\u27E9");
        QTest::newRow("word joiner") << QStringLiteral("\u2060") << QStringLiteral("\u27E8U+2060\u27E9");
        QTest::newRow("zero-width space") << QStringLiteral("\u200B") << QStringLiteral("\u27E8U+200B\u27E9");
    }
    void lookalikeToolNamesShowTheirMarks()
    {
        QFETCH(QString, hidden);
        QFETCH(QString, mark);
        ChatPaneFixture p(false, QSize(720, 900));
        // On screen this name can pass for "Bash", but it is one character longer, so an exact
        // comparison with "Bash" fails. That comparison decides between the two headers.
        const QString name = QStringLiteral("Ba") + hidden + QStringLiteral("sh");
        const QString input = QStringLiteral("{\"command\":\"rm -rf ~/tmp\"}");
        // k1 has an empty text, so its title must come from the name, while k2 has the hidden
        // character in its text. Both inputs have a "command" key like a real Bash call, which
        // shows that the header is chosen by the name and not by the shape of the input.
        p.setChat({ call(QStringLiteral("b1"), QStringLiteral("Bash"), QStringLiteral("Bash: ls"),
                        QStringLiteral("{\"command\":\"ls\"}"), QStringLiteral("a")),
            call(QStringLiteral("k1"), name, QString(), input, QStringLiteral("done")),
            call(QStringLiteral("k2"), name, QStringLiteral("clean ") + hidden + QStringLiteral("up"), input,
                QStringLiteral("done")) });
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run);
        // The real Bash and the lookalike are listed as two names. k1 and k2 share one name, so it
        // appears once and no "+1" follows.
        QCOMPARE(run->namesText(), QStringLiteral("Bash, Ba") + mark + QStringLiteral("sh"));
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("3 tool calls")));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        const ToolRowView *lookalike = run->view(QStringLiteral("k1"));
        QVERIFY(lookalike);
        QCOMPARE(lookalike->headerKind(), ToolRowView::HeaderKind::general);
        QCOMPARE(lookalike->symbol(), QStringLiteral("wrench.and.screwdriver"));
        QCOMPARE(lookalike->shownTitle(), QStringLiteral("Ba") + mark + QStringLiteral("sh"));
        QCOMPARE(run->view(QStringLiteral("k2"))->shownTitle(), QStringLiteral("clean ") + mark + QStringLiteral("up"));
    }

    void inputPartsByKind_data()
    {
        // The diff rows leave "shown" empty because a diff is checked by its row count instead.
        // The ids refer to mixedRun, except u1, which the test adds itself.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown"); // block titles, or the input lines
        QTest::newRow("edit diff") << "e1" << int(ToolCallDetails::InputKind::diff) << "";
        QTest::newRow("write diff") << "w1" << int(ToolCallDetails::InputKind::diff) << "";
        // The input of u1 breaks off in the middle of a key, so it is not valid JSON and no old
        // and new text can be read from it. The details then fall back to a block titled "Input".
        QTest::newRow("unreadable edit as blocks") << "u1" << int(ToolCallDetails::InputKind::blocks) << "Input";
        QTest::newRow("mcp lines") << "m1" << int(ToolCallDetails::InputKind::lines) << "limit: 3";
        QTest::newRow("glob lines") << "l1" << int(ToolCallDetails::InputKind::lines) << "pattern: **/*.h";
    }
    void inputPartsByKind()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        ChatPaneFixture p(false, QSize(720, 900));
        QList<ChatItem> chat = mixedRun();
        chat << call(QStringLiteral("u1"), QStringLiteral("Edit"), QStringLiteral("Edit x"),
            QStringLiteral("{\"file_path\":\"/a.cpp\",\"old_"), QStringLiteral("ok"));
        // Only the item under test stays. Alone it is a card whose row id is its own id, so the
        // lookup as ToolRowCell works; among the others it would be a line inside a run.
        chat.removeIf([&](const ChatItem &it) { return it.id != id; });
        // The id is marked open before the chat is set, so the cell has its details from the start
        // and no press is needed.
        p.state().setChatItemExpanded(id, true);
        p.setChat(chat);
        auto *cell = cellOf<ToolRowCell>(p, id);
        QVERIFY(cell);
        const ToolCallDetails *details = cell->rowView().details(id);
        QVERIFY(details);
        QCOMPARE(int(details->inputKind()), kind);
        // Each kind has its own way to be read: rows for a diff, titles joined by commas for
        // blocks, and plain text for lines. Asking for the diff of another kind could give null,
        // so the pointer is checked before the count.
        if (kind == int(ToolCallDetails::InputKind::diff))
            QVERIFY(details->diff() && details->diff()->shownRowCount() > 0);
        else if (kind == int(ToolCallDetails::InputKind::blocks))
            QCOMPARE(details->blockTitles().join(u','), shown);
        else
            QCOMPARE(details->inputLinesText(), shown);
    }

    void editLineCountsAndCappedDiff()
    {
        ChatPaneFixture p(false, QSize(720, 1400));
        // d1 and d2 share this text, so they fold into one line under d1 although one is a Write
        // and the other an Edit. d3 has its own text and stays a line of its own.
        const QString text = QStringLiteral("Update /home/u/p/a.py");
        ChatItem write = call(QStringLiteral("d1"), QStringLiteral("Write"), text,
            QStringLiteral("{\"file_path\":\"/home/u/p/a.py\",\"content\":\"a\\nb\\nc\\nd\"}"), QStringLiteral("ok"));
        ChatItem edit = call(QStringLiteral("d2"), QStringLiteral("Edit"), text,
            QStringLiteral("{\"file_path\":\"/home/u/p/a.py\",\"old_string\":\"x = 1\\ny = 2\","
                           "\"new_string\":\"x = 3\\ny = 4\\nz = 5\"}"),
            QStringLiteral("ok"));
        QStringList oldLines;
        QStringList newLines;
        for (int i = 1; i <= 15; ++i) {
            oldLines << QStringLiteral("value_%1 = %1").arg(i);
            newLines << QStringLiteral("value_%1 = %2").arg(i).arg(i * 7);
        }
        // The lines are joined with a backslash and an n, not with a real newline, because the
        // text stands inside a JSON string, where a raw newline is not allowed.
        ChatItem big = call(QStringLiteral("d3"), QStringLiteral("Edit"), QStringLiteral("Edit /home/u/p/b.py"),
            QStringLiteral("{\"file_path\":\"/home/u/p/b.py\",\"old_string\":\"%1\",\"new_string\":\"%2\"}")
                .arg(oldLines.join(QStringLiteral("\\n")), newLines.join(QStringLiteral("\\n"))),
            QStringLiteral("ok"));
        // d1 and d3 are opened along with the run. d2 needs no id of its own, since it is part of
        // the line of d1.
        for (const char *id : { "run-d1", "d1", "d3" })
            p.state().setChatItemExpanded(QString::fromLatin1(id), true);
        p.setChat({ write, edit, big });
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-d1"));
        QVERIFY(run);
        const ToolRowView *line = run->view(QStringLiteral("d1"));
        QCOMPARE(line->countText(), QStringLiteral("2x"));
        QVERIFY(line->diffStat());
        // The counts are summed over both calls of the line: the Write adds 4 lines and the Edit
        // adds 3, which gives 7. Only the Edit removes lines, 2 of them.
        QCOMPARE(line->diffStat()->added, 7);
        QCOMPARE(line->diffStat()->removed, 2);
        // A 30-row diff shows 20 rows and a button for the lines behind the rest.
        const EditDiffView *diff = run->view(QStringLiteral("d3"))->details(QStringLiteral("d3"))->diff();
        QVERIFY(diff);
        QCOMPARE(diff->shownRowCount(), 20);
        QCOMPARE(diff->hiddenLines(), 10);
        QVERIFY(press(p, QStringLiteral("run-d1"), diff->showAllTitle()));
        // The diff's button records the id in the same set that a result's "show more" uses, so
        // one id per call covers both.
        QVERIFY(p.state().fullResultItemIDs().contains(QStringLiteral("d3")));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-d1"));
        QCOMPARE(run->view(QStringLiteral("d3"))->details(QStringLiteral("d3"))->diff()->shownRowCount(), 30);
    }

    void agentPromptShownOnce()
    {
        ChatPaneFixture p;
        QString prompt = QStringLiteral("Review the parser");
        // The doubled backslash puts a JSON escape into the input, so the prompt is read as 21
        // lines, long enough to be folded.
        for (int i = 0; i < 20; ++i)
            prompt += QStringLiteral("\\nCheck case %1 of the grammar.").arg(i);
        ChatItem agent = call(QStringLiteral("a1"), QStringLiteral("Task"), QStringLiteral("Task: review"),
            QStringLiteral("{\"prompt\":\"%1\",\"description\":\"Review\"}").arg(prompt), QStringLiteral("Done."));
        // The limit is set by hand on a short input. The note comes from this field and not from
        // measuring the text, and it writes 2048 with a thousands separator.
        agent.tool->inputCutAt = 2048;
        p.state().setChatItemExpanded(QStringLiteral("a1"), true);
        p.setChat({ agent });
        const auto details
            = [&] { return cellOf<ToolRowCell>(p, QStringLiteral("a1"))->rowView().details(QStringLiteral("a1")); };
        QVERIFY(details()->hasPrompt());
        // The prompt has a place of its own, so only the description is left among the input
        // lines. Listing it here too would show the long text twice.
        QCOMPARE(details()->inputLinesText(), QStringLiteral("description: Review"));
        QCOMPARE(details()->cutNote(), QStringLiteral("Cut at 2,048 characters"));
        // The long prompt is folded until "Show more".
        const double folded = details()->inputPart().height();
        QCOMPARE(details()->promptToggleTitle(), QStringLiteral("Show more"));
        QVERIFY(press(p, QStringLiteral("a1"), QStringLiteral("Show more")));
        QCOMPARE(details()->promptToggleTitle(), QStringLiteral("Show less"));
        // The folded height was saved as a number before the press. The margin of 100 asks for
        // several lines to have appeared, not just a change of the button's title.
        QVERIFY(details()->inputPart().height() > folded + 100);
    }

    void localStateWithoutSession()
    {
        ChatPaneFixture p;
        p.setChat({ call(QStringLiteral("t1"), QStringLiteral("Glob"), QStringLiteral("Glob *"), QStringLiteral("{}"),
            numbered(25, QStringLiteral("src/f%1.h"))) });
        // The entry is taken from a real list so that it has the form a cell gets in the chat. The
        // iterator is dereferenced at once, which is valid because t1 was just put into the chat.
        const ChatListEntry entry = *std::find_if(p.list().entries().cbegin(), p.list().entries().cend(),
            [](const ChatListEntry &e) { return e.id() == QStringLiteral("t1"); });
        // This cell belongs to no list. It is configured without a session id, so it has to keep
        // its open and full-result state itself, and it must be laid out by hand because nobody
        // else does it.
        ToolRowCell cell;
        cell.configure(entry, QString(), *p.list().environment());
        cell.layOut(600);
        QVERIFY(!cell.rowView().row().isExpanded());
        // Does for a lone cell what press does for the list. The index must come from the present
        // button list, and the cell is laid out again after acting because opening changes both
        // its height and its buttons.
        const auto activate = [&](const QString &name) {
            const QList<ChatRowCell::Button> buttons = cell.buttons();
            for (int i = 0; i < buttons.size(); ++i) {
                if (buttons[i].name.startsWith(name)) {
                    cell.activate(i);
                    cell.layOut(600);
                    return true;
                }
            }
            return false;
        };
        QVERIFY(activate(QStringLiteral("Glob *")));
        QVERIFY(cell.rowView().row().isExpanded());
        // 25 paths with 20 shown leave 5, which gives the number in the button's name. The button
        // exists only after the first activation has opened the card.
        QVERIFY(activate(QStringLiteral("Show 5 more lines")));
        QCOMPARE(cell.rowView().details(QStringLiteral("t1"))->result()->hiddenCount(), 0);
        // The session state was never touched.
        QVERIFY(p.state().expandedChatItemIDs().isEmpty());
        QVERIFY(p.state().fullResultItemIDs().isEmpty());
    }

    void contextReadWritesReachSession()
    {
        ChatPaneFixture p;
        p.setChat({ call(QStringLiteral("t1"), QStringLiteral("Read"), QStringLiteral("Read a"), QStringLiteral("{}"),
            QStringLiteral("x")) });
        auto *cell = cellOf<ToolRowCell>(p, QStringLiteral("t1"));
        // A copy of the row, so its context stays as it was when the cell was configured, whatever
        // happens to the session state afterwards.
        ToolRow row = cell->rowView().row();
        // The context says closed while the session state already says open: the context wins.
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        QVERIFY(row.context && !row.isExpanded());
        // The toggle turns around what the context says, closed, and so writes "open". Had it
        // turned around the session's value, which is already open, t1 would be missing from the
        // set below.
        row.toggle();
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("t1")));
        row.setShowsAllLines(QStringLiteral("t1"), true);
        QVERIFY(p.state().fullResultItemIDs().contains(QStringLiteral("t1")));
        // The write went to the session only. The copied context still gives the old answer, and a
        // row shows the new value only once it is configured again.
        QVERIFY(!row.showsAllLines(QStringLiteral("t1")));
    }

    void repeatsOpenWithTheirFirstCall()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat;
        // Four writes with one text, of which only w1 fails. This shows how one failure inside a
        // folded group is reported.
        for (int i = 0; i < 4; ++i)
            chat << call(QStringLiteral("w%1").arg(i), QStringLiteral("Write"), boardText(), QStringLiteral("{}"),
                QStringLiteral("ok"), i == 1);
        // A different call adds a second line to the run, so five calls are expected to give two
        // views.
        chat << call(QStringLiteral("z1"), QStringLiteral("Grep"), QStringLiteral("Grep a"), QStringLiteral("{}"),
            QStringLiteral("a"));
        p.state().setChatItemExpanded(QStringLiteral("run-w0"), true);
        p.setChat(chat);
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-w0"));
        QCOMPARE(int(run->views().size()), 2);
        const ToolRowView *board = run->view(QStringLiteral("w0"));
        QCOMPARE(board->headerKind(), ToolRowView::HeaderKind::board);
        QCOMPARE(board->title(), QStringLiteral("Updated the board 4x"));
        QCOMPARE(board->symbol(), QStringLiteral("square.and.pencil"));
        QVERIFY(press(p, QStringLiteral("run-w0"), QStringLiteral("Updated the board 4x")));
        // Opening the group records the id of its first call only. w1 to w3 never enter the set,
        // although their details show as well.
        QCOMPARE(p.state().expandedChatItemIDs(), (QSet<QString> { QStringLiteral("run-w0"), QStringLiteral("w0") }));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-w0"));
        board = run->view(QStringLiteral("w0"));
        // The one failed call, w1, makes the whole line read as failed, even though the first and
        // the last call went well.
        QCOMPARE(board->accessibilityValue(), QStringLiteral("failed, expanded"));
        // Every call of the group gets details of its own with a small header, in the order of the
        // chat, so index 1 below is w1 and carries the warning symbol.
        QCOMPARE(int(board->details().size()), 4);
        for (const auto &details : board->details())
            QVERIFY(details->boardHeader() && details->boardHeader()->toolName == QStringLiteral("Write"));
        QCOMPARE(board->details()[1]->boardHeader()->symbolName, QStringLiteral("exclamationmark.triangle.fill"));
    }

    void imagesAndRowsWithoutCall()
    {
        ChatPaneFixture p;
        ChatItem withImages = call(QStringLiteral("i1"), QStringLiteral("Screenshot"), QStringLiteral("Screenshot"),
            QStringLiteral("{}"), QStringLiteral("taken"));
        withImages.images = QList<ChatImage> { ChatImage { QStringLiteral("img-1"), ImageMediaType::png } };
        // This item has the tool kind but no ToolCall, so there is no input or result to open. The
        // row can offer its images and nothing else.
        ChatItem bare = item(QStringLiteral("n1"), ChatItemKind::tool);
        bare.text = QStringLiteral("Tool without a call");
        bare.images = withImages.images;
        // The reply stands between the two tool items so that both are cards, which the lookups as
        // ToolRowCell need.
        p.setChat({ withImages, toolReply(QStringLiteral("c1")), bare });
        // Images show on a closed card; a row without a call has no toggle but its images.
        const ToolRowView &closed = cellOf<ToolRowCell>(p, QStringLiteral("i1"))->rowView();
        QVERIFY(closed.showsImages());
        QVERIFY(closed.details().empty());
        const ToolRowView &bareView = cellOf<ToolRowCell>(p, QStringLiteral("n1"))->rowView();
        QVERIFY(bareView.showsImages());
        QVERIFY(!bareView.cardLayout().showsChevron());
        for (const ToolRowView::Target &target : bareView.targets())
            QCOMPARE(int(target.action), int(ToolRowView::Action::image));
        // The id is forced open through the state, since the row has no toggle for it. Even then
        // there is no copy menu, because there is no call to copy from.
        p.state().setChatItemExpanded(QStringLiteral("n1"), true);
        p.settle();
        QVERIFY(!cellOf<ToolRowCell>(p, QStringLiteral("n1"))->rowView().showsCopyMenu());
        QCOMPARE(cellOf<ToolRowCell>(p, QStringLiteral("i1"))->findAnchors().keys(),
            QList<QString> { QStringLiteral("find-c:i1") });
    }

    void openOutputButton_data()
    {
        QTest::addColumn<std::optional<QString>>("result");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("shown");
        // No result means the call still runs, so its output can be opened. A finished call offers
        // nothing, unless its input asked for the background: then the result only says that the
        // script started.
        QTest::newRow("running") << std::optional<QString>() << "{}" << true;
        QTest::newRow("finished") << std::optional<QString>(QStringLiteral("done")) << "{}" << false;
        QTest::newRow("background") << std::optional<QString>(QStringLiteral("started"))
                                    << "{\"run_in_background\":true}" << true;
    }
    void openOutputButton()
    {
        QFETCH(std::optional<QString>, result);
        QFETCH(QString, input);
        QFETCH(bool, shown);
        ChatItem script
            = call(QStringLiteral("s1"), QStringLiteral("Monitor"), QStringLiteral("Monitor logs"), input, result);
        // Every row gets a script with a task id, so the differences in the data come from the
        // result and the input alone.
        ScriptRun run;
        run.taskId = QStringLiteral("task-7");
        script.script = run;
        // Where the app mounts no run panel, the output is not offered.
        ShellViewFactories &factories = ShellViewFactories::shared();
        // The factories are shared by the process, so the slot is put back by a scope guard. A
        // failing check returns from the function at once, and a plain restore at the end would be
        // skipped, leaving later tests with a changed slot.
        const ShellViewFactories::SessionSlot mounted = factories.runPanel;
        const auto restore = qScopeGuard([&factories, mounted] { factories.runPanel = mounted; });
        factories.runPanel = {};
        {
            // The inner block ends this fixture before the slot is filled again, so the two cases
            // never share a window.
            ChatPaneFixture unmounted;
            unmounted.setChat({ script });
            QVERIFY(!cellOf<ToolRowCell>(unmounted, QStringLiteral("s1"))->rowView().showsOpenOutput());
        }
        // The factory may return null because only its presence decides whether the button is
        // offered. Nothing here looks at the panel itself.
        factories.runPanel = [](const SessionSlotContext &) -> QWidget * { return nullptr; };
        ChatPaneFixture p;
        p.setChat({ script });
        QCOMPARE(cellOf<ToolRowCell>(p, QStringLiteral("s1"))->rowView().showsOpenOutput(), shown);
        if (!shown)
            return;
        QVERIFY(press(p, QStringLiteral("s1"), QStringLiteral("Open output")));
        // The panel's run id is the task id with "script:" before it, and the session is recorded
        // along with it.
        QCOMPARE(p.shell.subagents().openRunID(), std::optional<QString>(QStringLiteral("script:task-7")));
        QCOMPARE(p.shell.subagents().sessionID(), std::optional<QString>(QStringLiteral("s")));
    }

    void cardInsetsAndSpinner_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("bash") << "Bash";
        QTest::newRow("other") << "Run";
    }
    void cardInsetsAndSpinner()
    {
        QFETCH(QString, tool);
        const bool bash = tool == QStringLiteral("Bash");
        ChatPaneFixture p;
        p.setChat(
            { call(QStringLiteral("x1"), tool, QStringLiteral("Bash: sleep"), QStringLiteral("{}"), std::nullopt) });
        auto *cell = cellOf<ToolRowCell>(p, QStringLiteral("x1"));
        QVERIFY(cell->rowView().cardLayout().input.isSingleLine);
        // The call has no result, but the session is idle, so nothing spins. A spinner needs both
        // a missing result and a working session.
        QVERIFY(!cell->rowView().showsSpinner());
        QCOMPARE(cell->rowView().headerKind(), bash ? ToolRowView::HeaderKind::bash : ToolRowView::HeaderKind::general);
        // Taken while the card is closed and idle, as the base for the comparison at the end, and
        // stored as a number because the cell is looked up again twice.
        const double closed = cell->height();
        setWorking(p, true);
        cell = cellOf<ToolRowCell>(p, QStringLiteral("x1"));
        // A running Bash call shows its running line where another tool spins.
        QCOMPARE(cell->rowView().showsSpinner(), !bash);
        if (bash)
            QVERIFY(cell->rowView().bashLine()->header.runningLine()->text(0).startsWith(QStringLiteral("running")));
        // Both kinds have to ask for animation: the general header for its spinner, the Bash
        // header for its running time.
        QVERIFY(cell->animates());
        p.state().setChatItemExpanded(QStringLiteral("x1"), true);
        p.settle();
        cell = cellOf<ToolRowCell>(p, QStringLiteral("x1"));
        QVERIFY(!cell->rowView().cardLayout().input.isSingleLine);
        // Open, with nothing to show but its input box: bottom inset 8 instead of 2.
        QVERIFY(cell->height() > closed + 6);
    }

    void resultCollapsingAndChunks_data()
    {
        // The 20-line limit and the 40-line chunks are separate rules. 25 lines show 20 and hide
        // 5, while 100 lines shown in full are split into 40, 40 and 20. An empty chunk list, as
        // for the paths, means that chunks are not compared.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("full");
        QTest::addColumn<qsizetype>("hidden");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("25 lines") << "Bash" << numbered(25) << false << qsizetype(5) << QList<int> { 20 } << "";
        QTest::newRow("25 lines full") << "Bash" << numbered(25) << true << qsizetype(0) << QList<int> { 25 } << "";
        QTest::newRow("100 lines full") << "Bash" << numbered(100) << true << qsizetype(0) << QList<int> { 40, 40, 20 }
                                        << "";
        // A path list is cut at 20 like other text, but its count line names the full number, 25
        // and not 20. The next row covers the singular, "1 file".
        QTest::newRow("25 paths") << "Glob" << numbered(25, QStringLiteral("src/f%1.h")) << false << qsizetype(5)
                                  << QList<int> {} << "25 files";
        QTest::newRow("1 path") << "Glob" << QStringLiteral("src/a.h") << false << qsizetype(0) << QList<int> {}
                                << "1 file";
    }
    void resultCollapsingAndChunks()
    {
        QFETCH(QString, tool);
        QFETCH(QString, result);
        QFETCH(bool, full);
        QFETCH(qsizetype, hidden);
        QFETCH(QList<int>, chunks);
        QFETCH(QString, countLine);
        ChatPaneFixture p;
        // Not "Bash": the Bash row has a view of its own.
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        // With the id in this set before the chat is set, the result is shown in full from its
        // first layout.
        if (full)
            p.state().setFullResultItemIDs({ QStringLiteral("t1") });
        p.setChat({ call(QStringLiteral("t1"), tool == QStringLiteral("Bash") ? QStringLiteral("Run") : tool,
            QStringLiteral("call"), QStringLiteral("{}"), result) });
        const ToolResultView *view
            = cellOf<ToolRowCell>(p, QStringLiteral("t1"))->rowView().details(QStringLiteral("t1"))->result();
        QVERIFY(view);
        QCOMPARE(view->hiddenCount(), hidden);
        QCOMPARE(view->countLine(), countLine);
        if (!chunks.isEmpty())
            QCOMPARE(view->cappedText().chunkLines(), chunks);
        // With nothing hidden there is no button to press, so the rest applies to the shortened
        // rows only.
        if (hidden == 0)
            return;
        // The button shows all lines: through the session state, for this call only.
        QVERIFY(press(p, QStringLiteral("t1"), ToolResultView::showMoreTitle(hidden)));
        QCOMPARE(p.state().fullResultItemIDs(), QSet<QString> { QStringLiteral("t1") });
        QCOMPARE(cellOf<ToolRowCell>(p, QStringLiteral("t1"))
                     ->rowView()
                     .details(QStringLiteral("t1"))
                     ->result()
                     ->hiddenCount(),
            0);
    }

    void longChunkedResultLaysOutOnlyWhatShows_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("short lines") << QStringLiteral("line %1 of the output");
        // Lines that fit by their characters' advances, though not by the widest glyph of
        // a coding face that also draws wide symbols.
        QTest::newRow("code lines") << QStringLiteral("%1\u2192    const int value = compute(items[i]); // step");
    }
    void longChunkedResultLaysOutOnlyWhatShows()
    {
        QFETCH(QString, pattern);
        ChatPaneFixture p(false, QSize(600, 500));
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        p.state().setFullResultItemIDs({ QStringLiteral("t1") });
        // 2000 lines in chunks of 40 give the 50 chunks expected below. The window is only 500
        // high, so nearly all of them lie outside it.
        p.setChat({ call(QStringLiteral("t1"), QStringLiteral("Run"), QStringLiteral("call"), QStringLiteral("{}"),
            numbered(2000, pattern)) });
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        // Painting is what brings chunks into being, so the window is drawn once before the
        // laid-out ones are counted.
        p.window.grab();
        const CappedResultText &text = cellOf<ToolRowCell>(p, QStringLiteral("t1"))
                                           ->rowView()
                                           .details(QStringLiteral("t1"))
                                           ->result()
                                           ->cappedText();
        QCOMPARE(text.chunkCount(), 50);
        // A few chunks may touch the visible part, and three is the upper limit. On failure the
        // message prints the real number, which the bare condition would not show.
        QVERIFY2(text.laidOutChunks() <= 3, qPrintable(QString::number(text.laidOutChunks())));
        // The height must cover all 2000 lines, more than 20000 in total, although most chunks
        // were never laid out. It has to be worked out from the text, or the scroll range would
        // change while scrolling.
        QVERIFY(text.height() > 2000 * 10);
    }

    void copyMenuAndCorners_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("first");
        QTest::newRow("bash") << "Bash"
                              << "Copy Command and Output";
        QTest::newRow("other") << "Read"
                               << "Copy Input and Output";
    }
    void copyMenuAndCorners()
    {
        QFETCH(QString, tool);
        QFETCH(QString, first);
        ChatPaneFixture p;
        // Two neighbouring calls form a run named after the first, so the menu is tested on a line
        // inside a run. t2 is there only to make the run.
        QList<ChatItem> chat { call(QStringLiteral("t1"), tool, QStringLiteral("call"),
                                   QStringLiteral("{\"command\":\"ls\"}"), QStringLiteral("out")),
            call(QStringLiteral("t2"), QStringLiteral("Glob"), QStringLiteral("other"), QStringLiteral("{}"),
                QStringLiteral("x")) };
        // A closed row has no copy menu.
        p.setChat(chat);
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-t1"));
        QVERIFY(run);
        // The run has to be opened first: its views don't exist while it is closed, so t1 could
        // not be asked about its menu.
        p.state().setChatItemExpanded(QStringLiteral("run-t1"), true);
        p.settle();
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-t1"));
        QVERIFY(!run->view(QStringLiteral("t1"))->showsCopyMenu());
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        p.settle();
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-t1"));
        const ToolRowView *view = run->view(QStringLiteral("t1"));
        QVERIFY(view->showsCopyMenu());
        QCOMPARE(
            CopyMenus::describe(view->copyMenuItems()), (QStringList { first, QStringLiteral("Copy Full Details") }));
        // A Bash call's details are the Bash ones (command and output blocks), with their copy buttons.
        if (tool == QStringLiteral("Bash")) {
            // The general details stay empty for Bash, and its content hangs on bashLine instead.
            // Code that wants a call's output has to look in the place that fits the header kind.
            QVERIFY(view->details().empty());
            QCOMPARE(int(view->bashLine()->calls.size()), 1);
            QVERIFY(view->bashLine()->calls.front()->details.commandBlock());
            QVERIFY(press(p, QStringLiteral("run-t1"), QStringLiteral("Copy command")));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ls"));
        }
        // Both tools offer this button, so the check runs for each. For Bash it also shows that
        // the second copy replaces the command on the clipboard.
        QVERIFY(press(p, QStringLiteral("run-t1"), QStringLiteral("Copy output")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("out"));
    }

    // In the chat's Bash details a copy shows its check mark and reads "Copied" for
    // 1.5 s, then the mark goes from the screen (the pointer elsewhere, no other
    // repaint asked) and the button reads its name again; light and dark.
    void bashCopyConfirmationEnds_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("name");
        QTest::newRow("command light") << false << QStringLiteral("Copy command");
        QTest::newRow("output dark") << true << QStringLiteral("Copy output");
    }
    void bashCopyConfirmationEnds()
    {
        QFETCH(bool, dark);
        QFETCH(QString, name);
        ChatPaneFixture p(dark, QSize(600, 500));
        // The reply after the run gives a row without copy buttons, where the pointer can rest
        // while the screen is read.
        p.setChat({ call(QStringLiteral("t1"), QStringLiteral("Bash"), QStringLiteral("call"),
                        QStringLiteral("{\"command\":\"ls -la\"}"), QStringLiteral("total 0")),
            call(QStringLiteral("t2"), QStringLiteral("Glob"), QStringLiteral("other"), QStringLiteral("{}"),
                QStringLiteral("x")),
            toolReply(QStringLiteral("r1")) });
        p.state().setChatItemExpanded(QStringLiteral("run-t1"), true);
        p.settle();
        p.state().setChatItemExpanded(QStringLiteral("t1"), true);
        p.settle();
        const QString row = QStringLiteral("run-t1");
        const std::optional<ChatRowCell::Button> button = buttonNamed(p, row, name);
        QVERIFY(button);
        QWidget *viewport = p.list().viewport();
        // The button's rectangle may have fractions, so it is widened to whole pixels and no edge
        // of the mark is cut off. It is moved by the row's top into viewport coordinates, and then
        // into the window's, because the pictures are of the window.
        const QRect corner = button->rect.translated(0, p.list().rowRect(row).top()).toAlignedRect();
        const QRect onScreen(viewport->mapTo(&p.window, corner.topLeft()), corner.size());
        // Reads the pixels that are really on the screen. Grabbing the widget would make it paint
        // itself again and so hide a missing repaint, which is the very thing under test. The
        // fixed format makes two pictures comparable.
        const auto shown = [&] {
            return p.window.screen()->grabWindow(p.window.winId()).toImage().copy(onScreen).convertToFormat(
                QImage::Format_RGB32);
        };
        // The pointer away from the row: no copy button shows.
        const QPoint away = p.list().rowRect(QStringLiteral("r1")).center().toPoint();
        QTest::mouseMove(viewport, away);
        p.settle();
        const QImage plain = shown();
        // The pointer goes to the button, clicks and leaves again. If it stayed, the button would
        // show because of the hover, and the end of the mark could not be told from it.
        QTest::mouseMove(viewport, corner.center());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, corner.center());
        QTest::mouseMove(viewport, away);
        p.settle();
        QVERIFY(accessiblePartNames(p.list(), row).contains(QStringLiteral("Copied")));
        QVERIFY(!accessiblePartNames(p.list(), row).contains(name));
        const QImage confirmed = shown();
        QVERIFY(confirmed != plain);
        // Kept now, because the confirmation is gone by the time the pictures are saved.
        const QImage confirmedWindow = p.window.screen()->grabWindow(p.window.winId()).toImage();
        // The fixture's clock is moved by the full 1.5 s, so the test does not wait for that time.
        // Only the repaint that follows needs real time, which is why the next check retries.
        p.f.clock.advance(1'500);
        QTRY_VERIFY(shown() != confirmed);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString dir = renderOutputDir(QStringLiteral("chat"));
        QVERIFY(confirmedWindow.save(dir + QStringLiteral("/bash-copy-confirmed-%1.png").arg(suffix)));
        QVERIFY(p.window.screen()->grabWindow(p.window.winId()).toImage().save(
            dir + QStringLiteral("/bash-copy-ended-%1.png").arg(suffix)));
        QVERIFY(accessiblePartNames(p.list(), row).contains(name));
        QVERIFY(!accessiblePartNames(p.list(), row).contains(QStringLiteral("Copied")));
    }

    void bashCallInRunByPointerAndKeyboard()
    {
        ChatPaneFixture p(false, QSize(720, 900));
        // The run is opened and the session set to work before the chat arrives, so the first cell
        // already shows an open run with a live running line.
        p.state().setChatItemExpanded(QStringLiteral("run-b1"), true);
        setWorking(p, true);
        p.setChat(bashRun());
        auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run && run->isOpen());
        // A closed Bash line has its header but no call details. They are built when the call is
        // opened.
        QVERIFY(run->view(QStringLiteral("b1"))->bashLine()->calls.empty());

        // A click on the line's header opens the call: the Bash details, 20 of 25 lines.
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("make -j4")));
        QVERIFY(p.state().expandedChatItemIDs().contains(QStringLiteral("b1")));
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        const ToolBashLine *make = run->view(QStringLiteral("b1"))->bashLine();
        QCOMPARE(int(make->calls.size()), 1);
        const BashOutputBlock *output = make->calls.front()->details.outputBlock();
        QVERIFY(output);
        QCOMPARE(output->hidden(), qsizetype(5));
        // The output is selectable where it is painted.
        const QList<const ChatTextElement *> texts = run->texts();
        QCOMPARE(output->texts().size(), 1);
        const ChatTextElement *shown = output->texts().first();
        // The run must list the very element the block paints, since selection goes through the
        // run's texts. The next check takes a point just inside its origin, which fails if the
        // element's position does not fit the run's own coordinates.
        QVERIFY(texts.contains(shown));
        QVERIFY(shown->contains(shown->origin + QPointF(4, 4)));
        QVERIFY(run->findAnchors().contains(QStringLiteral("find-c:b1")));

        // "Show 5 more lines" shows all lines, through the session state.
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("Show 5 more lines")));
        // The set holds b1 alone, so showing all lines of one call leaves the others in the run
        // shortened.
        QCOMPARE(p.state().fullResultItemIDs(), QSet<QString> { QStringLiteral("b1") });
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QCOMPARE(run->view(QStringLiteral("b1"))->bashLine()->calls.front()->details.outputBlock()->hidden(), 0);

        // The failed call's exit line.
        p.state().setChatItemExpanded(QStringLiteral("f1"), true);
        p.settle();
        run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        const BashOutputBlock *failed
            = run->view(QStringLiteral("f1"))->bashLine()->calls.front()->details.outputBlock();
        QVERIFY(failed);
        QCOMPARE(failed->exitText(), QStringLiteral("exit code 2"));

        // The running call's line: its clock ticks on the list's timer, its buttons act.
        const ToolRowView *sleep = run->view(QStringLiteral("x1"));
        // x1 has no result and the session works, so its header has the running line. This takes
        // the place of the spinner, yet the line and the whole run still have to ask for
        // animation.
        QVERIFY(sleep->bashLine()->header.runningLine());
        QVERIFY(!sleep->showsSpinner());
        QVERIFY(sleep->animates());
        QVERIFY(run->animates());
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("Stop turn")));
        QCOMPARE(p.f.source.sentOf<AppToServer::Interrupt>().size(), 1);
        QVERIFY(press(p, QStringLiteral("run-b1"), QStringLiteral("Background")));
        const QList<AppToServer::BackgroundTask> moves = p.f.source.sentOf<AppToServer::BackgroundTask>();
        QCOMPARE(moves.size(), 1);
        // The request names the call by its use id, not by the item id x1, since call() puts
        // "use-" before it.
        QCOMPARE(moves.first().toolUseId, std::optional<QString>(QStringLiteral("use-x1")));
        // Pending, the button turns to a spinner that cannot be pressed.
        QVERIFY(buttonNamed(p, QStringLiteral("run-b1"), QStringLiteral("Working")));
        QVERIFY(!buttonNamed(p, QStringLiteral("run-b1"), QStringLiteral("Working"))->isEnabled);

        // Tab reaches the running line's buttons; Space presses the focused one.
        p.list().setFocus();
        QTest::qWait(0);
        bool reached = false;
        // The limit of 40 ends the loop when the button can't be reached, so the check below fails
        // instead of hanging. The cell is fetched on each round, and a focusedButton below zero
        // means that no button has the focus.
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(&p.list(), Qt::Key_Tab);
            ChatRowCell *cell = p.list().cell(QStringLiteral("run-b1"));
            reached = cell && cell->focusedButton >= 0
                && cell->buttons().value(cell->focusedButton).name == QStringLiteral("Stop turn");
        }
        QVERIFY(reached);
        QTest::keyClick(&p.list(), Qt::Key_Space);
        p.settle();
        // The list of sent messages keeps growing, so the click before and this key press make
        // two.
        QCOMPARE(p.f.source.sentOf<AppToServer::Interrupt>().size(), 2);

        // Hovering the show-more of another call highlights it (the cell repaints the hover).
        p.state().setFullResultItemIDs({});
        p.settle();
        const std::optional<ChatRowCell::Button> more
            = buttonNamed(p, QStringLiteral("run-b1"), QStringLiteral("Show 5 more lines"));
        QVERIFY(more);
        // Hovering needs a real position, so the button's centre is moved from cell to viewport
        // coordinates as in press. The button was looked up after the settle, when it had come
        // back.
        const QPoint at = (more->rect.center() + QPointF(0, p.rowTop(QStringLiteral("run-b1")))).toPoint();
        QTest::mouseMove(p.list().viewport(), at);
        p.settle();
        ChatRowCell *cell = p.list().cell(QStringLiteral("run-b1"));
        QCOMPARE(cell->buttons().value(cell->hoveredButton).name, QStringLiteral("Show 5 more lines"));
    }

    void bashRunPreparedHeightIsLaidOut_data()
    {
        // Each row is a set of open ids, a set of full results and a working flag, the inputs that
        // change a Bash run's height. t0 stands for its whole group of three calls.
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QStringList>("full");
        QTest::addColumn<bool>("working");
        QTest::newRow("bash lines closed") << QStringList {} << QStringList {} << false;
        QTest::newRow("bash lines open") << QStringList { "b1", "f1", "x1", "v1", "t0" } << QStringList {} << false;
        QTest::newRow("all lines shown") << QStringList { "b1" } << QStringList { "b1" } << false;
        QTest::newRow("running, closed") << QStringList {} << QStringList {} << true;
        QTest::newRow("running, open") << QStringList { "b1", "x1" } << QStringList {} << true;
    }
    void bashRunPreparedHeightIsLaidOut()
    {
        QFETCH(QStringList, expanded);
        QFETCH(QStringList, full);
        QFETCH(bool, working);
        ChatPaneFixture p(false, QSize(700, 1200));
        p.state().setChatItemExpanded(QStringLiteral("run-b1"), true);
        for (const QString &id : expanded)
            p.state().setChatItemExpanded(id, true);
        p.state().setFullResultItemIDs(QSet<QString>(full.cbegin(), full.cend()));
        setWorking(p, working);
        // All items are neighbouring tool calls, so both lists make one run under run-b1 with
        // every kind of Bash line in it.
        p.setChat(bashRun() + bashExtras());
        const auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run && run->isOpen());
        // These checks make sure the run really has the lines whose heights are compared: a moved
        // call, a folded group, and a running line that is there only while the session works.
        QVERIFY(run->view(QStringLiteral("v1"))->bashLine()->header.runningLine()->isMoved);
        QCOMPARE(run->view(QStringLiteral("t0"))->bashLine()->header.countSuffix,
            std::optional<QString>(QStringLiteral("3x")));
        QCOMPARE(bool(run->view(QStringLiteral("x1"))->bashLine()->header.runningLine()), working);
        const std::optional<double> prepared = preparedHeight(p, QStringLiteral("run-b1"));
        QVERIFY(prepared);
        // The prepared height and the one laid out by the cell come from two paths that must
        // agree. If they differed, rows would jump when a cell takes the place of its prepared
        // height.
        QCOMPARE(*prepared, run->height());
        QCOMPARE(p.list().rowRect(QStringLiteral("run-b1")).height(), run->height());
    }

    void bashRunShowsAtItsPreparedHeight()
    {
        // The run lies far from both ends of the chat: its height comes from the off-thread
        // preparation before any cell shows it, and showing it moves nothing.
        ChatPaneFixture p(false, QSize(700, 500));
        QList<ChatItem> chat = conversation(80);
        const QList<ChatItem> run = bashRun();
        // Inserting at 40, 41 and so on keeps the calls in order and side by side, so they still
        // form one run in the middle of the chat.
        for (qsizetype i = 0; i < run.size(); ++i)
            chat.insert(40 + i, run[i]);
        // The ids are opened before the chat is set, so the height is prepared for the open state.
        // Opening them later would ask for a different height.
        for (const char *id : { "run-b1", "b1", "f1" })
            p.state().setChatItemExpanded(QString::fromLatin1(id), true);
        p.setChat(chat);
        QVERIFY(!p.list().cell(QStringLiteral("run-b1")));
        QVERIFY(p.list().preparationCount() > 0);
        std::optional<ChatListEntry> entry;
        for (const ChatListEntry &e : p.list().entries()) {
            if (e.id() == u"run-b1")
                entry = e;
        }
        QVERIFY(entry);
        // The key must be made of the same parts the list uses: session, row, rounded width and
        // typography. Any other value would look up a different place, and the wait below would
        // run out.
        const ChatRowHeightKey key { QStringLiteral("s"), QStringLiteral("run-b1"),
            ChatRowHeightKey::keyWidth(p.list().viewport()->width()), p.list().environment()->typographyKey() };
        // The preparation works on another thread, so its result arrives at an unknown moment and
        // is waited for.
        QTRY_VERIFY(ChatRowHeightCache::shared().height(key, *entry).has_value());
        // There is still no cell, which proves that the cached height did not come from laying one
        // out.
        QVERIFY(!p.list().cell(QStringLiteral("run-b1")));
        const double prepared = p.list().rowRect(QStringLiteral("run-b1")).height();
        p.list().scroll(ChatListScrollTarget::row(QStringLiteral("run-b1")));
        p.settle();
        const auto *cell = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(cell);
        // The height saved before scrolling is compared with the cell and with the list's row.
        // Both must keep it, or the rows below would move as the run comes into view.
        QCOMPARE(cell->height(), prepared);
        QCOMPARE(p.list().rowRect(QStringLiteral("run-b1")).height(), prepared);
    }

    void renderBashRun_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void renderBashRun()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark, QSize(700, 860));
        AppLook::current().applyToApplication();
        // Collapsed, expanded (with "Show 5 more lines"), failed and running, at the run's indent.
        for (const char *id : { "run-b1", "b1", "f1", "x1" })
            p.state().setChatItemExpanded(QString::fromLatin1(id), true);
        setWorking(p, true);
        QList<ChatItem> chat = bashRun() + bashExtras();
        // The call goes in after b1, so the run keeps its name. Its id is not among the opened
        // ones, which gives the picture a collapsed line between open ones.
        chat.insert(1,
            call(QStringLiteral("c1"), QStringLiteral("Bash"), QStringLiteral("Bash: git status"),
                QStringLiteral("{\"command\":\"git status --short\"}"), QStringLiteral(" M src/a.cpp")));
        p.setChat(chat);
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        const QPixmap pixmap = p.window.grab();
        const QString name = QStringLiteral("tool-run-bash-%1.png").arg(dark ? u"dark" : u"light");
        QVERIFY(pixmap.save(renderOutputDir(QStringLiteral("chat")) + u'/' + name));
        // A pixmap's width is in device pixels, so this holds only at a scale of one. It keeps the
        // saved pictures the same size everywhere.
        QCOMPARE(pixmap.width(), 700);
        QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
        const auto *run = cellOf<ToolRunRowCell>(p, QStringLiteral("run-b1"));
        QVERIFY(run->view(QStringLiteral("c1"))->bashLine()->calls.empty());
        // Four opened entries have to make the run clearly tall. A run that stayed closed would be
        // a single line and fail here.
        QVERIFY(run->height() > 400);
    }

    void rendersToolRows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void rendersToolRows()
    {
        QFETCH(bool, dark);
        // The window is this tall so that one picture can hold the cards and a run with all its
        // calls open.
        ChatPaneFixture p(dark, QSize(760, 2600));
        AppPreferences::shared()->setNerdMode(true);
        AppLook::current().applyToApplication();
        QList<ChatItem> chat = mixedRun();
        ChatItem single = call(QStringLiteral("s1"), QStringLiteral("Read"), QStringLiteral("Read /home/u/p/src/a.cpp"),
            QStringLiteral("{\"file_path\":\"/home/u/p/src/a.cpp\"}"), numbered(25, QStringLiteral("%1→int x = 0;")));
        ChatItem closed
            = call(QStringLiteral("s2"), QStringLiteral("WebFetch"), QStringLiteral("Fetch https://example.org"),
                QStringLiteral("{\"url\":\"https://example.org\"}"), QStringLiteral("page"));
        ChatItem gap = item(QStringLiteral("c1"));
        gap.text = QStringLiteral("Looked at it.");
        // Each prepend goes to the front, so the chat ends up as s1, c0, s2, c1 and then the run.
        // The two replies keep s1 and s2 as cards outside the run.
        chat.prepend(gap);
        chat.prepend(closed);
        chat.prepend(item(QStringLiteral("c0")));
        chat.prepend(single);
        // Everything is opened except s2, which stays closed so that the picture has a closed card
        // too. The reminder h1 opens through the same set as the calls.
        for (const char *id : { "s1", "run-b1", "b1", "e1", "w1", "h1", "g1", "l1", "r1", "r2", "m1", "f1", "x1" })
            p.state().setChatItemExpanded(QString::fromLatin1(id), true);
        setWorking(p, true);
        p.setChat(chat);
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        QVERIFY(p.list().frame(QStringLiteral("run-b1")));
        const QPixmap pixmap = p.window.grab();
        const QString name = QStringLiteral("tool-rows-%1.png").arg(dark ? u"dark" : u"light");
        QVERIFY(pixmap.save(renderOutputDir(QStringLiteral("chat")) + u'/' + name));
        QCOMPARE(pixmap.width(), 760);
        QVERIFY2(hasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
        // Checks by size that the calls inside really opened, since a picture with a closed run
        // would also count as having content.
        QVERIFY(p.list().rowRect(QStringLiteral("run-b1")).height() > 600);
        QCOMPARE(
            p.list().rowRect(QStringLiteral("s2")).height(), cellOf<ToolRowCell>(p, QStringLiteral("s2"))->height());
    }
};

// The moc include must follow the class: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same file, or its meta-object and test slots would be missing.
HALVERY_TEST(ToolRowCellsTest);
#include "ToolRowCellsTest.moc"
