// Chat merge by id, held-back rows, earlier pages and the echo of a send.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "support/TestMain.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// Drives an AppStore with scripted server messages and checks the chat it holds for session "s".
// Most tests set a starting chat with a tail message, send updates or pages through the fixture,
// and compare ids, held-back rows, earlier prompts and runs, or requests sent back. Two tests
// apply the same messages to twin stores, one as a batch and one message at a time, and require
// equal results. Every test builds its own fixture, so no store state passes between them.
QStringList ids(const QList<ChatItem> &chat)
{
    QStringList out;
    for (const ChatItem &i : chat)
        out.append(i.id);
    return out;
}

ChatItem at(const QString &id, double time, ChatItemKind kind = ChatItemKind::claude)
{
    return item(id, kind, time);
}

// Takes the time as an offset in milliseconds from a fixed base, so working("s", 2) is a summary
// one millisecond newer than working("s", 1).
SessionInfo working(const QString &id, double updatedAt)
{
    SessionInfo info = sampleInfo(id, 1'700'000'000'000.0 + updatedAt);
    info.status = SessionStatus::working;
    return info;
}

// A started, online store whose helpers all address session "s". Each helper queues one message
// and drains at once, so its effect can be checked on the next line. Tests that need several
// messages in one drain call applyBatch on the store instead.
struct ChatFixture : StoreFixture
{
    ChatFixture()
    {
        store->start();
        goOnline();
    }
    SessionState &st() { return store->state("s"); }
    void tail(QList<ChatItem> items, qint64 earlierRows, QStringList prompts = {}, QList<ChatItem> runs = {})
    {
        source.yield(M { M::ChatTail { ChatTail { "s", std::move(items), earlierRows, std::move(prompts), std::move(runs) } } });
        drain();
    }
    void chat(QList<ChatItem> items, bool reset = false)
    {
        source.yield(M { M::Chat { "s", std::move(items), reset } });
        drain();
    }
    void page(const QString &before, QList<ChatItem> items, qint64 earlierRows)
    {
        source.yield(M { M::ChatPage { ChatPage { "s", before, std::move(items), earlierRows } } });
        drain();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class AppStoreChatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetReplacesAndClears()
    {
        ChatFixture f;
        // The 5 held-back rows matter: with 0 the store would already have dropped the prompts and
        // runs, and the checks after the reset would prove nothing.
        f.tail({ at("b", 20) }, 5, { "p" }, { at("r", 1) });
        f.st().setSendFailure(QStringLiteral("Not sent: x"));
        f.st().setEarlierRequest(EarlierRequest::all());
        f.chat({ at("x", 30) }, true);
        QCOMPARE(ids(f.st().chat()), QStringList { "x" });
        QCOMPARE(f.st().earlierRows(), 0);
        QVERIFY(f.st().earlierPrompts().isEmpty());
        QVERIFY(f.st().earlierRuns().isEmpty());
        QVERIFY(!f.st().earlierRequest());
        QVERIFY(!f.st().sendFailure());
    }

    // Prompts and runs describe rows not yet loaded, so a tail with 0 earlier rows discards them.
    // A run that is also in the tail is dropped from the runs: with "r" in both lists, only "q"
    // stays.
    void tailKeepsRunsOnlyOnce()
    {
        ChatFixture f;
        f.tail({ at("b", 20) }, 0, { "p" }, { at("r", 1) });
        QVERIFY(f.st().earlierPrompts().isEmpty());
        QVERIFY(f.st().earlierRuns().isEmpty());
        f.tail({ at("b", 20), at("r", 21) }, 3, { "p" }, { at("r", 1), at("q", 2) });
        QCOMPARE(ids(f.st().earlierRuns()), QStringList { "q" });
    }

    void mergeRules_data()
    {
        QTest::addColumn<qint64>("earlierRows");
        QTest::addColumn<QList<ChatItem>>("update");
        QTest::addColumn<QStringList>("chat");
        QTest::addColumn<QString>("changedText");
        // Chat before each row: a@10, b@20; earlier runs: r@5.
        ChatItem aChanged = at("a", 10);
        aChanged.text = QStringLiteral("new a");
        QTest::newRow("update in place, even when old") << qint64(3) << QList<ChatItem> { aChanged }
                                                        << QStringList { "a", "b" } << QStringLiteral("new a");
        QTest::newRow("new item older than the first row is dropped while rows are held back")
            << qint64(3) << QList<ChatItem> { at("old", 5) } << QStringList { "a", "b" } << QString();
        // The new item goes to the end although its time, 5, is before a@10 and b@20: the merge
        // does not sort by time.
        QTest::newRow("nothing held back: an old new item is appended")
            << qint64(0) << QList<ChatItem> { at("old", 5) } << QStringList { "a", "b", "old" } << QString();
        // The second "n" must match the one just added by this same batch, not only rows held
        // before it. An update to "a" sits between the two to show that the positions still hold.
        QTest::newRow("same new id twice in one batch grows by one")
            << qint64(0) << QList<ChatItem> { at("n", 30), aChanged, at("n", 31) } << QStringList { "a", "b", "n" }
            << QStringLiteral("new a");
        QTest::newRow("an earlier run is updated there") << qint64(3) << QList<ChatItem> { at("r", 6) }
                                                         << QStringList { "a", "b" } << QString();
    }

    void mergeRules()
    {
        QFETCH(qint64, earlierRows);
        QFETCH(QList<ChatItem>, update);
        QFETCH(QStringList, chat);
        QFETCH(QString, changedText);
        ChatFixture f;
        f.tail({ at("a", 10), at("b", 20) }, earlierRows, {}, { at("r", 5) });
        f.chat(update);
        QCOMPARE(ids(f.st().chat()), chat);
        // An empty text marks a data row that expects no text change.
        if (!changedText.isEmpty())
            QCOMPARE(f.st().chat().first().text, changedText);
        // Runs exist only while rows are held back, so the row count is tested before first() is
        // called on the list. Time 6 in place of 5 shows that the run was updated where it was.
        if (earlierRows > 0 && update.first().id == QLatin1String("r"))
            QCOMPARE(f.st().earlierRuns().first().at, 6.0);
    }

    // One drain merges each session's chat updates, whatever lies between
    // them; the result must equal applying the messages one at a time:
    // chats, runs, derived state, echoes of a send and send-to-background
    // presses.
    void drainMatchesOneByOne_data()
    {
        QTest::addColumn<QList<ServerToApp>>("messages");
        ChatItem bChanged = at("b", 20);
        bChanged.text = QStringLiteral("new b");
        ChatItem cChanged = at("c", 30);
        cChanged.text = QStringLiteral("new c");
        // Starting from a, b, t1 with 4 rows held back, "s" should end as a, b, t1, c, d, e: "old"
        // is dropped and "r" updates the earlier run. The reset leaves "t" with y and z only.
        // Session "r" is unrelated to the run "r" inside "s".
        QTest::newRow("other sessions, resets and held-back rows between updates") << QList<ServerToApp> {
            M { M::Chat { "s", { at("c", 30) }, false } },
            M { M::Chat { "s", { bChanged }, false } },
            M { M::Chat { "s", { at("old", 5) }, false } },
            M { M::Chat { "t", { at("x", 1) }, false } },
            M { M::Chat { "s", { cChanged, at("d", 40) }, false } },
            M { M::Chat { "s", { at("d", 41), at("e", 50) }, false } },
            M { M::Chat { "t", { at("y", 2) }, true } },
            M { M::Chat { "t", { at("z", 3) }, false } },
            M { M::Chat { "r", { at("r1", 5) }, true } },
            M { M::Chat { "s", { at("r", 6) }, false } },
        };
        SessionInfo later = working("s", 2);
        ChatItem echo = at("p", 30, ChatItemKind::person);
        // The copy keeps id "p", so the second message changes the echo in place. Looking only at
        // the merged end state would find a removed item, which does not confirm a send.
        ChatItem echoRemoved = echo;
        echoRemoved.removed = true;
        QTest::newRow("an echo counts when it arrives, even if a later update removes it") << QList<ServerToApp> {
            M { M::Chat { "s", { echo }, false } },
            M { M::Chat { "s", { echoRemoved }, false } },
            M { M::Session { later } },
            M { M::Chat { "s", { at("c", 40) }, false } },
        };
        // The message reuses item id "t1" and call "u1" from the common setup, so it replaces the
        // call whose press is pending.
        QTest::newRow("a finished call settles its press within a run")
            << QList<ServerToApp> { M { M::Chat { "s", { toolCall("t1", "u1", "ok") }, false } },
                   M { M::Chat { "s", { at("d", 50) }, false } } };
        // The same id arrives first as a person's item and later as Claude's, with a summary
        // between. A divider worked out only from the final chat could differ from one worked out
        // after each message.
        ChatItem asPerson = at("x", 60, ChatItemKind::person);
        QTest::newRow("the divider follows each update") << QList<ServerToApp> {
            M { M::Chat { "s", { asPerson }, false } },
            M { M::Session { later } },
            M { M::Chat { "s", { at("x", 60) }, false } },
            M { M::Chat { "t", { at("y", 2) }, false } },
        };
        QTest::newRow("summaries and another session between updates") << QList<ServerToApp> {
            M { M::Chat { "s", { at("c", 30) }, false } },
            M { M::Session { later } },
            M { M::Chat { "t", { at("x", 1) }, false } },
            M { M::Chat { "s", { cChanged, toolCall("t2", "u2") }, false } },
            M { M::Session { working("t", 3) } },
            M { M::Chat { "t", { at("y", 2) }, false } },
            M { M::Chat { "s", { withCost(at("d", 41)) }, false } },
        };
    }

    void drainMatchesOneByOne()
    {
        QFETCH(QList<ServerToApp>, messages);
        ChatFixture batched;
        ChatFixture single;
        // Both stores get the same start: a working session, an open call with a pending press, a
        // send awaiting its echo, and an earlier run.
        for (ChatFixture *f : { &batched, &single }) {
            f->source.yield(M { M::Session { working("s", 1) } });
            f->drain();
            f->tail({ at("a", 10), at("b", 20), toolCall("t1", "u1") }, 4, {}, { at("r", 5) });
            f->store->backgroundTask("s", QStringLiteral("u1"));
            f->st().setUnconfirmedSend(
                UnconfirmedSend { SendCall { SendCall::Prompt { {}, "fix it", {}, {} } }, 1, std::nullopt });
            // Without a pending press, the comparison of presses at the end would only match two
            // empty lists.
            QVERIFY(!f->store->backgroundPresses().isEmpty());
        }
        QList<SessionState::Field> chatNotices;
        // Connected after the setup, whose own chat changes would otherwise be counted.
        connect(&batched.st(), &SessionState::changed, this, [&](SessionState::Field field) {
            if (field == SessionState::Field::chat)
                chatNotices.append(field);
        });
        batched.store->applyBatch(QList<ServerToApp>(messages));
        for (const ServerToApp &m : messages)
            single.store->apply(m);
        // All three sessions are compared for every data row. Where a row never mentions one, both
        // stores should show it equally untouched.
        for (const QString id : { "s", "t", "r" }) {
            SessionState &b = batched.store->state(id);
            SessionState &o = single.store->state(id);
            QCOMPARE(b.chat(), o.chat());
            QCOMPARE(b.earlierRuns(), o.earlierRuns());
            QCOMPARE(b.turnOpen(), o.turnOpen());
            QCOMPARE(b.activity(), o.activity());
            QCOMPARE(b.newChatDividerItemID(), o.newChatDividerItemID());
            QCOMPARE(b.unconfirmedSend().has_value(), o.unconfirmedSend().has_value());
            QCOMPARE(b.info(), o.info());
            QCOMPARE(b.runChat(), o.runChat());
        }
        QCOMPARE(batched.store->backgroundPresses(), single.store->backgroundPresses());
        // The session's chat is announced once for the whole drain.
        QVERIFY(chatNotices.size() <= 1);
    }

    // A page of earlier rows inside a drain ends, as every message does, by
    // settling the send-to-background presses whose calls are no longer in
    // the foreground.
    void pageInDrainSettlesPresses()
    {
        ChatFixture batched;
        ChatFixture single;
        // "a" is the first item held, so the page applies and puts "p" in front of it.
        const M page { M::ChatPage { ChatPage { "s", "a", { at("p", 5) }, 0 } } };
        for (ChatFixture *f : { &batched, &single }) {
            f->source.yield(M { M::Session { working("s", 1) } });
            f->drain();
            f->tail({ at("a", 10), toolCall("t1", "u1") }, 1);
            f->store->backgroundTask("s", QStringLiteral("u1"));
            QVERIFY(!f->store->backgroundPresses().isEmpty());
            // The call leaves the foreground without a message of its own.
            SessionInfo idle = working("s", 1);
            idle.status = SessionStatus::idle;
            // Set directly on the state, past the store. A session message would settle the press
            // itself and leave nothing for the page to do.
            f->st().setInfo(idle);
        }
        batched.store->applyBatch({ page });
        single.store->apply(page);
        QCOMPARE(ids(batched.st().chat()), (QStringList { "p", "a", "t1" }));
        // Checked first, so that the equality below also means the batched store has no presses
        // left.
        QVERIFY(single.store->backgroundPresses().isEmpty());
        QCOMPARE(batched.store->backgroundPresses(), single.store->backgroundPresses());
    }

    // Checks fixed results, since comparing two stores cannot notice a mistake that both ways of
    // applying share. The new "c" is added and then rewritten within the drain, across an update
    // for "t" and a dropped "old".
    void drainKeepsTheOldMergeRules()
    {
        ChatFixture f;
        f.tail({ at("a", 10), at("b", 20) }, 4, {}, { at("r", 5) });
        ChatItem cChanged = at("c", 30);
        cChanged.text = QStringLiteral("new c");
        f.store->applyBatch({ M { M::Chat { "s", { at("c", 30) }, false } },
            M { M::Chat { "s", { at("old", 5) }, false } }, M { M::Chat { "t", { at("x", 1) }, false } },
            M { M::Chat { "s", { cChanged, at("d", 40) }, false } }, M { M::Chat { "s", { at("r", 6) }, false } } });
        QCOMPARE(ids(f.st().chat()), (QStringList { "a", "b", "c", "d" }));
        QCOMPARE(f.st().chat().at(2).text, QStringLiteral("new c"));
        QCOMPARE(f.st().earlierRuns().first().at, 6.0);
    }

    void pagesApplyOnlyBeforeTheFirstItem()
    {
        ChatFixture f;
        f.tail({ at("c", 30), at("d", 40) }, 130, { "p1", "p2", "p3" }, { at("r", 1) });
        f.store->loadEarlier("s");
        f.store->loadEarlier("s"); // one page at a time
        // The second call sends nothing while the first page is in flight. That page asks for 60
        // of the 130 earlier rows.
        QCOMPARE(f.source.sentOf<AppToServer::ChatPage>().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::ChatPage>().first().rows, std::optional<qint64>(60));
        // A stale page changes nothing, not even an unconfirmed send.
        UnconfirmedSend sent { SendCall { SendCall::Command { "/x" } }, 1, std::nullopt };
        f.st().setUnconfirmedSend(sent);
        // "zzz" is not the first item, so the page must be ignored whole. Its person item would
        // otherwise look like an echo, and its 0 would clear the earlier rows.
        f.page("zzz", { at("p", 1, ChatItemKind::person) }, 0);
        QCOMPARE(ids(f.st().chat()), (QStringList { "c", "d" }));
        QVERIFY(f.st().unconfirmedSend());
        // All earlier rows asked while the page is in flight.
        f.store->loadAllEarlier("s");
        QVERIFY(f.store->isLoadingAllEarlier("s"));
        // The wish for everything is only remembered; the request waits until the current page
        // arrives.
        QCOMPARE(f.source.sentOf<AppToServer::ChatPage>().size(), 1);
        const qint64 reveal = f.st().earlierRevealRevision();
        // The matching page: repeated items are not added, all person items count.
        f.page("c", { at("b", 20, ChatItemKind::person), at("r", 1), at("c", 30, ChatItemKind::person) }, 70);
        // "c" is already in the chat and is not repeated. "r" was known only as an earlier run, so
        // it becomes a row and leaves the runs.
        QCOMPARE(ids(f.st().chat()), (QStringList { "b", "r", "c", "d" }));
        QCOMPARE(f.st().earlierRows(), 70);
        // The page holds two person items, b and c, so two prompts come off the end of p1, p2, p3.
        // The repeated "c" counts although it added no row.
        QCOMPARE(f.st().earlierPrompts(), QStringList { "p1" });
        QVERIFY(f.st().earlierRuns().isEmpty());
        QCOMPARE(f.st().earlierRevealRevision(), reveal + 1);
        // ... and the load of everything follows at once.
        const auto pages = f.source.sentOf<AppToServer::ChatPage>();
        QCOMPARE(pages.size(), 2);
        // The follow-up starts from "b", the first item after the page was applied, and carries no
        // row limit.
        QCOMPARE(pages.last().before, QStringLiteral("b"));
        QCOMPARE(pages.last().rows, std::nullopt);
        QVERIFY(f.store->isLoadingAllEarlier("s"));
        f.page("b", { at("a", 10, ChatItemKind::person), at("a2", 11, ChatItemKind::person) }, 0);
        QVERIFY(!f.st().earlierRequest());
        // This page has two person items while only "p1" was left, and the list simply ends empty.
        QVERIFY(f.st().earlierPrompts().isEmpty());
        QVERIFY(!f.store->isLoadingAllEarlier("s"));
    }

    // A long chat decoded from its frame takes the rows streamed next
    // without moving (copying every row it holds).
    void longChatTakesStreamedRowsInPlace()
    {
        QList<ChatItem> rows;
        for (int i = 0; i < kChatRoomFrom; ++i)
            rows.append(at(QStringLiteral("i%1").arg(i), i));
        ChatFixture f;
        // Sent through encoding and decoding so that the store holds the list the decoder built.
        // Yielding the rows directly would share the data with the local list, and a shared QList
        // copies itself when it is changed.
        f.source.yield(*decodeMessage(wire::encodeJson(M { M::Chat { "s", rows, true } })));
        f.drain();
        // constData() does not detach the list. The pointer is only compared later, never read
        // through, so it does no harm if the rows have moved.
        const ChatItem *held = f.st().chat().constData();
        f.chat({ at("new", kChatRoomFrom) });
        QCOMPARE(f.st().chat().size(), kChatRoomFrom + 1);
        QCOMPARE(f.st().chat().constData(), held);
    }

    void jumpToTopAsksForEverything()
    {
        ChatFixture f;
        // True means the jump can happen at once; false means that earlier rows must be loaded
        // first and the jump stays pending.
        QVERIFY(f.store->jumpChatToTop("s")); // nothing held back
        f.tail({ at("c", 30) }, 10);
        QVERIFY(!f.store->jumpChatToTop("s"));
        QVERIFY(f.st().isTopPending());
        f.goOffline();
        QVERIFY(!f.st().isTopPending());
        QVERIFY(!f.st().earlierRequest());
        // The 10 rows are still held back, but offline they cannot be requested, so the jump goes
        // to the top of what is loaded.
        QVERIFY(f.store->jumpChatToTop("s"));
    }

    void echoConfirmsASend()
    {
        ChatFixture f;
        f.tail({ at("p0", 1, ChatItemKind::person) }, 0);
        // "p0" is the person item already in the chat at the time of the send, so it must not be
        // taken for the echo.
        f.st().setUnconfirmedSend(UnconfirmedSend { SendCall { SendCall::Command { "/x" } }, 1, QStringLiteral("p0") });
        ChatItem sub = at("p1", 2, ChatItemKind::person);
        sub.parentToolUseId = QStringLiteral("task");
        ChatItem removed = at("p2", 3, ChatItemKind::person);
        removed.removed = true;
        // None of these four is an echo: a reply, a person item inside a subtask, a removed person
        // item and a tool item. Only "p3", a plain person item of the main chat, confirms the
        // send.
        f.chat({ at("reply", 2), sub, removed, at("tool", 4, ChatItemKind::tool) });
        QVERIFY(f.st().unconfirmedSend());
        f.chat({ at("p3", 5, ChatItemKind::person) });
        QVERIFY(!f.st().unconfirmedSend());
    }
};

HALVERY_TEST(AppStoreChatTest);
#include "tst_appstorechat.moc"
