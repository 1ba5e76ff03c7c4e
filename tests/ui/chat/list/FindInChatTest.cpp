// Find over a real chat: the units the chat's rows give (keys, anchors, reveal steps,
// rows), the find bar's keys, count label and looks, and a landing in a long chat
// pane that scrolls to the match once.

#include "store/find/FindIndex.h"
#include "store/find/FindSearch.h"
#include "store/shell/window/FindBarState.h"
#include "support/TestMain.h"
#include "ui/board/FindBoardSample.h"
#include "ui/chat/list/ChatListFixture.h"
#include "ui/chat/list/ChatRenderCheck.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindUnits.h"
#include "ui/theme/AppPalette.h"
#include "wire/board/BoardView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <cmath>

using namespace halvery;
using namespace halvery::test;

namespace {

// The use id is derived from the item id, so item "a" is called "use-a". Nested items name their
// parent by that string, and the tests rely on it to place steps under a run.
ChatItem tool(const QString &id, const QString &text, const QString &name = QStringLiteral("Read"))
{
    ChatItem i = item(id, ChatItemKind::tool);
    i.text = text;
    ToolCall call;
    call.useId = QStringLiteral("use-") + id;
    call.name = name;
    call.result = QStringLiteral("ok");
    i.tool = call;
    return i;
}

ChatItem bashItem(const QString &id, const QString &command, const QString &output)
{
    ChatItem i = tool(id, QStringLiteral("Bash: ") + command, QStringLiteral("Bash"));
    // A QJsonDocument holds an array or an object, not a bare string, so the command is wrapped in
    // an array to get its quotes and escapes right. For `ls` the compact form is ["ls"]; mid(1)
    // and chopped(1) cut the brackets, which leaves "ls" to go in after "command":.
    i.tool->input = QStringLiteral("{\"command\":%1}")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray { command }).toJson(QJsonDocument::Compact))
                                 .mid(1)
                                 .chopped(1));
    i.tool->result = output;
    return i;
}

// A tool item that also carries a subagent run. The parent is the use id of the enclosing call,
// "use-a" for a run inside item "a", and not that item's own id; none makes a top-level run.
ChatItem agent(const QString &id, const QString &description, std::optional<QString> parent = std::nullopt)
{
    ChatItem i = tool(id, QStringLiteral("Agent call"), QStringLiteral("Task"));
    SubagentRun run;
    run.description = description;
    i.subagent = run;
    i.parentToolUseId = std::move(parent);
    return i;
}

// Makes prompts, replies and notices alike, as they differ in kind alone. With a parent use id the
// item becomes a step inside that call's run instead of a row of its own.
ChatItem said(const QString &id, ChatItemKind kind, const QString &text, std::optional<QString> parent = std::nullopt)
{
    ChatItem i = item(id, kind);
    i.text = text;
    i.parentToolUseId = std::move(parent);
    return i;
}

// Handed to FindUnits as its text conversion. It gives the input back unchanged, so the expected
// unit texts can be written just as the sample items hold them.
QString plain(const QString &markdown)
{
    return markdown;
}

