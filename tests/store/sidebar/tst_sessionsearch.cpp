// Conversation search against test session servers on loopback, the debounce
// in virtual time: one request per server for the last query, 404 as empty,
// failures by name in hub order, merge order and marks, the highlight, and a
// cancelled search that applies nothing.

#include "net/api/ServerClient.h"
#include "net/relay/RelayFixture.h"
#include "net/relay/RelayHTTPTransport.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SessionSearchModel.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;
using Target = SessionSearchModel::Target;

namespace {

// Builds one hit as the server sends it. The time is a thousand times the value the model reports,
// so 5000 is read back as 5.0. All hits share one item id, so the row ids the tests expect have to
// come from something else, namely the position.
QJsonObject hit(double at, const QString &snippet, const QString &kind = QStringLiteral("reply"))
{
    return QJsonObject { { "kind", kind }, { "at", at }, { "snippet", snippet }, { "itemId", "i1" } };
}

QJsonObject results(const QString &query, const QJsonArray &sessions)
{
    return QJsonObject { { "query", query }, { "sessions", sessions } };
}

// The hit count defaults to the number of hits passed in. Only a negative count means "use the
// default", so an explicit 0 is sent as 0.
QJsonObject reported(const QString &id, const QJsonArray &hits, qint64 count = -1)
{
    return QJsonObject { { "sessionId", id }, { "hitCount", count < 0 ? hits.size() : count }, { "hits", hits } };
}

// Three servers, one client for each, and the clock that drives the debounce. Tests create the
// model after this struct, so the model, which is given a pointer to the clock, is destroyed
// before the clock is.
struct Servers
{
    TestSessionServer a, b, missing;
    std::shared_ptr<ServerClient> clientA, clientB, clientMissing;
    VirtualClock clock;

    Servers()
    {
        QVERIFY(a.listen() && b.listen() && missing.listen());
        // The clients run on the system clock and not on the virtual one. Advancing the virtual
        // clock therefore moves the debounce without also using up the clients' time limits.
        clientA = ServerClient::createDirect(a.baseUrl(), 15'000, 300'000, {}, Clock::system());
        clientB = ServerClient::createDirect(b.baseUrl(), 15'000, 300'000, {}, Clock::system());
        clientMissing = ServerClient::createDirect(missing.baseUrl(), 15'000, 300'000, {}, Clock::system());
    }
    // The order here is the hub order that results and failures must follow. The first field ends
    // up as the server in a SessionKey, the second is the name shown when a search fails.
    QList<Target> targets() const
    {
        return { { "A", "Server A", clientA }, { "M", "Old server", clientMissing }, { "B", "Server B", clientB } };
    }
    // Counts search requests only, so anything else a client may ask for does not disturb the "one
    // request per server" checks.
    static int searches(const TestSessionServer &s)
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path == "/api/search" ? 1 : 0;
        return n;
    }
};

// Stands in for the session store and knows just the id "known", whatever the server. Any other id
// gives nothing, which lets a test check groups whose session the store has not seen.
SessionSearchModel::SessionLookup lookup()
{
    return [](const SessionKey &key) -> std::optional<SessionInfo> {
        if (key.session != QStringLiteral("known"))
            return std::nullopt;
        SessionInfo s;
        s.id = key.session;
        return s;
    };
}

} // namespace

