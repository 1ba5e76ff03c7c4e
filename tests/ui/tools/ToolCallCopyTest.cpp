/*
 * Checks the texts copied from a tool call, with the escape stripping, durations, result words and
 * code fences that go into them, and the menu that offers the copies. Most slots build an item
 * with copyToolItem and compare the whole text, so blank lines and punctuation count as well. The
 * session and the UTC time zone are fixed in copyText, which keeps the expected reports the same
 * on every machine. The menu slot feeds the menu a stand-alone text source and reads the outcome
 * from the clipboard, so it needs a running GUI application.
 */
#include "support/TestMain.h"

#include "ui/tools/ToolCallCopy.h"
#include "ui/tools/ToolCopyMenu.h"
#include "wire/chat/ChatItem.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

using namespace halvery;
using Kind = halvery::ToolCallCopy::Kind;

namespace {

// Keeping the escape character apart from the text after it avoids a trap of C++ literals: a \x
// escape takes in as many hex digits as follow, so "\x1B" and "7" written together would be one
// number.
const QString kEsc = QStringLiteral("\x1B");

// A result of nullopt stands for a call still running, which is not the same as an empty result.
// Each item gets the same tool use id, so a test that links a child to its agent has to set its
// own.
ChatItem copyToolItem(const QString &name, const QString &input, std::optional<QString> result)
{
    ChatItem item;
    item.id = QStringLiteral("item-") + name;
    item.kind = ChatItemKind::tool;
    item.at = 1'700'000'000'000.0; // 2023-11-14 22:13:20 UTC
    item.text = name + QStringLiteral(": summary");
    item.tool = ToolCall {};
    item.tool->useId = QStringLiteral("toolu_1");
    item.tool->name = name;
    item.tool->input = input;
    item.tool->result = std::move(result);
    return item;
}

QString copyText(Kind kind, const ChatItem &item, const QList<ChatItem> &chat = {})
{
    return ToolCallCopy::text(
        kind, item, chat, QStringLiteral("Fix the build"), QStringLiteral("s-1"), QTimeZone::utc());
}

} // namespace

class ToolCallCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds()
    {
        QStringList raw;
        for (Kind kind : ToolCallCopy::allKinds()) {
            raw << ToolCallCopy::rawValue(kind);
            // The raw value must lead back to the same kind; a new kind that lacks either
            // direction fails here.
            QCOMPARE(ToolCallCopy::kindFromRawValue(raw.last()), std::optional(kind));
        }
        QCOMPARE(raw, (QStringList { "command", "output", "command-and-output", "full-details" }));
        QCOMPARE(ToolCallCopy::kindFromRawValue(QStringLiteral("Command")), std::nullopt);
    }

    void texts()
    {
        ChatItem bash = copyToolItem("Bash", R"({"command":"make test"})", QStringLiteral("ok\n"));
        // The mark is a plain number, and the note prints it with thousands separators: 12345
        // becomes 12,345. The note follows the command after a blank line, in both the command
        // copy and the combined one.
        bash.tool->inputCutAt = 12345;
        QCOMPARE(copyText(Kind::command, bash), QStringLiteral("make test\n\n[Cut at 12,345 characters]"));
        QCOMPARE(copyText(Kind::commandAndOutput, bash),
            QStringLiteral("$ make test\n\n[Cut at 12,345 characters]\n\nok\n"));
        bash.tool->resultCutAt = 1048576;
        bash.tool->resultPath = QStringLiteral("/srv/out.txt");
        // The output already ends in a line feed and is not trimmed, so the blank line before the
        // note adds two more and three stand in a row.
        QCOMPARE(copyText(Kind::output, bash),
            QStringLiteral("ok\n\n\n[Cut at 1,048,576 characters. Full output: /srv/out.txt]"));

        // A tool other than Bash has no command line, so its name and raw JSON input take the
        // place of the "$ " line. With no result yet, the output part is left out entirely.
        const ChatItem read = copyToolItem("Read", R"({"file_path":"/a"})", std::nullopt);
        QCOMPARE(copyText(Kind::commandAndOutput, read), QStringLiteral("Read\n{\"file_path\":\"/a\"}"));
        QCOMPARE(copyText(Kind::output, read), QString());
        ChatItem notTool;
        notTool.text = QStringLiteral("hello");
        for (Kind kind : ToolCallCopy::allKinds())
            QCOMPARE(copyText(kind, notTool), QString());
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("colour") << kEsc + "[31mred" + kEsc + "[0m ok"
                                << "red ok";
        // Without an escape character in front, bracketed text is ordinary output, however much it
        // looks like a colour code. This and the next two rows guard against patterns that start
        // at the bracket.
        QTest::newRow("bracket text without escape") << "[1;31mred[0m"
                                                     << "[1;31mred[0m";
        QTest::newRow("grep class") << "grep '[m-z]' [0m"
                                    << "grep '[m-z]' [0m";
        QTest::newRow("make class") << "[mM]ake"
                                    << "[mM]ake";
        // The single character 0x9B means the same as escape and "[" together, so it has to open a
        // control sequence too.
        QTest::newRow("C1 control sequence") << QString(QChar(0x9B)) + "1;31mred" + QChar(0x9B) + "m"
                                             << "red";
        QTest::newRow("C1 command by ST") << QString(QChar(0x9D)) + "0;title" + QChar(0x9C) + "x"
                                          << "x";
        // The payload holds "[m" itself. The string must go as a whole up to its terminator, or
        // parts of the payload would stay in the text.
        QTest::newRow("C1 device control string whole") << "a" + QString(QChar(0x90)) + "1$r0;31m[m" + QChar(0x9C) + "b"
                                                        << "ab";
        QTest::newRow("C1 start of string by ESC backslash") << "a" + QString(QChar(0x98)) + "hidden" + kEsc + "\\b"
                                                             << "ab";
        // The literal is split after \x07 because "b" is a hex digit and would otherwise become
        // part of the character code.
        QTest::newRow("C1 privacy message by bell") << "a" + QString(QChar(0x9E))
                + "hidden\x07"
                  "b"
                                                    << "ab";
        QTest::newRow("C1 application command whole") << "a" + QString(QChar(0x9F)) + "payload[0m" + QChar(0x9C) + "b"
                                                      << "ab";
        // With no terminator there is no telling where the string ends. Just the introducer is
        // dropped and the rest stays, so that one stray character cannot swallow the remaining
        // output.
        QTest::newRow("unended C1 string loses its introducer") << "a" + QString(QChar(0x90)) + "q"
                                                                << "aq";
        QTest::newRow("device control string whole") << "a" + kEsc + "P1$r0;31m[m" + kEsc + "\\b"
                                                     << "ab";
        QTest::newRow("application command whole") << "a" + kEsc + "_payload[0m" + kEsc + "\\b"
                                                   << "ab";
        // Unlike an unended string, an unfinished control sequence loses its parameters as well:
        // "12" is dropped with the escape.
        QTest::newRow("unended control sequence") << "a" + kEsc + "[12"
                                                  << "a";
        QTest::newRow("cursor") << kEsc + "[2K" + kEsc + "[?25lx"
                                << "x";
        QTest::newRow("title by bell") << kEsc + "]0;title\x07x"
                                       << "x";
        // A link is a pair of commands around its label. Both go, with the address inside the
        // first, and the label between them stays.
        QTest::newRow("link by ST") << kEsc + "]8;;http://a" + kEsc + "\\link" + kEsc + "]8;;" + kEsc + "\\"
                                    << "link";
        // An escape followed by a line feed starts no sequence. The escape alone is removed, and
        // the line feed must survive or two lines would merge.
        QTest::newRow("lone escape") << "a" + kEsc + "\nb" + kEsc
                                     << "a\nb";
        QTest::newRow("terminator without its start") << "a" + kEsc + "\\b"
                                                      << "ab";
        // The lengths differ: "(B" is two characters after the escape, and "7" is one. The x shows
        // that no character too many is taken.
        QTest::newRow("character set") << kEsc + "(Bx" + kEsc + "7"
                                       << "x";
        QTest::newRow("unended command") << "a" + kEsc + "]0;title"
                                         << "a0;title";
        QTest::newRow("array index stays") << "a[0]"
                                           << "a[0]";
        QTest::newRow("plain") << "plain"
                               << "plain";
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(ToolCallCopy::stripANSI(text), stripped);
    }

    void durations_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<QString>("text");
        // The unit is chosen before rounding. 59,960 ms is under a minute, so it prints as
        // seconds, and 59.96 rounds to 60.0.
        QTest::newRow("under a minute before rounding") << 59'960.0 << "60.0 s";
        QTest::newRow("seconds") << 4'200.0 << "4.2 s";
        QTest::newRow("one minute") << 60'000.0 << "1 min";
        QTest::newRow("minute and a half") << 90'000.0 << "1 min 30 s";
        QTest::newRow("one hour") << 3'600'000.0 << "1 h";
        // From an hour up the seconds are left out: 3661 s is 1 h, 1 min and 1 s, and the last
        // second is not shown.
        QTest::newRow("second dropped") << 3'661'000.0 << "1 h 1 min";
        // From a minute up, rounding to whole seconds comes first: 7199.6 s becomes 7200 s, an
        // even 2 h, where splitting first could give 1 h 59 min 60 s.
        QTest::newRow("rounded up to hours") << 7'199'600.0 << "2 h";
        // 60.5 s becomes 61 s; rounding halves to even would give 60 and print "1 min".
        QTest::newRow("half rounds away") << 60'500.0 << "1 min 1 s";
        // An end time before the start, as two clocks can give, prints as zero without a minus
        // sign.
        QTest::newRow("negative") << -5.0 << "0.0 s";
    }
    void durations()
    {
        QFETCH(double, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(ToolCallCopy::durationText(milliseconds), text);
    }

    void results_data()
    {
        QTest::addColumn<std::optional<QString>>("result");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text"); // "-" for none
        QTest::newRow("running") << std::optional<QString>() << false << "-";
        // The code is read from the start of the result text, even though the call is not flagged
        // as an error.
        QTest::newRow("exit code") << std::optional<QString>("Exit code 2\nfailed") << false << "exit code 2";
        QTest::newRow("ok") << std::optional<QString>("fine") << false << "ok";
        // The error flag comes first: the same exit code text no longer decides the word.
        QTest::newRow("error") << std::optional<QString>("Exit code 2") << true << "error";
    }
    void results()
    {
        QFETCH(std::optional<QString>, result);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        ChatItem item = copyToolItem("Grep", "{}", result);
        if (isError)
            item.tool->isError = true;
        QCOMPARE(ToolCallCopy::resultText(*item.tool).value_or(QStringLiteral("-")), text);
    }

    void runners()
    {
        ChatItem child = copyToolItem("Read", "{}", std::nullopt);
        QCOMPARE(ToolCallCopy::runner(child, {}), QStringLiteral("main session"));
        child.parentToolUseId = QStringLiteral("toolu_agent");
        QCOMPARE(ToolCallCopy::runner(child, {}), QStringLiteral("subagent unknown (agent unknown)"));
        ChatItem agent = copyToolItem("Task", "{}", std::nullopt);
        // The link from child to agent is this id, which has to equal the child's parentToolUseId.
        // Before the agent is in the list, both its type and its id are reported as unknown.
        agent.tool->useId = QStringLiteral("toolu_agent");
        agent.subagent = SubagentRun {};
        agent.subagent->agentType = QStringLiteral("Explore");
        QCOMPARE(ToolCallCopy::runner(child, { child, agent }), QStringLiteral("subagent Explore (agent unknown)"));
        agent.subagent->agentId = QStringLiteral("a7");
        QCOMPARE(ToolCallCopy::runner(child, { agent }), QStringLiteral("subagent Explore (agent a7)"));
    }

    void fences()
    {
        QCOMPARE(ToolCallCopy::fence(QStringLiteral("x"), QStringLiteral("sh")), QStringLiteral("```sh\nx\n```"));
        // A fence must be longer than any run of backticks inside it, or the block would end
        // early: a run of three needs four, and a run of five needs six. Three is the least.
        QCOMPARE(ToolCallCopy::fence(QStringLiteral("a ``` b"), QString()), QStringLiteral("````\na ``` b\n````"));
        QCOMPARE(ToolCallCopy::fence(QStringLiteral("`````"), QString()), QStringLiteral("``````\n`````\n``````"));
    }

    void fullReport()
    {
        ChatItem item = copyToolItem("Bash", R"({"command":"make"})", QStringLiteral("Exit code 2\n") + kEsc + "[31mfail");
        item.tool->resultAt = item.at + 59'960;
        item.tool->inputPath = QStringLiteral("/srv/in.json");
        // Less than a cent would round to $0.00 and look free, so it is shown as below one cent.
        item.costUsd = 0.004;
        QCOMPARE(copyText(Kind::fullDetails, item),
            QStringLiteral("## Bash tool call\n"
                           "- Session: Fix the build (s-1)\n"
                           "- Ran by: main session\n"
                           "- Tool use id: toolu_1\n"
                           "- Started: 2023-11-14 22:13:20\n"
                           "- Duration: 60.0 s\n"
                           "- Cost: <$0.01\n"
                           "- Result: exit code 2\n"
                           "- Full input: /srv/in.json\n"
                           "\n"
                           "### Input\n"
                           "```sh\nmake\n```\n"
                           "\n"
                           "### Output\n"
                           "```\nExit code 2\nfail\n```"));

        // Running, no session, another tool and time zone: JSON input, empty output block.
        ChatItem running = copyToolItem("Glob", R"({"pattern":"*"})", std::nullopt);
        // Berlin is one hour ahead of UTC in November, so 22:13:20 becomes 23:13:20. The call has
        // no result, cost or session, which shows which lines stay with a filler and which are
        // left out.
        const QString report = ToolCallCopy::text(
            Kind::fullDetails, running, {}, QString(), QString(), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        QVERIFY(report.contains(QStringLiteral("\n- Session:  ()\n")));
        QVERIFY(report.contains(QStringLiteral("\n- Started: 2023-11-14 23:13:20\n")));
        QVERIFY(report.contains(QStringLiteral("\n- Duration: running\n- Cost: unknown\n\n### Input\n```json\n")));
        QVERIFY(!report.contains(QStringLiteral("- Result:")));
        // The output block is kept even when empty, so the report has the same sections for a
        // running call.
        QVERIFY(report.endsWith(QStringLiteral("### Output\n```\n\n```")));
    }

    void copyMenu()
    {
        ChatItem first = copyToolItem("Bash", R"({"command":"ls"})", QStringLiteral("a"));
        // The copy has the same tool use id and input as the first call and differs by item id
        // alone, which is what the menu has to tell calls apart by.
        ChatItem repeat = first;
        repeat.id = QStringLiteral("repeat");
        ChatItem third = repeat;
        third.id = QStringLiteral("third");
        // The source puts the kind, the item id and the result into the text, so the clipboard
        // shows which action ran, for which call, and whether the data was current.
        const auto source = [](Kind kind, const ChatItem &item) -> QString {
            return ToolCallCopy::rawValue(kind) + u':' + item.id + u':' + item.tool->result.value_or(QString());
        };

        ToolCopyMenu menu;
        menu.setCalls({ first, repeat }, true, source);
        QStringList titles;
        for (QAction *action : menu.menu()->actions())
            titles << action->text();
        // Each call's pair sits under a heading of its own.
        QCOMPARE(titles,
            (QStringList { "Call 1 of 2", "Copy Command and Output", "Copy Full Details", "Call 2 of 2",
                "Copy Command and Output", "Copy Full Details" }));
        // A heading is an action too and takes up an index. For two calls the headings are at 0
        // and 3 and the copies at 1, 2, 4 and 5, which the triggers below rely on.
        QVERIFY(menu.menu()->actions().at(3)->isSeparator());
        QCOMPARE(ToolCopyMenu::entries({ "a", "b", "c", "d" }, false).size(), 8);
        QCOMPARE(ToolCopyMenu::entries({ "a" }, false).first().title, QStringLiteral("Copy Input and Output"));

        // The open menu is not rebuilt while the ids stay; a copy reads the newest call.
        const int builds = menu.builds();
        // Only the result changes and the ids stay, so the menu keeps its actions. Rebuilding it
        // while open would pull the entries from under the pointer.
        repeat.tool->result = QStringLiteral("b");
        menu.setCalls({ first, repeat }, true, source);
        QCOMPARE(menu.builds(), builds);
        menu.menu()->actions().at(4)->trigger();
        // The "b" at the end shows that the action looks up the call when triggered; one that had
        // captured the item at build time would copy "a".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("command-and-output:repeat:b"));
        menu.menu()->actions().at(2)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("full-details:item-Bash:a"));
        menu.setCalls({ first, repeat, third }, true, source);
        // A new id does change the menu, by exactly one rebuild. Three calls with a heading and
        // two copies each make the 9 actions.
        QCOMPARE(menu.builds(), builds + 1);
        QCOMPARE(menu.menu()->actions().size(), 9);
        // A single call needs no heading.
        menu.setCalls({ first }, true, source);
        QCOMPARE(menu.menu()->actions().size(), 2);

        QWidget header;
        QAbstractButton *button = menu.makeButton(&header);
        QCOMPARE(button->objectName(), QStringLiteral("toolCopyMenuButton"));
        QCOMPARE(button->accessibleName(), QStringLiteral("More"));
        QCOMPARE(button->toolTip(), QStringLiteral("Show the copy actions for this call"));
        header.show();
        QTest::mouseClick(button, Qt::LeftButton);
        // The check is repeated for a while, so the menu may open after the click has returned.
        QTRY_VERIFY(menu.menu()->isVisible());
        menu.menu()->close();
    }
};

HALVERY_TEST(ToolCallCopyTest);
#include "ToolCallCopyTest.moc"
