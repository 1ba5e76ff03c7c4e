// The store's lifecycle and its live-event dispatcher: every ServerToApp case
// reaches the store through a scripted source and has its effect.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/app/ScriptOutputStore.h"
#include "store/session/CommandRunTracker.h"
#include "support/TestMain.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;
using Check = std::function<void(StoreFixture &)>;
// Qt Test keeps each table cell by its meta type, so declaring Check lets a data row carry a
// lambda that everyCase fetches back and runs.
Q_DECLARE_METATYPE(Check)

namespace {

// The input is a non-empty string on purpose. A placeholder card has empty input, so the "{}" here
// is how a test sees that the real request took the placeholder's row.
PermissionRequest request(const QString &session, const QString &requestId)
{
    PermissionRequest r;
    r.id = session;
    r.requestId = requestId;
    r.toolName = QStringLiteral("Bash");
    r.title = QStringLiteral("Run ls");
    r.input = QStringLiteral("{}");
    r.at = 5;
    return r;
}

// The fixed default title matters: listed("b", 200) built twice gives the same title and time, so
// a summary can be sent again with nothing changed in it.
SessionInfo listed(const QString &id, double updatedAt, const QString &title = QStringLiteral("t"))
{
    SessionInfo info = sampleInfo(id, updatedAt);
    info.title = title;
    return info;
}

// The list as sorting every summary anew gives it: newest first, ties by id.
QStringList sortedIDs(const QList<SessionInfo> &summaries)
{
    // Inserting under an id already present replaces the value, so the last summary of a session
    // wins. With e at 500 and later e at 1 in the input, only e at 1 reaches the sort.
    QHash<QString, SessionInfo> latest;
    for (const SessionInfo &info : summaries)
        latest.insert(info.id, info);
    QList<SessionInfo> list = latest.values();
    std::sort(list.begin(), list.end(), [](const SessionInfo &a, const SessionInfo &b) {
        // The ids are unique by now, so no two rows compare equal and the hash's arbitrary order
        // cannot show in the result. For example a, c and e, all at 300, come out in that order.
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id < b.id;
    });
    QStringList ids;
    for (const SessionInfo &info : std::as_const(list))
        ids.append(info.id);
    return ids;
}

// One folder is enough to tell orders apart, both from each other and from a default-constructed
// order, which the echo test takes as "nothing applied yet".
SidebarOrder order(const QString &folder)
{
    SidebarOrder o;
    o.folders = { folder };
    return o;
}

} // namespace

