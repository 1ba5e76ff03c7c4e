// The composer's small local rules: command sets, prompt history, taking back
// queued prompts, and the cache confirmation texts.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/app/CacheWarning.h"
#include "store/composer/LocalCommand.h"
#include "store/composer/PromptHistory.h"
#include "store/composer/QueuedTakeBack.h"
#include "store/composer/SessionModelExtras.h"
#include "store/session/SessionStats.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

namespace {

// Only the text is replaced; everything else comes from person(), so a test sets queued, removed
// or parentToolUseId on the returned copy.
ChatItem localPrompt(const QString &id, const QString &text)
{
    ChatItem i = person(id);
    i.text = text;
    return i;
}

} // namespace

class ComposerLocalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandSets()
    {
        // Both counts are pinned, so adding or dropping a name fails here until the number is
        // changed too.
        QCOMPARE(LocalCommand::names().size(), 7);
        QCOMPARE(LocalCommand::imagelessNames().size(), 12);
        for (const QString &name : LocalCommand::names())
            QVERIFY(LocalCommand::imagelessNames().contains(name));
        QVERIFY(LocalCommand::imagelessNames().contains("new-session"));
        QVERIFY(!LocalCommand::names().contains("compact"));
        // The lookup is case-sensitive: "clear" in capitals is not a member.
        QVERIFY(!LocalCommand::imagelessNames().contains("CLEAR"));
        // Leading spaces are skipped and the name ends at the next space, without its slash.
        QCOMPARE(LocalCommand::commandName("  /compact now"), QStringLiteral("compact"));
        // A lone slash is a command with an empty name, which is not the same as no command at
        // all. The next check gets std::nullopt because its slash is not at the start.
        QCOMPARE(LocalCommand::commandName("/"), QString());
        QCOMPARE(LocalCommand::commandName("hello /clear"), std::nullopt);
    }

    void history()
    {
        QList<ChatItem> chat { localPrompt("1", "a"), localPrompt("2", " b "), localPrompt("3", "b"), localPrompt("4", "c"),
            localPrompt("5", "   ") };
        chat.insert(1, item("r", ChatItemKind::claude));
        // Prompts the user did not write here stay out.
        ChatItem subagent = localPrompt("6", "do the sub-task");
        // A parent tool use marks a prompt as a subagent's, which keeps it out of the history.
        subagent.parentToolUseId = QStringLiteral("tool-1");
        ChatItem removed = localPrompt("7", "withdrawn");
        removed.removed = true;
        // A prompt waiting in the queue comes back by taking it back, not as history.
        ChatItem waiting = localPrompt("8", "still queued");
        waiting.queued = true;
        // These three go last, in the newest places, so one that slipped through the filter would
        // head the expected list.
        chat << subagent << removed << waiting;
        // The result runs newest first. The blank "5" is dropped, "c" follows, " b " is trimmed
        // and merges with its neighbour "b", then comes "a". The earlier prompts { "x", "c" }
        // follow in reverse as "c", "x". The second "c" stays because only neighbouring duplicates
        // merge.
        QCOMPARE(PromptHistory::prompts(chat, { "x", "c" }), (QStringList { "c", "b", "a", "c", "x" }));
        // With no chat the earlier prompts stand alone: the empty one is dropped and the two "x"
        // become one.
        QCOMPARE(PromptHistory::prompts({}, { "x", "x", "" }), (QStringList { "x" }));
    }

    void olderIndex_data()
    {
        QTest::addColumn<qint64>("current"); // -1: absent
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("expected"); // -1: none
        // With no current index the walk starts at 0, the newest, whatever has been typed.
        QTest::newRow("start") << qint64(-1) << "typed" << qint64(0);
        // Entry 0 is "c" and the draft still equals it, so the step goes on to 1.
        QTest::newRow("step back") << qint64(0) << "c" << qint64(1);
        QTest::newRow("oldest shown") << qint64(2) << "a" << qint64(-1);
        // The draft no longer equals entry 2, "a", so it counts as new text and the walk restarts
        // at 0.
        QTest::newRow("draft changed") << qint64(2) << "a!" << qint64(0);
        // Index 9 is past the three entries. It restarts at 0 instead of being used to read the
        // list.
        QTest::newRow("outside the list") << qint64(9) << "c" << qint64(0);
    }
    void olderIndex()
    {
        QFETCH(qint64, current);
        QFETCH(QString, draft);
        QFETCH(qint64, expected);
        const auto got = PromptHistory::olderIndex(
            current < 0 ? std::nullopt : std::optional<qint64>(current), draft, { "c", "b", "a" });
        QCOMPARE(got.value_or(-1), expected);
        // An empty history gives no index for any of the drafts above.
        QCOMPARE(PromptHistory::olderIndex(std::nullopt, draft, {}), std::nullopt);
    }

    void takeBack_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret"); // -1: absent
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("queuedRemoved");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty draft") << "" << qint64(-1) << false << false << false << false << true;
        // A draft with text allows the take-back only with the caret at its very start. An absent
        // caret does not count as 0, as the row after next shows.
        QTest::newRow("caret at 0") << "text" << qint64(0) << false << false << false << false << true;
        QTest::newRow("caret at 1") << "text" << qint64(1) << false << false << false << false << false;
        QTest::newRow("caret absent") << "text" << qint64(-1) << false << false << false << false << false;
        // From here on the draft is empty, which alone would be allowed, so the single flag set in
        // each row is what causes the refusal.
        QTest::newRow("popup shown") << "" << qint64(-1) << true << false << false << false << false;
        QTest::newRow("read-only") << "" << qint64(-1) << false << true << false << false << false;
        QTest::newRow("queued item removed") << "" << qint64(-1) << false << false << true << false << false;
        QTest::newRow("session ended") << "" << qint64(-1) << false << false << false << true << false;
    }
    void takeBack()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(bool, popup);
        QFETCH(bool, readOnly);
        QFETCH(bool, queuedRemoved);
        QFETCH(bool, ended);
        QFETCH(bool, sent);
        StoreFixture f;
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        if (ended)
            info.status = SessionStatus::ended;
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
        SessionState &state = f.store->state("s");
        ChatItem queued = localPrompt("q", "later");
        queued.queued = true;
        // For a queued prompt that is still there, removed is left unset and not set to false.
        queued.removed = queuedRemoved ? std::optional<bool>(true) : std::nullopt;
        state.setChat({ localPrompt("p", "first"), queued });
        state.setDraftText(draft);
        state.setDraftCaret(caret < 0 ? std::nullopt : std::optional<qint64>(caret));
        if (readOnly) {
            f.goOffline();
            f.source.online = true; // a message the store tried to send would show
        }
        // Putting the source back online must not have lifted the store's read-only state, or the
        // row would test nothing.
        QCOMPARE(f.store->isReadOnly(), readOnly);
        // Drops what was sent while starting and connecting, so the count below covers the
        // take-back alone.
        f.source.sent.clear();

        QCOMPARE(QueuedTakeBack::takeBack(*f.store, "s", popup), sent);
        const auto taken = f.source.sentOf<AppToServer::TakeBackQueued>();
        QCOMPARE(taken.size(), sent ? 1 : 0);
        if (sent) {
            // The request carries the id of the session, not "q", the id of the queued chat item.
            QCOMPARE(taken.first().id, QStringLiteral("s"));
            // Asking leaves the draft as it was; the prompt's text arrives later with the server's
            // answer.
            QCOMPARE(state.draftText(), draft);
        }
    }

    // A queued prompt asked back comes into the composer only when its bubble goes,
    // whichever of the server's two answers comes first; when the bubble never goes,
    // the prompt still reaches the composer, a while later.
    void takenBackPromptWaitsForItsBubble_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("returned, then the bubble goes") << "returned first";
        QTest::newRow("the bubble goes, then returned") << "bubble first";
        // In this order no chat update follows, so only the passing of time can release the text.
        QTest::newRow("the bubble stays") << "no echo";
    }
    void takenBackPromptWaitsForItsBubble()
    {
        QFETCH(QString, order);
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
        SessionState &state = f.store->state("s");
        ChatItem queued = localPrompt("q", "later");
        queued.queued = true;
        state.setChat({ localPrompt("p", "first"), queued });
        // The request has to be accepted before either answer is played, since the wait being
        // tested belongs to a prompt that was asked back.
        QVERIFY(QueuedTakeBack::takeBack(*f.store, "s", false));
        // The same item with the same id "q", now marked removed; sending it as a chat update
        // makes the bubble go.
        ChatItem gone = queued;
        gone.removed = true;
        // Each answer is drained at once, so the checks between the two see the first one fully
        // handled.
        const auto returned = [&] {
            f.source.yield(ServerToApp { ServerToApp::PromptRestored { "s", "later", {}, {} } });
            f.drain();
        };
        const auto bubbleGoes = [&] {
            f.source.yield(ServerToApp { ServerToApp::Chat { "s", { gone }, false } });
            f.drain();
        };
        if (order == QLatin1String("bubble first")) {
            bubbleGoes();
            // The bubble's going brings no text by itself; that comes only with PromptRestored.
            QCOMPARE(state.draftText(), QString());
            returned();
        } else {
            returned();
            // Its bubble stands: the text waits.
            QCOMPARE(state.draftText(), QString());
            if (order == QLatin1String("returned first")) {
                bubbleGoes();
            } else {
                // The clock has not moved since the text was returned, so this stops one
                // millisecond short of the hold. The text must still be waiting here and arrive
                // exactly on the next millisecond.
                f.clock.advance(AppStore::kTakeBackHoldMs - 1);
                QCOMPARE(state.draftText(), QString());
                f.clock.advance(1);
            }
        }
        QCOMPARE(state.draftText(), QStringLiteral("later"));
        // Once in the composer, a later answer is taken as it comes.
        f.source.yield(ServerToApp { ServerToApp::PromptRestored { "s", "again", {}, {} } });
        f.drain();
        // Text already in the draft is kept: the returned prompt goes in front, with an empty line
        // between them.
        QCOMPARE(state.draftText(), QStringLiteral("again\n\nlater"));
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<double>("cost"); // negative: absent
        QTest::addColumn<QString>("text");
        QTest::newRow("no tokens") << "explain" << qint64(0) << -1.0
                                   << "This message re-writes the whole conversation to the prompt cache.";
        // Counts are cut, not rounded, to whole thousands: 45,300 becomes 45k.
        QTest::newRow("tokens and cost") << "explain" << qint64(45'300) << 0.17
                                         << "This message re-writes 45k tokens to the prompt cache (~$0.17).";
        // 1,150,000 is cut to 1.1M. A cost above zero but under a cent reads "<$0.01", so it does
        // not look free.
        QTest::newRow("tiny cost") << "x" << qint64(1'150'000) << 0.004
                                   << "This message re-writes 1.1M tokens to the prompt cache (<$0.01).";
        QTest::newRow("tidy board") << "cleanup-again" << qint64(999) << -1.0
                                    << "Tidy board runs on the session's model. This message re-writes 999 tokens "
                                       "to the prompt cache.";
        // A cost of zero is a known cost and is shown as "~$0.00", unlike an absent one. 1,050,000
        // is cut to 1.0, and the ".0" is left off.
        QTest::newRow("btw") << "super-btw-input" << qint64(1'050'000) << 0.0
                             << "btw runs on the session's model. This message re-writes 1M tokens to the prompt "
                                "cache (~$0.00).";
    }
    void confirmation()
    {
        QFETCH(QString, key);
        QFETCH(qint64, tokens);
        QFETCH(double, cost);
        SessionInfo info = sampleInfo("s");
        if (tokens > 0) {
            info.context = ContextUsage {};
            info.context->usedTokens = tokens;
        }
        // Zero has to pass this test, because only negative values stand for an absent cost.
        if (cost >= 0)
            info.cacheRewriteUsd = cost;
        QTEST(SessionModelExtras::confirmationMessage(key, info), "text");
    }

    void tokenText()
    {
        // The pairs sit around the unit changes. 999'999 stays 999k because nothing rounds up to
        // 1M, 1'250'000 is cut to 1.2M, and a negative count reads as 0.
        const QList<std::pair<qint64, QString>> cases { { 999, "999" }, { 1000, "1k" }, { 999'999, "999k" },
            { 1'000'000, "1M" }, { 1'099'999, "1M" }, { 1'250'000, "1.2M" }, { -5, "0" } };
        for (const auto &[count, text] : cases)
            QCOMPARE(SessionStats::tokenText(count), text);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp file; its
// generated code must see the class first.
HALVERY_TEST(ComposerLocalTest);
#include "tst_composerlocal.moc"
