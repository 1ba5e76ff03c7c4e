// The session actions that call the server's HTTP API, against the loopback
// session server: starting a session (opened once, whichever of the reply
// and the live list comes first), the routine actions, and archive, delete
// and restore with their notices and undo lifetimes.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "net/api/ServerClient.h"
#include "net/ServerError.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;
using Reply = TestSessionServer::Reply;

namespace {

// Tests splice this object into a {"routine":...} envelope as raw text. Its id has to stay "r1",
// because switchingARoutine sends it twice and expects the second copy to replace the first entry
// instead of adding one.
const QByteArray kRoutine = R"({"id":"r1","name":"N","folder":"/p","path":"/p/r.md","schedule":"0 3 * * *",)"
                            R"("scheduleText":"daily","enabled":true})";
// Spliced into {"run":...} by runNow, which then looks for the "go" of stdoutHead in the decoded
// outcome.
const QByteArray kRun = R"({"at":1,"trigger":"manual","result":"ran","stdoutHead":"go","stderrHead":""})";

// Takes JSON that is already encoded, so the constants above and wire::encodeJson output can be
// sent as they are; Reply::json builds its body from a QJsonObject instead.
Reply jsonReply(const QByteArray &json)
{
    return Reply::raw(json, "application/json");
}

// A started, online store whose HTTP calls go to the loopback server. Every
// archive, unarchive, delete and restore succeeds unless `failing` names its
// path; restore reports `restored` sessions.
struct ServerStore
{
    ServerStore()
    {
        // The result is stored for the test to check: a QVERIFY here would return only from the
        // constructor, and the test would carry on without a server. Listening also comes before
        // baseUrl() is read for the client.
        listening = server.listen();
        AppStore::Config config;
        // The client gets its own clock, separate from f->clock. Tests that advance f->clock by up
        // to 600 s to expire notices and undos therefore do not move the HTTP client's time.
        config.api = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        // The archive tests count on this value: at 7999 ms a notice is still on screen, at 8000
        // ms it is gone.
        config.noticeDisplayDurationMs = 8000;
        f = std::make_unique<StoreFixture>(config);
        f->windows.add(&window);
        f->store->start();
        f->goOnline();
        // The handler reads `failing` and `restored` when a request arrives, so a test can change
        // them at any point after construction. It captures `this`, so the struct must stay where
        // it was built.
        server.setHandler([this](const TestSessionServer::Request &r) -> std::optional<Reply> {
            const QByteArray key = r.method + ' ' + r.path;
            // Checked before the success cases so that a named path overrides them. Keys have the
            // form "METHOD path", for example "DELETE /api/sessions/b", and the word "gone" turns
            // up in the messages the tests compare.
            if (failing.contains(key))
                return Reply::error(404, QStringLiteral("gone"));
            // Both suffixes are needed, since "/unarchive" does not end with "/archive". The bulk
            // path "/api/sessions/delete-archived" is a POST that matches neither, so it falls
            // through to its own case below.
            if (r.path.endsWith("/archive") || r.path.endsWith("/unarchive") || r.method == "DELETE"
                || r.path == "/api/sidebar/remove-folder")
                return Reply::json(QJsonObject { { "ok", true } });
            // The count is whatever the test set, regardless of the ids in the request. Asking for
            // two ids with `restored` at 1 is how a test plays a partly failed restore.
            if (r.path == "/api/sessions/restore")
                return Reply::json(QJsonObject { { "restored", restored } });
            // Removes 0 even when the store lists archived sessions. deleteArchived still expects
            // "Deleted 2 archived sessions", so the number in that notice cannot come from this
            // reply.
            if (r.path == "/api/sessions/delete-archived")
                return Reply::json(QJsonObject { { "removed", 0 } });
            // Declines the request, which leaves room for the replies that tests register with
            // setReply, such as those for routines and for POST /api/sessions.
            return std::nullopt;
        });
    }

