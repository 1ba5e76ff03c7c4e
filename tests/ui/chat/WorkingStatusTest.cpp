// The working status line and its clock, in virtual time, and the retry of a failed turn on
// a real store whose message source records what it sends.

#include "ui/chat/rows/WorkingStatus.h"
#include "ChatRowSamples.h"
#include "store/ScriptedSource.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/chat/rows/ChatRetry.h"

using namespace halvery;
using namespace halvery::test;

// Lets QTest::addColumn and QFETCH carry a whole chat as one data column. The macro specialises a
// Qt template, so it stands at global scope, outside the halvery namespace.
Q_DECLARE_METATYPE(QList<halvery::ChatItem>)

namespace {

// Base time in milliseconds. Tests place items by offset from it, so kStart + 53'000 is 53 seconds
// into the turn.
constexpr double kStart = 1'700'000'000'000.0;

ChatItem statusPrompt(const QString &id, double at, const QString &text = QStringLiteral("do it"))
{
    return chatItem(id, ChatItemKind::person, at, text);
}

// The error level is what makes a notice retryable: the "info notice" row in offers_data uses a
// plain notice, and no retry is offered for it.
ChatItem statusErrorNotice(const QString &id, double at = kStart)
{
    ChatItem item = chatItem(id, ChatItemKind::notice, at, QStringLiteral("API error"));
    item.level = ChatNoticeLevel::error;
    return item;
}

ChatItem compacting(double at)
{
    return chatItem(QStringLiteral("n:compacting:1"), ChatItemKind::notice, at, QStringLiteral("Compacting…"));
}

} // namespace

class WorkingStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a chat, the clock's distance from kStart, and the status line expected at
    // that moment.
    void lines_data()
    {
        QTest::addColumn<QList<ChatItem>>("chat");
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<QString>("line");

        // A hidden item later than the compacting notice, in both time and list order. The notice
        // must still win although it is not the last item.
        const ChatItem hiddenAfter = [] {
            ChatItem item = chatItem("h", ChatItemKind::notice, kStart + 1, "x");
            item.hidden = ChatHiddenKind::thinking;
            return item;
        }();
        QTest::newRow("compacting beats an open tool") << QList<ChatItem> { statusPrompt("p", kStart),
            toolItem("t", std::nullopt, kStart), compacting(kStart), hiddenAfter }
                                                       << 42'000.0 << "Compacting the conversation · 0:42";
        // The tool has no result but started 1 ms before the prompt, so it belongs to an earlier
        // turn and does not count as running.
        QTest::newRow("tool older than the prompt") << QList<ChatItem> { toolItem("t", std::nullopt, kStart - 1),
            statusPrompt("p", kStart) } << 5'000.0 << "Thinking · 0:05";
        // An equal timestamp counts as part of the turn. 3'599'000 ms is 59 minutes 59 seconds,
        // the last value shown without an hours field.
        QTest::newRow("tool at the prompt's time")
            << QList<ChatItem> { statusPrompt("p", kStart), toolItem("t", std::nullopt, kStart) } << 3'599'000.0
            << "Running Bash: run · 59:59";
        // One second more than 59:59 adds the hours field, and minutes are then padded to two
        // digits.
        QTest::newRow("an hour") << QList<ChatItem> { statusPrompt("p", kStart) } << 3'600'000.0 << "Thinking · 1:00:00";
        // The clock stands 90 seconds before the prompt. Elapsed time stops at zero instead of
        // going negative.
        QTest::newRow("future prompt") << QList<ChatItem> { statusPrompt("p", kStart) } << -90'000.0 << "Thinking · 0:00";
        // t1 is still open but older than p2, and t2 has a result, so neither is shown as running.
        // Time counts from p2: 5 seconds, not the 65 since p1.
        QTest::newRow("the last prompt and tool") << QList<ChatItem> { statusPrompt("p1", kStart - 60'000),
            toolItem("t1", std::nullopt, kStart - 30'000), statusPrompt("p2", kStart),
            toolItem("t2", QString("ok"), kStart + 1) } << 5'000.0 << "Thinking · 0:05";
        // With neither a prompt nor an open tool there is nothing to count from, so the line has
        // no time at all.
        QTest::newRow("nothing") << QList<ChatItem> {} << 1000.0 << "Thinking";
        // A tool with a result gives no start time either.
        QTest::newRow("finished tool") << QList<ChatItem> { toolItem("t", QString("ok"), kStart) } << 1000.0
                                       << "Thinking";
        // A subagent's prompt does not start a new turn, but its open tool still shows. If this
        // prompt at +10 counted, the tool at +5 would be older than the turn and the line would
        // read "Thinking".
        ChatItem subPrompt = statusPrompt("sp", kStart + 10);
        subPrompt.parentToolUseId = QStringLiteral("u");
        ChatItem subTool = toolItem("st", std::nullopt, kStart + 5);
        subTool.parentToolUseId = QStringLiteral("u");
        QTest::newRow("subagent items") << QList<ChatItem> { statusPrompt("p", kStart), subTool, subPrompt } << 2000.0
                                        << "Running Bash: run · 0:02";
        // The turn's time, as the composer counts it: not the tool's.
        QTest::newRow("tool after the prompt")
            << QList<ChatItem> { statusPrompt("p", kStart), toolItem("t", std::nullopt, kStart + 53'000) } << 912'000.0
            << "Running Bash: run · 15:12";
        // Without a prompt, the open tool's own start is the origin: 61 seconds gives 1:01.
        QTest::newRow("tool without a prompt")
            << QList<ChatItem> { toolItem("t", std::nullopt, kStart) } << 61'000.0 << "Running Bash: run · 1:01";
    }

    void lines()
    {
        QFETCH(QList<ChatItem>, chat);
        QFETCH(double, elapsedMs);
        // The working row reads the store's clock: virtual time, moved by hand.
        VirtualClock clock(kStart + std::min(elapsedMs, 0.0));
        // A negative offset goes into the clock's starting time and a positive one into advance(),
        // which therefore never gets a negative step. For -90'000 the clock starts 90 seconds
        // early and advances by 0.
        clock.advance(qint64(std::max(elapsedMs, 0.0)));
        // activity() depends on the chat alone and line() adds the current time, so a clock tick
        // needs no new scan of the chat.
        QTEST(WorkingStatus::line(WorkingStatus::activity(chat), clock.nowMs()), "line");
    }

    void summaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::newRow("80 stay") << QString(80, u'a') << QString(80, u'a');
        // The ellipsis counts towards the limit of 80: 79 letters plus one character.
        QTest::newRow("81 cut") << QString(81, u'a') << QString(79, u'a') + u'…';
        // Leading empty lines are skipped, later lines are dropped, and the home folder is
        // shortened to a tilde.
        QTest::newRow("first non-empty line") << "\n\nRead: /home/ann/x.txt\nmore"
                                              << "Read: ~/x.txt";
    }

    void summaries()
    {
        QFETCH(QString, text);
        QTEST(WorkingStatus::toolSummary(text), "summary");
    }

    void runningSubagents()
    {
        ChatItem agent = toolItem("a", std::nullopt, kStart, "Task");
        agent.subagent = SubagentRun {};
        ChatItem done = agent;
        done.id = "b";
        done.subagent->state = SubagentState::done;
        // Carries a subagent run but is not a tool call, so it must not be counted. Of the three
        // items only the first is.
        ChatItem noCall = chatItem("c", ChatItemKind::claude);
        noCall.subagent = SubagentRun {};
        QCOMPARE(WorkingStatus::activity({ agent, done, noCall }).runningSubagents, qint64(1));
    }

    // The state counts running subagent calls and queued items as items are written:
    // after every write the counts are those of the whole chat.
    void stateCountsItemsAsWritten()
    {
        // The hooks are shared by all SessionState objects, so a copy is taken here and put back
        // at the end, to keep later tests from seeing the installed hook.
        const SessionStateHooks saved = SessionState::extensionHooks();
        WorkingStatus::installHook();
        SessionState state;
        // The tool result stays empty whatever the state, so a change in the count comes from the
        // subagent's state alone.
        const auto agent = [](const QString &id, SubagentState agentState) {
            ChatItem item = toolItem(id, std::nullopt, kStart, "Task");
            item.subagent = SubagentRun {};
            item.subagent->state = agentState;
            return item;
        };
        ChatItem queued = statusPrompt("q", kStart);
        queued.queued = true;
        // Compares the state's own counts with a fresh count over the whole chat. QVERIFY2 returns
        // only from this lambda, so after a failure the remaining writes still run, and the label
        // tells which one broke.
        const auto check = [&](const char *write) {
            const QList<ChatItem> &chat = state.chat();
            QVERIFY2(state.activity().runningSubagents == WorkingStatus::activity(chat).runningSubagents, write);
            const bool anyQueued = std::any_of(
                chat.cbegin(), chat.cend(), [](const ChatItem &item) { return item.queued.value_or(false); });
            QVERIFY2(state.hasQueuedItems() == anyQueued, write);
        };
        state.setChat({ statusPrompt("p", kStart), agent("a", SubagentState::running), agent("b", SubagentState::done) });
        check("whole chat");
        // Ids not yet in the chat are appended: a and c now run, and there is a queued item.
        state.mergeChat({ agent("c", SubagentState::running), queued });
        check("appended");
        // An item with a known id is replaced, so the old one's share must be taken off before the
        // new one's is added: the count goes from 2 to 1.
        state.mergeChat({ agent("a", SubagentState::done) });
        check("a run ends in place");
        state.mergeChat({ agent("b", SubagentState::running) });
        check("a run starts in place");
        // Replaces the whole chat, dropping b and the queued item. Nothing may carry over from the
        // earlier counts; only c is left running.
        state.setChat({ statusPrompt("p", kStart), agent("a", SubagentState::done), agent("c", SubagentState::running) });
        check("a shorter chat");
        // A literal value, because check() compares two computed ones, which could agree on a
        // wrong number.
        QCOMPARE(state.activity().runningSubagents, qint64(1));
        state.setChat({});
        check("empty");
        SessionState::extensionHooks() = saved;
    }

    void hookFollowsChat()
    {
        const SessionStateHooks saved = SessionState::extensionHooks();
        WorkingStatus::installHook();
        SessionState state;
        state.setChat({ statusPrompt("p", kStart), toolItem("t", std::nullopt, kStart + 1) });
        // This is the tool's own start, not the prompt's; the 1 ms offset tells them apart.
        QCOMPARE(state.activity().openToolAt, std::optional<double>(kStart + 1));
        SessionState::extensionHooks() = saved;
    }

    void offers_data()
    {
        QTest::addColumn<QList<ChatItem>>("chat");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("promptID");

        ChatItem removed = statusPrompt("gone", kStart);
        removed.removed = true;
        ChatItem info = chatItem("i", ChatItemKind::notice, kStart, "fyi");
        QTest::newRow("after a prompt") << QList<ChatItem> { statusPrompt("p", kStart), statusErrorNotice("e") } << "e" << true
                                        << "p";
        QTest::newRow("skips a removed prompt")
            << QList<ChatItem> { statusPrompt("p", kStart), removed, statusErrorNotice("e") } << "e" << true << "p";
        // Only prompts before the notice are candidates, so the later one is not taken for the
        // failed one.
        QTest::newRow("at the start") << QList<ChatItem> { statusErrorNotice("e"), statusPrompt("p", kStart) } << "e" << false
                                      << "";
        QTest::newRow("info notice") << QList<ChatItem> { statusPrompt("p", kStart), info } << "i" << false << "";
        // The two answers differ here: prompt() still finds p, but a newer prompt after the notice
        // withdraws the offer.
        QTest::newRow("prompted since") << QList<ChatItem> { statusPrompt("p", kStart), statusErrorNotice("e"),
            statusPrompt("q", kStart) } << "e" << false
                                        << "p";
        QTest::newRow("unknown id") << QList<ChatItem> { statusPrompt("p", kStart), statusErrorNotice("e") } << "x" << false << "";
    }

    void offers()
    {
        QFETCH(QList<ChatItem>, chat);
        QFETCH(QString, notice);
        QFETCH(QString, promptID);
        QTEST(ChatRetry::isOffered(notice, chat), "offered");
        const std::optional<ChatItem> found = ChatRetry::prompt(notice, chat);
        // No prompt found is written as an empty id in the rows.
        QCOMPARE(found ? found->id : QString(), promptID);
    }

    void acceptsRetry()
    {
        // A missing status counts as ready, like idle.
        QVERIFY(ChatRetry::sessionAcceptsRetry(std::nullopt));
        QVERIFY(ChatRetry::sessionAcceptsRetry(SessionStatus::idle));
        QVERIFY(!ChatRetry::sessionAcceptsRetry(SessionStatus::working));
        QVERIFY(!ChatRetry::sessionAcceptsRetry(SessionStatus::ended));
    }

    void retry_data()
    {
        QTest::addColumn<QString>("failedText");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("sentTexts");
        QTest::addColumn<int>("sentFiles");
        QTest::addColumn<QString>("draftAfter");
        QTest::addColumn<int>("draftFilesAfter");
        QTest::addColumn<bool>("hooksShown");
        QTest::addColumn<QString>("held"); // the cache expired: "confirm" or "cancel" the held send

        // The draft holds one uploaded file in every case.
        QTest::newRow("empty draft") << "fix it"
                                     << "" << false << true << QStringList { "fix it" } << 1 << "" << 0 << false << "";
        // A draft equal to the failed text is treated as the same message: its file goes along and
        // the draft is emptied.
        QTest::newRow("draft is the prompt")
            << "fix it"
            << "fix it" << false << true << QStringList { "fix it" } << 1 << "" << 0 << false << "";
        // A different draft is the user's next message, so neither its text nor its file may be
        // sent or lost.
        QTest::newRow("draft kept") << "fix it"
                                    << "something new" << false << true << QStringList { "fix it" } << 0
                                    << "something new" << 1 << false << "";
        // The retry counts as handled although nothing is sent yet; both files stay in the draft.
        QTest::newRow("files uploading") << "fix it"
                                         << "" << true << true << QStringList {} << 0 << "" << 2 << false << "";
        QTest::newRow("held, then sent: draft kept") << "fix it"
                                                     << "something new" << false << true << QStringList { "fix it" }
                                                     << 0 << "something new" << 1 << false << "confirm";
        QTest::newRow("held, then cancelled: draft kept")
            << "fix it"
            << "something new" << false << true << QStringList {} << 0 << "something new" << 1 << false << "cancel";
        QTest::newRow("held, then sent: empty draft goes along")
            << "fix it"
            << "" << false << true << QStringList { "fix it" } << 1 << "" << 0 << false << "confirm";
    }

    void retry()
    {
        QFETCH(QString, failedText);
        QFETCH(QString, draft);
        QFETCH(bool, uploading);
        QFETCH(QString, held);
        StoreFixture f;
        f.store->start();
        f.goOnline();
        SessionInfo info = sessionInfo("s", SessionStatus::idle);
        if (!held.isEmpty()) {
            info.cacheTtlSeconds = 300;
            // Last touched 3600 seconds ago against a lifetime of 300, so the cache has expired
            // and the send is held. The lifetime is in seconds, the timestamp in milliseconds.
            info.cacheTouchedAt = f.clock.nowMs() - 3'600'000.0;
        }
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        // The session list has to be processed before the state of "s" is filled and the retry
        // reads its status.
        f.drain();
        SessionState &state = f.store->state("s");
        state.setChat({ statusPrompt("p", kStart, failedText), statusErrorNotice("e", kStart + 1) });
        state.setDraftText(draft);
        // A DraftFile with a ChatFile is uploaded; one with nullopt, like f2 below, is still
        // uploading.
        QList<DraftFile> files { DraftFile { "f1", "a.txt", 3, ChatFile { "up1", "a.txt", 3 } } };
        if (uploading)
            files.append(DraftFile { "f2", "b.txt", 4, std::nullopt });
        state.setDraftFiles(files);

        QTEST(ChatRetry::retry("e", "s", *f.store), "handled");
        if (!held.isEmpty()) {
            // A held retry waits in the state and nothing reaches the source until it is
            // confirmed. Clearing the pending send cancels it.
            QVERIFY(state.pendingCacheSend().has_value());
            QVERIFY(f.source.sentOf<AppToServer::Prompt>().isEmpty());
            if (held == QStringLiteral("confirm"))
                f.store->confirmCacheSend("s");
            else
                state.setPendingCacheSend(std::nullopt);
            f.drain();
        }
        QStringList texts;
        int sentFiles = 0;
        // Totals over all recorded prompts, so a retry sent twice would show up as an extra text.
        for (const auto &sent : f.source.sentOf<AppToServer::Prompt>()) {
            texts.append(sent.text);
            sentFiles += int(sent.files.size());
        }
        QTEST(texts, "sentTexts");
        QTEST(sentFiles, "sentFiles");
        QTEST(state.draftText(), "draftAfter");
        QTEST(int(state.draftFiles().size()), "draftFilesAfter");
    }

    // Refused for a working session, whether the id names the error notice or a prompt. A refusal
    // sends nothing.
    void retryRefusals()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sessionInfo("s", SessionStatus::working) } } });
        f.drain();
        SessionState &state = f.store->state("s");
        state.setChat({ statusPrompt("p", kStart), statusErrorNotice("e", kStart + 1) });
        QVERIFY(!ChatRetry::retry("e", "s", *f.store));
        QVERIFY(!ChatRetry::retry("p", "s", *f.store));
        QVERIFY(f.source.sentOf<AppToServer::Prompt>().isEmpty());
    }

    void retryHooksOpensSheet()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sessionInfo("s", SessionStatus::idle) } } });
        f.drain();
        SessionState &state = f.store->state("s");
        // The spaces show that the command is recognised after trimming. It opens the hooks sheet
        // locally instead of being sent as a prompt.
        state.setChat({ statusPrompt("p", kStart, " /hooks "), statusErrorNotice("e", kStart + 1) });
        state.setDraftText(QStringLiteral(" /hooks "));
        // Set to a value so that the check below can see the retry reset it along with the draft.
        state.setHistoryIndex(2);
        QVERIFY(ChatRetry::retry("e", "s", *f.store));
        QVERIFY(state.hooks().isShown);
        QCOMPARE(state.draftText(), QString());
        QCOMPARE(state.historyIndex(), std::optional<qint64>());
        QVERIFY(f.source.sentOf<AppToServer::Prompt>().isEmpty());
    }

private:
    // Leaves the cache fields at their defaults, with which a retry is sent at once; retry() fills
    // them in for the held cases.
    static SessionInfo sessionInfo(const QString &id, SessionStatus status)
    {
        SessionInfo info;
        info.id = id;
        info.title = id;
        info.status = status;
        info.cwd = QStringLiteral("/p");
        info.updatedAt = kStart;
        return info;
    }
};

HALVERY_TEST(WorkingStatusTest);
#include "WorkingStatusTest.moc"
