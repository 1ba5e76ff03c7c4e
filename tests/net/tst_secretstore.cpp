#include "platform/SecretStore.h"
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
};

HALVERY_TEST(SecretStoreTest);
#include "tst_secretstore.moc"
