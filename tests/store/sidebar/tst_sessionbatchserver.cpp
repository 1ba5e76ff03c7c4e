// Batch archive and unarchive, and opening a folder, against the loopback
// session server: a repeated press sends no second request, a failed
// unarchive does not stop the next one, and the open request's body.

#include "SidebarSamples.h"
#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/app/SessionActions.h"
#include "store/composer/CompactRuns.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/sidebar/FolderEditor.h"
#include "store/sidebar/SessionBatchActions.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::sidebar;

using Reply = TestSessionServer::Reply;

namespace {

// Joins two channels: session lists arrive through the scripted source, while archive, unarchive
// and open requests go over HTTP to the loopback server, which records them.
struct ServerStore
{
    // The server listens first because the client is built from its address. Whether that worked
    // is only stored here; a QVERIFY in a constructor would return from it without stopping the
    // test, so each test checks the flag itself.
    ServerStore()
    {
        listening = server.listen();
        client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        AppStore::Config config;
        config.api = client;
        config.noticeDisplayDurationMs = 8000;
        f = std::make_unique<StoreFixture>(config);
        f->windows.add(&window);
        f->store->start();
        f->goOnline();
        // The set of failing requests is looked up on each request, so a test can make a path fail
        // between two calls. The key is the method, a space and the path, such as "POST
        // /api/folders/open".
        server.setHandler([this](const TestSessionServer::Request &r) -> std::optional<Reply> {
            if (failing.contains(r.method + ' ' + r.path))
                return Reply::error(404, QStringLiteral("gone"));
            return Reply::json(QJsonObject { { "ok", true } });
        });
        QList<SessionInfo> sessions;
        // The time comes from the letter's code: a is 97 and gets 903, b gets 902 and c gets 901,
        // so the three sort newest first in that order.
        for (const QString id : { "a", "b", "c" })
            sessions.append(live(id, QStringLiteral("/p"), 1000 - id.at(0).unicode()));
        // These two start out archived, which gives the unarchive test sessions it can act on.
        SessionInfo d = archived(QStringLiteral("d"), QStringLiteral("/p"), 5);
        SessionInfo e = archived(QStringLiteral("e"), QStringLiteral("/p"), 6);
        f->source.yield(ServerToApp { ServerToApp::Sessions { sessions + QList<SessionInfo> { d, e } } });
        f->drain();
    }
    // Lists the requests in the order they were recorded, in the same form as the failing set, so
    // tests can check both the count and the sequence.
    QStringList targets() const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out.append(QString::fromUtf8(r.method + ' ' + r.path));
        return out;
    }
    // Dereferences each lookup, so the ids must already be in the store.
    QList<SessionInfo> infos(const QStringList &ids) const
    {
        QList<SessionInfo> out;
        for (const QString &id : ids)
            out.append(*f->store->session(id));
        return out;
    }

    TestSessionServer server;
    bool listening = false;
    VirtualClock httpClock;
    std::shared_ptr<ServerClient> client;
    ShellState window;
    // Declared after the window and the client it uses, so the store goes away before either of
    // them.
    std::unique_ptr<StoreFixture> f;
    QSet<QByteArray> failing;
};

} // namespace

class SessionBatchServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both presses are started before either is awaited, so the second one runs while the first is
    // still waiting for the server.
    void repeatedArchiveSendsOnce()
    {
        ServerStore s;
        QVERIFY(s.listening);
        s.f->store->select(QStringLiteral("a"), s.window);
        // Taken once, before anything is archived, so both presses carry the same sessions and
        // only the in-flight check can hold the second one back.
        const QList<SessionInfo> batch = s.infos({ "a", "b" });
        QCoro::Task<void> first = archiveSessions(batch, s.f->store.get(), &s.window);
        QCoro::Task<void> second = archiveSessions(batch, s.f->store.get(), &s.window);
        await(std::move(second));
        await(std::move(first));
        // One request per session, in batch order. Without the check, a and b would each appear
        // twice.
        QCOMPARE(s.targets(), QStringList({ "POST /api/sessions/a/archive", "POST /api/sessions/b/archive" }));
        QVERIFY(s.f->store->notices().notice());
        QCOMPARE(s.f->store->notices().notice()->kind, std::optional<NoticeKind>(NoticeKind::archived));

        // A single session pressed twice (menu, then the lifecycle button).
        s.server.clearRequests();
        // Copied out of the store, so the value stays usable while the archive changes the stored
        // session.
        const SessionInfo c = *s.f->store->session(QStringLiteral("c"));
        // Goes through the single-session path, then the batch path for the same id. One request
        // in total shows that both consult the same in-flight record.
        QCoro::Task<void> one = SessionActions::archiveSessionFromApp(c, s.f->store.get(), &s.window, true);
        QCoro::Task<void> two = archiveSessions({ c }, s.f->store.get(), &s.window);
        await(std::move(two));
        await(std::move(one));
        QCOMPARE(s.targets(), QStringList { "POST /api/sessions/c/archive" });
        // The mark has to be gone once the work is done, or a later archive of c would be ignored.
        QVERIFY(!SessionBatchInFlight::contains(*s.f->store, QStringLiteral("c")));
    }

    void unarchiveGoesOnAfterAFailure()
    {
        ServerStore s;
        QVERIFY(s.listening);
        // Only the first of the two fails, so the request for e shows that the loop went on.
        s.failing.insert("POST /api/sessions/d/unarchive");
        await(SessionActions::unarchiveSessions({ "d", "e" }, s.f->store.get()));
        QCOMPARE(s.targets(), QStringList({ "POST /api/sessions/d/unarchive", "POST /api/sessions/e/unarchive" }));
        QVERIFY(s.f->store->notices().notice());
        // The failure of d must still reach the user, even though e went through after it.
        QCOMPARE(s.f->store->notices().notice()->level, NoticeLevel::error);
    }

    void openFolderInEditor()
    {
        ServerStore s;
        QVERIFY(s.listening);
        await(FolderEditorActions::open(QStringLiteral("/work/proj"), FolderEditor::vscode, s.f->store.get()));
        QCOMPARE(s.targets(), QStringList { "POST /api/folders/open" });
        const QJsonObject body = QJsonDocument::fromJson(s.server.lastRequest().body).object();
        // Compares the whole object, so an extra or missing field in the request fails the test as
        // well.
        QCOMPARE(body, (QJsonObject { { "path", "/work/proj" }, { "editor", "vscode" } }));
        QVERIFY(!s.f->store->lastError());

        // The same path succeeded above and now answers 404. The server's own text, "gone", has to
        // end up in the store's error.
        s.failing.insert("POST /api/folders/open");
        await(FolderEditorActions::open(QStringLiteral("/work/proj"), FolderEditor::zed, s.f->store.get()));
        QVERIFY(s.f->store->lastError());
        QVERIFY(s.f->store->lastError()->contains(QStringLiteral("gone")));

        // No workspace calls: the stand-in's message.
        s.f->store->setWorkspaceAPI(std::make_shared<MissingWorkspaceAPI>());
        await(FolderEditorActions::open(QStringLiteral("/work/proj"), FolderEditor::finder, s.f->store.get()));
        QCOMPARE(s.f->store->lastError(), std::optional<QString>(QStringLiteral("Opening folders is not available")));
    }

    // The server answers an open of a folder that is gone as any other and
    // opens nothing: when its sessions there say the folder is gone, the
    // user is told (before, nothing happened at all).
    void openingAFolderThatIsGoneSaysSo_data()
    {
        QTest::addColumn<bool>("secondKnowsIt");
        QTest::newRow("every session there says it is gone") << false;
        QTest::newRow("a session there still has it") << true;
    }
    // Two ended sessions share one folder. The error is expected only if none of the sessions
    // there leaves the folder's state open.
    void openingAFolderThatIsGoneSaysSo()
    {
        QFETCH(bool, secondKnowsIt);
        ServerStore s;
        QVERIFY(s.listening);
        const QString gone = QStringLiteral("/work/gone");
        SessionInfo first = live(QStringLiteral("g1"), gone, 20);
        // The sample starts as live, so the status is changed by hand to give an ended session
        // with a missing folder.
        first.status = SessionStatus::ended;
        first.folderMissing = true;
        SessionInfo second = live(QStringLiteral("g2"), gone, 21);
        second.status = SessionStatus::ended;
        // An empty value means the session has not said the folder is missing, which is enough to
        // keep the store quiet.
        second.folderMissing = secondKnowsIt ? std::nullopt : std::optional<bool>(true);
        // Starts from the sessions already listed, so the ones in /p are still there for the last
        // check.
        QList<SessionInfo> listed = s.f->store->sessions();
        listed << first << second;
        s.f->source.yield(ServerToApp { ServerToApp::Sessions { listed } });
        s.f->drain();
        await(FolderEditorActions::open(gone, FolderEditor::finder, s.f->store.get()));
        QCOMPARE(s.targets(), QStringList { "POST /api/folders/open" }); // the server is still asked
        if (secondKnowsIt) {
            QCOMPARE(s.f->store->lastError(), std::nullopt);
            return;
        }
        // The server answered ok, so this message can only come from what the sessions say, not
        // from a failed request.
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>(QStringLiteral("Folder /work/gone no longer exists on the computer")));
        // Another folder of the same server opens without a word.
        s.f->store->clearError();
        // The old error was cleared first, so an empty error here shows that this open set none:
        // missing folders are matched by path, not for the server as a whole.
        await(FolderEditorActions::open(QStringLiteral("/p"), FolderEditor::finder, s.f->store.get()));
        QCOMPARE(s.f->store->lastError(), std::nullopt);
    }
};

// As a Q_OBJECT class in a .cpp file, it needs the .moc include that follows.
HALVERY_TEST(SessionBatchServerTest);

#include "tst_sessionbatchserver.moc"