    // Delivers a live list the way the server would and drains before returning, so the next line
    // of a test can already rely on the store having taken it in.
    void list(const QList<SessionInfo> &sessions)
    {
        f->source.yield(M { M::Sessions { sessions } });
        f->drain();
    }
    // Gives the requests in the order they were recorded, in the same "METHOD path" form as the
    // keys of `failing`. Comparing the whole list checks order and also that nothing extra was
    // sent.
    QStringList targets() const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out.append(QString::fromUtf8(r.method + ' ' + r.path));
        return out;
    }
    [[nodiscard]] const std::optional<AppNotice> &notice() const { return f->store->notices().notice(); }

    // Members are destroyed in reverse order, so `f` with its store goes before the window
    // registered with it, the HTTP clock and the server. Keep `f` declared after those three.
    TestSessionServer server;
    bool listening = false;
    VirtualClock httpClock;
    ShellState window;
    std::unique_ptr<StoreFixture> f;
    QSet<QByteArray> failing;
    int restored = 0;
};

// A set archivedAt is what marks the session as archived; the value 7 itself is not checked. `cwd`
// decides which folder it belongs to when deleteArchived is given one.
SessionInfo archivedInfo(const QString &id, const QString &cwd = QStringLiteral("/home/u/proj"))
{
    SessionInfo info = sampleInfo(id);
    info.archivedAt = 7;
    info.cwd = cwd;
    return info;
}

} // namespace

// Each test builds its own ServerStore, so no requests, notices or clock time carry over from one
// to the next. Qt Test runs the private slots as test functions and calls archiveNotices once per
// row of archiveNotices_data.
class AppStoreServerActionsTest : public QObject
{
    Q_OBJECT

    // Answers a start with the session of the id the client chose; `beforeReply`
    // runs when the request arrives, before the reply is sent.
    static void answerStarts(ServerStore &s, std::function<void(const SessionInfo &)> beforeReply = {})
    {
        // Set in place of the constructor's handler, so `failing` and `restored` have no effect in
        // tests that use this. `beforeReply` is captured by value because the handler lives on
        // after this function returns, while `s` must outlive the requests.
        s.server.setHandler([&s, beforeReply](const TestSessionServer::Request &r) -> std::optional<Reply> {
            if (r.method != "POST" || r.path != "/api/sessions")
                return std::nullopt;
            // Echoing the client's id matters: it is the one thing that lets the store tie the
            // reply, or a live list that names the same id, to the start it has pending.
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            SessionInfo info = sampleInfo(body.value("id").toString());
            info.cwd = body.value("cwd").toString();
            // The client is still waiting at this point, so whatever the callback does to the
            // store is certain to happen before the reply, without any timing in the test.
            if (beforeReply)
                beforeReply(info);
            return jsonReply(wire::encodeJson(info));
        });
    }

private Q_SLOTS:
    void startReplyFirst()
    {
        ServerStore s;
        QVERIFY(s.listening);
        answerStarts(s);
        // The third argument is the window in which the new session should open. The result is an
        // optional because a read-only store starts nothing, which startFailsAndReadOnly covers.
        const std::optional<SessionInfo> info = await(s.f->store->start("/work/a", "Hello", &s.window));
        QVERIFY(info);
        const QJsonObject body = QJsonDocument::fromJson(s.server.lastRequest().body).object();
        QCOMPARE(body.value("cwd").toString(), QStringLiteral("/work/a"));
        QCOMPARE(body.value("prompt").toString(), QStringLiteral("Hello"));
        QCOMPARE(body.value("id").toString(), info->id);
        // Lower-case UUID form without braces. QUuid::toString() adds braces by default, and an id
        // written that way would fail here.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(info->id)
                    .hasMatch());
        // No live list has been sent yet, so the session can only be known from the reply.
        QVERIFY(s.f->store->sessionIDs().contains(info->id));
        QCOMPARE(s.window.selectedID(), info->id);
        QCOMPARE(s.window.selectedServerID(), std::optional<QString>("srv"));
        QCOMPARE(s.window.pendingComposerFocus(), info->id);
        QCOMPARE(s.f->store->pendingStartCount(), 0);