// Points into the passed list, so the list has to stay alive and unchanged while the result is
// used. A key that has no unit gives null, which the tests also use to prove that something is not
// searched.
const FindUnit *unit(const QList<FindUnit> &units, const QString &key)
{
    for (const FindUnit &u : units) {
        if (u.key == key)
            return &u;
    }
    return nullptr;
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    // Undoes the sRGB curve for one channel in 0 to 1, since luminance adds up linear light. Black
    // gives 0 and white 1, and the three weights sum to 1, so a luminance stays in that range too.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1 and black on white gives 1.05 / 0.05 = 21, the two ends of the scale.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where the characters [from, from + length) of a cell's text lie in the list's
// viewport, found by hit tests a point apart.
QRect characterBox(ChatListView &list, const QString &rowID, const ChatTextElement &text, int from, int length)
{
    // The hit tests run in the coordinates of the cell, where the text has its origin; adding the
    // row's top left turns a hit into a viewport point, which is what a grab of the viewport is
    // indexed by.
    const QPointF row = list.rowRect(rowID).topLeft();
    QRect box;
    for (double y = text.origin.y(); y < text.origin.y() + text.height(); y += 1) {
        for (double x = text.origin.x(); x < text.origin.x() + text.width(); x += 1) {
            const std::optional<int> at = text.characterIndex(QPointF(x, y));
            // Each hit adds one point to the union. Without a hit the box stays null, so callers
            // check its width before they judge colours. A word wrapped over two lines would give
            // one box around both parts.
            if (at && *at >= from && *at < from + length)
                box |= QRect(int(row.x() + x), int(row.y() + y), 1, 1);
        }
    }
    return box;
}

// Inside a highlighted word: its fill (the commonest colour) and how its
// characters stand out from it (the pixel farthest from the fill in contrast).
std::pair<QColor, double> highlightContrast(const QImage &image, const QRect &box)
{
    // Box points are used directly as image pixels, so the grab has to have a device pixel ratio
    // of 1. Callers convert it to RGB32 first, which makes the pixels opaque and comparable.
    QHash<QRgb, int> counts;
    // One point comes off each side to keep the rim of the highlight, where it blends with the
    // surroundings, out of the count. Clipping to the image keeps pixel() in range for a box that
    // is partly scrolled out.
    const QRect inside = box.adjusted(1, 1, -1, -1) & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Fully transparent 0 cannot occur in an opaque image, so the loop takes the first colour it
    // meets and then moves on to more frequent ones. An empty box leaves it at 0 and the ratio at
    // 1, which no contrast check accepts.
    QRgb fill = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!counts.contains(fill) || it.value() > counts.value(fill))
            fill = it.key();
    }
    // Starts at the lowest possible ratio. The strongest pixel is taken and not an average,
    // because the smoothed edges of letters mix text colour and fill and would pull the figure
    // down.
    double most = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, contrast(QColor(fill), QColor(it.key())));
    return { QColor(fill), most };
}

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data exists. Tests with a chat pane keep one order: build the fixture, install the units, reset
// the search, which is reached through static calls and so outlives a single test, then set the
// chat and select the session before find is used.
class FindInChatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitsOfChatRowsAndBoard()
    {
        ChatItem notice
            = said(QStringLiteral("n"), ChatItemKind::notice, QStringLiteral("Heads up:\nline two\nline three"));
        // The spaces around the result are deliberate: the report is expected trimmed, and only
        // the trimmed text equals reply "a2" below, which is then left out as a repeat of the
        // report.
        ChatItem outer = agent(QStringLiteral("a"), QStringLiteral("Survey the code"));
        outer.tool->result = QStringLiteral("  Final words here.  ");
        // Nesting follows the parent ids: "a1", "b" and "a2" are steps of run "a", and "b1" is a
        // step of run "b", so it lies two levels down. "t1" and "t2" share one summary, and "t3"
        // edits a file in the board's folder.
        const QList<ChatItem> items { said(QStringLiteral("p"), ChatItemKind::person, QStringLiteral("hello")),
            tool(QStringLiteral("t1"), QStringLiteral("Read a.txt")),
            tool(QStringLiteral("t2"), QStringLiteral("Read a.txt")),
            tool(QStringLiteral("t3"), QStringLiteral("Edit x/.claude/state/board/b.md")), notice, outer,
            said(QStringLiteral("a1"), ChatItemKind::claude, QStringLiteral("step one"), QStringLiteral("use-a")),
            agent(QStringLiteral("b"), QStringLiteral("Nested"), QStringLiteral("use-a")),
            said(QStringLiteral("b1"), ChatItemKind::claude, QStringLiteral("deep step"), QStringLiteral("use-b")),
            said(QStringLiteral("a2"), ChatItemKind::claude, QStringLiteral("Final words here."),
                QStringLiteral("use-a")),
            tool(QStringLiteral("sh"), QStringLiteral("cd /w/sub && make"), QStringLiteral("Bash")) };
        const QList<ChatRowModel> rows = ChatRows::group(items, false, false);
        BoardView board;
        board.progress = QStringLiteral("Half way");
        board.todos = { TodoItem { QStringLiteral("Write tests"), TodoState::pending, 4 } };
        // The folder matters to the Bash line. Against /w, the command "cd /w/sub && make" loses
        // its cd part and shows the target relative to the folder, which gives "make · sub".
        const QList<FindUnit> units = FindUnits::build(rows, board, QStringLiteral("/w"), plain);

        const FindUnit *prompt = unit(units, QStringLiteral("c:p"));
        QVERIFY(prompt);
        QCOMPARE(prompt->reveal, QList<FindRevealStep> { FindRevealStep::chatItem(QStringLiteral("p")) });
        QCOMPARE(prompt->anchor, std::optional<QString>(QStringLiteral("find-c:p")));
        // Two calls with one summary make one line, for the first call, behind the run.
        const FindUnit *line = unit(units, QStringLiteral("c:t1:line"));
        QVERIFY(line);
        QVERIFY(!unit(units, QStringLiteral("c:t2:line")));
        // The edit of the board's own file gives no line to find, though its summary differs from
        // that of the calls before it.
        QVERIFY(!unit(units, QStringLiteral("c:t3:line")));
        // rows[1] is the row after the prompt, the run that holds the tool calls. The reveal step
        // opens that run, while the unit's own row names the call inside it.
        QCOMPARE(line->reveal, QList<FindRevealStep> { FindRevealStep::chatItem(rows[1].id) });
        QCOMPARE(line->row, std::optional<QString>(QStringLiteral("t1")));
        // A notice's body, as it renders: the folded row lights no match, so
        // each needs the notice open.
        const FindUnit *n = unit(units, QStringLiteral("c:n"));
        QVERIFY(n);
        // The first line, "Heads up:", serves as the notice's title and is not part of the
        // searched body.
        QCOMPARE(n->text, QStringLiteral("line two\nline three"));
        // Matches from this offset on need the extra reveal steps. With 0 that holds from the
        // first character, so a match in any part of the body opens the notice.
        QCOMPARE(n->partialRevealOffset, std::optional<qsizetype>(0));
        QCOMPARE(n->partialReveal, QList<FindRevealStep> { FindRevealStep::chatItem(QStringLiteral("n")) });
        // The run: title, steps depth first behind the outer panel, the report; the
        // reply the report quotes is left out.
        QCOMPARE(unit(units, QStringLiteral("c:a:title"))->reveal, QList<FindRevealStep> {});
        const QList<FindRevealStep> panel { FindRevealStep::subagentPanel(QStringLiteral("use-a")) };
        // The inner run adds no step of its own: "b1" lies inside "b", yet opening the panel of
        // "use-a" is enough to show it, so the same single step is expected for all three.
        QCOMPARE(unit(units, QStringLiteral("c:a1"))->reveal, panel);
        QCOMPARE(unit(units, QStringLiteral("c:b:title"))->reveal, panel);
        QCOMPARE(unit(units, QStringLiteral("c:b1"))->reveal, panel);
        QVERIFY(!unit(units, QStringLiteral("c:a2")));
        QCOMPARE(unit(units, QStringLiteral("c:a:report"))->text, QStringLiteral("Final words here."));
        // A step has no row in the list. However deep it lies, the row to scroll to is the one of
        // the outermost run, "a".
        QCOMPARE(unit(units, QStringLiteral("c:b1"))->row, std::optional<QString>(QStringLiteral("a")));
        // A Bash call shows its command and the folder it moves to.
        QCOMPARE(unit(units, QStringLiteral("c:sh:line"))->text, QStringLiteral("make · sub"));
        // The board comes last.
        QCOMPARE(units.at(units.size() - 2).key, QStringLiteral("b:progress"));
        QCOMPARE(units.last().anchor, std::optional<QString>(QStringLiteral("find-b:todo:4")));
        board.problems = { QStringLiteral("bad") };
        QCOMPARE(FindUnits::build({}, board, std::nullopt, plain).size(), 0);
    }

    // The board's units in display order: keys, texts as the views show them, anchors
    // and the sections to unfold.
    void boardUnits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("anchor");
        // Titles of the sections to open, outermost first. The order counts, because the test
        // turns them into a list of steps and compares the lists element by element.
        QTest::addColumn<QStringList>("unfolds");
        const QStringList plan { QStringLiteral("Zebra plan") };
        // A nested section can be reached only once its parent is open, so the parent's title
        // comes first.
        const QStringList details { QStringLiteral("Zebra plan"), QStringLiteral("Zebra details") };
        // Empty lines of the status text are not shown.
        QTest::newRow("status") << "b:progress"
                                << "Half way\nthe zebra is fed"
                                << "find-b:progress" << QStringList {};
        QTest::newRow("todo, marks left out") << "b:todo:4"
                                              << "Feed the zebra"
                                              << "find-b:todo:4" << QStringList {};
        // A title shows while its section is folded.
        QTest::newRow("section title") << "b:s:0:0"
                                       << "Zebra plan"
                                       << "find-b:s:0:0" << QStringList {};
        QTest::newRow("paragraph in a section") << "b:l:8:0"
                                                << "The zebra paragraph."
                                                << "find-b:l:8" << plan;
        QTest::newRow("option") << "b:l:10:0"
                                << "Pick the zebra"
                                << "find-b:l:10" << plan;
        QTest::newRow("option body has the option's anchor") << "b:l:11:0"
                                                             << "Body of the zebra option."
                                                             << "find-b:l:10" << plan;
        // The title of a nested section hides with its parent but not with itself, so the outer
        // section is the one to unfold. The note inside it, in the next row, needs both.
        QTest::newRow("nested section title") << "b:ns:14"
                                              << "Zebra details"
                                              << "find-b:ns:14" << plan;
        QTest::newRow("in a nested section") << "b:l:15:0"
                                             << "Deep zebra note."
                                             << "find-b:l:15" << details;
        QTest::newRow("copy row") << "b:copy:17"
                                  << "echo zebra"
                                  << "find-b:copy:17" << plan;
        QTest::newRow("copy box") << "b:copy:19"
                                  << "zebra copy box"
                                  << "find-b:copy:19" << QStringList {};
        QTest::newRow("pick title without a line") << "b:l:0:0"
                                                   << "Choose a zebra"
                                                   << "find-b:l:0" << QStringList {};
        QTest::newRow("check option") << "b:l:22:0"
                                      << "striped zebra"
                                      << "find-b:l:22" << QStringList {};
    }
    void boardUnits()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, anchor);
        QFETCH(QStringList, unfolds);
        // No chat rows and no folder, so what is built comes from the sample board alone.
        const QList<FindUnit> units = FindUnits::build({}, findSampleBoard(), std::nullopt, plain);
        const FindUnit *u = unit(units, key);
        QVERIFY(u);
        QCOMPARE(u->pane, FindPane::board);
        QCOMPARE(u->text, text);
        QCOMPARE(u->anchor, std::optional<QString>(anchor));
        // Built in the order of the titles. For the deep note this gives the step for "Zebra plan"
        // and then the one for "Zebra details"; swapped steps would fail the comparison.
        QList<FindRevealStep> reveal;
        for (const QString &title : unfolds)
            reveal << FindRevealStep::boardSection(title);
        QCOMPARE(u->reveal, reveal);
        // Item, row and partial reveal belong to chat units. A board unit has to leave them empty
        // and is placed by its anchor and its sections.
        QVERIFY(!u->itemID && !u->row && !u->partialRevealOffset);
    }

    void boardUnitsInOrder()
    {
        QStringList keys;
        for (const FindUnit &u : FindUnits::build({}, findSampleBoard(), std::nullopt, plain))
            keys << u.key;
        // Command runs and pictures are not searched.
        QCOMPARE(keys,
            QStringList({ "b:progress", "b:todo:4", "b:s:0:0", "b:l:8:0", "b:l:10:0", "b:l:11:0", "b:l:12:0", "b:ns:14",
                "b:l:15:0", "b:copy:17", "b:copy:19", "b:l:0:0", "b:l:22:0" }));
        // A board that could not be read shows none of its content.
        BoardView broken = findSampleBoard();
        broken.problems = { QStringLiteral("line 3: unclosed fence") };
        QVERIFY(FindUnits::build({}, broken, std::nullopt, plain).isEmpty());
        // Hits step down the board in that order, each with its unfolding.
        const FindHits hits = FindIndex::hits(
            FindUnits::build({}, findSampleBoard(), std::nullopt, plain), QStringLiteral("ZEBRA"), FindPane::board);
        // Thirteen units give twelve hits, since b:l:12:0 holds no zebra and the others hold one
        // each. That is also why b:copy:17, tenth among the keys, is the ninth hit, at index 8.
        // The query is in capitals, so the search has to ignore case.
        QCOMPARE(hits.size(), 12);
        QCOMPARE(hits.at(0).id, (FindMatchID { QStringLiteral("b:progress"), 0 }));
        QCOMPARE(hits.at(8).id.key, QStringLiteral("b:copy:17"));
    }

    // The remembered build makes again only the rows that changed, and gives the units
    // a build from scratch gives, whatever changed: a growing reply, rows added,
    // dropped, regrouped or moved, the folder, the board and the tl;dr's expansion.
    void rememberedUnitsEqualAFreshBuild()
    {
        QList<ChatItem> items { said(QStringLiteral("p"), ChatItemKind::person, QStringLiteral("find the zebra")),
            tool(QStringLiteral("t1"), QStringLiteral("Read a.txt")),
            tool(QStringLiteral("t2"), QStringLiteral("Read b.txt")),
            said(QStringLiteral("r"), ChatItemKind::claude, QStringLiteral("A zebra")),
            tool(QStringLiteral("sh"), QStringLiteral("cd /w/sub && make"), QStringLiteral("Bash")) };
        std::optional<BoardView> board = findSampleBoard();
        std::optional<QString> folder = QStringLiteral("/w");
        bool tldrExpanded = true;
        // One memo lives through the whole test, so each step starts from what the one before left
        // behind. A fresh memo per step would never reuse anything and would prove nothing.
        FindUnits::Memo memo;
        // Captures by reference, so each call sees the edits made just before it. QVERIFY2 returns
        // from the lambda only: a failing step is recorded under its name and the later steps
        // still run.
        const auto check = [&](const char *step) {
            const QList<ChatRowModel> rows = ChatRows::group(items, false, false);
            QVERIFY2(memo.build(rows, board, folder, plain, tldrExpanded).flattened()
                    == FindUnits::build(rows, board, folder, plain, tldrExpanded),
                step);
        };
        check("first build");
        // Grouping makes new row objects with the same content, so this step covers reuse when
        // nothing has changed.
        check("the same chat grouped anew");
        // Index 3 is reply "r", after the prompt and the two Read calls. The row keeps its id
        // while its text changes, so an id alone is not enough to recognise an unchanged row.
        items[3].text += QStringLiteral(" grows");
        check("a reply grows");
        items.append(said(QStringLiteral("r2"), ChatItemKind::claude, QStringLiteral("Another zebra")));
        items.append(tool(QStringLiteral("t3"), QStringLiteral("Read a.txt")));
        check("rows added");
        items.removeFirst();
        check("the first row dropped");
        // With the prompt gone the list starts t1, t2, r. Index 2 puts the new call right behind
        // t2 and before the reply, so it extends the first run instead of starting another.
        items.insert(2, tool(QStringLiteral("t0"), QStringLiteral("Read c.txt")));
        check("a call joins a run");
        // Takes t1 from the head of the first run to the end of the chat. The run loses its first
        // call, and the last run, begun by t3, gains one.
        items.move(0, items.size() - 1);
        check("a row moved");
        // No item changes here, only the folder that paths are shown against, so the line of "sh"
        // has to be made anew although its row is the same.
        folder = QStringLiteral("/w/sub");
        check("another folder");
        ExtraResult tldr;
        tldr.state = ExtraRunState::done;
        tldr.isOpen = true;
        tldr.text = QStringLiteral("Writing\n\n## Next\n- Feed the zebra");
        board->extras = BoardExtras {};
        board->extras->tldr = tldr;
        check("a tl;dr");
        // The result itself stays open; only the session's expansion flag changes, which the memo
        // has to take as an input of its own.
        tldrExpanded = false;
        check("the tl;dr folded");
        board.reset();
        check("no board");
        items.clear();
        check("an empty chat");
    }

    // The tl;dr's units are its value cells as the strip shows them, numbered over the
    // shown rows, between the status text and the todos; the cost has no unit.
    void tldrUnitsFollowTheShownRows_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("isOpen");
        QTest::addColumn<bool>("tldrExpanded");
        QTest::addColumn<QStringList>("texts"); // "<position>=<text>"
        // Closed by its own flag or folded by the session, the strip shows the "Now" value alone,
        // so one list serves both cases.
        const QStringList first { QStringLiteral("0=Writing the zebra tests") };
        const int done = int(ExtraRunState::done);
        // In full the "Done" row comes before "Now", although the text has them the other way
        // round. The same words are therefore at position 1 here and at position 0 when folded:
        // the number counts shown rows and is not fixed to a value.
        QTest::newRow("open, in full") << done << true << true
                                       << QStringList { "0=Fed the zebra", "1=Writing the zebra tests",
                                              "2=Paint the stripes", "3=Ship it" };
        QTest::newRow("open, folded by the session") << done << true << false << first;
        QTest::newRow("closed") << done << false << true << first;
        // A running result gives no unit even though it is open, expanded and already has text.
        QTest::newRow("running") << int(ExtraRunState::running) << true << true << QStringList {};
        QTest::newRow("failed") << int(ExtraRunState::failed) << true << true << QStringList { "0=The zebra ran off" };
    }
    void tldrUnitsFollowTheShownRows()
    {
        QFETCH(int, state);
        QFETCH(bool, isOpen);
        QFETCH(bool, tldrExpanded);
        QFETCH(QStringList, texts);
        BoardView board = findSampleBoard();
        ExtraResult tldr;
        tldr.state = ExtraRunState(state);
        tldr.isOpen = isOpen;
        // A failed run holds a plain message instead of the marked-up summary, and the message is
        // expected whole as the one unit. The other states share the summary, with bold marks and
        // a "Now" label that the found text must not contain.
        tldr.text = state == int(ExtraRunState::failed)
            ? QStringLiteral("The zebra ran off")
            : QStringLiteral("**Now:** Writing the **zebra** tests\n\n## Done\n- Fed the zebra\n\n## Next\n"
                             "- Paint the stripes\n- Ship it");
        tldr.cost = QStringLiteral("$0.12");
        board.extras = BoardExtras {};
        board.extras->tldr = tldr;
        QStringList got;
        QStringList keys;
        for (const FindUnit &u : FindUnits::build({}, board, std::nullopt, plain, tldrExpanded)) {
            keys << u.key;
            if (!u.key.startsWith(QLatin1String("b:tldr:")))
                continue;
            // The prefix "b:tldr:" has seven characters, so what remains is the position alone and
            // joins the text as "0=...".
            const QString position = u.key.mid(7);
            got << position + u'=' + u.text;
            QCOMPARE(u.anchor, std::optional<QString>(QStringLiteral("find-") + u.key));
            QVERIFY(u.reveal.isEmpty());
        }
        QCOMPARE(got, texts);
        QCOMPARE(keys.indexOf(QStringLiteral("b:progress")), 0);
        QCOMPARE(keys.indexOf(QStringLiteral("b:todo:4")), 1 + texts.size());
    }

    void countTexts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("hits");
        // Counted from 0, while the label counts from 1: current 1 of 7 hits reads "2 of 7". A
        // value of -1 stands for no current match.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("expected");
        // An empty query gives an empty label even with hits and a current match left over from
        // before.
        QTest::newRow("empty") << QString() << false << 3 << 0 << QString();
        // Loading outranks the numbers: three hits are already known here, but the count could
        // still grow.
        QTest::newRow("loading") << QStringLiteral("x") << true << 3 << 0 << QStringLiteral("Loading earlier messages");
        QTest::newRow("position") << QStringLiteral("x") << false << 7 << 1 << QStringLiteral("2 of 7");
        QTest::newRow("one landed") << QStringLiteral("x") << false << 1 << 0 << QStringLiteral("1 of 1");
        // The same single hit as the row above, but without a landing: the label then gives a
        // total, in the singular, instead of a position.
        QTest::newRow("one") << QStringLiteral("x") << false << 1 << -1 << QStringLiteral("1 match");
        QTest::newRow("many") << QStringLiteral("x") << false << 4 << -1 << QStringLiteral("4 matches");
        QTest::newRow("none") << QStringLiteral("x") << false << 0 << -1 << QStringLiteral("No match");
    }
    void countTexts()
    {
        QFETCH(QString, query);
        QFETCH(bool, loading);
        QFETCH(int, hits);
        QFETCH(int, current);
        QFETCH(QString, expected);
        // The table cannot leave a column out, so -1 is turned into nullopt here, the form in
        // which the bar takes a missing position.
        QCOMPARE(
            FindBar::countText(query, loading, hits, current < 0 ? std::nullopt : std::optional<qsizetype>(current)),
            expected);
    }

    void barKeysAndLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void barKeysAndLooks()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark);
        FindUnits::install();
        FindSearch::reset();
        // Three replies with one match each, the last with a capital. Typing the query in capitals
        // must find all three, so the totals below also prove that case is ignored.
        p.setChat({ said(QStringLiteral("1"), ChatItemKind::claude, QStringLiteral("a needle")),
            said(QStringLiteral("2"), ChatItemKind::claude, QStringLiteral("needle two")),
            said(QStringLiteral("3"), ChatItemKind::claude, QStringLiteral("Needle three")) });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        FindBar bar(*p.f.store, p.shell, QStringLiteral("s"));
        bar.resize(560, bar.sizeHint().height());
        bar.show();
        // Key presses and grabs need a window that is really on screen, so the test waits for it
        // before it touches the field.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCoreApplication::processEvents();
        QCOMPARE(bar.field()->placeholderText(), QStringLiteral("Find in chat"));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar.field())->text(QAccessible::Name),
            QStringLiteral("Find in chat"));
        // With nothing typed there is nothing to clear and nowhere to step, so Clear is hidden and
        // Next is disabled.
        QVERIFY(bar.findChild<QToolButton *>(QStringLiteral("findClear"))->isHidden());
        QVERIFY(!bar.findChild<QToolButton *>(QStringLiteral("findNext"))->isEnabled());

        // Typing lands on the first match.
        QTest::keyClicks(bar.field(), QStringLiteral("NEEDLE"));
        QCOMPARE(find.query(), QStringLiteral("NEEDLE"));
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 3"));
        QVERIFY(!bar.findChild<QToolButton *>(QStringLiteral("findClear"))->isHidden());
        QTest::keyClick(bar.field(), Qt::Key_Return);
        QCOMPARE(bar.countLabelText(), QStringLiteral("2 of 3"));
        // Shift steps backwards: from the second match to the first, then round to the third. The
        // click on Next below wraps the other way, from the third to the first.
        QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bar.countLabelText(), QStringLiteral("3 of 3"));
        QTest::mouseClick(bar.findChild<QToolButton *>(QStringLiteral("findNext")), Qt::LeftButton);
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 3"));

        QCoreApplication::processEvents();
        const QImage shot = bar.grab().toImage();
        QVERIFY(shot.width() >= 500);
        shot.save(
            renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/find-bar-%1.png").arg(dark ? "dark" : "light"));
        // The bar is one thin line: judged at twice its size.
        QVERIFY(hasContent(shot.scaled(shot.size() * 2), QPoint(2, 2)));

        // Clear empties the query and the count; Escape closes and keeps the query.
        QTest::mouseClick(bar.findChild<QToolButton *>(QStringLiteral("findClear")), Qt::LeftButton);
        QCOMPARE(find.query(), QString());
        QCOMPARE(bar.countLabelText(), QString());
        // No current match may survive an emptied query, or a later step would start from a match
        // that no longer exists.
        QCOMPARE(find.current(), std::nullopt);
        QTest::keyClicks(bar.field(), QStringLiteral("zzz"));
        QCOMPARE(bar.countLabelText(), QStringLiteral("No match"));
        // Escape reaches the field even when the window has a shortcut on it.
        QAction escape;
        // Qt offers a key to the focused widget as a ShortcutOverride event before it triggers a
        // shortcut. If the field did not claim Escape there, this action would fire and the field
        // would never get the key.
        escape.setShortcut(QKeySequence(Qt::Key_Escape));
        escape.setShortcutContext(Qt::WindowShortcut);
        bar.addAction(&escape);
        bool stolen = false;
        connect(&escape, &QAction::triggered, this, [&stolen] { stolen = true; });
        // A window shortcut fires only in the active window. Without activation and focus the
        // action could stay silent for that reason alone, and the check on `stolen` would show
        // nothing.
        bar.activateWindow();
        bar.field()->setFocus();
        QTest::keyClick(bar.field(), Qt::Key_Escape);
        QVERIFY(!stolen);
        QVERIFY(!find.isShown());
        // Closing hides the bar but leaves the query, so opening it again can go on from the same
        // words.
        QCOMPARE(find.query(), QStringLiteral("zzz"));
    }

    // Every find highlight reads: the current match and the others, in a reply's
    // prose and in its code block (plain and coloured code, a grey comment among it),
    // light and dark, show their characters at 4.5:1 or more against their fill.
    void everyHighlightReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyHighlightReads()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark, QSize(640, 520));
        FindUnits::install();
        FindSearch::reset();
        // Holds six needles: two in the prose, three in the Swift block (the comment, the name and
        // the string) and one in the plain block. The count at the end depends on this text.
        const QString reply = QStringLiteral("A needle in the prose, and a needle again.\n\n"
                                             "```swift\n// the needle in a comment\nlet needle = \"needle\"\n```\n\n"
                                             "```\nplain needle in plain code\n```");
        p.setChat({ said(QStringLiteral("r"), ChatItemKind::claude, reply) });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        find.setQuery(QStringLiteral("needle"));
        // There is no bar in this test, so the search that typing would start is run by hand;
        // setting the query is a separate step.
        find.queryChanged(p.f.store.get());
        // Counts the words that were really judged. The loops below skip silently when a text is
        // missing, so without it a cell that shows nothing would pass.
        int checked = 0;
        // The current match first in the prose, then in the code.
        for (const int current : { 0, 3 }) {
            // Counting from 0 in reading order, the prose holds 0 and 1 and the comment 2, so 3 is
            // the name in `let needle`. Both kinds of text are thus seen with the current
            // highlight and with the ordinary one.
            find.setCurrent(FindMatchID { QStringLiteral("c:r"), current });
            // The new current match has to be painted before the grab, or the picture would still
            // show the previous highlights.
            p.settle();
            const QImage shot = p.list().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            shot.save(renderOutputDir(QStringLiteral("chat"))
                + QStringLiteral("/find-highlights-%1-%2.png").arg(dark ? "dark" : "light").arg(current));
            ChatRowCell *cell = p.list().cell(QStringLiteral("r"));
            QVERIFY(cell);
            for (const ChatTextElement *text : cell->texts()) {
                // An element may have no text object. It then counts as an empty string, in which
                // nothing is found.
                const QString shown = text->text() ? text->text()->text() : QString();
                // Searches on from one character past the last find, so a text with several
                // needles has each of them checked; indexOf gives -1 after the last one.
                for (qsizetype at = shown.indexOf(QStringLiteral("needle")); at >= 0;
                     at = shown.indexOf(QStringLiteral("needle"), at + 1)) {
                    const QRect box = characterBox(p.list(), QStringLiteral("r"), *text, int(at), 6);
                    // Six letters are wider than 10 points in a readable font. A narrower box
                    // means that the hit tests missed the word, and the colours inside it would
                    // say nothing.
                    QVERIFY(box.width() > 10);
                    const auto [fill, ratio] = highlightContrast(shot, box);
                    // The fill is the find colour (yellow, or yellow over the dark).
                    QVERIFY2(fill.red() > fill.blue() + 40 && fill.green() > fill.blue() + 30, qPrintable(fill.name()));
                    QVERIFY2(ratio >= 4.5,
                        qPrintable(QStringLiteral("%1 at %2 of \"%3\": %4:1 on %5")
                                       .arg(current)
                                       .arg(at)
                                       .arg(shown.left(24))
                                       .arg(ratio, 0, 'f', 2)
                                       .arg(fill.name())));
                    ++checked;
                }
            }
        }
        // Six needles, looked at in two passes.
        QCOMPARE(checked, 12);
    }

    // A tool call's line shows its hidden characters as marks: find counts the
    // matches the line shows and lands on the word where it is drawn, a match
    // after a mark included, while the command's output, which find does not
    // search, draws no match.
    void toolLineMatchesWhatItShows()
    {
        ChatPaneFixture p(false, QSize(900, 520));
        FindUnits::install();
        FindSearch::reset();
        // U+202E turns the direction of the text after it, which is why it is shown as a mark. The
        // output holds a plain needle behind it, a word that is drawn but must stay unlit.
        const QString output = QStringLiteral("a\u202Eb needle");
        // Both levels have to be open for the output to be drawn: the run's row, "run-sh", and the
        // call in it, "sh". They are set before the chat so that its first layout already has
        // them.
        p.state().setChatItemExpanded(QStringLiteral("run-sh"), true);
        p.state().setChatItemExpanded(QStringLiteral("sh"), true);
        // The command has the word twice. The first is split by a zero-width space, U+200B, so it
        // is shown with a mark in its middle and does not match; the second follows a mark and
        // does.
        p.setChat({ bashItem(QStringLiteral("sh"), QStringLiteral("echo nee\u200Bdle; echo a\u202Eb needle"), output),
            bashItem(QStringLiteral("ls"), QStringLiteral("ls"), QStringLiteral("a.txt")) });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        FindBar bar(*p.f.store, p.shell, QStringLiteral("s"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::keyClicks(bar.field(), QStringLiteral("needle"));
        // With a single match, Return steps round to the same one, so the label has to stay at "1
        // of 1".
        QTest::keyClick(bar.field(), Qt::Key_Return);
        p.settle();
        // "nee⟨U+200B⟩dle" reads as no needle: one match, the one after the mark.
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 1"));
        QCOMPARE(find.current(), std::optional<FindMatchID>(FindMatchID { QStringLiteral("c:sh:line"), 0 }));
        p.settle();
        const QImage shot = p.list().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/find-tool-line-marks.png"));
        ChatRowCell *cell = p.list().cell(QStringLiteral("run-sh"));
        QVERIFY(cell);
        // The strings as they are drawn, with the marks spelled out. The cell's texts are picked
        // by them, so a wrong mark shows up as a missing text in the count at the end.
        const QString line = QStringLiteral("echo nee⟨U+200B⟩dle; echo a⟨U+202E⟩b needle");
        const QString shownOutput = QStringLiteral("a⟨U+202E⟩b needle");
        const QColor current = AppPalette::color(PaletteColor::findCurrentMatch, false);
        int seen = 0;
        for (const ChatTextElement *text : cell->texts()) {
            const QString shown = text->text() ? text->text()->text() : QString();
            if (shown != line && shown != shownOutput)
                continue;
            // The word ends the line: past its end hit tests find its last character.
            const QPointF at = p.list().rowRect(QStringLiteral("run-sh")).topLeft() + text->origin;
            // The last needle is the one to measure; in the line it is also the only unbroken one.
            // Cutting the box at the used width keeps the empty space behind the word from
            // outweighing its fill.
            const QRect box
                = characterBox(p.list(), QStringLiteral("run-sh"), *text, int(shown.lastIndexOf(u"needle")), 6)
                & QRectF(at, QSizeF(text->usedWidth(), text->height())).toAlignedRect();
            QVERIFY(box.width() > 10);
            const QColor fill = highlightContrast(shot, box).first;
            // One comparison for both directions: the line must have the exact colour of the
            // current match, and the output must not have it.
            QVERIFY2((fill == current) == (shown == line), qPrintable(shown + QStringLiteral(": ") + fill.name()));
            ++seen;
        }
        // Both texts, the line and the output, have to be met. Otherwise the output check could
        // pass because the output was never drawn.
        QCOMPARE(seen, 2);
    }

    // A prompt shows its hidden characters as marks: find counts the matches
    // the bubble shows and lights the one it lands on where the bubble draws
    // it, never a word that only the raw text holds.
    void promptMatchesWhatItShows()
    {
        ChatPaneFixture p(false, QSize(900, 520));
        FindUnits::install();
        FindSearch::reset();
        // The raw text also has the word broken by a zero-width space. A search that dropped such
        // characters would count two matches where the bubble shows one.
        p.setChat({ said(QStringLiteral("p"), ChatItemKind::person, QStringLiteral("nee\u200Bdle, then a needle")),
            said(QStringLiteral("r"), ChatItemKind::claude, QStringLiteral("Done.")) });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        FindBar bar(*p.f.store, p.shell, QStringLiteral("s"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::keyClicks(bar.field(), QStringLiteral("needle"));
        QTest::keyClick(bar.field(), Qt::Key_Return);
        p.settle();
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 1"));
        QCOMPARE(find.current(), std::optional<FindMatchID>(FindMatchID { QStringLiteral("c:p"), 0 }));
        p.settle();
        const QImage shot = p.list().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot.save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/find-prompt-marks.png"));
        ChatRowCell *cell = p.list().cell(QStringLiteral("p"));
        QVERIFY(cell);
        const QList<const ChatTextElement *> texts = cell->texts();
        // A single text element means that the pixels counted in the row below can come from this
        // bubble's text alone.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text()->text(), QStringLiteral("nee⟨U+200B⟩dle, then a needle"));
        // The bubble lights the one match it shows, as the current one.
        const QColor current = AppPalette::color(PaletteColor::findCurrentMatch, false);
        // Clipped to the picture, because a row can reach past the viewport and pixelColor needs
        // valid coordinates.
        const QRect row = p.list().rowRect(QStringLiteral("p")).toAlignedRect() & shot.rect();
        int lit = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x)
                lit += shot.pixelColor(x, y) == current ? 1 : 0;
        }
        // Exact colour matches only, so letter edges and the ordinary highlight do not count. A
        // lit word leaves far more than 100 such pixels, while a chance match elsewhere would not.
        QVERIFY2(lit > 100, qPrintable(QString::number(lit)));
    }

    // A notice shows its text marked (a one-line notice as its title, others
    // as their body's rendering): find counts the matches the row shows, and
    // the one it lands on is lit there, the row opened to show it.
    void noticeMatchesWhatItShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // A single line has no body, so the whole text is the title, and the match has to be found
        // and lit there.
        QTest::newRow("one line") << QStringLiteral("nee\u200Bdle, then a needle") << false;
        QTest::newRow("titled") << QStringLiteral("Details:\nnee\u200Bdle, then a needle") << false;
        // Here the word stands in code marks, and in the next row in bold. Both are gone from what
        // is shown, and the match has to hold without them.
        QTest::newRow("notice") << QStringLiteral("Some words\nnee\u200Bdle, then a `needle`") << false;
        QTest::newRow("error") << QStringLiteral("nee\u200Bdle, then **a needle**") << true;
    }

    void noticeMatchesWhatItShows()
    {
        QFETCH(QString, text);
        QFETCH(bool, isError);
        ChatPaneFixture p(false, QSize(900, 520));
        FindUnits::install();
        FindSearch::reset();
        ChatItem notice = said(QStringLiteral("n"), ChatItemKind::notice, text);
        // The level alone makes the error; kind and text are set as for the other notices.
        if (isError)
            notice.level = ChatNoticeLevel::error;
        p.setChat({ said(QStringLiteral("p"), ChatItemKind::person, QStringLiteral("Go")), notice });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        FindBar bar(*p.f.store, p.shell, QStringLiteral("s"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::keyClicks(bar.field(), QStringLiteral("needle"));
        QTest::keyClick(bar.field(), Qt::Key_Return);
        p.settle();
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 1"));
        // The key is the same whether the words are shown as the title or in the body, so one
        // expectation serves all the rows.
        QCOMPARE(find.current(), std::optional<FindMatchID>(FindMatchID { QStringLiteral("c:n"), 0 }));
        p.settle();
        const QImage shot = p.list().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The name comes from the data row, with spaces turned into dashes: "one line" saves as
        // find-notice-marks-one-line.png, and the rows do not overwrite each other's picture.
        shot.save(renderOutputDir(QStringLiteral("chat"))
            + QStringLiteral("/find-notice-marks-%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        const QColor current = AppPalette::color(PaletteColor::findCurrentMatch, false);
        const QRect row = p.list().rowRect(QStringLiteral("n")).toAlignedRect() & shot.rect();
        int lit = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x)
                lit += shot.pixelColor(x, y) == current ? 1 : 0;
        }
        QVERIFY2(lit > 60, qPrintable(QString::number(lit)));
    }

    // A key typed into the find bar or a step to the next match paints anew the rows
    // whose highlights change, not the rows that hold no match before or after.
    void keystrokeRepaintsTheRowsWhoseMatchesChange()
    {
        ChatPaneFixture p;
        FindUnits::install();
        FindSearch::reset();
        // Rows 1 and 3 hold the word; rows 2 and 4 never match any query below and show whether
        // painting spreads to rows that have no reason for it.
        p.setChat({ said(QStringLiteral("1"), ChatItemKind::claude, QStringLiteral("a needle")),
            said(QStringLiteral("2"), ChatItemKind::claude, QStringLiteral("nothing to see here")),
            said(QStringLiteral("3"), ChatItemKind::claude, QStringLiteral("needle two")),
            said(QStringLiteral("4"), ChatItemKind::claude, QStringLiteral("still nothing")) });
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        FindBarState &find = p.shell.find();
        find.open();
        FindBar bar(*p.f.store, p.shell, QStringLiteral("s"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::keyClicks(bar.field(), QStringLiteral("needle"));
        // Lets the paints caused by typing finish before the filter goes on, so the record starts
        // with the first key that is tested.
        p.settle();
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 2"));
        // Adds up the regions of the paint events it sees. Returning false passes each event on,
        // so the list still draws as usual. As a local declared after the fixture it is destroyed
        // first, and Qt then drops the filter by itself.
        struct Paints : QObject
        {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } paints;
        // The viewport is the widget that the rows are painted on, so the filter sits there; the
        // regions it collects are in the same coordinates as rowRect.
        p.list().viewport()->installEventFilter(&paints);
        const auto rowOf = [&p](const char *id) { return p.list().rowRect(QString::fromLatin1(id)).toAlignedRect(); };
        const auto check = [&](const QStringList &repainted) {
            // Updates are queued and not painted at once, so they have to run before the record is
            // read.
            p.settle();
            for (const char *id : { "1", "2", "3", "4" }) {
                const QRect row = rowOf(id);
                QVERIFY(!row.isEmpty());
                // Works both ways: a listed row that was not painted fails, and so does an
                // unlisted row that was.
                QCOMPARE(paints.painted.intersects(row), repainted.contains(QString::fromLatin1(id)));
            }
            // Emptied so that the next check sees the paints of its own key press alone.
            paints.painted = QRegion();
        };
        // "needle " matches in row 3 only: row 1 loses its match.
        QTest::keyClick(bar.field(), Qt::Key_Space);
        QCOMPARE(bar.countLabelText(), QStringLiteral("1 of 1"));
        check({ QStringLiteral("1"), QStringLiteral("3") });
        // Back to "needle": row 1 has its match again and is the current one, as the "2 of 2"
        // after the next Return shows. Row 3 goes from current to ordinary, so both rows change.
        QTest::keyClick(bar.field(), Qt::Key_Backspace);
        check({ QStringLiteral("1"), QStringLiteral("3") });
        // The next match: the current one moves from row 1 to row 3.
        QTest::keyClick(bar.field(), Qt::Key_Return);
        QCOMPARE(bar.countLabelText(), QStringLiteral("2 of 2"));
        check({ QStringLiteral("1"), QStringLiteral("3") });
        // A query that matches nothing anywhere.
        QTest::keyClicks(bar.field(), QStringLiteral("zz"));
        check({ QStringLiteral("1"), QStringLiteral("3") });
        // "needlezz" becomes "needlez", which matches nothing either. No highlight changes, so no
        // row may be painted.
        QTest::keyClick(bar.field(), Qt::Key_Backspace);
        check({});
    }

    void landingScrollsALongChatOnce()
    {
        ChatPaneFixture p;
        FindUnits::install();
        FindSearch::reset();
        // A chat far longer than the pane, so the row to find starts well out of view. Item 101
        // has the id "m101" and is the only one given the word.
        QList<ChatItem> chat = conversation(1200);
        chat[101].text += QStringLiteral(" zebra");
        p.setChat(chat);
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        // An empty rectangle counts as not shown. A row that is partly in view counts as shown, so
        // this asks whether the landing reached the row and not where in the pane it came to rest.
        const auto shows = [&](const QString &row) {
            const QRectF rect = p.list().rowRect(row);
            const ChatScroll::Geometry g = p.list().geometry();
            return !rect.isEmpty() && rect.bottom() > 0 && rect.top() < g.containerHeight;
        };
        // The starting point of the test: were the row in view already, the landing below would
        // prove nothing.
        QVERIFY(!shows(QStringLiteral("m101")));

        FindBarState &find = p.shell.find();
        find.open();
        find.setQuery(QStringLiteral("Zebra"));
        // Runs the search that the bar would start while typing. The first match becomes current
        // and asks the pane for a scroll.
        find.queryChanged(p.f.store.get());
        QCOMPARE(find.current(), std::optional<FindMatchID>(FindMatchID { QStringLiteral("c:m101"), 0 }));
        for (int i = 0; i < 3; ++i)
            p.settle();
        QVERIFY(shows(QStringLiteral("m101")));
        // The pane has marked the request as handled under its sequence number. This is what keeps
        // the same request from being carried out again on a later change.
        QCOMPARE(find.handledScrollSequence(), find.scrollRequest()->sequence);
        const QImage shot = p.window.grab().toImage();
        shot.save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/find-landing.png"));
        QVERIFY(hasContent(shot));

        // Scrolled away, later changes of the find state do not scroll back.
        p.listPane().perform(ChatListScrollTarget::bottom());
        p.settle();
        QVERIFY(!shows(QStringLiteral("m101")));
        // Opening find again and setting its panes both touch the state the pane follows, but
        // neither asks for a new match, so the list has to stay where the user left it.
        find.open();
        find.setShownPanes({ FindPane::chat });
        p.settle();
        QVERIFY(!shows(QStringLiteral("m101")));
    }
};

// The class has Q_OBJECT but is defined in a .cpp, so moc's output has to be included after it;
// without that the linker would miss its meta-object.
HALVERY_TEST(FindInChatTest);

#include "FindInChatTest.moc"
