// The demo API: sample answers, calls that change the demo's server, upload
// digests, routine runs from the sample sessions and the shared record of
// calls.

#include "net/ServerError.h"
#include "store/StoreSamples.h"
#include "store/demo/FixtureMode.h"
#include "store/demo/FixtureSessionsAPI.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Awaits the calls of FixtureSessionsAPI directly, with no store between. An API object is built
// from a list of sessions and an optional fixture folder; its calls return tasks, which await()
// runs to their result. What a call changed is read back through server() or a later call, and
// what it recorded through calls(). Calls that should be refused go through failure(), which turns
// the thrown ServerError into a value, so a test can compare status and text together.
SessionInfo routineSession(const QString &id, const QString &routine, double createdAt)
{
    SessionInfo info = sampleInfo(id);
    info.createdAt = createdAt;
    // The display name is the same whatever the routine id is, so a run list that matched sessions
    // by name would also pick up the "weekly" one.
    info.routine = RoutineSession { routine, QStringLiteral("Nightly") };
    return info;
}

// Runs the task, drops its result and returns the ServerError it threw. An empty optional means
// the call succeeded, which fails a comparison with an expected error. Exceptions of other types
// pass through to the test.
template <class T> std::optional<ServerError> failure(QCoro::Task<T> task)
{
    try {
        halvery::test::await(std::move(task));
    } catch (const ServerError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// The tests each build their own API object, so sessions changed in one do not show in the next
// and a test can run alone.
class FixtureAPITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Calls that change a server change the demo's server; calls about what
    // it does not have fail as a server's would.
    void changesChangeTheServer()
    {
        FixtureSessionsAPI api({ sampleInfo("s"), sampleInfo("t") }, std::nullopt);
        await(api.archive("s"));
        QVERIFY(api.server().session("s")->archivedAt);
        await(api.unarchive("s"));
        QVERIFY(!api.server().session("s")->archivedAt);
        await(api.remove("t"));
        QVERIFY(!api.server().session("t"));
        // Restoring works after a removal because the demo keeps what it removed. The result
        // counts the sessions that came back: "never" was not there to restore, so it is skipped
        // without an error and the count is 1.
        QCOMPARE(await(api.restore({ "t", "never" })), 1);
        QVERIFY(api.server().session("t"));
        await(api.archive("t"));
        // "s" was unarchived above, so "t" is the one archived session; it goes and "s" stays,
        // which leaves the size of 1 checked next.
        QCOMPARE(await(api.deleteArchived()), 1);
        QCOMPARE(api.fixtureSessions().size(), 1);
        // The second argument is the prompt, left out here, and the last one fixes the id of the
        // new session.
        const SessionInfo made = await(
            api.start("/p", std::nullopt, QString("haiku"), std::nullopt, std::nullopt, std::nullopt, QString("n")));
        QCOMPARE(made.id, QStringLiteral("n"));
        QCOMPARE(made.cwd, QStringLiteral("/p"));
        QCOMPARE(made.model, QStringLiteral("haiku"));
        QCOMPARE(api.server().session("n"), std::optional<SessionInfo>(made));
        // Without a name of its own, the session takes its title from the prompt.
        const SessionInfo prompted = await(api.start("/p", QStringLiteral("Tidy the notes"), std::nullopt));
        QCOMPARE(prompted.title, QStringLiteral("Tidy the notes"));
        // The run comes back already finished, so there is no running state to wait for.
        const CommandRunState run = await(api.startRun("s", "npm test"));
        QCOMPARE(run.status, CommandRunStatus::exited);
        QVERIFY(run.output.contains(QStringLiteral("npm test")));

        const ServerError noSession = ServerError::http(404, QStringLiteral("No such session"));
        QCOMPARE(failure(api.archive("gone")), noSession);
        QCOMPARE(failure(api.remove("gone")), noSession);
        // This API was built with sessions and no fixture folder, so it knows no routine, file or
        // image, and the calls below are refused for want of one.
        QCOMPARE(failure(api.runRoutine("r")), ServerError::http(404, QStringLiteral("No such routine")));
        QCOMPARE(failure(api.setRoutineEnabled("r", true)), ServerError::http(404, QStringLiteral("No such routine")));
        QCOMPARE(failure(api.media("a.png", std::nullopt)), ServerError::http(404, QStringLiteral("No such file")));
        QCOMPARE(failure(api.imageData("x")), ServerError::http(404, QStringLiteral("No such image")));
    }

    // The list is answered every time, not handed over once.
    void sessionsAnswerEveryCall()
    {
        FixtureSessionsAPI api({ sampleInfo("a"), sampleInfo("b") }, std::nullopt);
        QCOMPARE(halvery::test::await(api.sessions()).size(), 2);
        // An answer that had been moved out of the API would give 2 and then 0.
        QCOMPARE(halvery::test::await(api.sessions()).size(), 2);
    }

    void uploadsAreNamedByDigest()
    {
        FixtureSessionsAPI api({}, std::nullopt);
        const ChatFile a = await(api.uploadFile("a.txt", "hello"));
        // The same bytes under another name give the same id, while the answer keeps the name of
        // its own upload.
        const ChatFile b = await(api.uploadFile("b.txt", "hello"));
        QCOMPARE(a.id, b.id);
        // The id is the SHA-256 of the five bytes, written as 64 lower-case hex digits.
        QCOMPARE(a.id, QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"));
        QCOMPARE(a.size, 5);
        QCOMPARE(b.name, QStringLiteral("b.txt"));
        // An upload without bytes is accepted and still gets an id.
        const ChatFile empty = await(api.uploadFile("e", QByteArray()));
        QCOMPARE(empty.id, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(empty.size, 0);
    }

    void routineRunsComeFromTheSampleSessions()
    {
        // The older run stands before the newer one, with an ordinary session and one of another
        // routine mixed in. The two "nightly" runs must come back newest first, 300 before 100,
        // whatever the order here.
        FixtureSessionsAPI api({ routineSession("old", "nightly", 100), sampleInfo("plain"),
                                   routineSession("new", "nightly", 300), routineSession("other", "weekly", 200) },
            std::nullopt);
        const QList<RoutineRun> runs = await(api.routineRuns("nightly"));
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0).sessionId, std::optional<QString>("new"));
        // The time of a run is the createdAt of its session.
        QCOMPARE(runs.at(0).at, 300.0);
        QCOMPARE(runs.at(0).trigger, RoutineRunTrigger::schedule);
        QCOMPARE(runs.at(0).result, RoutineRunResult::ran);
        QCOMPARE(runs.at(0).exitCode, std::optional<qint64>(0));
        QCOMPARE(runs.at(1).sessionId, std::optional<QString>("old"));
        // An unknown routine has an empty list of runs, whereas starting one is refused with 404.
        QVERIFY(await(api.routineRuns("nobody")).isEmpty());
        QVERIFY(await(api.routineFiles("nightly")).isEmpty());
    }

    void folders()
    {
        FixtureSessionsAPI api({}, std::nullopt);
        // An empty path asks for the top level.
        QCOMPARE(await(api.folders(QString(), nullptr)), FixtureSessionsAPI::rootFolders());
        QCOMPARE(await(api.folders("/Users/fixture/code", nullptr)), FixtureSessionsAPI::codeFolders());
        // A folder without sample children gives an empty list, not an error.
        QVERIFY(await(api.folders("/Users/fixture/Documents", nullptr)).isEmpty());
        QCOMPARE(await(api.recentFolders()), FixtureSessionsAPI::rootFolders());
        QCOMPARE(await(api.resolveFolder("~/code")).name, QStringLiteral("code"));
        QCOMPARE(await(api.resolveFolder("/Users/fixture/code/demo-app")).isGitRepo, true);
        // The bare "~" is refused with 400, although "~/code" resolves.
        QCOMPARE(failure(api.resolveFolder("~")), ServerError::http(400, QStringLiteral("no such folder")));
        // A path outside the sample folders gets launch options too.
        const FolderLaunchInfo info = await(api.folderLaunchInfo("/anywhere"));
        QCOMPARE(info.options.model, std::optional<QString>("opus"));
        QVERIFY(!info.launchDefaults && !info.serverDefaults);
        QCOMPARE(await(api.agents("/", nullptr)).size(), 6);
        QCOMPARE(await(api.pastSessions("/Users/fixture/code/demo-app")).first().sessionId,
            QStringLiteral("fixture-past-1"));
        QVERIFY(await(api.pastSessions("/")).isEmpty());
    }

    void callsAreRecordedAndShared()
    {
        FixtureSessionsAPI api({}, std::nullopt);
        // Copied before the first call. The copy shares the record rather than taking a snapshot:
        // api sees the folder opened through copy, and copy later sees the chat asked for through
        // api.
        FixtureSessionsAPI copy = api;
        // Recorded, and refused saying why: no sample folder is on this computer.
        const ServerError refused = ServerError::http(
            404, QStringLiteral("Nothing to open: the demo's folders are samples, not folders on this computer"));
        QCOMPARE(failure(api.openFolder("/a", "code")), refused);
        QCOMPARE(failure(copy.openFolder("/b", "zed")), refused);
        // The parentheses around the list keep the commas inside the braces from splitting the
        // macro's arguments. The order is that of the calls.
        QCOMPARE(api.calls().openedFolders(),
            (QList<FixtureWorkspaceCalls::OpenedFolder> { { "/a", "code" }, { "/b", "zed" } }));
        // The agent's name becomes part of the item ids, so transcripts of different agents do not
        // share ids.
        const QList<ChatItem> items = await(api.workflowAgentChat("s", "t", "reviewer"));
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.first().id, QStringLiteral("fixture-agent-reviewer-1"));
        QCOMPARE(items.last().text, QStringLiteral("Next it writes the tests."));
        // The agent's own items, as a server sends them: three tool calls, no parent named.
        qsizetype tools = 0;
        for (const ChatItem &item : items) {
            QVERIFY(!item.parentToolUseId);
            // Counts an item when it has a tool call and that call has a result; a call still open
            // would leave the sum below 3.
            tools += item.tool && item.tool->result ? 1 : 0;
        }
        QCOMPARE(tools, 3);
        // Wire times are milliseconds: the transcript is from this decade, a second long.
        for (const ChatItem &item : items)
            QVERIFY2(item.at > 1.5e12, qPrintable(QString::number(item.at, 'f', 0)));
        // The same span in seconds would be 1, so this also pins the unit.
        QCOMPARE(items.last().at - items.first().at, 1000.0);
        QCOMPARE(
            copy.calls().workflowChats(), (QList<FixtureWorkspaceCalls::WorkflowChat> { { "s", "t", "reviewer" } }));
    }

    void settingsEcho()
    {
        FixtureSessionsAPI api({}, std::nullopt);
        QCOMPARE(await(api.compactModel()), QStringLiteral("sonnet"));
        QCOMPARE(await(api.saveCompactModel("haiku")), QStringLiteral("haiku"));
        const CompactSummary summary = await(api.compactSummary("s", std::nullopt));
        QCOMPARE(summary.wrapped, QStringLiteral("# Summary\n\nFixture summary of the session."));
        QCOMPARE(await(api.compactContinue("s", std::nullopt)).id, QStringLiteral("fixture-compact-continue"));
        ModelProxySetting proxy;
        proxy.enabled = true;
        // Saving answers with the setting it was given but does not keep it: the next line still
        // reads the proxy as disabled.
        QCOMPARE(await(api.saveModelProxy(proxy)), proxy);
        QVERIFY(!await(api.modelProxy()).enabled);
        QVERIFY(!await(api.launchDefaults()).permissionMode);
    }

    void imageIsTheSampleImage()
    {
        const QString folder = FixtureMode::bundledStoreDirectory().value_or(QString());
        FixtureSessionsAPI api({}, folder);
        QVERIFY(await(api.imageData("any")).startsWith("\x89PNG"));
        // Building the API on a missing folder does not throw; reading the image does. With no
        // folder at all the answer is the 404 checked in the first test.
        FixtureSessionsAPI broken({}, QStringLiteral("/nonexistent"));
        QVERIFY(thrown<std::exception>([&] { await(broken.imageData("any")); }).has_value());
    }
};

HALVERY_TEST(FixtureAPITest);
#include "tst_fixtureapi.moc"
