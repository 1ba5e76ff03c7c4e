// The models behind the folder page of the new-session sheet, against a
// session server on loopback: the folder defaults keyed by the picked path,
// the folder's agents and their caption, and the past sessions with their
// filter, loads and resumes.

#include "NewSessionServer.h"
#include "store/composer/MentionSource.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/newsession/FolderDefaultsModel.h"
#include "store/newsession/PastSessionsModel.h"
#include "store/newsession/StoreWorkspace.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// What an agent caption shows.
std::optional<QString> shownCaption(const std::optional<MarkedText> &caption)
{
    // Keeps a missing caption apart from one with empty text, since the tests below expect both.
    return caption ? std::optional<QString>(caption->shown()) : std::nullopt;
}

QJsonObject agent(const QString &name, const QString &description = QString())
{
    return QJsonObject { { "name", name }, { "description", description }, { "source", "project" } };
}

QJsonObject pastSession(const QString &id, const QString &title, bool isOpen = false, bool isApp = true)
{
    return QJsonObject { { "sessionId", id }, { "title", title }, { "updatedAt", 1.7e12 }, { "isOpen", isOpen },
        { "isApp", isApp } };
}

// Lets answers already on their way land (real time, for I/O only).
void settle(const std::function<bool()> &until = [] { return false; })
{
    // With the default condition, which is never true, this waits out the whole limit. That is how
    // the tests give an unwanted answer or request the time to show up before they check that it
    // did not.
    TestSessionServer::waitFor(until, 150);
}

