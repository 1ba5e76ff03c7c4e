/*
 * Checks the texts shown for tool calls: readable server and tool names, home folders shortened to
 * a tilde, and the command, background state, output preview and exit code of a Bash call. Nearly
 * all checks are table driven: a slot ending in _data fills rows of input and expected text, and
 * Qt Test then runs the slot of the same name once per row. Absent optional values are written as
 * marker values in the tables, because a column holds a plain string or number. The rows share no
 * state, so their order does not matter.
 */
#include "support/TestMain.h"

#include "ui/tools/BashToolText.h"
#include "ui/tools/ToolDisplayName.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// The ending goes between lines and not after the last one, so 5 lines joined with a line feed
// hold 4 line feeds. The expected line counts below rely on that.
QString numberedLines(int count, const QString &end)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(end);
}

} // namespace

// The column names and types in a _data slot must match the QFETCH calls of its partner, or the
// test stops at run time. As the class has Q_OBJECT and lives in a .cpp file, the .moc file has to
// be included after it.
class ToolTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayNames_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("server"); // "-" for none
        QTest::addColumn<QString>("tool");
        // White space around the raw name is trimmed before it is shown.
        QTest::newRow("built-in") << " Read\n"
                                  << "-"
                                  << "Read";
        QTest::newRow("github") << "mcp__github__create_issue"
                                << "GitHub"
                                << "create issue";
        QTest::newRow("plugin") << "mcp__plugin_linear_linear__list_issues"
                                << "Linear"
                                << "list issues";
        QTest::newRow("whatsapp") << "mcp__whatsapp__send_message"
                                  << "WhatsApp"
                                  << "send message";
        // A known word keeps its own spelling even at the start, so "ios" gives "iOS" and not
        // "Ios".
        QTest::newRow("ios") << "mcp__ios-simulator__tap"
                             << "iOS simulator"
                             << "tap";
        // Everything after the server belongs to the tool, and the double underscore inside it
        // becomes a single space.
        QTest::newRow("tool parts joined") << "mcp__srv__a__b"
                                           << "Srv"
                                           << "a b";
        // Without a third part there is no tool to name, so the raw text is shown whole and no
        // server is reported.
        QTest::newRow("two parts only") << "mcp__github"
                                        << "-"
                                        << "mcp__github";
        QTest::newRow("empty server") << "mcp____tool"
                                      << "-"
                                      << "mcp____tool";
        // Server and tool fall back separately: the server is still "X", while the empty tool
        // gives way to the whole raw name.
        QTest::newRow("empty tool") << "mcp__x__"
                                    << "X"
                                    << "mcp__x__";
        // Splitting "-_-" into words leaves nothing, so the server is shown as it came. It also
        // differs from the "-" that marks a missing server.
        QTest::newRow("separator server") << "mcp__-_-__t"
                                          << "-_-"
                                          << "t";
    }
    void displayNames()
    {
        QFETCH(QString, raw);
        QFETCH(QString, server);
        QFETCH(QString, tool);
        const ToolDisplayName name(raw);
        QCOMPARE(name.server.value_or(QStringLiteral("-")), server);
        QCOMPARE(name.tool, tool);
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("display");
        QTest::newRow("known") << "github"
                               << "GitHub";
        // When plugin and server have the same name, it is shown once.
        QTest::newRow("plugin same name") << "plugin_github_github"
                                          << "GitHub";
        // The first underscore after the prefix parts the plugin "figma" from its server
        // "dev-mode"; as they differ, both are shown.
        QTest::newRow("plugin other name") << "plugin_figma_dev-mode"
                                           << "Figma dev mode";
        QTest::newRow("plugin without underscore") << "plugin_slack"
                                                   << "Slack";
        QTest::newRow("two known words") << "openai_api"
                                         << "OpenAI API";
        // Words that are not known are put in lower case, and the first letter of the whole name
        // is then raised, so "Gmail" becomes "gmail".
        QTest::newRow("camel case") << "claude_ai_Gmail"
                                    << "Claude ai gmail";
        QTest::newRow("kebab") << "my-server"
                               << "My server";
        // A name made of separators has no words; the identifier itself is returned so that the
        // label is not empty.
        QTest::newRow("separators only") << "_"
                                         << "_";
        QTest::newRow("hyphen only") << "-"
                                     << "-";
    }
    void serverNames()
    {
        QFETCH(QString, server);
        QFETCH(QString, display);
        QCOMPARE(ToolDisplayName::serverName(server), display);
    }

    void words_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("words");
        QTest::newRow("snake") << "create_issue"
                               << "create issue";
        QTest::newRow("kebab") << "list-files"
                               << "list files";
        QTest::newRow("camel") << "getUserProfile"
                               << "get user profile";
        // A word starts where a capital follows a lower-case letter. In "fileURLs" that happens
        // once, between "e" and "U"; the step from "L" to "s" opens nothing.
        QTest::newRow("trailing capitals") << "fileURLs"
                                           << "file urls";
        // No capital here follows a lower-case letter, so the text stays one word.
        QTest::newRow("capital run") << "JSONParser"
                                     << "jsonparser";
        QTest::newRow("double underscore") << "__a"
                                           << "a";
        // A digit is not a lower-case letter, so the "A" after "2" does not start a word.
        QTest::newRow("digits") << "v2Api"
                                << "v2api";
    }
    void words()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, words);
        QCOMPARE(ToolDisplayName::words(identifier), words);
    }

    void homePaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("path") << "/Users/ann/src/app"
                              << "~/src/app";
        // The match may end right after the user name, with no slash needed.
        QTest::newRow("home alone") << "/home/bob"
                                    << "~";
        QTest::newRow("trailing slash") << "/Users/ann/"
                                        << "~/";
        QTest::newRow("in a command") << "cd /Users/ann/x && ls"
                                      << "cd ~/x && ls";
        QTest::newRow("after quote") << "\"/home/bob/a b\""
                                     << "\"~/a b\"";
        QTest::newRow("after equals") << "--dir=/home/bob/x"
                                      << "--dir=~/x";
        QTest::newRow("several") << "/home/a/x /Users/b/y"
                                 << "~/x ~/y";
        // A home folder counts only where a path begins. Here a letter stands before "/Users", so
        // it is a folder deeper in another path and must stay as it is.
        QTest::newRow("inside a path") << "/tmp/Users/ann/x"
                                       << "/tmp/Users/ann/x";
        QTest::newRow("after tilde") << "~/Users/x"
                                     << "~/Users/x";
        QTest::newRow("after letter") << "a/home/b/c"
                                      << "a/home/b/c";
        QTest::newRow("after digit") << "1/home/b"
                                     << "1/home/b";
        QTest::newRow("after underscore") << "_/home/b"
                                          << "_/home/b";
        QTest::newRow("after full stop") << "./home/b"
                                         << "./home/b";
        QTest::newRow("after hyphen") << "-/home/b"
                                      << "-/home/b";
        // Letters outside ASCII block the match too, so the check before the slash has to know
        // Unicode letters.
        QTest::newRow("after accented letter") << QStringLiteral("\u00E9/home/b") << QStringLiteral("\u00E9/home/b");
        QTest::newRow("no home") << "/var/log"
                                 << "/var/log";
        QTest::newRow("empty") << ""
                               << "";
    }
    void homePaths()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ToolText::abbreviatingHome(text), shown);
    }

    // The command comes from the JSON input; the title in the second argument is the fallback,
    // less its "Bash: " prefix.
    void bashCommand()
    {
        QCOMPARE(BashToolText::command(R"({"command":"ls -la"})", "Bash: x"), QStringLiteral("ls -la"));
        // An empty command counts as a missing one.
        QCOMPARE(BashToolText::command(R"({"command":""})", "Bash: ls"), QStringLiteral("ls"));
        QCOMPARE(BashToolText::command("not json", "Listing"), QStringLiteral("Listing"));
    }

    void background()
    {
        QVERIFY(BashToolText::asksForBackground(R"({"run_in_background":true})"));
        // The number 1 is accepted as true, but 2 and the string "true" are not.
        QVERIFY(BashToolText::asksForBackground(R"({"run_in_background":1})"));
        QVERIFY(!BashToolText::asksForBackground(R"({"run_in_background":2})"));
        QVERIFY(!BashToolText::asksForBackground(R"({"run_in_background":"true"})"));
        QVERIFY(!BashToolText::asksForBackground("nope"));

        // The item is built up step by step: a call with a script run counts as moved once it has
        // a result, unless its own input asked for the background.
        ChatItem item;
        item.tool = ToolCall {};
        item.tool->input = QStringLiteral("{}");
        item.script = ScriptRun {};
        QVERIFY(!BashToolText::isMovedToBackground(item)); // no result yet
        item.tool->result = QStringLiteral("ok");
        QVERIFY(BashToolText::isMovedToBackground(item));
        // The call asked to run in the background from the start, so nothing was moved.
        item.tool->input = QStringLiteral(R"({"run_in_background":true})");
        QVERIFY(!BashToolText::isMovedToBackground(item));
    }

    void visibleLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("hidden");
        QTest::newRow("short") << numberedLines(5, "\n") << 20 << numberedLines(5, "\n") << 0;
        QTest::newRow("long") << numberedLines(25, "\n") << 20 << numberedLines(20, "\n") << 5;
        // The text after the final line feed counts as a third, empty line: "a" and "b" fill the
        // limit of 2, which leaves 1 hidden.
        QTest::newRow("final line feed") << "a\nb\n" << 2 << "a\nb" << 1;
        QTest::newRow("CR LF long") << numberedLines(25, "\r\n") << 20 << numberedLines(20, "\n") << 5;
        // Line ends become plain line feeds even when nothing is cut.
        QTest::newRow("CR LF short") << "a\r\nb" << 20 << "a\nb" << 0;
    }
    void visibleLines()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QFETCH(int, hidden);
        const BashToolText::VisibleLines lines = BashToolText::visibleLines(text, limit);
        QCOMPARE(lines.text, shown);
        QCOMPARE(lines.hidden, hidden);
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("code"); // -999 for none
        QTest::addColumn<QString>("output");
        QTest::newRow("code and output") << "Exit code 1\nnpm ERR! missing script" << qint64(1)
                                         << "npm ERR! missing script";
        QTest::newRow("code alone") << "Exit code 127" << qint64(127) << "";
        QTest::newRow("final line feed") << "Exit code 1\n" << qint64(1) << "";
        // Extra blanks on either side of the number are allowed.
        QTest::newRow("blanks") << "Exit code  2 \nout" << qint64(2) << "out";
        QTest::newRow("negative") << "Exit code -1\nout" << qint64(-1) << "out";
        // The line end after the code is removed with it, but those within the output are kept as
        // they are.
        QTest::newRow("CR LF") << "Exit code 2\r\nout\r\n" << qint64(2) << "out\r\n";
        // From here on the first line does not have the exact form, so no code is found and the
        // output is the whole text, unchanged.
        QTest::newRow("colon") << "Exit code: 1" << qint64(-999) << "Exit code: 1";
        QTest::newRow("words after") << "Exit code 1 (killed)" << qint64(-999) << "Exit code 1 (killed)";
        QTest::newRow("lower case") << "exit code 1\nout" << qint64(-999) << "exit code 1\nout";
        // Twenty nines do not fit in 64 bits (the largest value is about 9.2 × 10^18), so the line
        // is left as output and not cut to a wrong code.
        QTest::newRow("too large") << "Exit code 99999999999999999999" << qint64(-999)
                                   << "Exit code 99999999999999999999";
    }
    void exitCodes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, code);
        QFETCH(QString, output);
        const BashToolText::ExitCode found = BashToolText::exitCode(text);
        QCOMPARE(found.code.value_or(-999), code);
        QCOMPARE(found.output, output);
        // A second call with the same text must give an equal result, code and output alike.
        QCOMPARE(BashToolText::exitCode(text), found);
    }
};

HALVERY_TEST(ToolTextTest);
#include "ToolTextTest.moc"
