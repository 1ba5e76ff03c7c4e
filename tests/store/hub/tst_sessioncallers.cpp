// The rows of a server page's "Sessions from other servers" section, read
// from a hub whose peer syncs run against session servers' peer endpoints on
// loopback: who is listed, on or off from the page's server's inbound record,
// and the captions and disabled switches when the pair cannot be changed.

#include "HubFixture.h"

#include "store/hub/PeerSyncRunner.h"
#include "store/hub/SessionCallerRows.h"
#include "support/TestMain.h"
#include "support/TestPeersServer.h"

using namespace halvery;
using namespace halvery::test;

namespace {

const QString kConnect = QStringLiteral("Connect both servers to change this.");

// The demo first, then Alpha and Beta on loopback, then a server that has
// not told its id yet.
struct Callers
{
    explicit Callers(bool betaByRelay)
    {
        f.demoFirst = true;
        ServerEntry demo = HubFixture::entry(QStringLiteral("demo"), QStringLiteral("http://demo.example:13220"));
        demo.serverID = QStringLiteral("DEMO");
        ServerEntry alpha = HubFixture::entry(QStringLiteral("a"), a.baseURL().toString(), QStringLiteral("Alpha"));
        alpha.serverID = a.serverID();
        ServerEntry beta = HubFixture::entry(QStringLiteral("b"), b.baseURL().toString(), QStringLiteral("Beta"));
        beta.serverID = b.serverID();
        if (betaByRelay)
            beta.relay = HubFixture::route(QStringLiteral("room"));
        f.storeList({ demo, alpha, beta,
            HubFixture::entry(
                QStringLiteral("c"), QStringLiteral("http://c.example:13220"), QStringLiteral("Gamma")) });
        ServerHub::Setup setup = f.setup();
        setup.makeClient = [](const QUrl &url) { return std::make_shared<LoopbackPeersClient>(url); };
        f.hub = std::make_unique<ServerHub>(setup);
        hub = f.hub.get();
        hub->startAll();
    }
    void online(const QString &id, bool on) { f.setOnline(hub->connection(id), on); }
    void sync()
    {
        QCoro::waitFor(hub->peers().syncPeers());
        QVERIFY(QTest::qWaitFor([this] { return !hub->peers().peersSyncing() && !hub->peers().peersSyncQueued(); }));
    }

    TestPeersServer a { QStringLiteral("A") };
    TestPeersServer b { QStringLiteral("B") };
    HubFixture f;
    ServerHub *hub = nullptr;
};

} // namespace

class SessionCallersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Beta's page lists Alpha only (not the demo, not the server without an
    // id, not Beta itself).
    void rows_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("isOn");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("isEnabled");
        QTest::newRow("granted") << "granted" << true << QString() << true;
        QTest::newRow("refused") << "refused" << false << QString() << true;
        QTest::newRow("no fingerprint") << "no fingerprint" << false << QString() << true;
        QTest::newRow("not reachable") << "relay" << false
                                       << "Not reachable from Alpha: turn on Tailscale on this computer." << false;
        QTest::newRow("page's server never synced") << "beta offline" << false << kConnect << false;
        QTest::newRow("caller never synced") << "alpha offline" << false << kConnect << false;
        QTest::newRow("read-only") << "read-only" << true << QString() << false;
    }
    void rows()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, isOn);
        QFETCH(QString, caption);
        QFETCH(bool, isEnabled);
        Callers s(setUp == u"relay");
        if (setUp == u"no fingerprint") {
            // Beta holds Alpha's record without a token and grants nothing.
            TestPeersServer::Inbound record;
            record.serverID = QStringLiteral("A");
            record.name = QStringLiteral("Alpha");
            s.b.inbound.insert(record.serverID, record);
            s.b.failGrantsWith = 500;
        }
        s.online(QStringLiteral("a"), setUp != u"alpha offline");
        s.online(QStringLiteral("b"), setUp != u"beta offline");
        s.sync();
        if (setUp == u"refused")
            QCoro::waitFor(s.hub->setSessionCaller(QStringLiteral("a"), false, QStringLiteral("b")));
        if (setUp == u"read-only") {
            s.online(QStringLiteral("b"), false); // its peer lists stay; its store is read-only
            QVERIFY(s.hub->connection(QStringLiteral("b"))->store().isReadOnly());
        }

        const QList<SessionCallerRow> rows = sessionCallerRows(*s.hub, QStringLiteral("b"));
        QCOMPARE(rows.size(), 1);
        const SessionCallerRow &row = rows.first();
        QCOMPARE(row.entryID, QStringLiteral("a"));
        QCOMPARE(row.name, QStringLiteral("Alpha"));
        QCOMPARE(row.isOn, isOn);
        QCOMPARE(row.caption.value_or(QString()), caption);
        QCOMPARE(row.isEnabled, isEnabled);
    }

    // The only server with an id, beside the demo and one without an id:
    // nobody to list.
    void nobodyElseToList()
    {
        Callers s(false);
        s.hub->remove(QStringLiteral("a"));
        s.online(QStringLiteral("b"), true);
        s.sync();
        QVERIFY(sessionCallerRows(*s.hub, QStringLiteral("b")).isEmpty());
    }
};

HALVERY_TEST(SessionCallersTest);

#include "tst_sessioncallers.moc"
