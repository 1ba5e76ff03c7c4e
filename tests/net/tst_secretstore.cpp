#include "platform/SecretStore.h"
#include "platform/SessionBusReach.h"
#include "support/TestMain.h"

#include "NetTestUtil.h"

using namespace halvery;
using namespace halvery::test;

class SecretStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With no session bus at all, the desktop's secret store cannot run: a
    // write fails and says why instead of "Unknown error". Nothing can be
    // written anywhere, whatever runs on the machine.
    void writeWithoutSecretServiceSaysSo()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvery-test-bus");
        QVERIFY(!SystemSecretStore::secretServiceRunning());
        SystemSecretStore store;
        const auto error = errorAs<KeychainError>(
            failureOf(store.write({ QStringLiteral("io.corbelt.quorvane.test"), QStringLiteral("a"), "x", {} })));
        QVERIFY(error);
        QCOMPARE(error->errorDescription(),
            QStringLiteral("Could not save the pairing in the keyring (no secret service is running)."));
    }

    // Without a session bus the keyring's library is never asked (it would
    // start a process to launch a bus on every call): the bus is tried once,
    // every call fails at once as the library's would, and the bus is tried
    // again only when a call comes after a long pause.
    void noBusIsTriedOnceAPause()
    {
        VirtualClock clock;
        int tries = 0;
        SessionBusReach reach(clock, [&tries](bool) {
            ++tries;
            return false;
        });
        SystemSecretStore store([] { return false; }, [&reach] { return reach.reachable(); });
        for (int i = 0; i < 5; ++i) {
            const SecretStore::ReadResult read
                = awaitTask(store.read(QStringLiteral("io.corbelt.quorvane.test"), QStringLiteral("a")));
            QCOMPARE(read.status, SecretStore::ReadStatus::Failed);
            QVERIFY(awaitTask(store.remove(QStringLiteral("io.corbelt.quorvane.test"), QStringLiteral("a"))) != 0);
            clock.advance(1000);
        }
        const auto error = errorAs<KeychainError>(
            failureOf(store.write({ QStringLiteral("io.corbelt.quorvane.test"), QStringLiteral("a"), "x", {} })));
        QVERIFY(error);
        QCOMPARE(error->errorDescription(),
            QStringLiteral("Could not save the pairing in the keyring (no secret service is running)."));
        QCOMPARE(tries, 1);
        clock.advance(SessionBusReach::kRetryAfterMs);
        (void)awaitTask(store.read(QStringLiteral("io.corbelt.quorvane.test"), QStringLiteral("a")));
        QCOMPARE(tries, 2);
        QCOMPARE(reach.tries(), 2);
    }
};

HALVERY_TEST(SecretStoreTest);
#include "tst_secretstore.moc"
