// The texts of a subagent run: durations, states, times, status and
// statistics lines, labels, reports, prompts and the steps shown above a
// report; and the shared short texts they use.

#include "store/subagents/RunTexts.h"
#include "store/subagents/SubagentRunText.h"
#include "support/TestMain.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <limits>

using namespace halvery;

namespace {

// Checks the texts made from a subagent run and its chat item against exact strings. The helpers
// build runs and items with few fields set, and the tests then add or clear fields to see which
// parts of a text appear or drop out. Every clock time is made by at in this fixed zone, and the
// same zone is handed to the functions under test, so the results don't depend on the machine's
// own zone. The current time is passed in as kRunTextNow for the same reason.
const QTimeZone kZone(QByteArrayLiteral("Europe/Berlin"));

// Turns a wall clock time in kZone into milliseconds since the epoch, the unit used for the start,
// end and current times of a run.
double at(int y, int mo, int d, int h, int mi, int s)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), kZone).toMSecsSinceEpoch());
}

// Calls at, which reads kZone, so it must stay below kZone: objects in one source file are
// initialised in the order of their definitions.
const double kRunTextNow = at(2025, 6, 10, 10, 32, 12);

// Without endedAt the run has no known end, whatever its state; a startedAt of 0 stands for no
// known start.
SubagentRun run(SubagentState state, double startedAt, std::optional<double> endedAt = std::nullopt)
{
    SubagentRun r;
    r.agentType = QStringLiteral("Explore");
    r.description = QStringLiteral("Find the parser");
    r.state = state;
    r.startedAt = startedAt;
    r.endedAt = endedAt;
    return r;
}

// The text doubles as the id, so two items with the same text would also share an id.
ChatItem item(ChatItemKind kind, const QString &text)
{
    ChatItem i;
    i.id = text;
    i.kind = kind;
    i.text = text;
    return i;
}

// The input goes into the tool call as raw text, valid JSON or not. The result is left unset,
// which labelsAndReports relies on for its first check of report.
ChatItem callItem(const QString &input)
{
    ChatItem i = item(ChatItemKind::tool, QStringLiteral("Agent"));
    ToolCall call;
    call.useId = QStringLiteral("u1");
    call.name = QStringLiteral("Agent");
    call.input = input;
    i.tool = call;
    return i;
}

} // namespace

