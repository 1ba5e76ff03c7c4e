/*
 * Runs whole peer syncs against small HTTP servers on loopback and checks what those servers hold
 * afterwards. A pass reads the online servers, plans, asks for grants, writes the peer lists and
 * then reads again. TestHub supplies the server list, the clients and the tailnet status, and the
 * tests change it between syncs to play offline, relayed or unidentified servers. The remaining
 * tests cover the choice of address given to peers and the switch that allows or refuses a caller.
 */
#include "store/hub/PeerSyncRunner.h"
#include "support/TestMain.h"
#include "support/TestPeersServer.h"

#include <memory>
#include <stdexcept>

using namespace halvery;
using namespace halvery::test;

namespace {

// Stands in for the servers hub: its connections, and clients over loopback.
class TestHub final : public PeerSyncHost
{
public:
    // Tests may edit this list between syncs; the runner gets it by value.
    QList<PeerSyncServer> servers;
    std::optional<TailnetEndpoint> tailnet; // none: the status cannot be asked
    int tailnetAsked = 0;

    QList<PeerSyncServer> peerServers() const override { return servers; }
    std::shared_ptr<PeersAPI> makePeersClient(const QUrl &url) override
    {
        return std::make_shared<LoopbackPeersClient>(url);
    }
    QCoro::Task<TailnetEndpoint> tailscaleStatus(QString) override
    {
        // Counted before the throw, so a question that fails is counted too.
        ++tailnetAsked;
        if (!tailnet)
            throw std::runtime_error("no tailnet");
        co_return *tailnet;
    }