// Two kinds of time meet in these tests. The debounce moves only when a test advances the virtual
// clock, while requests travel over real sockets and need the event loop, hence the waits on a
// condition after an advance.
class SessionSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchesEveryServerOnceAfterTheDebounce()
    {
        Servers s;
        s.a.setHandler([](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (r.path != "/api/search")
                return std::nullopt;
            // One session with two hits, the older one first, and one session without hits, to
            // check the order of hits inside a group and the place of an empty group.
            return TestSessionServer::Reply::json(results(
                "foo", { reported("known", { hit(1000, "a Foo here"), hit(5000, "foo again") }), reported("a2", {}) }));
        });
        s.b.setHandler([](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (r.path != "/api/search")
                return std::nullopt;
            return TestSessionServer::Reply::error(500, "broken");
        });
        // `missing` answers 404 for everything: an empty result, not a failure.

        SessionSearchModel model(ShellState::kSessionSearchDebounceMs, &s.clock);
        // The model reports that it is searching as soon as it gets a query, before the debounce
        // has run out and before anything is sent.
        model.update("fo", s.targets(), lookup());
        QVERIFY(model.isSearching());
        s.clock.advance(200);
        // Typing on restarts the debounce. If the timer for "fo" were still running it would fire
        // 100 ms into the next 299, and the check for zero requests would fail.
        model.update("  foo ", s.targets(), lookup());
        s.clock.advance(299);
        QCOMPARE(Servers::searches(s.a), 0);
        s.clock.advance(1);
        // The debounce ended with the last millisecond, but the answers arrive over the network,
        // so the test waits until all three servers are dealt with.
        QVERIFY(TestSessionServer::waitFor([&] { return !model.isSearching(); }));
        QCOMPARE(Servers::searches(s.a), 1);
        QCOMPARE(Servers::searches(s.b), 1);
        QCOMPARE(Servers::searches(s.missing), 1);
        // Read from the request the server really received: the query goes out without its outer
        // spaces, and with a limit of 30.
        const QUrlQuery sent(QString::fromUtf8(s.a.lastRequest().query));
        QCOMPARE(sent.queryItemValue("q"), QStringLiteral("foo"));
        QCOMPARE(sent.queryItemValue("limit"), QStringLiteral("30"));

        // Only the 500 counts as a failure. The server that answers 404 is not named and adds no
        // group.
        QCOMPARE(model.failedServers(), QStringList({ "Server B" }));
        QCOMPARE(model.groups().size(), 2);
        const SessionSearchGroup &first = model.groups().first();
        QCOMPARE(first.key, (SessionKey { "A", "known" }));
        QVERIFY(first.session);
        // A hit's id is made of the server, the session and the position within the session, so it
        // is unique across servers even though the item ids are equal.
        QCOMPARE(first.hits[0].id, QStringLiteral("A/known/0"));
        // Hits keep the order the server sent, 1.0 before 5.0, although groups are sorted newest
        // first.
        QCOMPARE(first.hits[1].at, 5.0);
        // The mark is a start and a length: "Foo" begins at index 2 of "a Foo here" and is 3 long.
        // The match ignores case, since the query was "foo".
        QCOMPARE(first.hits[0].marks, QList<SessionSearchHitRow::Mark>({ { 2, 3 } }));
        QVERIFY(!model.groups()[1].session); // unknown to the store, still a group
        QVERIFY(model.groups()[1].hits.isEmpty());

        // With nothing highlighted yet, a step in either direction lands on the first hit instead
        // of going out of range.
        model.moveHighlight(-1);
        QCOMPARE(model.highlighted(), std::optional<QString>("A/known/0"));
        // A step past the end stops at the last hit. The second group has no hits, so it offers
        // nothing to land on.
        model.moveHighlight(5);
        QCOMPARE(model.highlighted(), std::optional<QString>("A/known/1"));
        QCOMPARE(model.highlightedHit()->second.snippet, QStringLiteral("foo again"));

        // The same query again clears the highlight and searches again.
        model.update("foo", s.targets(), lookup());
        QVERIFY(!model.highlighted());
        QCOMPARE(model.groups().size(), 2); // earlier results stay meanwhile

        // Blank: everything cleared, nothing sent.
        model.update(" \n ", s.targets(), lookup());
        // Well past the debounce, so the search started by the repeated "foo" would have gone out
        // by now if the blank query had not cancelled it. The request count below stays at 1.
        s.clock.advance(1000);
        QVERIFY(model.groups().isEmpty() && model.failedServers().isEmpty() && !model.isSearching());
        QCOMPARE(Servers::searches(s.a), 1);
    }

    // A search whose requests are out when the next update comes applies
    // nothing, even for the same trimmed query.
    void cancelledSearchAppliesNothing()
    {
        Servers s;
        int calls = 0;
        s.a.setHandler([&calls](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (r.path != "/api/search")
                return std::nullopt;
            ++calls;
            // The name follows the order in which requests reach the server, not the search they
            // belong to. If the first request is stopped before it arrives, the second search's
            // request is the first call and gets "stale".
            const QString id = calls == 1 ? QStringLiteral("stale") : QStringLiteral("fresh");
            return TestSessionServer::Reply::json(results("foo", { reported(id, { hit(1, "foo") }) }));
        });
        SessionSearchModel model(300, &s.clock);
        const QList<Target> one { { "A", "Server A", s.clientA } };
        model.update("foo", one, lookup());
        s.clock.advance(300); // requests out
        model.update("foo ", one, lookup());
        // The stale request is stopped (whether or not it reached the server): no answer of
        // it applies.
        QTest::qWait(50);
        // The 50 ms above are real time, long enough for a wrongly kept answer to come in. The
        // virtual clock has not moved meanwhile, so the second search cannot have sent anything
        // and at most the first request was seen.
        QVERIFY(calls <= 1);
        QVERIFY(model.groups().isEmpty());
        QVERIFY(model.isSearching());
        s.clock.advance(300);
        QVERIFY(TestSessionServer::waitFor([&] { return !model.isSearching(); }));
        // One call in total means that only the second search got through, under the name "stale".
        // Two calls mean the first one did arrive, and then its answer must not be the one shown.
        QCOMPARE(model.groups().first().key.session, calls == 1 ? QStringLiteral("stale") : QStringLiteral("fresh"));
    }

    // A superseded search's requests stop at once: over a relay its stream is
    // reset with "cancelled" instead of staying open until the server answers.
    void supersededSearchResetsItsRelayStream()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply;
            // The endpoint keeps the stream open without answering, so the request can only end by
            // being reset.
            reply.hold = true;
            return reply;
        };
        auto transport = std::make_shared<RelayHTTPTransport>(f.channel, 15'000, f.clock);
        ServerClient::Hooks hooks;
        // Both hooks finish at once with a fixed answer, so the request goes out without any
        // sign-in step in between.
        hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
        hooks.allowsToken = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        auto client = ServerClient::create(f.endpoint.route().syntheticURL(), transport, transport, hooks);
        SessionSearchModel model(300, &f.clock);
        const QList<Target> relayed { { "R", "Relayed", client } };
        model.update("foo", relayed, lookup());
        f.clock.advance(300);
        // The stream has to be open at the endpoint before the query changes. Otherwise there
        // would be nothing to reset and the test would not show what it claims.
        f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        model.update("food", relayed, lookup());
        f.until([&] {
            return f.received<frame::Reset>([](const auto &r) { return r.code == ChannelResetCode::cancelled; });
        });
        // No request is left in the transport while the model still reports searching: the old
        // search is gone and the new one is waiting for its debounce.
        QCOMPARE(transport->inFlight(), 0);
        QVERIFY(model.isSearching());
        QVERIFY(model.groups().isEmpty());
    }

    void noServerOnline()
    {
        VirtualClock clock;
        SessionSearchModel model(300, &clock);
        // An empty list of servers still goes through the debounce, so the searching state behaves
        // as it does with servers. It ends within advance() itself, because there is no answer to
        // wait for.
        model.update("foo", QList<Target> {}, lookup());
        QVERIFY(model.isSearching());
        clock.advance(300);
        QVERIFY(!model.isSearching());
        QVERIFY(model.groups().isEmpty() && model.failedServers().isEmpty());
        // Moving through an empty result must leave the highlight unset.
        model.moveHighlight(1);
        QVERIFY(!model.highlighted());
    }

    // Equal newest times: hub order, then the server's order; no hits last.
    void mergeOrder()
    {
        // Hides the function of the same name above on purpose of type: merge takes parsed
        // results, not JSON. All snippets are equal, so only the times and the input order can
        // decide the outcome.
        const auto results = [](QList<std::pair<QString, QList<double>>> sessions) {
            ConversationSearchResults r;
            for (const auto &[id, times] : sessions) {
                ConversationSearchSession s;
                s.sessionId = id;
                for (double t : times) {
                    ConversationSearchHit h;
                    h.at = t;
                    h.snippet = QStringLiteral("same");
                    s.hits.append(h);
                }
                r.sessions.append(s);
            }
            return r;
        };
        // A group counts by its newest hit: a1 has 5 and 9 and ranks as 9, level with a2 and b1.
        // b2 leads with 12. "empty" is listed first by its server and still has to come last.
        const QList<SessionSearchModel::Answer> answers {
            { "A", results({ { "empty", {} }, { "a1", { 5, 9 } }, { "a2", { 9 } } }) },
            { "B", results({ { "b1", { 9 } }, { "b2", { 12 } } }) }
        };
        QStringList order;
        for (const SessionSearchGroup &g : SessionSearchModel::merge(answers, "same", {}))
            order.append(g.key.server + u':' + g.key.session);
        QCOMPARE(order, QStringList({ "B:b2", "A:a1", "A:a2", "B:b1", "A:empty" }));
        const auto groups = SessionSearchModel::merge(answers, "same", {});
        QCOMPARE(groups[1].hits[0].id, QStringLiteral("A/a1/0"));
        QCOMPARE(groups[1].hits[1].id, QStringLiteral("A/a1/1"));
    }

    void marksAndBoards()
    {
        using Mark = SessionSearchHitRow::Mark;
        // Case and accents are ignored, but positions refer to the original text: "Café" starts at
        // 3 and "cafe" at 9, both 4 long.
        QCOMPARE(
            SessionSearchModel::marks("cafe", QStringLiteral("Le Café, cafe")), QList<Mark>({ { 3, 4 }, { 9, 4 } }));
        // The zero-width space between the letters does not prevent the match, and the mark covers
        // it, which makes the length 3 for a query of 2.
        QCOMPARE(SessionSearchModel::marks("ab", QStringLiteral("a\u200Bb")), QList<Mark>({ { 0, 3 } }));
        QVERIFY(SessionSearchModel::marks("", QStringLiteral("abc")).isEmpty());
        SessionSearchHitRow row;
        // A board hit without a version counts as an earlier board. Only the version "current"
        // takes it out of that group; any other, such as "v2", does not.
        row.kind = ConversationSearchHitKind::board;
        QVERIFY(row.isEarlierBoard());
        row.boardVersion = QStringLiteral("current");
        QVERIFY(!row.isEarlierBoard());
        row.boardVersion = QStringLiteral("v2");
        QVERIFY(row.isEarlierBoard());
    }
};

HALVERY_TEST(SessionSearchTest);

#include "tst_sessionsearch.moc"