        // The user moves on; the live list that follows does not open it again.
        s.list({ sampleInfo("other"), *info });
        // "other" had to be listed first to be selectable. The second list then names the started
        // session again; if its start were still pending, the selection would jump back to it.
        s.f->store->select(QStringLiteral("other"), s.window);
        s.list({ sampleInfo("other"), *info });
        QCOMPARE(s.window.selectedID(), std::optional<QString>("other"));
    }

    void startLiveListFirst()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.list({ sampleInfo("other") });
        std::optional<QString> openedByList;
        answerStarts(s, [&](const SessionInfo &info) {
            // Applied directly to the store while the HTTP request is unanswered. The effect is
            // immediate, which is why the selection can be read on the next line.
            s.f->store->apply(M { M::Sessions { { sampleInfo("other"), info } } });
            openedByList = s.window.selectedID();
            // The user moves on before the reply comes.
            s.f->store->select(QStringLiteral("other"), s.window);
        });
        const std::optional<SessionInfo> info = await(s.f->store->start("/work/a", "Hello", &s.window));
        QVERIFY(info);
        // Proves that the list alone opened the session, before any reply. The next check proves
        // that the later reply did not open it a second time and pull the user away from "other".
        QCOMPARE(openedByList, info->id);
        QCOMPARE(s.window.selectedID(), std::optional<QString>("other"));
        QCOMPARE(s.f->store->pendingStartCount(), 0);
    }

    void startBehindTheNewSessionSheet()
    {
        ServerStore s;
        QVERIFY(s.listening);
        answerStarts(s);
        s.window.setIsNewSessionSheetUp(true);
        const std::optional<SessionInfo> info = await(s.f->store->start("/work/a", "Hello", &s.window));
        QVERIFY(info);
        // With the sheet up the session is not selected. Its id and server are parked in
        // pendingOpen and pendingOpenServer instead, while the composer focus is requested just as
        // in the plain case.
        QVERIFY(!s.window.selectedID());
        QCOMPARE(s.window.pendingOpen(), info->id);
        QCOMPARE(s.window.pendingOpenServer(), std::optional<QString>("srv"));
        QCOMPARE(s.window.pendingComposerFocus(), info->id);
    }

    void startFailsAndReadOnly()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // The constructor's handler declines POST /api/sessions, so this fixed reply is the one
        // that arrives.
        s.server.setReply("POST", "/api/sessions", Reply::error(500, QStringLiteral("boom")));
        // A failed start does two things: it throws to the caller and it records a message in
        // lastError(). Both are checked.
        const auto error = thrown<ServerError>([&] { await(s.f->store->start("/w", "p", &s.window)); });
        QVERIFY(error);
        QCOMPARE(error->status(), 500);
        // For a 500 the server's own text, "boom", is left out and a general sentence takes its
        // place. The 404 cases in the other tests do quote the server's text.
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>("Could not start the session: The server had a problem (500). Try again."));
        // The failed start must not stay pending, or a later live list could still open a session
        // in the window.
        QCOMPARE(s.f->store->pendingStartCount(), 0);
        QVERIFY(!s.window.selectedID());

        s.f->goOffline();
        s.server.clearRequests();
        // Offline, the start yields nullopt and does not throw. The log was cleared just before,
        // so the empty request list speaks for this call alone.
        QCOMPARE(await(s.f->store->start("/w", "p", &s.window)), std::nullopt);
        QVERIFY(s.server.requests().isEmpty());
        QVERIFY(s.f->store->lastError()); // untouched
    }

    // ------------------------------------------------------------ routines

    void runNow()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.server.setReply("POST", "/api/routines/r1/run", jsonReply("{\"run\":" + kRun + "}"));
        // Begins the run without waiting for it, so the call is still in flight during the next
        // checks. The routine is marked as running straight away, before any reply.
        auto first = halvery::test::start(s.f->store->runRoutineNow("r1"));
        QVERIFY(s.f->store->runningRoutineIDs().contains("r1"));
        // The second call is turned away locally while the first is in flight. The request count
        // of 1 below confirms that it never reached the server.
        const RoutineRunOutcome second = await(s.f->store->runRoutineNow("r1"));
        QCOMPARE(*second.message(), QStringLiteral("Already running"));
        const RoutineRunOutcome outcome = result(first);
        QVERIFY(outcome.isFinished());
        QCOMPARE(outcome.run()->stdoutHead, QStringLiteral("go"));
        QCOMPARE(s.f->store->routineRunOutcomes().value("r1"), outcome);
        QVERIFY(s.f->store->runningRoutineIDs().isEmpty());
        QCOMPARE(s.server.requests().size(), 1);

        // A failure here comes back as an outcome and is not thrown. The server's text is passed
        // on word for word, with neither the "Could not ..." prefix nor the advice that
        // lastError() messages carry.
        s.server.setReply("POST", "/api/routines/r1/run", Reply::error(409, QStringLiteral("Gate is busy")));
        const RoutineRunOutcome failed = await(s.f->store->runRoutineNow("r1"));
        QCOMPARE(*failed.message(), QStringLiteral("Gate is busy"));
        QVERIFY(s.f->store->runningRoutineIDs().isEmpty());
        QVERIFY(!s.f->store->lastError()); // the caller shows the outcome

        s.f->goOffline();
        s.server.clearRequests();
        QCOMPARE(*await(s.f->store->runRoutineNow("r1")).message(), QStringLiteral("The app is read-only"));
        QVERIFY(s.server.requests().isEmpty());
    }

    void switchingARoutine()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // The reply carries the whole routine, and the store takes it from there: no routine was
        // listed beforehand, yet one exists after the first call.
        s.server.setReply("PUT", "/api/routines/r1", jsonReply("{\"routine\":" + kRoutine + "}"));
        await(s.f->store->setRoutineEnabled("r1", true));
        QCOMPARE(s.f->store->routines().size(), 1); // appended
        QCOMPARE(QJsonDocument::fromJson(s.server.lastRequest().body).object().value("enabled").toBool(), true);
        await(s.f->store->setRoutineEnabled("r1", true));
        QCOMPARE(s.f->store->routines().size(), 1); // replaced

        // The server's text already ends in a full stop and the message shows just one before the
        // advice. In routineLoads "missing" comes without one and gets it added.
        s.server.setReply("PUT", "/api/routines/r1", Reply::error(404, QStringLiteral("No such routine.")));
        QVERIFY(thrown<ServerError>([&] { await(s.f->store->setRoutineEnabled("r1", false)); }));
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>("Could not switch the routine: No such routine. Check that the server runs on the "
                                   "computer, then try again."));
    }

    void routineLoads()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.server.setReply("GET", "/api/routines/r1/files", Reply::error(404, QStringLiteral("missing")));
        s.server.setReply("GET", "/api/routines/r1/runs", Reply::error(404, QStringLiteral("missing")));
        // Returns an optional task. When a load is due, the state turns to loading as part of this
        // call, before the task is awaited; when none is due, the optional is empty.
        auto files = s.f->store->startRoutineFilesLoad("r1");
        QVERIFY(files);
        QCOMPARE(s.f->store->routineFileLoads().value("r1").kind, RoutineFilesLoad::Kind::loading);
        await(std::move(*files));
        // The state keeps the server's bare text, "missing", without prefix or advice.
        QCOMPARE(s.f->store->routineFileLoads().value("r1"), RoutineFilesLoad::failedState("missing"));
        QVERIFY(!s.f->store->lastError()); // the file list shows only its own state

        // A failed load is not retried without force.
        QVERIFY(!s.f->store->startRoutineFilesLoad("r1"));
        s.server.setReply(
            "GET", "/api/routines/r1/files", jsonReply(R"({"files":[{"name":"gate.sh","size":3,"isGate":true}]})"));
        // Passing true forces a new load despite the stored failure, and the loading state
        // replaces the failed one at once.
        auto forced = s.f->store->startRoutineFilesLoad("r1", true);
        QVERIFY(forced);
        QCOMPARE(s.f->store->routineFileLoads().value("r1").kind, RoutineFilesLoad::Kind::loading);
        await(std::move(*forced));
        QCOMPARE(s.f->store->routineFileLoads().value("r1").items.first().name, QStringLiteral("gate.sh"));
        // Removes the entry altogether, so the routine is back to having no load state, which
        // differs from an empty or failed load.
        s.f->store->clearRoutineFiles("r1");
        QVERIFY(!s.f->store->routineFileLoads().contains("r1"));

        // The run list shows the banner as well.
        auto runs = s.f->store->startRoutineRunsLoad("r1");
        QVERIFY(runs);
        await(std::move(*runs));
        // Same failure, reported twice: the bare text in the load state, and the full sentence
        // with prefix and advice in lastError().
        QCOMPARE(s.f->store->routineRunLoads().value("r1"), RoutineRunsLoad::failedState("missing"));
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>(
                "Could not load the routine's runs: missing. Check that the server runs on the computer, then try again."));
    }

    // ------------------------------------------------------------ archive, delete, restore

    void archiveNotices_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // An empty title column means the sample's own title is kept, which is "Session a" for the
        // id "a".
        QTest::newRow("one known") << QStringList { "a" } << QString() << QStringLiteral("Archived \"Session a\"");
        // U+202E reverses the direction of the text after it. The notice has to show it as the
        // visible marker ⟨U+202E⟩, so that a title cannot rearrange how the notice reads.
        QTest::newRow("override marked") << QStringList { "a" } << QStringLiteral("\u202Egnitset")
                                         << QStringLiteral("Archived \"\u27E8U+202E\u27E9gnitset\"");
        QTest::newRow("three") << QStringList { "a", "b", "c" } << QString() << QStringLiteral("Archived 3 sessions");
        // The id "zz" is in no list, so there is no title to quote and the notice uses the
        // counting form even for one session. The request is sent all the same.
        QTest::newRow("one unknown") << QStringList { "zz" } << QString() << QStringLiteral("Archived 1 sessions");
    }
    void archiveNotices()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ServerStore s;
        QVERIFY(s.listening);
        SessionInfo a = sampleInfo("a");
        if (!title.isEmpty())
            a.title = title;
        s.list({ a, sampleInfo("b"), sampleInfo("c") });
        // The result lists the ids that were archived, here all of them, and each id takes one
        // request of its own.
        QCOMPARE(await(s.f->store->archiveSessions(ids)), ids);
        QCOMPARE(s.server.requests().size(), ids.size());
        QCOMPARE(s.targets().first(), QStringLiteral("POST /api/sessions/%1/archive").arg(ids.first()));
        QCOMPARE(s.notice()->message, text);
        QCOMPARE(s.notice()->level, NoticeLevel::info);
        QCOMPARE(s.notice()->kind, std::optional<NoticeKind>(NoticeKind::archived));
    }

    void archiveUndoWalksEveryId()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.list({ sampleInfo("a"), sampleInfo("b") });
        await(s.f->store->archiveSessions({ "a", "b" }));
        s.f->clock.advance(7999); // still on screen
        s.server.clearRequests();
        // The first of the two steps fails, so the request for "b" shows that the undo goes on
        // after an error.
        s.failing.insert("POST /api/sessions/a/unarchive");
        QVERIFY(s.f->store->undoNotice());
        // undoNotice() only says whether an undo was started; its requests follow later, so the
        // test has to wait for them.
        QVERIFY(TestSessionServer::waitFor([&] { return s.server.requests().size() == 2; }));
        QCOMPARE(s.targets(), (QStringList { "POST /api/sessions/a/unarchive", "POST /api/sessions/b/unarchive" }));
        // Each failed step reports itself.
        QVERIFY(TestSessionServer::waitFor([&] { return s.notice().has_value(); }));
        QCOMPARE(s.notice()->message,
            QStringLiteral(
                "Could not unarchive the session: gone. Check that the server runs on the computer, then try again."));
    }

    // The folder's only live session: once the server lists it archived the
    // folder has none left, and the undo still unarchives it, also after its
    // notice has left the screen.
    void archiveUndoOfAFoldersOnlySession()
    {
        ServerStore s;
        QVERIFY(s.listening);
        SessionInfo only = sampleInfo("only");
        only.cwd = QStringLiteral("/home/u/notes");
        s.list({ only, sampleInfo("b") });
        QCOMPARE(await(s.f->store->archiveSessions({ "only" })), QStringList { "only" });
        // Plays the server's confirmation: the same session comes back in the next list, now
        // archived.
        only.archivedAt = 7;
        s.list({ only, sampleInfo("b") });
        // Exactly the display time, so the notice is off screen. The undo is kept separately from
        // what is displayed and still works.
        s.f->clock.advance(8000);
        QVERIFY(!s.notice());
        s.server.clearRequests();
        QVERIFY(s.f->store->undoNotice());
        QVERIFY(TestSessionServer::waitFor([&] { return s.server.requests().size() == 1; }));
        QCOMPARE(s.targets(), QStringList { "POST /api/sessions/only/unarchive" });
        QVERIFY(!s.notice()); // no failure to report
    }

    void archiveWithAFailureStillOffersUndo()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.list({ sampleInfo("a"), sampleInfo("b"), sampleInfo("c") });
        // The middle id fails, which shows that the loop carries on to "c" and that the returned
        // ids keep the order asked for.
        s.failing.insert("POST /api/sessions/b/archive");
        QCOMPARE(await(s.f->store->archiveSessions({ "a", "b", "c" })), (QStringList { "a", "c" }));
        // One failure is enough to raise the notice to error level, even though two of three
        // sessions were archived. The single message covers both parts, and its undo covers only
        // "a" and "c".
        QCOMPARE(s.notice()->level, NoticeLevel::error);
        QCOMPARE(s.notice()->message,
            QStringLiteral("Archived 2 sessions. Could not archive 1 session: gone. Check that the server runs on the "
                           "computer, then try again."));
        s.server.clearRequests();
        QVERIFY(s.f->store->undoNotice());
        QVERIFY(TestSessionServer::waitFor([&] { return s.server.requests().size() == 2; }));
        QCOMPARE(s.targets(), (QStringList { "POST /api/sessions/a/unarchive", "POST /api/sessions/c/unarchive" }));

        // When every id fails there is nothing to undo.
        s.failing = { "POST /api/sessions/a/archive" };
        QVERIFY(await(s.f->store->archiveSessions({ "a" })).isEmpty());
        QCOMPARE(s.notice()->message,
            QStringLiteral(
                "Could not archive the session: gone. Check that the server runs on the computer, then try again."));
        QVERIFY(!s.notice()->action);
    }

    void deleteSkipsLiveSessionsAndUndoExpires()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // Three kinds of session: "wa" may be deleted because it is archived, although it is
        // working; "e" because it has ended, although it is not archived; "live" is neither and is
        // skipped.
        SessionInfo workingArchived = archivedInfo("wa");
        workingArchived.status = SessionStatus::working;
        SessionInfo ended = sampleInfo("e");
        ended.status = SessionStatus::ended;
        s.list({ sampleInfo("live"), workingArchived, ended });
        // state() creates the local state for the id, while existingState() only looks it up.
        // Without this line the later check that "e" was forgotten would pass for no reason.
        s.f->store->state("e");

        // A live, unarchived session alone: nothing at all.
        QVERIFY(await(s.f->store->deleteSessions({ "live" })).isEmpty());
        QVERIFY(s.server.requests().isEmpty());
        QVERIFY(!s.notice());

        // "live" is left out without an error: it is missing from the result and the requests, and
        // the notice counts 2.
        QCOMPARE(await(s.f->store->deleteSessions({ "live", "wa", "e" })), (QStringList { "wa", "e" }));
        QCOMPARE(s.targets(), (QStringList { "DELETE /api/sessions/wa", "DELETE /api/sessions/e" }));
        QCOMPARE(s.notice()->message, QStringLiteral("Deleted 2 sessions"));
        QCOMPARE(s.notice()->kind, std::optional<NoticeKind>(NoticeKind::deleted));
        QVERIFY(!s.f->store->existingState("e")); // forgotten locally

        // The undo restores both in one call; a short count is reported.
        s.server.clearRequests();
        // Two ids are asked for and the server reports 1, so the undo reports 2 - 1 = 1 session it
        // could not restore.
        s.restored = 1;
        QVERIFY(s.f->store->undoNotice());
        // Waits for the error level, since the request goes out before its reply has been turned
        // into a notice.
        QVERIFY(TestSessionServer::waitFor([&] { return s.notice() && s.notice()->level == NoticeLevel::error; }));
        QCOMPARE(s.targets(), QStringList { "POST /api/sessions/restore" });
        QCOMPARE(QJsonDocument::fromJson(s.server.lastRequest().body).object().value("ids").toArray(),
            (QJsonArray { "wa", "e" }));
        QCOMPARE(s.notice()->message, QStringLiteral("Could not restore 1 session"));

        // A delete's undo lasts 600 s.
        QCOMPARE(await(s.f->store->deleteSessions({ "wa" })), QStringList { "wa" });
        // 599,999 ms is one short of 600 s, and the undo is still on offer long after the 8 s
        // display time. One more millisecond ends it.
        s.f->clock.advance(599'999);
        QVERIFY(s.f->store->lastUndoableNotice());
        s.f->clock.advance(1);
        QVERIFY(!s.f->store->undoNotice());
    }

    void deleteWithAFailureStillOffersUndo()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.list({ archivedInfo("a"), archivedInfo("b") });
        s.f->store->state("a");
        s.f->store->state("b");
        // Only the deletion of "b" fails. Local state must go for "a" alone: forgetting "b" as
        // well would lose data for a session the server still has.
        s.failing.insert("DELETE /api/sessions/b");
        QCOMPARE(await(s.f->store->deleteSessions({ "a", "b" })), QStringList { "a" });
        QVERIFY(!s.f->store->existingState("a"));
        QVERIFY(s.f->store->existingState("b"));
        QCOMPARE(s.notice()->level, NoticeLevel::error);
        QCOMPARE(s.notice()->message,
            QStringLiteral("Deleted \"Session a\". Could not delete 1 session: gone. Check that the server runs on the "
                           "computer, then try again."));
        s.server.clearRequests();
        // Matches the one id in the undo, so this restore is complete and leaves no shortfall to
        // report.
        s.restored = 1;
        QVERIFY(s.f->store->undoNotice());
        QVERIFY(TestSessionServer::waitFor([&] { return s.server.requests().size() == 1; }));
        QCOMPARE(
            QJsonDocument::fromJson(s.server.lastRequest().body).object().value("ids").toArray(), QJsonArray { "a" });
        // The partial undo keeps the deletion's lifetime.
        QCOMPARE(await(s.f->store->deleteSessions({ "b" })), QStringList {});
        s.failing.clear();
        QCOMPARE(await(s.f->store->deleteSessions({ "b" })), QStringList { "b" });
        s.f->clock.advance(600'000);
        QVERIFY(!s.f->store->undoNotice());
    }

    void deleteArchived()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // None listed: the server is still asked; nothing shown.
        await(s.f->store->deleteArchived());
        QCOMPARE(s.targets(), QStringList { "POST /api/sessions/delete-archived" });
        QVERIFY(!s.notice());

        // Two archived sessions in different folders and one that is not archived. The bulk delete
        // must count 2 and leave "c" out.
        s.list({ archivedInfo("a"), archivedInfo("b", "/other"), sampleInfo("c") });
        s.f->store->state("a");
        s.failing.insert("POST /api/sessions/delete-archived");
        await(s.f->store->deleteArchived());
        // After a failed bulk call the local state is kept; the successful call below is what
        // drops it.
        QVERIFY(s.f->store->existingState("a"));
        QCOMPARE(s.notice()->message,
            QStringLiteral("Could not delete the archived sessions: gone. Check that the server runs on the computer, then "
                           "try again."));
        s.failing.clear();
        await(s.f->store->deleteArchived());
        QVERIFY(!s.f->store->existingState("a"));
        QCOMPARE(s.notice()->message, QStringLiteral("Deleted 2 archived sessions"));
        QCOMPARE(s.notice()->kind, std::optional<NoticeKind>(NoticeKind::deletedArchived));

        // One folder: only its archived sessions, one call each.
        s.server.clearRequests();
        // No archived session has this folder, so there is nothing to send. This differs from the
        // call without a folder, which asks the server even when none is listed.
        await(s.f->store->deleteArchived(QStringLiteral("/nowhere")));
        QVERIFY(s.server.requests().isEmpty());
        // With a folder given, the store uses the ordinary DELETE for each session instead of the
        // bulk path, and the notice still uses the wording for archived sessions.
        await(s.f->store->deleteArchived(QStringLiteral("/other")));
        QCOMPARE(s.targets(), QStringList { "DELETE /api/sessions/b" });
        QCOMPARE(s.notice()->message, QStringLiteral("Deleted 1 archived sessions"));
        s.server.clearRequests();
        s.restored = 1;
        QVERIFY(s.f->store->undoNotice());
        QVERIFY(TestSessionServer::waitFor([&] { return s.server.requests().size() == 1; }));
        QCOMPARE(s.targets(), QStringList { "POST /api/sessions/restore" });
    }

    void removingAFolderFromTheSidebar()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // The space in the path shows that the folder travels unchanged in the JSON body.
        await(s.f->store->removeFromSidebar(QStringLiteral("/a b")));
        QCOMPARE(QJsonDocument::fromJson(s.server.lastRequest().body).object().value("cwd").toString(),
            QStringLiteral("/a b"));
        QVERIFY(!s.f->store->lastError());
        s.failing.insert("POST /api/sidebar/remove-folder");
        // Unlike a failed start, this failure is not thrown: the await returns normally and the
        // message is found in lastError().
        await(s.f->store->removeFromSidebar(QStringLiteral("/a b")));
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>("Could not remove the folder from the sidebar: gone. Check that the server runs on "
                                   "the computer, then try again."));

        // Read-only: no call for any of the actions.
        s.f->goOffline();
        s.server.clearRequests();
        // While offline each action returns its empty value, an empty list or 0, and none throws.
        // The single request check at the end covers all five calls.
        await(s.f->store->removeFromSidebar(QStringLiteral("/a")));
        QVERIFY(await(s.f->store->archiveSessions({ "a" })).isEmpty());
        QVERIFY(await(s.f->store->deleteSessions({ "a" })).isEmpty());
        QCOMPARE(await(s.f->store->restoreSessions({ "a" })), 0);
        await(s.f->store->deleteArchived());
        QVERIFY(s.server.requests().isEmpty());
    }
};

// The .moc include has to follow the class: Q_OBJECT is used in a .cpp file, so the generated code
// must be compiled here, where the full class definition is visible.
HALVERY_TEST(AppStoreServerActionsTest);
#include "tst_appstoreserveractions.moc"
