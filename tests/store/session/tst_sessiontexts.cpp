// The session readings' texts: token and dollar texts, turn lines, reset
// times, limit windows, context budget, usage rows, copy items and mention
// forms, and when a session counts as working for its caption.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/Preferences.h"
#include "store/session/ContextBudget.h"
#include "store/session/CostDisplaySettings.h"
#include "store/session/SessionCopyItem.h"
#include "store/session/SessionFooterCaption.h"
#include "store/session/SessionState.h"
#include "store/session/SessionStats.h"
#include "store/session/UsageLimitsFormat.h"
#include "support/TestMain.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <limits>

using namespace halvery;
using namespace halvery::test;

namespace {

// Times here are milliseconds, as the factors 1000 and 60'000 below show. A fixed present keeps
// the expected texts independent of the clock.
constexpr double kSessionTextsNow = 1'700'000'000'000.0;

double minutesAhead(double minutes)
{
    return kSessionTextsNow + minutes * 60'000.0;
}

} // namespace

// Qt Test runs a slot once per row of the table its _data namesake builds. Column names and types
// have to match the QFETCH calls, which look values up by name at run time. A failed check returns
// from the slot, so later steps rest on the earlier ones having held.
class TestSessionTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counts are cut, not rounded: 1,500 gives 1k and 999,999 stays 999k. From a million on one
    // decimal is kept, also cut, so 1,250,000 gives 1.2M. A zero decimal is dropped, so 1,099,999
    // gives 1M.
    void tokenText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // The casts are needed because a value streamed into a row must have the exact type of its
        // column; a plain 999 would be an int.
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1k") << qint64(1000) << "1k";
        QTest::newRow("1,500") << qint64(1500) << "1k";
        QTest::newRow("999,999") << qint64(999'999) << "999k";
        QTest::newRow("1M") << qint64(1'000'000) << "1M";
        QTest::newRow("tenths 0") << qint64(1'050'000) << "1M";
        QTest::newRow("1.1M") << qint64(1'150'000) << "1.1M";
        QTest::newRow("1,250,000") << qint64(1'250'000) << "1.2M";
        QTest::newRow("1,099,999") << qint64(1'099'999) << "1M";
        QTest::newRow("negative") << qint64(-5) << "0";
    }
    void tokenText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(SessionStats::tokenText(count), text);
    }

    // An amount above zero must not look free, so 0.004 reads <$0.01, while 0.005 already rounds
    // up to a cent. Zero and negative amounts read $0.00.
    void costText_data()
    {
        QTest::addColumn<double>("usd");
        QTest::addColumn<QString>("text");
        QTest::newRow("under half a cent") << 0.004 << "<$0.01";
        QTest::newRow("half a cent") << 0.005 << "$0.01";
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("negative") << -3.0 << "$0.00";
        QTest::newRow("plain") << 0.42 << "$0.42";
    }
    void costText()
    {
        QFETCH(double, usd);
        QFETCH(QString, text);
        QCOMPARE(SessionStats::costText(usd), text);
    }

    // The turn line drops a part whose count is zero, which is why c_write is missing here and an
    // empty TurnCost leaves just the price.
    void turnCost()
    {
        TurnCost cost;
        cost.totalUsd = 0.42;
        cost.inputTokens = 12'000;
        cost.outputTokens = 850;
        cost.cacheReadTokens = 1'200'000;
        cost.cacheWriteTokens = 0;
        QCOMPARE(SessionStats::turnCostText(cost), QStringLiteral("in 12k · out 850 · c_read 1.2M · $0.42"));
        QCOMPARE(SessionStats::turnCostText(TurnCost {}), QStringLiteral("$0.00"));
        // The help prices input and cache reads together from contextUsd. The c_write line appears
        // though its token count is still 0, and its 0.004 takes the short form of costText.
        cost.contextUsd = 0.1;
        cost.cacheWriteUsd = 0.004;
        cost.outputUsd = 0.3;
        QCOMPARE(SessionStats::turnCostHelp(cost).split(u'\n'),
            QStringList({ "Cost of this turn", "in: uncached input tokens", "c_read: tokens read from the prompt cache",
                "in + c_read cost $0.10", "c_write: tokens written to the prompt cache, <$0.01",
                "out: output tokens, $0.30" }));
    }

    void effortText()
    {
        QCOMPARE(SessionStats::effortText(EffortLevel::xhigh), QStringLiteral("xhigh"));
        QCOMPARE(SessionStats::effortText(EffortLevel::unknown), std::nullopt);
        QCOMPARE(SessionStats::effortText(std::nullopt), std::nullopt);
    }

    // Parts without a reading are absent, not zero: no context gives neither a fraction nor a
    // token text, and zero cache writes give no part.
    void statusLineParts()
    {
        SessionInfo info = sampleInfo("s");
        info.costUsd = 1.5;
        info.cacheWriteTokens = 0;
        SessionStats::StatusLineParts parts = SessionStats::statusLineParts(info, 150'000);
        QCOMPARE(parts.budgetFraction, std::nullopt);
        QCOMPARE(parts.contextTokens, std::nullopt);
        QCOMPARE(parts.cacheWrites, std::nullopt);
        QCOMPARE(parts.cost, QStringLiteral("$1.50"));

        // The fraction is measured against the budget passed in, not the window: 75,000 of 150,000
        // is 0.5, although the usage is 37.5 percent of its window. A budget of 0 gives 0.0
        // instead of a division.
        info.context = ContextUsage { 75'000, 200'000, 37.5 };
        info.cacheWriteTokens = 12'500;
        parts = SessionStats::statusLineParts(info, 150'000);
        QCOMPARE(parts.budgetFraction, 0.5);
        QCOMPARE(parts.contextTokens, QStringLiteral("75k"));
        QCOMPARE(parts.cacheWrites, QString(QChar(0x270E)) + QStringLiteral("12k"));
        QCOMPARE(SessionStats::statusLineParts(info, 0).budgetFraction, 0.0);
    }

    // The phrase drops zero parts and the compact form keeps them: 120 minutes is "in 2 h" and "2h
    // 0m". Once days are shown both leave the minutes out, so 2,905 minutes, 2 days and 25
    // minutes, reads like 2,880. A reset at or before the present reads "now".
    void resetTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("compact");
        QTest::newRow("now") << 0.0 << "now"
                             << "now";
        QTest::newRow("past") << -30.0 << "now"
                              << "now";
        QTest::newRow("59 s") << 59.0 << "in under a minute"
                              << "<1m";
        QTest::newRow("45 min") << 45 * 60.0 << "in 45 min"
                                << "45m";
        QTest::newRow("60 min") << 60 * 60.0 << "in 1 h"
                                << "1h 0m";
        QTest::newRow("90 min") << 90 * 60.0 << "in 1 h 30 min"
                                << "1h 30m";
        QTest::newRow("120 min") << 120 * 60.0 << "in 2 h"
                                 << "2h 0m";
        QTest::newRow("1,500 min") << 1500 * 60.0 << "in 1 d 1 h"
                                   << "1d 1h";
        QTest::newRow("2,880 min") << 2880 * 60.0 << "in 2 d"
                                   << "2d 0h";
        QTest::newRow("2,905 min") << 2905 * 60.0 << "in 2 d"
                                   << "2d 0h";
    }
    void resetTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, phrase);
        QFETCH(QString, compact);
        QCOMPARE(SessionStats::resetPhrase(kSessionTextsNow + seconds * 1000, kSessionTextsNow), phrase);
        QCOMPARE(SessionStats::resetText(kSessionTextsNow + seconds * 1000, kSessionTextsNow), compact);
    }

    // A window counts while its reset lies strictly after the present: one that reset a
    // millisecond ago and one that resets exactly now are both left out.
    void visibleWindows()
    {
        QVERIFY(SessionStats::visibleWindows(std::nullopt, kSessionTextsNow).isEmpty());
        UsageLimits limits;
        limits.fiveHour = UsageWindow { 10, kSessionTextsNow - 1 };
        limits.sevenDay = UsageWindow { 20, kSessionTextsNow };
        QVERIFY(SessionStats::visibleWindows(limits, kSessionTextsNow).isEmpty());
        limits.fiveHour.reset();
        limits.sevenDay = UsageWindow { 20, minutesAhead(5) };
        const QList<SessionStats::LimitWindow> windows = SessionStats::visibleWindows(limits, kSessionTextsNow);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().label, QStringLiteral("7d"));
        // With both windows open, 5h comes ahead of 7d.
        limits.fiveHour = UsageWindow { 10, minutesAhead(1) };
        QCOMPARE(SessionStats::visibleWindows(limits, kSessionTextsNow).first().label, QStringLiteral("5h"));
    }

    // With nothing stored the budget is 150,000. Stored values are limited when read, so 5,000
    // gives 10,000 and 3,000,000 gives 2,000,000.
    void contextBudget()
    {
        // Declared before the preferences, so it is destroyed after them and removes the folder
        // once they are gone.
        QTemporaryDir dir;
        Preferences defaults(dir.filePath(QStringLiteral("p.json")));
        QCOMPARE(ContextBudget::budgetTokens(defaults), 150'000);
        defaults.setValue(ContextBudget::kBudgetKey, 5000);
        QCOMPARE(ContextBudget::budgetTokens(defaults), 10'000);
        defaults.setValue(ContextBudget::kBudgetKey, 3'000'000);
        QCOMPARE(ContextBudget::budgetTokens(defaults), 2'000'000);

        // The window's share is cut, not rounded: 22.7 reads 22%. With a window size of 0 that
        // half of the sentence is left out.
        QCOMPARE(ContextBudget::helpText(ContextUsage { 45'000, 200'000, 22.7 }, 150'000),
            QStringLiteral("45k of 150k budget, 22% of the 200k window"));
        QCOMPARE(ContextBudget::helpText(ContextUsage { 45'000, 0, 0 }, 150'000), QStringLiteral("45k of 150k budget"));
        // This function takes a fraction and does round: 0.125 is 12.5 percent and reads 13%.
        // Negative and infinite input reads 0%.
        QCOMPARE(ContextBudget::percentText(0.125), QStringLiteral("13%"));
        QCOMPARE(ContextBudget::percentText(-0.2), QStringLiteral("0%"));
        QCOMPARE(ContextBudget::percentText(std::numeric_limits<double>::infinity()), QStringLiteral("0%"));
        QCOMPARE(ContextBudget::usedShare(std::nullopt, 150'000), 0.0);
        // The share is not capped, so an overrun can be told from a full budget: 225,000 of
        // 150,000 is 1.5.
        QCOMPARE(ContextBudget::usedShare(ContextUsage { 225'000, 0, 0 }, 150'000), 1.5);
    }

    // Here the input is already in percent, unlike ContextBudget::percentText. The text is held
    // between 0% and 100%.
    void usageRows_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("half away") << 42.5 << "43%";
        QTest::newRow("80.4") << 80.4 << "80%";
        QTest::newRow("over 100") << 130.0 << "100%";
        QTest::newRow("negative") << -4.0 << "0%";
    }
    void usageRows()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(UsageLimitsFormat::percentText(percent), text);
        UsageLimits limits;
        limits.fiveHour = UsageWindow { percent, minutesAhead(90) };
        const QList<UsageLimitsFormat::Row> rows = UsageLimitsFormat::rows(limits, kSessionTextsNow);
        QCOMPARE(rows.size(), 1);
        // The row keeps the percent it was given while its text is limited: 130 stays 130.0 beside
        // "100%". The extra parentheses stop the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(rows.first(), (UsageLimitsFormat::Row { "5-hour limit", "Resets in 1 h 30 min", text, percent }));
        QCOMPARE(UsageLimitsFormat::footerHelpText(QStringLiteral("5h"), *limits.fiveHour, kSessionTextsNow),
            QStringLiteral("5-hour limit: ") + text + QStringLiteral(" used, resets in 1 h 30 min"));
    }

    // The context row works its percent out from tokens and budget and ignores the share stored in
    // the usage: 45,000 of 200,000 is 22.5, shown as 23%, although the usage says 22. Unlike a
    // limit row its number is capped, so 400,000 of 200,000 gives 100.0.
    void usageContextRow()
    {
        QCOMPARE(UsageLimitsFormat::contextRow(ContextUsage { 45'000, 200'000, 22 }, 200'000),
            (UsageLimitsFormat::Row { "Context", "45k of 200k budget", "23%", 22.5 }));
        const UsageLimitsFormat::Row zero = UsageLimitsFormat::contextRow(ContextUsage { 45'000, 0, 0 }, 0);
        QCOMPARE(zero.percentText, QStringLiteral("0%"));
        QCOMPARE(UsageLimitsFormat::contextRow(ContextUsage { 400'000, 0, 0 }, 200'000).percent, 100.0);
        UsageLimits weekly;
        weekly.sevenDay = UsageWindow { 10, minutesAhead(2880) };
        QCOMPARE(
            UsageLimitsFormat::rows(weekly, kSessionTextsNow).first().title, QStringLiteral("Weekly · all models"));
    }

    // A name is refused when it is blank, holds a quote, an opening angle bracket or a line break,
    // starts with "agent-", or ends in "(agent)" or a bracketed hex id. The id rows fix the
    // limits: 6 and 12 digits are refused, 5 and 13 pass.
    void mention_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasMention");
        QTest::newRow("plain") << "my-task" << true;
        QTest::newRow("hex id") << "my-task [a1b2c3]" << false;
        QTest::newRow("five hex digits") << "my-task [a1b2c]" << true;
        QTest::newRow("hex id not at the end") << "my-task [a1b2c3] x" << true;
        QTest::newRow("twelve hex digits") << "t [0123456789ab]" << false;
        QTest::newRow("thirteen hex digits") << "t [0123456789abc]" << true;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("quote") << "a \"b\"" << false;
        QTest::newRow("angle") << "a <b" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << false;
        QTest::newRow("agent prefix") << "agent-reviewer" << false;
        QTest::newRow("agent suffix") << "Reviewer (agent)" << false;
        QTest::newRow("agents suffix") << "Reviewer (agents)" << true;
    }
    void mention()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasMention);
        const std::optional<QString> mention = SessionCopyItem::claudeCodeMention(name);
        QCOMPARE(mention.has_value(), hasMention);
        if (mention)
            QCOMPARE(*mention, QStringLiteral("@\"") + name + u'"');
    }

    // The order is session ref, session ID, board path, and an item without a value is left out,
    // as the blank name and the missing path show. Titles shorten an ID to four characters:
    // 1a2b3c4d shows as 1a2b.
    void copyItems()
    {
        using K = SessionCopyItem::Kind;
        QList<SessionCopyItem> items = SessionCopyItem::items(QStringLiteral("  "), QStringLiteral("ab"), std::nullopt);
        QCOMPARE(items, QList<SessionCopyItem>({ { K::claudeCodeID, "ab" } }));
        QCOMPARE(items.first().title(), QStringLiteral("Copy session ID (ab)"));
        items = SessionCopyItem::items(QStringLiteral("fix"), QStringLiteral("1a2b3c4d"), QStringLiteral("/b.md"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).title(), QStringLiteral("Copy session ref (@\"fix\")"));
        QCOMPARE(items.at(0).copyText(), QStringLiteral("@\"fix\""));
        QCOMPARE(items.at(1).title(), QStringLiteral("Copy session ID (1a2b)"));
        QCOMPARE(items.at(2).key(), QStringLiteral("board-path"));
        // A name that gets no mention, here because of its prefix, appears bare in the title
        // instead of in the @ form.
        QCOMPARE(SessionCopyItem({ K::sessionRef, "agent-x" }).title(), QStringLiteral("Copy session ref (agent-x)"));
        QCOMPARE(SessionCopyItem::items(QStringLiteral(""), std::nullopt), QList<SessionCopyItem>());
        QCOMPARE(SessionCopyItem::items(QStringLiteral("9f8e7d"), QStringLiteral("/t.jsonl")).first().title(),
            QStringLiteral("Copy agent ID (9f8e)"));
        // The kind goes into the hash too, since the same payload under two kinds makes two
        // different items.
        QVERIFY(qHash(SessionCopyItem { K::agentID, "a" }) != qHash(SessionCopyItem { K::claudeCodeID, "a" }));
    }

    // A board reference counts for the session's items but not for a row's
    // entries, which never load the session.
    void copyItemsFromStore()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        info.boardUpdatedAt = kSessionTextsNow;
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
        BoardView board;
        board.path = QStringLiteral("/work/board.md");
        board.sessionRef = QStringLiteral("from-board");
        f.store->state("s").setBoard(board);
        const QList<SessionCopyItem> items = SessionCopyItem::items(*f.store, info);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.first().payload, QStringLiteral("from-board"));
        const QList<SessionCopyItem> row = SessionCopyItem::rowEntries(*f.store, info);
        // The row has no ref, and its board entry carries an empty payload, because the path is
        // held by the session's state.
        QCOMPARE(row.size(), 2);
        QCOMPARE(row.first().kind, SessionCopyItem::Kind::claudeCodeID);
        QCOMPARE(row.last().payload, QString());
        // The key joins the two lists: a row entry without a payload is looked up by key among the
        // session's items to get its text. Both lists have to use the same keys.
        QCOMPARE(SessionCopyItem::copyText(items, row.last().key()), QStringLiteral("/work/board.md"));
    }

    // Working needs both the status and an open turn: the status alone is not enough, and the
    // permission status ends it although the turn is still open.
    void footerIsWorking()
    {
        StoreFixture f;
        SessionState &state = f.store->state("w");
        QVERIFY(!SessionFooterCaption::isWorking(state));
        SessionInfo info = sampleInfo("w");
        info.status = SessionStatus::working;
        state.setInfo(info);
        QVERIFY(!SessionFooterCaption::isWorking(state));
        state.setTurnOpen(true);
        QVERIFY(SessionFooterCaption::isWorking(state));
        info.status = SessionStatus::permission;
        state.setInfo(info);
        QVERIFY(!SessionFooterCaption::isWorking(state));
        QVERIFY((SessionFooterCaption::Parts { std::nullopt, "t", QStringLiteral("now") }
            != SessionFooterCaption::Parts { std::nullopt, "t", std::nullopt }));
    }

    // Both switches start on. The notifier signals real changes, so setting true over the default
    // true is silent, and the two later calls add one signal apiece.
    void costSwitches()
    {
        QTemporaryDir dir;
        Preferences defaults(dir.filePath(QStringLiteral("p.json")));
        QVERIFY(CostDisplaySettings::showTurnCost(defaults));
        QVERIFY(CostDisplaySettings::showTurnTokens(defaults));
        QSignalSpy changed(&CostDisplaySettings::notifier(), &CostDisplaySettings::changed);
        CostDisplaySettings::setShowTurnCost(defaults, true);
        QCOMPARE(changed.count(), 0);
        CostDisplaySettings::setShowTurnTokens(defaults, false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!CostDisplaySettings::showTurnTokens(defaults));
        CostDisplaySettings::setShowTurnCost(defaults, false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!CostDisplaySettings::showTurnTokens(defaults)); // kept while the cost is off
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the definition;
// without it the class's meta-object is missing at link time.
HALVERY_TEST(TestSessionTexts);
#include "tst_sessiontexts.moc"
