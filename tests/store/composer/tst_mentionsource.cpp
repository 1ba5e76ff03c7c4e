// The mention source in virtual time over a scripted mention API: debounced
// and superseded file lookups, the agent and past-session windows, local
// narrowing; and one lookup through the real HTTP client.

#include "net/Cancellation.h"
#include "net/Clock.h"
#include "net/ServerError.h"
#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/composer/MentionSource.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;

namespace {

// Answers after `delayMs` of virtual time; records every call.
class ScriptedMentionAPI final : public MentionAPI
{
public:
    explicit ScriptedMentionAPI(Clock &clock)
        : m_clock(clock)
    {
    }

    // With the 120 ms file delay of SourceFixture, these 50 ms put a file answer at 170 ms after
    // the last change of the query, while agents and past sessions land 50 ms after the refresh
    // that asked for them. The times in the tests below are counted from these two numbers.
    qint64 delayMs = 50;
    bool agentsFail = false;
    bool pastFail = false;
    QList<AgentEntry> agentList { AgentEntry { "reviewer", "Reviews", std::nullopt, std::nullopt } };
    QStringList fileQueries;
    QList<std::shared_ptr<Cancellation>> fileCancellations;
    int agentCalls = 0;
    int pastCalls = 0;

    QCoro::Task<QList<FolderFile>> folderFiles(
        QString path, QString query, std::shared_ptr<Cancellation> cancellation) override
    {
        // Recorded before the first suspension, so a test sees a lookup the moment it goes out,
        // and one that is later cancelled or superseded still counts.
        fileQueries.append(query);
        // The token is kept for the tests to inspect and never consulted here. The call therefore
        // answers even after a cancel, which leaves it to the source to drop the late answer.
        fileCancellations.append(cancellation);
        co_await sleep(m_clock, delayMs);
        QList<FolderFile> out;
        for (const char *name : { "src/main.c", "src/Makefile", "docs/manual.md", "tests/mai_test.c" }) {
            // Matches on the first character alone, anywhere in the path and in any case: "ma"
            // gives all four files because each has an m, "te" gives just tests/mai_test.c. The
            // result is deliberately wider than the query, so finer narrowing has to come from
            // MentionSource.
            if (query.isEmpty() || QString(name).contains(query.left(1), Qt::CaseInsensitive))
                out.append(FolderFile { path + u'/' + name, QString(name).section(u'/', -1), false });
        }
        co_return out;
    }
    QCoro::Task<QList<AgentEntry>> agents(QString, std::shared_ptr<Cancellation>) override
    {
        ++agentCalls;
        co_await sleep(m_clock, delayMs);
        // The flag is read after the wait, so its value when the delay ends decides the outcome,
        // not its value when the call was made. The call has been counted by then, which is why
        // failed loads show up in agentCalls too.
        if (agentsFail)
            throw ServerError::http(500, QStringLiteral("boom"));
        co_return agentList;
    }
    QCoro::Task<QList<PastSession>> pastSessions(QString) override
    {
        ++pastCalls;
        co_await sleep(m_clock, delayMs);
        if (pastFail)
            throw ServerError::http(500, QStringLiteral("boom"));
        co_return QList<PastSession> { PastSession { "old", "Old", 1000, false, false } };
    }

private:
    // Held by reference and used again when a suspended call resumes, so the clock must outlive
    // this object and its running calls.
    Clock &m_clock;
};

struct SourceFixture
{
    // The order of the members matters: api and source are built from the clock, so it has to come
    // first. Destruction runs the other way, so the source goes before the API and the clock it
    // uses.
    VirtualClock clock;
    std::shared_ptr<ScriptedMentionAPI> api = std::make_shared<ScriptedMentionAPI>(clock);
    MentionSource source { api, 120, clock };

    // The folder is the same for each call. A different `tokenStart` stands for another "@"
    // position and so a new token, and a different `session` for another composer open on the same
    // folder.
    void type(const QString &query, qint64 tokenStart = 0, const QString &session = QStringLiteral("s"))
    {
        source.refresh(QStringLiteral("/p"), query, tokenStart, session);
    }
};

QStringList sourcePaths(const QList<FolderFile> &files)
{
    QStringList out;
    for (const FolderFile &f : files)
        out.append(f.path);
    return out;
}

} // namespace

class MentionSourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Virtual timeline: at 0 ms the agent and past-session calls go out, at 50 ms both answer, at
    // 120 ms the file lookup goes out, and at 170 ms it answers.
    void firstTokenLoadsEachOnce()
    {
        SourceFixture f;
        // Attached before the first refresh so that signals sent during the refresh itself are
        // counted as well.
        QSignalSpy changes(&f.source, &MentionSource::changed);
        f.type(QString());
        QCOMPARE(f.api->agentCalls, 1);
        QCOMPARE(f.api->pastCalls, 1);
        QVERIFY(f.api->fileQueries.isEmpty()); // waits for the query to stand still
        // 119 ms and then 1 ms pin the delay from both sides: nothing may go out early, and the
        // lookup must be out at exactly 120 ms.
        f.clock.advance(119);
        QVERIFY(f.api->fileQueries.isEmpty());
        f.clock.advance(1);
        QCOMPARE(f.api->fileQueries, QStringList { QString() });
        f.clock.advance(50);
        QCOMPARE(f.source.agentsByFolder().value("/p").size(), 1);
        QCOMPARE(f.source.pastSessionsByFolder().value("/p").size(), 1);
        QCOMPARE(f.source.fileAnswers().value("/p").files.size(), 4);
        QCOMPARE(f.source.knownPathsByFolder().value("/p").size(), 4);
        // An exact count over the whole sequence, so a signal that is lost or sent twice fails
        // here.
        QCOMPARE(changes.size(), 4);
        QVERIFY(!f.source.fileTaskQuery("/p"));
        // The same query again starts nothing.
        f.type(QString());
        // Far beyond the 170 ms a new lookup would need to go out and answer, so the unchanged
        // count means that none was started.
        f.clock.advance(1000);
        QCOMPARE(f.api->fileQueries.size(), 1);
    }

    // Keys fall at 0, 60 and 120 ms. A delay counted from the first key would send "a" at 120 ms;
    // because each change restarts it, "abc" goes out alone at 240 ms and answers at 290 ms.
    void fastTypingSendsOneLookup()
    {
        SourceFixture f;
        f.type("a");
        f.clock.advance(60);
        f.type("ab");
        f.clock.advance(60);
        f.type("abc");
        // The mark already names the newest query while its lookup still waits for the delay to
        // pass.
        QCOMPARE(f.source.fileTaskQuery("/p"), QStringLiteral("abc"));
        f.clock.advance(500);
        QCOMPARE(f.api->fileQueries, QStringList { "abc" });
        QCOMPARE(f.source.fileAnswers().value("/p").query, QStringLiteral("abc"));
    }

    // "ab" goes out at 120 ms and is due to answer at 170 ms. "abc" replaces it at 130 ms, goes
    // out at 250 ms and answers at 300 ms, so the check at 175 ms sees the old answer arrive with
    // nothing else due.
    void supersededAnswerStoresNothing()
    {
        SourceFixture f;
        f.type("ab");
        f.clock.advance(130); // the lookup for "ab" is out
        QCOMPARE(f.api->fileQueries, QStringList { "ab" });
        f.type("abc");
        // Attached after the new query is typed, so that whatever the refresh itself signals is
        // left out and an empty spy speaks for the late answer.
        QSignalSpy changes(&f.source, &MentionSource::changed);
        f.clock.advance(45); // "ab" answers now, after it was superseded
        QVERIFY(changes.isEmpty());
        QVERIFY(!f.source.fileAnswers().contains("/p"));
        QCOMPARE(f.source.fileTaskQuery("/p"), QStringLiteral("abc")); // the newer mark is untouched
        f.clock.advance(200);
        QCOMPARE(f.source.fileAnswers().value("/p").query, QStringLiteral("abc"));
        QVERIFY(!f.source.fileTaskQuery("/p"));
    }

    // A token deleted while its file lookup waits or runs stops the lookup:
    // a waiting one never goes out, a sent one is cancelled, and neither
    // stores an answer. Another session's open token in the folder keeps it.
    void aDeletedTokenStopsItsLookup()
    {
        SourceFixture f;
        f.type("ma");
        // Closed before any time has passed, so the lookup is still waiting for its delay. The 500
        // ms that follow would have been enough to send it.
        f.source.closeToken("s");
        QVERIFY(!f.source.fileTaskQuery("/p"));
        f.clock.advance(500);
        QVERIFY(f.api->fileQueries.isEmpty());

        f.type("do");
        f.clock.advance(130); // the lookup is out
        QCOMPARE(f.api->fileQueries, QStringList { "do" });
        QSignalSpy changes(&f.source, &MentionSource::changed);
        f.source.closeToken("s");
        // The scripted API ignores the cancel and still returns its files 50 ms after it was
        // called, so the checks below also show that the source itself discards an answer nobody
        // waits for.
        QVERIFY(f.api->fileCancellations.last()->isCancelled());
        f.clock.advance(500);
        QVERIFY(changes.isEmpty());
        QVERIFY(!f.source.fileAnswers().contains("/p"));

        // Both sessions have a token with the same query in the same folder. Closing one of them
        // must leave the shared lookup running for the other.
        f.type("te", 0, "s");
        f.type("te", 0, "t");
        f.source.closeToken("s");
        f.clock.advance(500);
        QCOMPARE(f.source.fileAnswers().value("/p").query, QStringLiteral("te"));
    }

    void narrowingBySubsequence()
    {
        SourceFixture f;
        f.type("ma");
        f.clock.advance(200);
        // All four paths contain an m followed later by an a, so the answer passes through without
        // loss.
        QCOMPARE(f.source.files("/p", "ma").size(), 4);
        // Until the answer for "mai" arrives, the "ma" answer narrows by subsequence, ignoring case.
        f.type("mai");
        // docs/manual.md falls out because it has no i. src/Makefile stays: its letters M, a and i
        // come in that order, though not side by side.
        QCOMPARE(sourcePaths(f.source.files("/p", "mai")),
            (QStringList { "/p/src/main.c", "/p/src/Makefile", "/p/tests/mai_test.c" }));
        QCOMPARE(sourcePaths(f.source.files("/p", "MAK")), QStringList { "/p/src/Makefile" });
        // A folder that was never looked up gives an empty list rather than the files of another
        // folder.
        QVERIFY(f.source.files("/other", "m").isEmpty());
        QVERIFY(MentionSource::isSubsequence("", "x"));
        QVERIFY(MentionSource::isSubsequence("SMC", "src/main.c"));
        // The order of the letters counts: after the m in "src/main.c" there is no s left to find.
        QVERIFY(!MentionSource::isSubsequence("ms", "src/main.c"));
    }

    // The first load ends at 50 ms. At 4900 ms it is 4850 ms old and a new token is content with
    // it; at 5100 ms it is 5050 ms old, and the token at 7 loads again. That load ends at 5150 ms,
    // so the token at 9, opened at 10200 ms, brings the third call.
    void agentWindows()
    {
        SourceFixture f;
        f.type("", 0);
        f.clock.advance(100); // loaded at 50 ms
        QCOMPARE(f.api->agentCalls, 1);
        QCOMPARE(f.source.openTokenStart("s"), 0);
        // Typing on in the same token never reloads.
        f.type("re", 0);
        QCOMPARE(f.api->agentCalls, 1);
        // A token opened less than 5 s after the load does not reload ...
        f.clock.advance(4800);
        // Closing forgets the token's start, so the refresh that follows opens a new token and has
        // to decide afresh whether to load.
        f.source.closeToken("s");
        QCOMPARE(f.source.openTokenStart("s"), std::nullopt);
        f.type("", 3);
        QCOMPARE(f.api->agentCalls, 1);
        // ... nor does the same token once 5 s have passed ...
        f.clock.advance(200);
        f.type("x", 3);
        QCOMPARE(f.api->agentCalls, 1);
        // ... but a token starting elsewhere does.
        f.api->agentList.clear();
        f.type("", 7);
        QCOMPARE(f.api->agentCalls, 2);
        f.clock.advance(100);
        // Both loads are counted as ended, including the second one, which brought an empty list.
        QCOMPARE(f.source.agentsLoadsEnded("/p"), 2);
        // An empty list counts as loaded: reloaded only after 5 s.
        QVERIFY(f.source.agentsByFolder().contains("/p"));
        QVERIFY(f.source.agentsByFolder().value("/p").isEmpty());
        f.type("", 8);
        QCOMPARE(f.api->agentCalls, 2);
        f.clock.advance(5000);
        f.type("", 9);
        QCOMPARE(f.api->agentCalls, 3);
    }

    void agentFailureBackOff()
    {
        SourceFixture f;
        f.api->agentsFail = true;
        // Stored by hand for another folder, to show at the end that the failures in "/p" leave it
        // alone.
        f.source.storeAgents({ AgentEntry { "kept", {}, {}, {} } }, "/q");
        f.type("", 0);
        f.clock.advance(50); // failed at 50 ms
        QCOMPARE(f.api->agentCalls, 1);
        // A failure has to clear the loading mark as well, or the folder would seem busy for good.
        QVERIFY(!f.source.isLoadingAgents("/p"));
        f.type("", 1);
        // The failure was at 50 ms, so this is 9999 ms after it and 1 ms short of the wait. One
        // more millisecond makes it exactly 10 s, at which a retry is already allowed. Each try
        // uses a new token start, since typing on in an open token does not load.
        f.clock.advance(9999);
        f.type("", 2);
        QCOMPARE(f.api->agentCalls, 1); // within 10 s of the failure
        f.clock.advance(1);
        f.type("", 3);
        QCOMPARE(f.api->agentCalls, 2);
        QCOMPARE(f.source.agentsByFolder().value("/q").first().name, QStringLiteral("kept"));
    }

    void storedAgentsOverwrittenByRunningLoad()
    {
        SourceFixture f;
        f.type("", 0);
        // Stored while the first load is still on its way. Storing neither ends that load nor
        // protects the stored list: the answer at 50 ms replaces it.
        f.source.storeAgents({ AgentEntry { "from the sheet", {}, {}, {} } }, "/p");
        QVERIFY(f.source.isLoadingAgents("/p"));
        f.clock.advance(100);
        QCOMPARE(f.source.agentsByFolder().value("/p").first().name, QStringLiteral("reviewer"));
    }

    void pastSessionsEvery60s()
    {
        SourceFixture f;
        f.api->pastFail = true;
        f.type("", 0);
        f.clock.advance(100);
        QCOMPARE(f.api->pastCalls, 1);
        for (int i = 1; i <= 5; ++i) {
            // Five steps of 11 s reach 55.1 s with a new token at each, all inside the 60 s
            // window. The later 5 s lead to 60.1 s, where the next new token may load again.
            f.clock.advance(11'000);
            f.type("", i);
        }
        QCOMPARE(f.api->pastCalls, 1); // a failure is not retried within 60 s
        // A failed load leaves no entry at all, which keeps it apart from a folder that loaded and
        // has no past sessions.
        QVERIFY(!f.source.pastSessionsByFolder().contains("/p"));
        f.api->pastFail = false;
        f.clock.advance(5000);
        f.type("", 0);
        QCOMPARE(f.api->pastCalls, 2);
        f.clock.advance(100);
        QCOMPARE(f.source.pastSessionsByFolder().value("/p").size(), 1);
    }

    void withoutAPINothingLoads()
    {
        VirtualClock clock;
        MentionSource source(nullptr, 120, clock);
        source.refresh("/p", "a", 0, "s");
        clock.advance(1000);
        // Without an API the refresh does not even record the open token. Storing agents by hand
        // still works, as the end of the test shows.
        QCOMPARE(source.openTokenStart("s"), std::nullopt);
        QVERIFY(source.fileAnswers().isEmpty());
        source.storeAgents({ AgentEntry { "x", {}, {}, {} } }, "/p");
        QCOMPARE(source.agentsByFolder().size(), 1);
    }

    void sourceGoneDropsAnswers()
    {
        VirtualClock clock;
        auto api = std::make_shared<ScriptedMentionAPI>(clock);
        auto source = std::make_unique<MentionSource>(api, 0, clock);
        source->refresh("/p", "m", 0, "s");
        // With a delay of 0 the file lookup is out after this step, so all three calls are
        // suspended inside the API when the source is destroyed. Their resumption must not reach
        // into it.
        clock.advance(1);
        source.reset();
        clock.advance(200); // the calls end with no source to write to
        QCOMPARE(api->agentCalls, 1);
        QCOMPARE(api->fileQueries.size(), 1);
    }

    void storeMakesOne()
    {
        {
            StoreFixture f; // no API at all: a source that loads nothing
            QVERIFY(!f.store->mentions().api());
            QCOMPARE(f.store->mentions().fileQueryDelayMs(), 120);
        }
        {
            AppStore::Config config;
            config.api = ServerClient::createDirect(QUrl("http://127.0.0.1:9"), 15'000, 300'000, {}, Clock::system());
            StoreFixture f(config); // the session API offers the lookups too
            // The store hands out a MentionAPI pointer while the config holds the client as its
            // session API. The cast goes down to the client and up again, because two base classes
            // of one object can lie at different addresses.
            QCOMPARE(f.store->mentions().api().get(),
                static_cast<MentionAPI *>(static_cast<ServerClient *>(config.api.get())));
        }
        {
            VirtualClock clock;
            AppStore::Config config;
            config.mentionAPI = std::make_shared<ScriptedMentionAPI>(clock);
            StoreFixture f(config);
            QCOMPARE(f.store->mentions().api(), config.mentionAPI);
        }
    }

    void queryArrivesIntactOverHTTP()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        // A refresh also loads agents and past sessions, so those two paths get empty replies.
        server.setReply("GET", "/api/folders/agents", TestSessionServer::Reply::json(QJsonArray {}));
        server.setReply("GET", "/api/folders/sessions", TestSessionServer::Reply::json(QJsonArray {}));
        server.setHandler([](const TestSessionServer::Request &request) -> std::optional<TestSessionServer::Reply> {
            if (request.path != "/api/folders/files")
                return std::nullopt;
            const QUrlQuery query(QString::fromUtf8(request.query));
            // The reply echoes the request: the received query comes back as the file's path and
            // the received folder as its name. The client's own answer thus shows what reached the
            // server.
            const QJsonObject file { { "path", query.queryItemValue("query", QUrl::FullyDecoded) },
                { "name", query.queryItemValue("path", QUrl::FullyDecoded) }, { "isDirectory", false } };
            return TestSessionServer::Reply::json(QJsonObject { { "files", QJsonArray { file } } });
        });
        VirtualClock clock;
        auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, clock);
        MentionSource source(client, 0, clock);
        // Each sign would do harm if sent raw: "&" would end the parameter, "#" would begin the
        // fragment, and "%20" would be decoded to a space instead of arriving as three characters.
        const QString typed = QStringLiteral("a+b&c=d#e f%20");
        source.refresh("/home/u/my proj", typed, 0, "s");
        // Lets the lookup with its delay of 0 go out. The reply comes over a real socket, so the
        // wait that follows spins the event loop instead of moving the virtual clock.
        clock.runDue();
        spinUntil([&] { return source.fileAnswers().contains("/home/u/my proj"); });
        const MentionSource::FileAnswer answer = source.fileAnswers().value("/home/u/my proj");
        QCOMPARE(answer.query, typed);
        QCOMPARE(answer.files.size(), 1);
        QCOMPARE(answer.files.first().path, typed);
        QCOMPARE(answer.files.first().name, QStringLiteral("/home/u/my proj"));
    }
};

HALVERY_TEST(MentionSourceTest);
#include "tst_mentionsource.moc"
