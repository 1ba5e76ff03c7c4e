// The first-run checklist's live source: which client it asks (a live
// connection's by device-token account, letter case aside; the not-paired
// client for a relay placeholder; else a direct one, here against a
// loopback server), and the login item's state read from a stand-in systemd
// user manager on a private bus, or from the autostart entry without one.

#include "net/api/ServerClient.h"
#include "net/relay/RelayRoute.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "store/firstrun/LiveFirstRunStatusSource.h"
#include "store/hub/HubFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMain.h"

#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// The part of the systemd user manager the login item asks.
class FakeSystemdManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    // A unit without an entry here is answered with a D-Bus error, not with an empty state.
    QHash<QString, QString> states; // unit name -> unit file state
    // Unit names in the order of the calls, so a test can check both which unit was asked for and
    // how often.
    QStringList asked;

public Q_SLOTS:
    // Exported as a D-Bus method under exactly this name and signature, so renaming the slot or
    // changing its parameter would break the call.
    QString GetUnitFileState(const QString &unit)
    {
        asked.append(unit);
        if (!states.contains(unit)) {
            // Once an error reply is sent, Qt ignores the slot's return value; the empty string
            // below only satisfies the signature.
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), QStringLiteral("No such file"));
            return {};
        }
        return states.value(unit);
    }
};

// A bus of the test's own: a dbus-daemon that ends with the fixture.
struct PrivateBus
{
    QProcess daemon;
    QString address;

    // Returns false when the daemon cannot be started or prints no address in time; the tests then
    // skip instead of failing.
    bool start()
    {
        // With --nofork the daemon stays the direct child of this QProcess, so terminate() reaches
        // it. --print-address=1 writes the bus address to standard output, where it is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!daemon.waitForStarted(halvery::test::kEventuallyMs))
            return false;
        QDeadlineTimer deadline(halvery::test::kEventuallyMs);
        // One waitForReadyRead() may return with only part of the line, so this loops in slices of
        // 100 ms until a full line is there or the deadline passes.
        while (!daemon.canReadLine() && !deadline.hasExpired())
            daemon.waitForReadyRead(100);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    // The names must match those the tests pass to connectToBus(). Qt keeps named connections in a
    // process-wide table, so without this the next data row would get the old connection back
    // under the same name, still tied to a daemon that has ended.
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
        QDBusConnection::disconnectFromBus(QStringLiteral("login-item"));
        daemon.terminate();
        daemon.waitForFinished(halvery::test::kEventuallyMs);
    }
};

// The `extra` key is one the parser has to tolerate. The relay is enabled but not connected, so
// `lastError` has something to say.
QByteArray setupJson()
{
    return R"({"engine":{"installed":true,"signedIn":false,"signInCommand":"claude login"},
               "relay":{"enabled":true,"connected":false,"lastError":"no route"},"extra":1})";
}

} // namespace

class FirstRunSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aKnownServerIsAskedThroughItsOwnClient()
    {
        HubFixture f;
        // The entry starts without a URL and then takes the synthetic one from its route, so `url`
        // and `relay` agree.
        ServerEntry relayed = f.entry("relayed", {});
        relayed.relay = HubFixture::route(QStringLiteral("AQAAAAAAAAAAAAAAAAAAAA"));
        relayed.url = relayed.relay->syntheticURL();
        f.storeList({ f.entry("direct", "http://server.example:4000"), relayed });
        ServerHub &hub = f.build();
        MemorySecretStore secrets;
        // Each call makes a separate client, so the comparisons below can tell which connection's
        // client was picked.
        const auto client = [&secrets](const QString &url) {
            return ServerClient::createDirect(
                QUrl(url), 1000, 1000, ServerClient::defaultHooks(secrets), Clock::system());
        };
        // Both connections get their clients before a source is built. The sources receive the
        // secrets and the clock but not the hub itself.
        hub.connections()[0]->setAPI(client("http://server.example:4000"));
        hub.connections()[1]->setAPI(client(relayed.url.toString()));

        LiveFirstRunStatusSource::Services services { &secrets, &f.clock, {} };
        // Scheme and host in upper case name the same account.
        LiveFirstRunStatusSource upper(QUrl(QStringLiteral("HTTP://SERVER.EXAMPLE:4000")), services);
        QCOMPARE(upper.route(), LiveFirstRunStatusSource::Route::connection);
        // Compares the client itself: the source has to reuse the connection's own one, not make
        // an equal one.
        QCOMPARE(upper.client(), hub.connections()[0]->api());
        // A relayed server's synthetic URL finds its relayed client.
        LiveFirstRunStatusSource relay(relayed.url, services);
        QCOMPARE(relay.client(), hub.connections()[1]->api());
        // Another port is another server.
        LiveFirstRunStatusSource other(QUrl(QStringLiteral("http://server.example:4001")), services);
        QCOMPARE(other.route(), LiveFirstRunStatusSource::Route::direct);
    }

    void aRelayPlaceholderWithoutConnectionIsNotPaired()
    {
        MemorySecretStore secrets;
        VirtualClock clock;
        const RelayRoute route = HubFixture::route(QStringLiteral("AgAAAAAAAAAAAAAAAAAAAA"));
        // No hub exists in this test, so no connection can own this route's synthetic URL and the
        // source has to fall back on the URL alone.
        LiveFirstRunStatusSource source(route.syntheticURL(), { &secrets, &clock, {} });
        QCOMPARE(source.route(), LiveFirstRunStatusSource::Route::unpairedRelay);
        // The failure surfaces when the task is awaited, as a ServerError with status 401, the
        // same shape a server's own refusal would have.
        const auto failure = thrown<ServerError>([&] { await(source.setupStatus()); });
        QVERIFY(failure);
        QCOMPARE(failure->status(), 401);
        QVERIFY(thrown<ServerError>([&] { await(source.devices()); }));
        // The bare placeholder host has no leading dot: a direct client.
        LiveFirstRunStatusSource bare(QUrl(QStringLiteral("https://relay.halvery.invalid")), { &secrets, &clock, {} });
        QCOMPARE(bare.route(), LiveFirstRunStatusSource::Route::direct);
        // Without a login-item reader the login item is not used.
        QCOMPARE(await(source.loginItem()), LoginItemState::notUsed);
    }

    void aDirectServerAnswersOverHTTP()
    {
        LoopbackHttpServer server;
        server.reply("GET", QStringLiteral("/api/setup-status"), CannedReply::json(setupJson()));
        server.reply("GET", QStringLiteral("/api/devices"),
            CannedReply::json(R"([{"id":"d1","name":"Phone","platform":"iphone","createdAt":1,"isCurrent":false}])"));
        MemorySecretStore secrets;
        // The clock pointer is null here, so the direct route has to work without one. The
        // login-item reader is a coroutine lambda without captures, so its frame does not depend
        // on the lambda object staying alive.
        LiveFirstRunStatusSource source(server.baseURL(),
            { &secrets, nullptr, []() -> QCoro::Task<LoginItemState> { co_return LoginItemState::enabled; } });
        QCOMPARE(source.route(), LiveFirstRunStatusSource::Route::direct);
        const SetupStatus status = await(source.setupStatus());
        QVERIFY(status.engine.installed && !status.engine.signedIn);
        QCOMPARE(status.engine.signInCommand, std::optional<QString>("claude login"));
        QVERIFY(status.relay && status.relay->enabled && !status.relay->connected);
        QCOMPARE(status.relay->lastError, std::optional<QString>("no route"));
        const QList<PairedDevice> devices = await(source.devices());
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].platform, QStringLiteral("iphone"));
        QCOMPARE(await(source.loginItem()), LoginItemState::enabled);

        // A relay object without its required keys fails the whole reply.
        server.reply("GET", QStringLiteral("/api/setup-status"),
            CannedReply::json(R"({"engine":{"installed":true,"signedIn":true},"relay":{"enabled":true}})"));
        // The missing key is `connected`. Any std::exception passes, so this fixes that the call
        // fails but not with which type.
        QVERIFY(thrown<std::exception>([&] { await(source.setupStatus()); }));
    }

    // Only "enabled" and "enabled-runtime" count as enabled. Masked and static units exist, but
    // neither counts as registered.
    void loginItemStateFromTheSystemdManager_data()
    {
        QTest::addColumn<QString>("unitState");
        QTest::addColumn<LoginItemState>("expected");
        QTest::newRow("enabled") << "enabled" << LoginItemState::enabled;
        QTest::newRow("enabled-runtime") << "enabled-runtime" << LoginItemState::enabled;
        QTest::newRow("disabled") << "disabled" << LoginItemState::notRegistered;
        QTest::newRow("masked") << "masked" << LoginItemState::notRegistered;
        QTest::newRow("static") << "static" << LoginItemState::notRegistered;
        // An empty state means the test adds nothing to the fake, so the manager replies with its
        // file-not-found error.
        QTest::newRow("no unit") << QString() << LoginItemState::notRegistered;
    }

    void loginItemStateFromTheSystemdManager()
    {
        QFETCH(QString, unitState);
        // Declared first and so destroyed last, after the manager and the login item that use its
        // connections.
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon did not start");
        // The fake and the login item use two separately named connections, so the query really
        // crosses the bus between them.
        QDBusConnection serving = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-systemd"));
        QVERIFY(serving.isConnected());
        FakeSystemdManager manager;
        if (!unitState.isEmpty())
            manager.states.insert(EmbeddedServerLoginItem::unitName(), unitState);
        // The object is registered before the service name, so whoever sees the name also finds
        // the object. ExportAllSlots is needed for the fake's slot to be callable.
        QVERIFY(serving.registerObject(
            QStringLiteral("/org/freedesktop/systemd1"), &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(serving.registerService(QStringLiteral("org.freedesktop.systemd1")));

        QTemporaryDir dir;
        MemoryProcessRunner runner;
        // Both folders lie in the temporary directory, so the user's own units and autostart
        // entries stay out of the test. Neither folder is created here.
        EmbeddedServerLoginItem item(runner, { QStringLiteral("/opt/halvery/halvery-server"),
                                                 dir.filePath("systemd/user"), dir.filePath("autostart") });
        item.setBus(QDBusConnection::connectToBus(bus.address, QStringLiteral("login-item")));
        QTEST(await(item.state()), "expected");
        // Exactly one query, for the login item's own unit.
        QCOMPARE(manager.asked, QStringList { EmbeddedServerLoginItem::unitName() });
        // Reading the state runs no command.
        QVERIFY(runner.commands.isEmpty());
    }

    void loginItemStateFromTheAutostartEntry_data()
    {
        QTest::addColumn<QByteArray>("entry"); // empty: no file
        QTest::addColumn<LoginItemState>("expected");
        QTest::newRow("no entry") << QByteArray() << LoginItemState::notRegistered;
        QTest::newRow("entry") << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") << LoginItemState::enabled;
        // The spaces around the equals sign must not keep the key from being recognised.
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nHidden = true\n")
                                << LoginItemState::notRegistered;
        QTest::newRow("hidden false") << QByteArray("[Desktop Entry]\nHidden=false\n") << LoginItemState::enabled;
        // Hidden counts only inside the [Desktop Entry] group. Here it belongs to an action, so
        // the entry stays enabled.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n") << LoginItemState::enabled;
    }

    void loginItemStateFromTheAutostartEntry()
    {
        QFETCH(QByteArray, entry);
        PrivateBus bus; // a bus where nobody serves the systemd manager
        if (!bus.start())
            QSKIP("dbus-daemon did not start");
        QTemporaryDir dir;
        MemoryProcessRunner runner;
        EmbeddedServerLoginItem item(runner, { QStringLiteral("/opt/halvery/halvery-server"),
                                                 dir.filePath("systemd/user"), dir.filePath("autostart") });
        item.setBus(QDBusConnection::connectToBus(bus.address, QStringLiteral("login-item")));
        if (!entry.isEmpty()) {
            // Opening a QFile for writing does not create missing folders, so the autostart folder
            // has to exist first.
            QDir().mkpath(dir.filePath("autostart"));
            QFile file(item.autostartFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed and flushed at the end of this block, before the state is read.
            file.write(entry);
        }
        // The bus itself works, but nobody owns the systemd name, so the answer has to come from
        // the autostart entry.
        QTEST(await(item.state()), "expected");
        // No bus at all reads the entry the same way.
        item.setBus(QDBusConnection(QStringLiteral("no-such-bus")));
        // A QDBusConnection built from an unknown name opens nothing and is simply not connected.
        QTEST(await(item.state()), "expected");
    }
};

HALVERY_TEST(FirstRunSourceTest);
#include "tst_firstrunsource.moc"