// Each test builds its own StoreFixture, so no state passes between tests or rows. The usual path
// is to start the store, yield messages into the source, drain, then read the store; a read before
// the drain sees the old state. The batching tests hand their updates straight to applyBatch and
// apply instead, to control exactly what one batch holds.
class AppStoreDispatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startTwiceStartsOnceAndStopDropsBuffered()
    {
        StoreFixture f;
        f.store->start();
        f.store->start();
        QCOMPARE(f.source.starts, 1);
        // Messages yielded back to back are applied in order by one drain.
        QSignalSpy spy(f.store.get(), &AppStore::changed);
        // Ten limits messages and one routines message wait together, and the single drain below
        // has to deliver both kinds.
        for (int i = 0; i < 10; ++i)
            f.source.yield(M { M::Limits { UsageLimits {} } });
        f.source.yield(M { M::Routines { { RoutineInfo {} } } });
        QCOMPARE(f.store->routines().size(), 0); // nothing applied before the drain
        f.drain();
        QVERIFY(f.store->limits());
        QCOMPARE(f.store->routines().size(), 1);
        // Buffered when stopped: never applied.
        f.source.yield(M { M::ToolSummaries { true } });
        // The stop has to fall between the yield and the drain, as only then is a message waiting
        // that the store must drop.
        f.store->stop();
        QCOMPARE(f.source.stops, 1);
        f.drain();
        // This asks whether the optional holds a value at all, not whether the value is false. It
        // has to come before the restart, because the dropped message and the next one both carry
        // true and could not be told apart later.
        QVERIFY(!f.store->toolRunSummaries());
        // Started again: a new batch delivers.
        f.store->start();
        f.source.yield(M { M::ToolSummaries { true } });
        f.drain();
        QCOMPARE(f.store->toolRunSummaries(), std::optional(true));
    }

    void offlineWithAnotherErrorStillGoesOffline()
    {
        StoreFixture f;
        f.store->start();
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        // The spy starts after the first move to offline, so that change of connection is not
        // counted against the second one.
        QSignalSpy spy(f.store.get(), &AppStore::changed);
        // The store is offline already and the new state differs in the error it carries. That
        // alone must not announce the connection again.
        f.source.setState(ConnectionState::offline(std::make_exception_ptr(std::runtime_error("x"))));
        f.drain();
        // Signals for other fields are allowed here, and so is no signal at all; just the
        // connection field is refused.
        for (const QList<QVariant> &args : spy)
            QVERIFY(args.at(0).value<AppStore::Field>() != AppStore::Field::connection);
    }

    // Each row pairs the messages to send with a check of the store afterwards, and everyCase runs
    // once per row on a new fixture. A new ServerToApp case is covered by adding a row here. A row
    // can rely on what everyCase sets up first: the store is online, script "t" of session "s" is
    // watched and onWaitingDue is set.
    void everyCase_data()
    {
        // The column names and types have to match the QFETCH lines in everyCase, since Qt Test
        // looks the data up by name and checks the type.
        QTest::addColumn<QList<ServerToApp>>("messages");
        QTest::addColumn<Check>("check");
        // The parameter types do the converting: a braced list becomes a QList and a lambda
        // becomes a Check. Streaming a bare lambda into the row would not match the type of the
        // column.
        const auto row = [](const char *name, QList<ServerToApp> messages, Check check) {
            QTest::newRow(name) << messages << check;
        };
        ServerHello hello;
        hello.serverVersion = QStringLiteral("1");
        hello.unavailable = QStringList { QStringLiteral("openFolder") };
        // No waiting time is stored in this fixture's preferences, so the server's 7 is written
        // there. helloKeepsTheUsersWaitingMinutesAndRewatchesScripts covers the case where the
        // user has a value.
        hello.waitingDelayMinutes = 7;
        row("hello", { M { M::Hello { hello } } }, [](StoreFixture &f) {
            QVERIFY(f.store->hello());
            QCOMPARE(f.store->unavailableFeatures(), QSet<QString> { QStringLiteral("openFolder") });
            QCOMPARE(f.preferences.intValue(AppStore::kWaitingNotifyMinutesKey), std::optional<qint64>(7));
        });
        // The rows are sent as b, c, a, so arrival order cannot pass for sorted order: c leads
        // with 20, then a and b tie at 10 and go by id.
        row("sessions newest first, ties by id",
            { M { M::Sessions { { sampleInfo("b", 10), sampleInfo("c", 20), sampleInfo("a", 10) } } } },
            [](StoreFixture &f) {
                QCOMPARE(f.store->sessionIDs(), (QStringList { "c", "a", "b" }));
                QVERIFY(f.store->serverListApplied());
            });
        row("routines", { M { M::Routines { { RoutineInfo {} } } } },
            [](StoreFixture &f) { QCOMPARE(f.store->routines().size(), 1); });
        row("session upserts", { M { M::Session { sampleInfo("s") } } },
            [](StoreFixture &f) { QCOMPARE(f.store->sessionIDs(), QStringList { "s" }); });
        row("commands with the app's own", { M { M::Commands { "s", { CommandInfo { "review", "", "", {} } } } } },
            [](StoreFixture &f) {
                // One command comes from the server and two are the app's own, which makes three.
                // The app's own follow the server's, so "hooks" is last.
                QCOMPARE(f.store->state("s").commands().size(), 3);
                QCOMPARE(f.store->state("s").commands().last().name, QStringLiteral("hooks"));
            });
        BoardView board;
        board.id = QStringLiteral("s");
        board.updatedAt = 42;
        row("board", { M { M::Board { board } } }, [](StoreFixture &f) {
            QVERIFY(f.store->state("s").board());
            QVERIFY(f.store->state("s").isBoardLoaded());
            // The first board to arrive counts as seen, although no view has opened it:
            // boardSeenAt takes the board's updatedAt, 42.
            QCOMPARE(f.store->state("s").boardSeenAt(), std::optional<double>(42));
        });
        // The board is sent first so that its absence at the end is the work of BoardNone and not
        // of a board that never arrived.
        row("board.none", { M { M::Board { board } }, M { M::BoardNone { "s" } } },
            [](StoreFixture &f) { QVERIFY(!f.store->state("s").board()); });
        row("chat", { M { M::Chat { "s", { item("1"), item("2") }, false } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").chat().size(), 2); });
        row("chat tail", { M { M::ChatTail { ChatTail { "s", { item("9") }, 40, { "p" }, {} } } } },
            [](StoreFixture &f) {
                QCOMPARE(f.store->state("s").earlierRows(), 40);
                QCOMPARE(f.store->state("s").earlierPrompts(), QStringList { "p" });
                QVERIFY(f.store->state("s").isLoaded());
            });
        // The tail has to come first: the page names row 9, and its own row 8 goes in front of
        // that one, so 8 then leads the chat.
        row("chat page",
            { M { M::ChatTail { ChatTail { "s", { item("9") }, 1, {}, {} } } },
                M { M::ChatPage { ChatPage { "s", "9", { item("8") }, 0 } } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").chat().first().id, QStringLiteral("8")); });
        row("prompt restored", { M { M::PromptRestored { "s", "again", {}, {} } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").draftText(), QStringLiteral("again")); });
        // The summary in the message is enough to list the fork, with no session list sent before.
        // The text goes to the draft of the fork, not to that of "s".
        row("session forked", { M { M::SessionForked { "s", sampleInfo("fork"), "forked text", {}, {} } } },
            [](StoreFixture &f) {
                QVERIFY(f.store->sessionIDs().contains("fork"));
                QCOMPARE(f.store->state("fork").draftText(), QStringLiteral("forked text"));
            });
        row("session branched", { M { M::SessionBranched { "s", sampleInfo("branch") } } },
            [](StoreFixture &f) { QVERIFY(f.store->sessionIDs().contains("branch")); });
        row("permission", { M { M::Permission { request("s", "r1") } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").permissions().size(), 1); });
        // Two cards are open so that the row also shows what must stay: closing r1 leaves r2
        // alone.
        row("permission closed removes every card of the id",
            { M { M::Permission { request("s", "r1") } }, M { M::Permission { request("s", "r2") } },
                M { M::PermissionClosed { "s", "r1" } } },
            [](StoreFixture &f) {
                QCOMPARE(f.store->state("s").permissions().size(), 1);
                QCOMPARE(f.store->state("s").permissions().first().requestId, QStringLiteral("r2"));
            });
        // existingState can report that there is no state. state returns a reference, so it could
        // not show that the message left the session untouched.
        row("turn ended changes nothing", { M { M::TurnEnded { "s", true } } },
            [](StoreFixture &f) { QVERIFY(!f.store->existingState("s")); });
        CommandRunState run;
        run.id = QStringLiteral("run1");
        run.sessionId = QStringLiteral("s");
        row("run", { M { M::Run { run } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").commandRuns().runs().size(), 1); });
        // A running run the server's list lacks can no longer end: it is marked failed.
        row("runs", { M { M::Run { run } }, M { M::Runs { "s", {} } } }, [](StoreFixture &f) {
            // The lost run stays in the list, so the size is still 1. Its status turns to failed
            // and its output becomes the tracker's fixed text.
            const auto &runs = f.store->state("s").commandRuns().runs();
            QCOMPARE(runs.size(), 1);
            QCOMPARE(runs.begin()->status, CommandRunStatus::failed);
            QCOMPARE(runs.begin()->output, CommandRunTracker::kLostOutput);
        });
        row("draft from another client", { M { M::Draft { "s", "typed elsewhere", 5, QStringLiteral("other"), {}, {} } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").draftText(), QStringLiteral("typed elsewhere")); });
        // The draft is empty before the append, so the result is the bare text with no separator
        // in front.
        row("draft append", { M { M::DraftAppend { "s", "more", 5 } } },
            [](StoreFixture &f) { QCOMPARE(f.store->state("s").draftText(), QStringLiteral("more")); });
        row("limits", { M { M::Limits { UsageLimits {} } } }, [](StoreFixture &f) { QVERIFY(f.store->limits()); });
        row("awake", { M { M::Awake { AwakeState { true, false } } } },
            [](StoreFixture &f) { QVERIFY(f.store->awake()->isEnabled); });
        row("tool summaries", { M { M::ToolSummaries { true } } },
            [](StoreFixture &f) { QCOMPARE(f.store->toolRunSummaries(), std::optional(true)); });
        row("diagnostics", { M { M::Diagnostics { true, 77 } } },
            [](StoreFixture &f) { QCOMPARE(f.store->serverShareDiagnostics()->changedAt, 77); });
        // An unknown kind is skipped by itself and does not spoil the rest of the list, so a
        // server may send names this app does not know.
        row("notices hidden keeps known kinds", { M { M::NoticesHidden { { "archived", "no-such-kind" } } } },
            [](StoreFixture &f) { QCOMPARE(f.store->hiddenNoticeKinds(), QSet<NoticeKind> { NoticeKind::archived }); });
        row("sidebar order", { M { M::SidebarOrder { order("/a") } } },
            [](StoreFixture &f) { QCOMPARE(f.store->sidebarOrder(), order("/a")); });
        // Both answers are the same, so the count has to rise on arrival and not on a change of
        // value: two equal answers give 2.
        row("board config counts every answer", { M { M::BoardConfig { {} } }, M { M::BoardConfig { {} } } },
            [](StoreFixture &f) {
                QVERIFY(f.store->boardConfig());
                QCOMPARE(f.store->boardConfigAnswerCount(), 2);
            });
        // Panel answers reach the session; a panel that is not shown drops them.
        row("mcp servers", { M { M::McpServers { "s", { McpServerInfo {} }, std::nullopt } } },
            [](StoreFixture &f) {
                // This has to be read before the state call on the next line. It shows that the
                // message got as far as the session, while the servers stay unset because no panel
                // was opened.
                QVERIFY(f.store->existingState("s"));
                QVERIFY(!f.store->state("s").mcp().servers);
            });
        row("hooks listing", { M { M::HooksListing { "s", HooksListing {} } } },
            [](StoreFixture &f) {
                QVERIFY(f.store->existingState("s"));
                QVERIFY(!f.store->state("s").hooks().listing);
            });
        // The whole map of states is checked, which also catches a session state created as a side
        // effect.
        row("push delay changes nothing", { M { M::PushDelay {} } },
            [](StoreFixture &f) { QVERIFY(f.store->states().isEmpty()); });
        row("push test result", { M { M::PushTestResult { PushTestResult { true, {} } } } },
            [](StoreFixture &f) { QVERIFY(f.store->lastPushTestResult()->ok); });
        row("script output of a watched script",
            { M { M::ScriptOutput { ScriptOutputChunk { "s", "t", "out", false, false, true } } },
                M { M::ScriptOutput { ScriptOutputChunk { "s", "other", "dropped", false, false, true } } } },
            [](StoreFixture &f) {
                // everyCase watches "t" and no other script, so the chunk for "other" has nowhere
                // to go and leaves no output behind.
                QCOMPARE(f.store->scriptOutputs().output("s", "t")->text, QStringLiteral("out"));
                QVERIFY(!f.store->scriptOutputs().output("s", "other"));
            });
        // The check is given just the fixture, so everyCase's onWaitingDue callback leaves the id
        // on the store as the dynamic property "due", where it can be read.
        row("waiting due", { M { M::WaitingDue { WaitingDue { "s", 1, "t", "b", {}, {} } } } },
            [](StoreFixture &f) { QCOMPARE(f.store->property("due").toString(), QStringLiteral("s")); });
        row("error without id", { M { M::Error { "boom", std::nullopt } } },
            [](StoreFixture &f) { QCOMPARE(f.store->lastError(), std::optional<QString>("boom")); });
        // The session must be listed before the error arrives. An error naming an unlisted session
        // goes to lastError instead, as errorForUnlistedSessionKeepsItsFiles shows.
        row("error of a listed session",
            { M { M::Sessions { { sampleInfo("s") } } }, M { M::Error { "bad", QStringLiteral("s") } } },
            [](StoreFixture &f) { QCOMPARE(f.store->sessionError("s"), std::optional<QString>("bad")); });
        // U+202E makes the text after it display right to left, so "gnp.sh" would look like
        // "hs.png". The store has to replace it with a visible marker. The input is over 60000
        // characters long, and what is kept must stay under 320 and end in an ellipsis.
        row("error text from outside cut and marked",
            { M { M::Error { QString::fromUtf8("run \u202Egnp.sh ") + QString(60000, u'x'), std::nullopt } } },
            [](StoreFixture &f) {
                const QString shown = f.store->lastError().value_or(QString());
                QVERIFY(shown.startsWith(QString::fromUtf8("run \u27E8U+202E\u27E9gnp.sh x")));
                QVERIFY(shown.endsWith(QChar(0x2026)));
                QVERIFY(shown.size() < 320);
            });
        // U+2060 has no width, so the raw text would look just like "main". This covers the
        // marking on the path to a session's own error, beside the store-wide one above.
        row("session error text marked",
            { M { M::Sessions { { sampleInfo("s") } } }, M { M::Error { QString::fromUtf8("ma\u2060in"), QStringLiteral("s") } } },
            [](StoreFixture &f) {
                QCOMPARE(f.store->sessionError("s"), std::optional<QString>(QString::fromUtf8("ma\u27E8U+2060\u27E9in")));
            });
        row("unknown changes nothing", { M { M::Unknown { "brand.new" } } },
            [](StoreFixture &f) { QVERIFY(f.store->states().isEmpty()); });
        row("pairing code used", { M { M::PairingCodeUsed {} } },
            [](StoreFixture &f) { QCOMPARE(f.store->pairingCodeUsedRevision(), 1); });
    }

    void everyCase()
    {
        QFETCH(QList<ServerToApp>, messages);
        QFETCH(Check, check);
        StoreFixture f;
        // The watched script is registered before the messages are sent, because output for a
        // script that is not watched is dropped.
        f.store->watchedScripts.insert(WatchedScript { "s", "t" });
        AppStore *store = f.store.get();
        // The callback is held by the store itself, so it captures a plain pointer; the fixture
        // keeps the store alive for the whole test.
        f.store->onWaitingDue = [store](const WaitingDue &due) { store->setProperty("due", due.id); };
        f.store->start();
        f.goOnline();
        for (const ServerToApp &message : messages)
            f.source.yield(message);
        // All messages of a row are waiting before this one drain, so a row with two messages also
        // tests that they are applied in the order sent.
        f.drain();
        check(f);
    }

    void helloKeepsTheUsersWaitingMinutesAndRewatchesScripts()
    {
        StoreFixture f;
        // The user's 15 is in place before any hello, and the server's 7 must not replace it.
        f.preferences.setValue(AppStore::kWaitingNotifyMinutesKey, 15);
        f.store->watchedScripts.insert(WatchedScript { "s", "t" });
        f.store->setPushToken(QStringLiteral("tok"));
        f.store->start();
        f.goOnline();
        ServerHello hello;
        hello.waitingDelayMinutes = 7;
        f.source.yield(M { M::Hello { hello } });
        // The second hello, sent with no change of connection between, separates what is done once
        // from what is repeated for each hello.
        f.source.yield(M { M::Hello { hello } });
        f.drain();
        QCOMPARE(f.preferences.intValue(AppStore::kWaitingNotifyMinutesKey), std::optional<qint64>(15));
        // The push token is registered once over both hellos, while the one watched script is
        // asked for again on each, which makes two requests.
        QCOMPARE(f.source.sentOf<AppToServer::PushRegister>().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::WatchScriptOutput>().size(), 2);
    }

    void sidebarOrderEchoes()
    {
        StoreFixture f;
        f.store->start();
        const SidebarOrder a = order("/a"), b = order("/b"), c = order("/c");
        // The list runs from oldest to newest, so b is the latest order sent from here and a is
        // one it has overtaken.
        f.store->setSentSidebarOrders({ a, b });
        f.source.yield(M { M::SidebarOrder { a } });
        f.drain();
        QCOMPARE(f.store->sidebarOrder(), SidebarOrder {}); // older echo ignored
        f.source.yield(M { M::SidebarOrder { c } });
        f.drain();
        QCOMPARE(f.store->sidebarOrder(), c);
        // Still two entries: neither the echo of a nor the foreign order c has taken anything off
        // the list.
        QCOMPARE(f.store->sentSidebarOrders().size(), 2); // from elsewhere: list kept
        f.source.yield(M { M::SidebarOrder { b } });
        f.drain();
        QCOMPARE(f.store->sidebarOrder(), b);
        // The echo of the newest order settles everything sent before it as well, so a leaves the
        // list together with b.
        QVERIFY(f.store->sentSidebarOrders().isEmpty());
    }

    void permissionReplacesItsPlaceholderInPlace()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo("s");
        info.permission = PendingPermissionInfo { "r1", "Bash", "Run" };
        // The placeholder has no time of its own. It takes the summary's waitingSince, which is
        // why 1234 shows up as the card's time below.
        info.waitingSince = 1234;
        ShellState window;
        f.windows.add(&window);
        f.source.yield(M { M::Sessions { { info } } });
        f.drain();
        SessionState &st = f.store->state("s"); // the session's state exists (a view looked at it)
        // Selecting the session squares its cards with its summary: the announced r1 gets a
        // placeholder and a subscribe goes out to fetch the full request.
        f.store->select(QStringLiteral("s"), window);
        QCOMPARE(st.permissions().size(), 1);
        QCOMPARE(st.permissions().first().at, 1234.0);
        QVERIFY(st.permissions().first().input.isEmpty());
        QVERIFY(st.placeholderPermissionIDs().contains("r1"));
        QVERIFY(f.store->permissionSubscribes().contains("r1"));
        // The count is taken after the first select, so the comparison below covers just what the
        // second select sends.
        const qsizetype subscribes = f.source.sentOf<AppToServer::Subscribe>().size();
        f.store->select(QStringLiteral("s"), window); // a second reconcile adds and sends nothing
        QCOMPARE(st.permissions().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::Subscribe>().size(), subscribes);
        // The real request has the same id, r1, so it has to fill the placeholder's row. A second
        // card would make the size 2.
        f.source.yield(M { M::Permission { request("s", "r1") } });
        f.drain();
        QCOMPARE(st.permissions().size(), 1);
        QCOMPARE(st.permissions().first().input, QStringLiteral("{}"));
        QVERIFY(st.placeholderPermissionIDs().isEmpty());
        // The summary no longer announces it: a real card stays.
        info.permission.reset();
        // The summary gets a later time, as a real update would, and no longer has a permission.
        // Just a placeholder depends on that announcement; a real card waits for its own
        // PermissionClosed.
        info.updatedAt += 1;
        f.source.yield(M { M::Session { info } });
        f.drain();
        QCOMPARE(st.permissions().size(), 1);
    }

    // A server error can name a session the list does not hold yet: the
    // session's draft and snapshot files stay and the error shows store-wide.
    void errorForUnlistedSessionKeepsItsFiles()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        // The unsent text is put in both places that could lose it, the draft file on disk and the
        // session's state in memory.
        f.store->cache().saveDraft(CachedDraft { "unsent words", {}, {}, {}, true, false }, "new");
        f.store->state("new").setDraftText(QStringLiteral("unsent words"));
        f.source.yield(M { M::Error { "not ready", QStringLiteral("new") } });
        f.drain();
        QVERIFY(f.store->cache().loadDraft("new"));
        QVERIFY(f.store->existingState("new"));
        QCOMPARE(f.store->state("new").draftText(), QStringLiteral("unsent words"));
        QCOMPARE(f.store->lastError(), std::optional<QString>("not ready"));
        QCOMPARE(f.store->sessionError("new"), std::nullopt);
    }

    void errorOfASessionIsClaimedByAWaitingPanel()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        // The panel is now waiting for an answer, so the next error of this session is taken as
        // that answer. Without an open panel it would be the session's error.
        f.store->openMCPServers("s");
        f.source.yield(M { M::Error { "mcp down", QStringLiteral("s") } });
        f.drain();
        QCOMPARE(f.store->state("s").mcp().failure, std::optional<QString>("mcp down"));
        QCOMPARE(f.store->sessionError("s"), std::nullopt);
    }

    void summariesInADrainKeepTheListInOrder_data()
    {
        QTest::addColumn<QList<SessionInfo>>("summaries");
        // The start list of the test below reads e 500, d 400, c 300, b 200, a 100. With 500, c
        // ties with e and goes first by its id.
        QTest::newRow("a middle row becomes the newest") << QList<SessionInfo> { listed("c", 500) };
        QTest::newRow("the newest row becomes the oldest") << QList<SessionInfo> { listed("e", 1) };
        // The result is d 400, then a, c and e at 300, then b 200: one row joins the tie from
        // below and one from above.
        QTest::newRow("a row moves into a tie, placed by its id")
            << QList<SessionInfo> { listed("a", 300), listed("e", 300) };
        QTest::newRow("an unchanged summary changes nothing") << QList<SessionInfo> { listed("b", 200) };
        // The content changes but the order does not, so the list is announced once and the ids
        // are not announced at all.
        QTest::newRow("a new title keeps the row in place") << QList<SessionInfo> { listed("d", 400, "renamed") };
        // Both sessions are updated twice, and the last values count: c ends at the top with 600,
        // and the new session ends last with 50, below a at 100.
        QTest::newRow("a new session among the updates")
            << QList<SessionInfo> { listed("c", 450), listed("new", 350), listed("c", 600), listed("new", 50) };
        QTest::newRow("two sessions taking turns at the top") << QList<SessionInfo> { listed("a", 501),
            listed("b", 502), listed("a", 503), listed("b", 504), listed("a", 505, "done") };
    }

    // A drain of summaries leaves the list, its ids and the lookup as the
    // same summaries applied one at a time do, and as sorting the whole list
    // anew gives; the list's change is announced once for the drain.
    void summariesInADrainKeepTheListInOrder()
    {
        QFETCH(QList<SessionInfo>, summaries);
        const QList<SessionInfo> start { listed("a", 100), listed("b", 200), listed("c", 300), listed("d", 400),
            listed("e", 500) };
        // Both fixtures get the same start list. One then takes the updates as a batch and the
        // other one by one, so any difference comes from the batching.
        StoreFixture batched;
        StoreFixture single;
        for (StoreFixture *f : { &batched, &single }) {
            f->store->start();
            f->source.yield(M { M::Sessions { start } });
            f->drain();
        }
        const QList<SessionInfo> before = batched.store->sessions();
        const QStringList beforeIDs = batched.store->sessionIDs();
        QSignalSpy spy(batched.store.get(), &AppStore::changed);
        QList<ServerToApp> messages;
        for (const SessionInfo &info : std::as_const(summaries))
            messages.append(M { M::Session { info } });
        // The batch gets a copy because the same messages are applied one at a time to the other
        // store below.
        batched.store->applyBatch(QList<ServerToApp>(messages));
        for (const ServerToApp &m : std::as_const(messages))
            single.store->apply(m);
        QCOMPARE(batched.store->sessions(), single.store->sessions());
        QCOMPARE(batched.store->sessionIDs(), single.store->sessionIDs());
        // The start list goes first in the joined list, because sortedIDs lets the later summary
        // of an id win.
        QCOMPARE(batched.store->sessionIDs(), sortedIDs(start + summaries));
        for (const SessionInfo &info : batched.store->sessions()) {
            QCOMPARE(batched.store->session(info.id), std::optional<SessionInfo>(info));
            QCOMPARE(batched.store->state(info.id).info(), std::optional<SessionInfo>(info));
        }
        int listChanges = 0;
        int orderChanges = 0;
        for (const QList<QVariant> &signal : std::as_const(spy)) {
            const auto field = signal.at(0).value<AppStore::Field>();
            listChanges += field == AppStore::Field::sessions ? 1 : 0;
            orderChanges += field == AppStore::Field::sessionIDs ? 1 : 0;
        }
        QCOMPARE(beforeIDs, sortedIDs(start));
        // The expected count comes from whether the content really changed. The unchanged summary
        // must give 0, and several updates in one batch still give 1.
        QCOMPARE(listChanges, batched.store->sessions() != before ? 1 : 0);
        QCOMPARE(orderChanges, batched.store->sessionIDs() != beforeIDs ? 1 : 0);
    }

    // A streaming session sends its summary after every update: in a drain
    // its state takes the newest one once, and the permission it announces
    // is squared with that state as the drain ends.
    void aDrainTellsTheStateItsNewestSummaryOnce()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        ShellState window;
        f.windows.add(&window);
        f.source.yield(M { M::Sessions { { listed("s", 100), listed("t", 50) } } });
        f.drain();
        f.store->select(QStringLiteral("s"), window);
        SessionState &st = f.store->state("s");
        QSignalSpy spy(&st, &SessionState::changed);
        QList<ServerToApp> messages;
        SessionInfo info = listed("s", 100);
        // Chat messages sit between the summaries, so merging them has to work even when they are
        // not next to each other. The times run from 101 to 105, and the fifth summary alone
        // announces r1.
        for (int i = 1; i <= 5; ++i) {
            messages.append(M { M::Chat { "s", { item(QStringLiteral("c%1").arg(i), ChatItemKind::claude) }, false } });
            info.updatedAt = 100 + i;
            info.permission = i == 5 ? std::optional(PendingPermissionInfo { "r1", "Bash", "Run" }) : std::nullopt;
            messages.append(M { M::Session { info } });
        }
        f.store->applyBatch(std::move(messages));
        // After the loop, info still holds the fifth summary, the one the state must end up with.
        QCOMPARE(st.info(), std::optional<SessionInfo>(info));
        int infoChanges = 0;
        for (const QList<QVariant> &signal : std::as_const(spy))
            infoChanges += signal.at(0).value<SessionState::Field>() == SessionState::Field::info ? 1 : 0;
        QCOMPARE(infoChanges, 1);
        // No permission message was sent, so the one card is a placeholder made from the last
        // summary.
        QCOMPARE(st.permissions().size(), 1);
        QVERIFY(st.placeholderPermissionIDs().contains("r1"));
        // Just the summaries are merged; each of the five chat messages still adds its row.
        QCOMPARE(st.chat().size(), 5);
    }

    void backgroundPressSettlesWhenItsCallFinishes()
    {
        StoreFixture f;
        f.store->start();
        SessionInfo info = sampleInfo("s");
        info.status = SessionStatus::working;
        f.source.yield(M { M::Sessions { { info, sampleInfo("gone") } } });
        // The call has a use id and no result yet, which makes it a running foreground call that a
        // press can wait for.
        ChatItem call = item("c1", ChatItemKind::tool);
        call.tool = ToolCall {};
        call.tool->useId = QStringLiteral("u1");
        f.source.yield(M { M::Chat { "s", { call }, false } });
        f.drain();
        QCOMPARE(f.store->state("s").foregroundCallIDs(), QStringList { "u1" });
        // The first press waits for u1, which is still running. The second belongs to a session
        // that is listed but has no state, so there is nothing it could be matched against.
        f.store->setBackgroundPresses({ { BackgroundPress { "s", QStringLiteral("u1") }, { "u1" } },
            { BackgroundPress { "gone", std::nullopt }, { "x" } } });
        f.source.yield(M { M::TurnEnded { "s", false } });
        f.drain();
        QCOMPARE(f.store->backgroundPresses().size(), 1); // the press for a session without state is gone
        // The item keeps its id, c1, so sending it again updates the same row. With a result, u1
        // is no longer a foreground call, and the press waiting for it is settled.
        call.tool->result = QStringLiteral("done");
        f.source.yield(M { M::Chat { "s", { call }, false } });
        f.drain();
        QVERIFY(f.store->backgroundPresses().isEmpty());
    }
};

HALVERY_TEST(AppStoreDispatchTest);
#include "tst_appstoredispatch.moc"