// Counts by path alone, whatever the method or folder, and includes requests that are held and
// never answered.
qsizetype requestsTo(const NewSessionServer &s, const QByteArray &path)
{
    qsizetype n = 0;
    for (const auto &r : s.server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

} // namespace

// Each test makes its own server and model, so nothing carries over between them. A load is begun
// with start(), which lets the test look at the model while the request is open, and is then run
// to its end with result(). await() is used where the time in between is of no interest.
class FolderPageModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Folder A, then B before A answers: nothing shows at once, A's answer
    // is dropped and the key stays until B's load finishes. Launch defaults
    // win over the folder's options.
    void defaultsFollowThePickedFolder()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.options.insert("/a", QJsonObject { { "model", "haiku" } });
        // Holding /b keeps its load open for good, so the state seen after the answer for /a can
        // only come from how the model treats that answer.
        s.heldCalls.insert("GET /api/folders/options /b");
        s.options.insert("/c",
            QJsonObject { { "model", "haiku" }, { "effort", "ultra" },
                { "launchDefaults",
                    QJsonObject { { "model", "x-sonnet-4-5-20250101" }, { "permissionMode", "default" } } } });
        FolderDefaultsModel m;
        const auto ws = workspaceOf(s.store());
        m.setPath(QStringLiteral("/a"), ws);
        m.setPath(QStringLiteral("/b"), ws);
        QVERIFY(!m.folderLaunch());
        QVERIFY(m.isLoading());
        // Both requests must have gone out before the wait below means anything: the one for /a is
        // not called back, its answer has to be ignored when it comes.
        QVERIFY(TestSessionServer::waitFor([&] { return requestsTo(s, "/api/folders/options") == 2; }));
        settle();
        QVERIFY(!m.folderLaunch());
        QVERIFY(!m.loadedFolderPath());
        QVERIFY(m.isLoading());

        m.setPath(QStringLiteral("/c"), ws);
        QVERIFY(TestSessionServer::waitFor([&] { return !m.isLoading(); }));
        QCOMPARE(m.loadedFolderPath(), std::optional<QString>(QStringLiteral("/c")));
        // The folder itself says haiku, but its launch defaults name a model and win. In
        // x-sonnet-4-5-20250101 the 4 and 5 make the version, and the long date part is left out.
        QCOMPARE(m.defaultModel({}), std::optional<QString>(QStringLiteral("Sonnet 4.5")));
        QCOMPARE(m.defaultPermissionMode(), std::optional<PermissionMode>(PermissionMode::default_));
        // The launch defaults have no effort, so the folder's own value is used. "ultra" is no
        // known level and arrives as unknown rather than as nothing.
        QCOMPARE(m.defaultEffort(), std::optional<EffortLevel>(EffortLevel::unknown));

        // The same folder again: nothing is asked.
        const qsizetype asked = requestsTo(s, "/api/folders/options");
        m.setPath(QStringLiteral("/c"), ws);
        settle();
        QCOMPARE(requestsTo(s, "/api/folders/options"), asked);
    }

    // A failed load shows no defaults and ends the loading.
    void failedDefaults()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.failing.insert("GET /api/folders/options");
        FolderDefaultsModel m;
        m.setPath(QStringLiteral("/a"), workspaceOf(s.store()));
        QVERIFY(TestSessionServer::waitFor([&] { return !m.isLoading(); }));
        QVERIFY(!m.folderLaunch());
        QCOMPARE(m.defaultModel({}), std::optional<QString>());
        // The path counts as loaded after a failure too, so loadedFolderPath() says that the load
        // for it has ended, not that there are defaults.
        QCOMPARE(m.loadedFolderPath(), std::optional<QString>(QStringLiteral("/a")));
    }

    // A reload after a save keeps the defaults shown and never loads; one
    // that answers after another folder was picked writes nothing.
    void reloadAfterSave()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.options.insert("/a", QJsonObject { { "model", "haiku" } });
        FolderDefaultsModel m;
        const auto ws = workspaceOf(s.store());
        m.setPath(QStringLiteral("/a"), ws);
        QVERIFY(TestSessionServer::waitFor([&] { return m.folderLaunch().has_value(); }));
        // The scripted answer changes before the reload starts. Haiku below is therefore the value
        // kept from the first load, and Opus can only come from the second.
        s.options.insert("/a", QJsonObject { { "model", "opus" } });
        Started<void> reload = start(m.reload(ws, QStringLiteral("/a")));
        QCOMPARE(m.defaultModel({}), std::optional<QString>(QStringLiteral("Haiku")));
        QVERIFY(!m.isLoading());
        result(reload);
        QCOMPARE(m.defaultModel({}), std::optional<QString>(QStringLiteral("Opus")));

        // With /b held, the only answer that can still land is the reload of /a. Picking /b has
        // already cleared the defaults, so any value found afterwards would have been written by
        // the late reload.
        s.heldCalls.insert("GET /api/folders/options /b");
        Started<void> late = start(m.reload(ws, QStringLiteral("/a")));
        m.setPath(QStringLiteral("/b"), ws);
        // The reload still runs to its end without an error although its folder is no longer
        // picked. It just leaves the model alone.
        result(late);
        QVERIFY(!m.folderLaunch());
        QVERIFY(m.isLoading());
    }

    // The cache shows at once; the listing replaces it and fills the cache;
    // a failed listing keeps shown agents and has no error.
    void agentsFromCacheAndServer()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        // The mention source belongs to the store and keeps agents by folder. The model reads it
        // before it asks the server and writes the listing back, which the size of 2 below shows.
        MentionSource &mentions = s.store().mentions();
        mentions.storeAgents(
            { AgentEntry { QStringLiteral("cached"), QString(), std::nullopt, std::nullopt } }, QStringLiteral("/a"));
        s.agents.insert("/a", QJsonArray { agent("reviewer", "Reviews"), agent("blank") });
        FolderAgentsModel m;
        const auto ws = workspaceOf(s.store());
        // Nothing has been answered at this point, so the single agent shown comes from the cache
        // while the request is still open.
        Started<void> load = start(m.load(ws, QStringLiteral("/a"), &mentions));
        QCOMPARE(m.agents().size(), 1);
        QVERIFY(m.isLoading());
        // Agents shown: no "Looking for agents…".
        QCOMPARE(shownCaption(m.caption(std::nullopt)), std::optional<QString>());
        result(load);
        QCOMPARE(m.agents().size(), 2);
        QCOMPARE(mentions.agentsByFolder().value("/a").size(), 2);
        QCOMPARE(
            shownCaption(m.caption(QStringLiteral("reviewer"))), std::optional<QString>(QStringLiteral("Reviews")));
        // A listed agent without a description has a caption with empty text, while a name that is
        // not in the list has no caption at all.
        QCOMPARE(shownCaption(m.caption(QStringLiteral("blank"))), std::optional<QString>(QString()));
        QCOMPARE(shownCaption(m.caption(QStringLiteral("elsewhere"))), std::optional<QString>());

        // This load fails with two agents already on show. The error stays unset because there is
        // still a list to offer. With nothing to show, the failure becomes the caption, as the
        // "failed" row of the next test has it.
        s.failing.insert("GET /api/folders/agents");
        await(m.load(ws, QStringLiteral("/a"), &mentions));
        QCOMPARE(m.agents().size(), 2);
        QVERIFY(!m.errorMessage());
        QVERIFY(!m.isLoading());
    }

    // The column loading is the caption while the request is open, and loaded the one after it
    // ends. An unset value means that no caption is expected.
    void agentCaption_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QJsonArray>("listed");
        QTest::addColumn<std::optional<QString>>("loading");
        QTest::addColumn<std::optional<QString>>("loaded");
        // The server answers with the text "broken", yet the caption names only the status: the
        // text of a 500 is not passed on to the user.
        QTest::newRow("failed") << true << QJsonArray() << std::optional<QString>("Looking for agents…")
                                << std::optional<QString>(
                                       "Could not list the agents: The server had a problem (500). Try again.");
        QTest::newRow("none listed") << false << QJsonArray() << std::optional<QString>("Looking for agents…")
                                     << std::optional<QString>("No agents for this folder");
        QTest::newRow("listed") << false << QJsonArray { agent("a") } << std::optional<QString>("Looking for agents…")
                                << std::optional<QString>();
    }
    void agentCaption()
    {
        QFETCH(bool, fails);
        QFETCH(QJsonArray, listed);
        QFETCH(std::optional<QString>, loading);
        QFETCH(std::optional<QString>, loaded);
        NewSessionServer s;
        QVERIFY(s.listening);
        if (fails)
            s.failing.insert("GET /api/folders/agents");
        s.agents.insert("/a", listed);
        FolderAgentsModel m;
        // Nothing was stored in this store's mention source, so the load begins without agents and
        // the looking caption can appear.
        Started<void> load = start(m.load(workspaceOf(s.store()), QStringLiteral("/a"), &s.store().mentions()));
        QCOMPARE(shownCaption(m.caption(std::nullopt)), loading);
        result(load);
        QCOMPARE(shownCaption(m.caption(std::nullopt)), loaded);
    }

    // A superseded load writes nothing; a cancelled one leaves no loading.
    void agentsSupersededAndCancelled()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.agents.insert("/a", QJsonArray { agent("from-a") });
        s.agents.insert("/b", QJsonArray { agent("from-b") });
        FolderAgentsModel m;
        const auto ws = workspaceOf(s.store());
        // Without a mention source there is no cache to show first, so the agents seen here come
        // from the server alone.
        Started<void> a = start(m.load(ws, QStringLiteral("/a"), nullptr));
        Started<void> b = start(m.load(ws, QStringLiteral("/b"), nullptr));
        // The older load is finished first and the newer one after it, and both end normally. Only
        // the newer one may write, whichever of the two answers first.
        result(a);
        result(b);
        QCOMPARE(m.agents().size(), 1);
        QCOMPARE(m.agents().first().name, QStringLiteral("from-b"));

        s.heldCalls.insert("GET /api/folders/agents /c");
        // The call for /c is never answered, so this load is not waited for. The agents of /b go
        // away at once, and it is cancel() that ends the loading.
        start(m.load(ws, QStringLiteral("/c"), nullptr));
        QVERIFY(m.isLoading());
        QVERIFY(m.agents().isEmpty());
        m.cancel();
        QVERIFY(!m.isLoading());
    }

    // Loading until the answer; the filter matches titles only, ignoring
    // case and diacritics.
    void pastSessionsFilter()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.past.insert("/a", QJsonArray { pastSession("id-cafe", "Fix the Café menu"), pastSession("s2", "Tests") });
        PastSessionsModel m;
        Started<void> load = start(m.load(workspaceOf(s.store()), QStringLiteral("/a")));
        QVERIFY(m.isLoading());
        // Before the first answer there is no list at all, which differs from an empty list: the
        // one means not known yet, the other that nothing matched.
        QCOMPARE(m.sessions(QString()), std::optional<QList<PastSession>>());
        result(load);
        QVERIFY(!m.isLoading());
        QCOMPARE(m.sessions(QString())->size(), 2);
        // "CAFE" finds "Fix the Café menu" because case and accents are both ignored. The next
        // query equals a session id, and that finds nothing.
        QCOMPARE(m.sessions(QStringLiteral("CAFE"))->size(), 1);
        QCOMPARE(m.sessions(QStringLiteral("id-cafe"))->size(), 0);
        QCOMPARE(m.sessions(QStringLiteral("tests"))->first().sessionId, QStringLiteral("s2"));
    }

    // A load for a folder left before it answers writes nothing.
    void pastSessionsOfALeftFolder()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.past.insert("/a", QJsonArray { pastSession("a1", "From A") });
        s.heldCalls.insert("GET /api/folders/sessions /b");
        PastSessionsModel m;
        const auto ws = workspaceOf(s.store());
        Started<void> a = start(m.load(ws, QStringLiteral("/a")));
        // /b is held, so the model must still be loading after the answer for /a has come and been
        // dropped.
        start(m.load(ws, QStringLiteral("/b")));
        result(a);
        QVERIFY(m.isLoading());
        QVERIFY(!m.sessions());
    }

    // A resume while the sheet is up parks the new session; the request
    // carries the folder and the past id only.
    void resumeWhileTheSheetIsUp()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.past.insert("/a", QJsonArray { pastSession("past-1", "Old work") });
        s.shell.setIsNewSessionSheetUp(true);
        PastSessionsModel m;
        const auto ws = workspaceOf(s.store());
        await(m.load(ws, QStringLiteral("/a")));
        // Taken before the resume, so that the last check can show that the selection did not move
        // while the sheet was up.
        const std::optional<QString> selectedBefore = s.shell.selectedID();
        int started = 0;
        // Started without waiting, because resumingID is set only while the request is open and is
        // empty again once the run has ended.
        Started<void> run = start(m.resume(
            m.sessions(QString())->first(), ws, QStringLiteral("/a"), &s.store(), &s.shell, [&] { ++started; }));
        QCOMPARE(m.resumingID(), std::optional<QString>(QStringLiteral("past-1")));
        result(run);
        QCOMPARE(started, 1);
        QVERIFY(!m.resumingID());
        QCOMPARE(s.starts.size(), 1);
        const QJsonObject body = s.starts.first();
        // The whole body is compared, so an extra field such as a title or a new id would fail the
        // test.
        QCOMPARE(body, (QJsonObject { { "cwd", "/a" }, { "resume", "past-1" } }));
        // With the sheet up the new session becomes a pending open, kept together with the id of
        // its server, and does not replace the selected one.
        QVERIFY(s.shell.pendingOpen());
        QCOMPARE(s.shell.pendingOpenServer(), std::optional<QString>(QStringLiteral("one")));
        QCOMPARE(s.shell.selectedID(), selectedBefore);
    }

    // 409: the banner, the list reloaded in place (never loading), no
    // onStarted. Read-only: nothing sent, no onStarted.
    void refusedAndReadOnlyResumes()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        s.past.insert("/a", QJsonArray { pastSession("p", "Old") });
        PastSessionsModel m;
        const auto ws = workspaceOf(s.store());
        await(m.load(ws, QStringLiteral("/a")));
        // The list changes on the server before the refusal. The row can only turn to open below
        // if the refused resume has fetched the list again.
        s.past.insert("/a", QJsonArray { pastSession("p", "Old", true) });
        s.startStatus = 409;
        bool everLoading = false;
        // Watches every change the model reports, because a short loading phase during the reload
        // would be over by the time the awaited resume returns.
        connect(&m, &PastSessionsModel::changed, this, [&] { everLoading = everLoading || m.isLoading(); });
        int started = 0;
        await(m.resume(
            m.sessions(QString())->first(), ws, QStringLiteral("/a"), &s.store(), &s.shell, [&] { ++started; }));
        QCOMPARE(started, 0);
        QVERIFY(!everLoading);
        QVERIFY(m.sessions(QString())->first().isOpen);
        // The server's own word, "refused", stands in the middle of the message, between what
        // failed and what to do about it.
        QCOMPARE(s.store().lastError(),
            std::optional<QString>(QStringLiteral(
                "Could not resume the session: refused. Check that the server runs on the computer, then try again.")));

        // This is 1 and not 0, since the refused start was recorded too. The check after the
        // second resume compares with it to see that nothing more was sent.
        const qsizetype sent = s.starts.size();
        // Taking the connection offline is what makes the store read-only for the resume that
        // follows.
        s.f.setOnline(s.hub->connections().first(), false);
        await(m.resume(
            m.sessions(QString())->first(), ws, QStringLiteral("/a"), &s.store(), &s.shell, [&] { ++started; }));
        QCOMPARE(s.starts.size(), sent);
        QCOMPARE(started, 0);
        QVERIFY(!m.resumingID());
    }
};

HALVERY_TEST(FolderPageModelsTest);
#include "tst_folderpage.moc"