    // All servers added here share the host name "studio", so the runner takes them for one
    // machine and uses their loopback addresses without asking the tailnet. The returned reference
    // is meant for use at once, as the next add may move the list's elements.
    PeerSyncServer &add(const QString &id, const TestPeersServer &peer, const QString &name)
    {
        servers.append({ id, peer.serverID(), peer.baseURL(), false, name, false, true, QStringLiteral("studio") });
        return servers.last();
    }
};

int countRequests(TestPeersServer &server, const QByteArray &method)
{
    int n = 0;
    for (const RecordedRequest &r : server.http().requests())
        n += r.method == method ? 1 : 0;
    return n;
}

// Counts the requests that can change a server. Reads are left out, since a settled sync still
// makes them.
int writes(std::initializer_list<TestPeersServer *> servers)
{
    int n = 0;
    for (TestPeersServer *s : servers)
        n += countRequests(*s, "PUT") + countRequests(*s, "POST");
    return n;
}

// Collects every log line while alive.
class LogCapture
{
public:
    // Lines go to the capture alone while it lives. Qt takes a plain function pointer as handler,
    // so the lambda cannot capture and the lines have to be static; hence one capture at a time,
    // starting from a cleared list.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            // The category is put in front so that a test can check where a message was logged.
            s_lines.append(QString::fromLatin1(ctx.category) + u' ' + msg);
        });
    }
    // Puts the earlier handler back, so later tests log as before.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] const QStringList &lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class PeerSyncRunnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three servers that never met: one sync leaves every server holding a
    // valid token for every other, and the next sync changes nothing.
    void convergesAndSettles()
    {
        TestPeersServer a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
        TestHub hub;
        hub.add("a", a, "Alpha");
        hub.add("b", b, "Beta");
        hub.add("c", c, "Gamma");
        PeerSyncRunner runner(hub);
        QCoro::waitFor(runner.syncPeers());

        // Tokens work in one direction, so three servers make six pairs to check.
        for (TestPeersServer *caller : { &a, &b, &c }) {
            for (TestPeersServer *target : { &a, &b, &c }) {
                if (caller != target)
                    QVERIFY2(caller->holdsValidTokenFor(*target),
                        qPrintable(caller->serverID() + QStringLiteral(" -> ") + target->serverID()));
            }
        }
        QCOMPARE(a.ownName, QStringLiteral("Alpha"));
        QCOMPARE(runner.peerStates().size(), 3);
        QCOMPARE(runner.peerStates().value("b"), b.view()); // the re-read wins
        QVERIFY(runner.peerSkips().isEmpty());

        // The first sync has to write, so only the difference matters: the second must find all
        // grants valid and plan nothing.
        const int before = writes({ &a, &b, &c });
        QCoro::waitFor(runner.syncPeers());
        QCOMPARE(writes({ &a, &b, &c }), before);
        QVERIFY(!runner.peersSyncing() && !runner.peersSyncQueued());
    }

    // Any number of requests during a pass give exactly one more pass, and
    // only the call that started the sync waits for it.
    void requestsDuringAPassGiveOneMorePass()
    {
        TestPeersServer a(QStringLiteral("A")), b(QStringLiteral("B"));
        TestHub hub;
        hub.add("a", a, "Alpha");
        hub.add("b", b, "Beta");
        PeerSyncRunner runner(hub);
        QList<bool> syncing;
        connect(&runner, &PeerSyncRunner::peersSyncingChanged, this, [&](bool s) { syncing.append(s); });

        // The first call has started its pass and waits for a server's reply. The event loop does
        // not run during the loop below, so the pass is still open for all three further calls.
        auto first = runner.syncPeers();
        QVERIFY(!first.isReady());
        for (int i = 0; i < 3; ++i) {
            auto again = runner.syncPeers();
            // A further call returns at once and leaves only the queued mark behind, however often
            // it is made.
            QVERIFY(again.isReady());
            QVERIFY(runner.peersSyncQueued());
        }
        QCoro::waitFor(std::move(first));
        // Each pass reads every online server twice (before planning and after writing).
        QCOMPARE(countRequests(a, "GET"), 4);
        // The two passes count as one sync: the flag rises once and falls once, with no gap
        // between them.
        QCOMPARE(syncing, (QList<bool> { true, false }));
        QVERIFY(!runner.peersSyncQueued());
    }

    void offlineServerKeepsItsEntries()
    {
        TestPeersServer a(QStringLiteral("A")), c(QStringLiteral("C"));
        // Alpha starts with an entry for C, whose token must survive a sync that cannot ask C.
        a.outbound.append(
            { QStringLiteral("C"), QStringLiteral("Gamma"), QStringLiteral("https://c"), QStringLiteral("tc") });
        TestHub hub;
        hub.add("a", a, "Alpha");
        // Still a known server, but not asked. Having no view must not be taken for having no
        // grant.
        hub.add("c", c, "Gamma").isOnline = false;
        PeerSyncRunner runner(hub);
        QCoro::waitFor(runner.syncPeers());
        // The entry stays because C's server id is known, although nothing shows whether the token
        // is still good.
        QCOMPARE(a.outbound.size(), 1);
        QCOMPARE(a.outbound[0].token, QStringLiteral("tc"));
        QVERIFY(!runner.peerStates().contains("c"));
        QCOMPARE(c.http().requests().size(), 0);
    }

    // A failed grant leaves the pair out of the caller's list; the log names
    // the server and the failure, never a token.
    void failedGrantIsLoggedWithoutTokens()
    {
        TestPeersServer a(QStringLiteral("A")), b(QStringLiteral("B"));
        // Only grants on Beta fail, so Alpha gets no token for it, while Beta still gets one from
        // Alpha.
        b.failGrantsWith = 500;
        TestHub hub;
        hub.add("a", a, "Alpha");
        hub.add("b", b, "Beta");
        PeerSyncRunner runner(hub);
        LogCapture log;
        QCoro::waitFor(runner.syncPeers());

        // A placeholder without a token must not be written, so the entry is left out.
        QVERIFY(a.outbound.isEmpty());
        QVERIFY(b.holdsValidTokenFor(a));
        QVERIFY(log.lines().contains(
            QStringLiteral("io.corbelt.quorvane.peers Peer grant on Beta: HTTP 500 on api/peers/inbound")));
        // Makes sure that the loop below has at least one token to look for.
        QVERIFY(!a.issuedTokens.isEmpty());
        for (const QString &line : log.lines()) {
            for (const QString &token : a.issuedTokens + b.issuedTokens)
                QVERIFY2(!line.contains(token), qPrintable(line));
        }
    }

    void unreachableTargetIsSkipped()
    {
        TestPeersServer a(QStringLiteral("A")), b(QStringLiteral("B"));
        TestHub hub;
        hub.add("a", a, "Alpha");
        hub.add("b", b, "Beta").hasRelay = true; // no address its peers could use
        PeerSyncRunner runner(hub);
        QCoro::waitFor(runner.syncPeers());
        // Skips have a direction: Alpha cannot call Beta, but Beta can call Alpha, so the reverse
        // pair has no reason.
        QCOMPARE(runner.peerSkipReason("a", "b"), PeerSkipReason::NotReachable);
        QCOMPARE(runner.peerSkipReason("b", "a"), std::nullopt);
        QVERIFY(!a.holdsValidTokenFor(b));
        QVERIFY(b.holdsValidTokenFor(a));
    }

    void outboundURL_data()
    {
        // An empty host name means unknown, "none" means that no address results, and the last
        // column counts the questions to the tailnet.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("ownHost");
        QTest::addColumn<QString>("otherHost");
        QTest::addColumn<bool>("tailnetAnswers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("asked");
        const QString local = QStringLiteral("http://localhost:13220");
        // The relay decides first: the URL is loopback and the tailnet would answer, yet there is
        // no address and no question.
        QTest::newRow("relay") << local << true << "studio"
                               << "laptop" << true << "none" << 0;
        QTest::newRow("not loopback") << "https://mac.example.com:13220" << false << "studio"
                                      << "laptop" << true << "https://mac.example.com:13220" << 0;
        // A loopback address works for peers on the same machine only, so the host names decide
        // whether it can be handed out.
        QTest::newRow("same machine") << local << false << "studio"
                                      << "studio" << true << local << 0;
        QTest::newRow("no names at all") << local << false << ""
                                         << "" << true << local << 0;
        QTest::newRow("other machine: tailnet") << local << false << "studio"
                                                << "laptop" << true << "https://studio.tail.ts.net:13220" << 1;
        // One unknown name beside a known one counts as another machine, unlike the row where both
        // are unknown.
        QTest::newRow("own name unknown: tailnet") << local << false << ""
                                                   << "laptop" << true << "https://studio.tail.ts.net:13220" << 1;
        // The exception from the status call must end as "no address" and not reach the caller.
        QTest::newRow("tailnet cannot be asked") << local << false << "studio"
                                                 << "laptop" << false << "none" << 1;
    }
    void outboundURL()
    {
        QFETCH(QString, url);
        QFETCH(bool, relay);
        QFETCH(QString, ownHost);
        QFETCH(QString, otherHost);
        QFETCH(bool, tailnetAnswers);
        QFETCH(QString, expected);
        QFETCH(int, asked);
        const auto name = [](const QString &s) { return s.isEmpty() ? std::optional<QString>() : s; };
        TestHub hub;
        const PeerSyncServer own { "a", "A", QUrl(url), relay, "Alpha", false, true, name(ownHost) };
        // The demo server's host differs from all others, yet "same machine" expects no question,
        // so demo servers must not count as another machine.
        hub.servers = { own, { "b", "B", QUrl("http://127.0.0.1:13220"), false, "Beta", false, true, name(otherHost) },
            { "d", "D", QUrl("http://demo"), false, "Demo", true, true, QStringLiteral("elsewhere") } };
        if (tailnetAnswers)
            hub.tailnet = TailnetEndpoint { QStringLiteral("studio.tail.ts.net"), 13220 };
        PeerSyncRunner runner(hub);
        const auto result = QCoro::waitFor(runner.outboundURL(own));
        QCOMPARE(result ? result->toString() : QStringLiteral("none"), expected);
        QCOMPARE(hub.tailnetAsked, asked);
    }

    void sessionCaller()
    {
        TestPeersServer a(QStringLiteral("A")), b(QStringLiteral("B"));
        TestHub hub;
        hub.add("a", a, "Alpha");
        hub.add("b", b, "Beta");
        PeerSyncRunner runner(hub);
        QCoro::waitFor(runner.syncPeers());
        QVERIFY(a.holdsValidTokenFor(b));

        // Refuses caller "a" on target "b". The mark is stored on the target, under the caller's
        // server id.
        QCoro::waitFor(runner.setSessionCaller("a", false, "b"));
        QVERIFY(b.inbound.value("A").refused);
        QVERIFY(!a.holdsValidTokenFor(b));
        QVERIFY(a.outbound.isEmpty()); // the sync that follows removed the entry
        // The runner's own state shows the refusal too, as the sync has read Beta again.
        QVERIFY(runner.peerStates().value("b").inbound.first().refused);

        QCoro::waitFor(runner.setSessionCaller("a", true, "b"));
        // Alpha's entry was removed before, so the sync that follows has to get a new grant.
        QVERIFY(a.holdsValidTokenFor(b));

        // A caller without a server id: nothing is sent, no sync runs.
        hub.servers[0].serverID.reset();
        // Counts all requests and not just writes, because even a sync that changes nothing would
        // read.
        const int before = a.http().requests().size() + b.http().requests().size();
        QCoro::waitFor(runner.setSessionCaller("a", true, "b"));
        // An unknown entry id is ignored in the same way as a caller without a server id.
        QCoro::waitFor(runner.setSessionCaller("nobody", true, "b"));
        QCOMPARE(a.http().requests().size() + b.http().requests().size(), before);
    }
};

HALVERY_TEST(PeerSyncRunnerTest);

#include "tst_peersyncrunner.moc"