class TestSubagentRunText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Fractions are cut off, not rounded: 0.4 gives 0 and 59.9 gives 59.
        QTest::newRow("under one") << 0.4 << "0s";
        QTest::newRow("negative") << -5.0 << "0s";
        QTest::newRow("59.9") << 59.9 << "59s";
        QTest::newRow("a minute") << 60.0 << "1m 00s";
        QTest::newRow("3599") << 3599.0 << "59m 59s";
        // From one hour on the text has hours and minutes only. 86399 seconds are 23 h, 59 min and
        // 59 s, and the last 59 s are dropped.
        QTest::newRow("an hour") << 3600.0 << "1h 00m";
        QTest::newRow("86399") << 86399.0 << "23h 59m";
        // From one day on only days and hours remain, the hours without a leading zero. 90061 is
        // 86400 + 3600 + 61, so it reads as one day and one hour.
        QTest::newRow("a day") << 86400.0 << "1d 0h";
        QTest::newRow("90061") << 90061.0 << "1d 1h";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0s";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0s";
        // This value is finite, so a check for NaN and infinity alone would let it through;
        // converting it to a 64-bit integer is undefined in C++.
        QTest::newRow("past 64 bits") << 1e300 << "0s";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(SubagentRunText::durationText(seconds), text);
    }

    void stateAndTimes()
    {
        // 65,000 ms before 10:32:12 is 10:31:07, hence both the 1m 05s and the start time below.
        const SubagentRun running = run(SubagentState::running, kRunTextNow - 65'000);
        QCOMPARE(SubagentRunText::stateText(running, kRunTextNow), QStringLiteral("running 1m 05s"));
        QCOMPARE(
            SubagentRunText::timesText(running, kRunTextNow, false, kZone), QStringLiteral("10:31:07 \u2013 \u2026"));
        // With true, timesText gives the end alone, and a running run has none yet.
        QCOMPARE(SubagentRunText::timesText(running, kRunTextNow, true, kZone), std::nullopt);

        const SubagentRun waiting = run(SubagentState::waiting, kRunTextNow - 12'000);
        QCOMPARE(SubagentRunText::stateText(waiting, kRunTextNow), QStringLiteral("waiting on background work 12s"));

        // Finished, but with no end recorded. No duration can be worked out, so the elapsed time
        // is absent and the state text empty; it must not count on up to the current time. The
        // status line still has to say "done", and timesText shows the start alone.
        const SubagentRun done = run(SubagentState::done, kRunTextNow - 60'000);
        QCOMPARE(SubagentRunText::elapsedSeconds(done, kRunTextNow), std::nullopt);
        QCOMPARE(SubagentRunText::stateText(done, kRunTextNow), QString());
        QCOMPARE(SubagentRunText::statusLine(done, kRunTextNow, false, kZone).shown(), QStringLiteral("done"));
        QCOMPARE(SubagentRunText::timesText(done, kRunTextNow, false, kZone), QStringLiteral("10:31:12"));
        QCOMPARE(SubagentRunText::timesText(done, kRunTextNow, true, kZone), std::nullopt);

        // The end minus the start is 125 s, or 2m 05s. The status line puts the word "done" in
        // front of it.
        const SubagentRun ended = run(SubagentState::done, kRunTextNow - 125'000, kRunTextNow);
        QCOMPARE(SubagentRunText::statusLine(ended, kRunTextNow, false, kZone).shown(), QStringLiteral("done 2m 05s"));
        // Failed and stopped runs without an end show their bare word, with no duration after it.
        QCOMPARE(
            SubagentRunText::stateText(run(SubagentState::failed, kRunTextNow), kRunTextNow), QStringLiteral("failed"));
        QCOMPARE(SubagentRunText::stateText(run(SubagentState::stopped, kRunTextNow), kRunTextNow),
            QStringLiteral("stopped"));

        // A finished run that ended on the next day: the end carries its date
        // against the start, the start only when it is not today.
        const SubagentRun overnight = run(SubagentState::failed, at(2025, 6, 9, 23, 59, 0), at(2025, 6, 10, 0, 1, 30));
        QCOMPARE(SubagentRunText::timesText(overnight, kRunTextNow, false, kZone),
            QStringLiteral("Jun 9, 23:59:00 \u2013 Jun 10, 00:01:30"));
        // The end falls on the same day as kRunTextNow, so the short form leaves out its date,
        // while the full form above needs it next to a start on another day.
        QCOMPARE(SubagentRunText::timesText(overnight, kRunTextNow, true, kZone), QStringLiteral("00:01:30"));
        // The start is on the day of kRunTextNow and carries no date; the end is on the next day
        // and does.
        const SubagentRun today = run(SubagentState::failed, at(2025, 6, 10, 9, 0, 0), at(2025, 6, 11, 0, 0, 5));
        QCOMPARE(SubagentRunText::timesText(today, kRunTextNow, false, kZone),
            QStringLiteral("09:00:00 \u2013 Jun 11, 00:00:05"));

        // No start: no times in any form.
        QCOMPARE(SubagentRunText::timesText(run(SubagentState::running, 0), kRunTextNow, false, kZone), std::nullopt);
        // An end is set here, at 5, but the missing start still suppresses even the form that
        // shows only the end.
        QCOMPARE(SubagentRunText::timesText(run(SubagentState::done, 0, 5), kRunTextNow, true, kZone), std::nullopt);

        // A server's absurd times read as no time at all, never as undefined numbers.
        QCOMPARE(SubagentRunText::stateText(run(SubagentState::done, 0, 1e300), kRunTextNow), QStringLiteral("0s"));
        QCOMPARE(
            SubagentRunText::stateText(run(SubagentState::running, -1e300), kRunTextNow), QStringLiteral("running 0s"));
    }

    void statusLine()
    {
        // Every optional part is filled in so that the order can be checked: times, state,
        // background, model, context, cost. The model loses its "claude-" prefix and the date at
        // its end, and 12,400 tokens read as 12k.
        SubagentRun r = run(SubagentState::running, kRunTextNow - 65'000);
        r.isBackground = true;
        r.model = QStringLiteral("claude-sonnet-4-5-20250929");
        r.contextTokens = 12'400;
        r.totalUsd = 0.42;
        QCOMPARE(SubagentRunText::statusLine(r, kRunTextNow, true, kZone).shown(),
            QStringLiteral(
                "10:31:07 \u2013 \u2026 \u00b7 running 1m 05s \u00b7 background \u00b7 sonnet-4-5 \u00b7 12k "
                "context \u00b7 $0.42"));
        // Passing false drops only the leading times; the rest stays the same.
        QCOMPARE(SubagentRunText::statusLine(r, kRunTextNow, false, kZone).shown(),
            QStringLiteral("running 1m 05s \u00b7 background \u00b7 sonnet-4-5 \u00b7 12k context \u00b7 $0.42"));

        // Waiting in the background: the waiting words, no "background" part.
        r.state = SubagentState::waiting;
        // Clearing these shows that a missing model, zero tokens and a missing cost each take
        // their separator with them. isBackground is still true, so the absence of "background"
        // comes from the waiting state alone.
        r.model.reset();
        r.contextTokens = 0;
        r.totalUsd.reset();
        QCOMPARE(SubagentRunText::statusLine(r, kRunTextNow, false, kZone).shown(),
            QStringLiteral("waiting on background work 1m 05s"));
    }

    void parts_data()
    {
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<std::optional<double>>("cost");
        QTest::addColumn<qint64>("tools");
        QTest::addColumn<QString>("stats");
        using M = std::optional<QString>;
        using C = std::optional<double>;
        // A cost above zero but too small to show as a cent reads as "<$0.01", and a count of zero
        // takes the plural.
        QTest::newRow("prefix and date") << M(QStringLiteral("claude-opus-4-1-20250805")) << C(0.004) << qint64(0)
                                         << "0 tool calls \u00b7 <$0.01 \u00b7 opus-4-1";
        // Half a cent already rounds up to $0.01, and a count of one takes the singular.
        QTest::newRow("prefix only") << M(QStringLiteral("claude-3-7-sonnet")) << C(0.005) << qint64(1)
                                     << "1 tool call \u00b7 $0.01 \u00b7 3-7-sonnet";
        // The digits look like a date but an "x" follows them, so nothing is cut. The name has no
        // "claude-" prefix either and stays whole.
        QTest::newRow("date not at the end") << M(QStringLiteral("opus-20250101x")) << C(0.42) << qint64(14)
                                             << "14 tool calls \u00b7 $0.42 \u00b7 opus-20250101x";
        // An empty model and a zero cost are present values, yet they are left out just like the
        // absent ones in the next row.
        QTest::newRow("empty model, no cost") << M(QString()) << C(0.0) << qint64(2) << "2 tool calls";
        QTest::newRow("absent") << M() << C() << qint64(3) << "3 tool calls";
    }
    void parts()
    {
        QFETCH(std::optional<QString>, model);
        QFETCH(std::optional<double>, cost);
        QFETCH(qint64, tools);
        QFETCH(QString, stats);
        SubagentRun r = run(SubagentState::done, kRunTextNow);
        r.model = model;
        r.totalUsd = cost;
        r.toolCount = tools;
        // Zero tokens keep the context part out of the exact comparison, so the expected texts in
        // the rows need not mention it.
        r.contextTokens = 0;
        QCOMPARE(SubagentRunText::statsText(r).shown(), stats);
        // The same run with tokens must gain a context part, whatever other parts the row has. The
        // leading separator in the search shows that it follows another part.
        r.contextTokens = 48'000;
        QVERIFY(SubagentRunText::statsText(r).shown().contains(QStringLiteral(" \u00b7 48k context")));
    }

    void labelsAndReports()
    {
        // Without a run the label falls back to "Agent". callItem uses that word both as the
        // item's text and as the tool's name.
        ChatItem i = callItem(QStringLiteral("{}"));
        QCOMPARE(SubagentRunText::accessibilityLabel(i).shown(), QStringLiteral("Agent"));
        SubagentRun r = run(SubagentState::waiting, kRunTextNow);
        r.agentType = QStringLiteral("general-purpose");
        i.subagent = r;
        // The label uses the short word "waiting", not the longer "waiting on background work" of
        // the state text.
        QCOMPARE(SubagentRunText::accessibilityLabel(i).shown(),
            QStringLiteral("general-purpose subagent: Find the parser, waiting"));
        // The summary is trimmed, line break included, and then closes the label as a sentence of
        // its own.
        i.runSummary = RunSummary { QStringLiteral("  Found it \n"), 3 };
        QCOMPARE(SubagentRunText::summary(i), QStringLiteral("Found it"));
        QCOMPARE(SubagentRunText::accessibilityLabel(i).shown(),
            QStringLiteral("general-purpose subagent: Find the parser, waiting. Found it"));
        // A summary of blanks only counts as none, rather than as an empty text.
        i.runSummary = RunSummary { QStringLiteral(" \n "), 0 };
        QCOMPARE(SubagentRunText::summary(i), std::nullopt);

        QCOMPARE(SubagentRunText::report(i), std::nullopt);
        // The report is the trimmed result of the tool call; with the result unset, as just
        // before, or blank, as below, there is none.
        i.tool->result = QStringLiteral("\n  The parser is in src/parse.c \n");
        QCOMPARE(SubagentRunText::report(i), QStringLiteral("The parser is in src/parse.c"));
        i.tool->result = QStringLiteral("   ");
        QCOMPARE(SubagentRunText::report(i), std::nullopt);

        ChatItem notice = item(ChatItemKind::notice, QStringLiteral("hi"));
        // Spaces and tabs around a sender are removed, as in RunTexts::trimmedBlanks, so the name
        // reads "lead".
        notice.sender = QStringLiteral(" \tlead ");
        QCOMPARE(SubagentRunText::receivedSender(notice)->shown(), QStringLiteral("lead"));
        notice.sender = QStringLiteral("\nlead");
        QCOMPARE(SubagentRunText::receivedSender(notice)->shown(), QStringLiteral("\nlead")); // line breaks stay
        // The sender is set here too, but the item is a reply and not a notice, so no received
        // sender is given.
        ChatItem reply = item(ChatItemKind::claude, QStringLiteral("hi"));
        reply.sender = QStringLiteral("lead");
        QCOMPARE(SubagentRunText::receivedSender(reply), std::nullopt);
    }

    void shownChildren()
    {
        // The closing reply below, once trimmed, occurs inside this longer report. Showing both
        // would repeat the text, so the reply is dropped and one of two items remains.
        const QString report = QStringLiteral("Summary: the parser lives in parse.c.");
        const QList<ChatItem> byReply { item(ChatItemKind::tool, QStringLiteral("Read")),
            item(ChatItemKind::claude, QStringLiteral("  the parser lives in parse.c \n")) };
        QCOMPARE(SubagentRunText::shownChildren(byReply, report).size(), 1);
        // Without a report there is nothing to repeat, so both items stay.
        QCOMPARE(SubagentRunText::shownChildren(byReply, std::nullopt).size(), 2);
        // Both texts occur in the report, yet nothing is dropped: the reply isn't the last item,
        // and the last item is a tool call.
        const QList<ChatItem> byTool { item(ChatItemKind::claude, QStringLiteral("the parser")),
            item(ChatItemKind::tool, QStringLiteral("parse.c")) };
        QCOMPARE(SubagentRunText::shownChildren(byTool, report).size(), 2);
        // Trimmed, this reply is empty, and every string contains the empty string. It must be
        // kept all the same, so containment alone can't decide.
        const QList<ChatItem> blank { item(ChatItemKind::claude, QStringLiteral(" \n")) };
        QCOMPARE(SubagentRunText::shownChildren(blank, report).size(), 1);
        QCOMPARE(SubagentRunText::shownChildren({}, report).size(), 0);
    }

    void prompts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("titled");
        // The two overloads of prompt are checked side by side: fromInput is expected from the raw
        // input text, fromItem from the chat item that carries it.
        QTest::addColumn<std::optional<QString>>("fromInput");
        QTest::addColumn<std::optional<QString>>("fromItem");
        using P = std::optional<QString>;
        QTest::newRow("object") << " {\"prompt\":\"Find the parser\"}\n"
                                << false << P(QStringLiteral("Find the parser"))
                                << P(QStringLiteral("Find the parser"));
        // The prompt keeps its own blanks in both overloads; only the blanks around the JSON in
        // the row above are ignored.
        QTest::newRow("untrimmed prompt")
            << "{\"prompt\":\"  x \"}" << false << P(QStringLiteral("  x ")) << P(QStringLiteral("  x "));
        // Arguments without a prompt are never shown as JSON.
        QTest::newRow("number") << "{\"prompt\":3}" << false << P() << P();
        QTest::newRow("array") << "[\"prompt\"]" << false << P() << P();
        // With no prompt in the arguments, the item overload falls back to the trimmed
        // description. The text overload has no such fallback.
        QTest::newRow("description, untitled run")
            << "{\"description\":\" Find the parser \",\"subagent_type\":\"Explore\"}" << false << P()
            << P(QStringLiteral("Find the parser"));
        // The run already has this description, so the item overload offers nothing rather than
        // the same words twice.
        QTest::newRow("description, titled run")
            << "{\"description\":\"Find the parser\",\"subagent_type\":\"Explore\"}" << true << P() << P();
        // Here the overloads differ: the text overload returns the blank prompt as it is, while
        // the item overload takes it as missing and uses the description.
        QTest::newRow("blank prompt, description") << "{\"prompt\":\" \",\"description\":\"Find the parser\"}" << false
                                                   << P(QStringLiteral(" ")) << P(QStringLiteral("Find the parser"));
        QTest::newRow("blanks") << "   \n " << false << P() << P();
        // Input that isn't JSON gives the text overload no prompt, but the item overload shows the
        // words themselves, trimmed.
        QTest::newRow("plain words") << "  look at the parser \n"
                                     << false << P() << P(QStringLiteral("look at the parser"));
    }
    void prompts()
    {
        QFETCH(QString, input);
        QFETCH(bool, titled);
        QFETCH(std::optional<QString>, fromInput);
        QFETCH(std::optional<QString>, fromItem);
        ChatItem call = callItem(input);
        if (titled) {
            // Only the description of the run matters to these rows, so the other fields keep
            // their defaults.
            call.subagent = SubagentRun {};
            call.subagent->description = QStringLiteral("Find the parser");
        }
        QCOMPARE(SubagentRunText::prompt(input), fromInput);
        QCOMPARE(SubagentRunText::prompt(call), fromItem);
        QCOMPARE(SubagentRunText::prompt(item(ChatItemKind::tool, input)), std::nullopt); // no tool call
    }

    void sharedTexts()
    {
        // A missing, negative or NaN cost gives an empty text, not a formatted amount.
        QCOMPARE(RunTexts::costText(std::nullopt), QString());
        QCOMPARE(RunTexts::costText(-1.0), QString());
        QCOMPARE(RunTexts::costText(std::numeric_limits<double>::quiet_NaN()), QString());
        // No-break and em spaces count as blanks at both ends, while the space between the letters
        // stays.
        QCOMPARE(RunTexts::trimmedBlanks(QStringLiteral("\u00a0\t a b\u2003\t")), QStringLiteral("a b"));
        // Line breaks are not blanks here. Trimming stops at them at once, so the spaces just
        // inside them stay too.
        QCOMPARE(RunTexts::trimmedBlanks(QStringLiteral("\n a \r")), QStringLiteral("\n a \r"));
        QCOMPARE(RunTexts::joined({ QStringLiteral("a"), QStringLiteral("b") }), QStringLiteral("a \u00b7 b"));
    }
};

HALVERY_TEST(TestSubagentRunText);

#include "tst_subagentruntext.moc"
