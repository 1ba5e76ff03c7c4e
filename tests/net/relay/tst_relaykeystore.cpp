/*
 * Checks how relay keys are kept in a secret store, using an in-memory store that can be told to
 * fail. KeychainRelayKeyStorage writes, reads and removes raw bytes per room, and
 * RelayKeyStore::load turns those bytes into a private key. The tests look into the store directly
 * to see what was really written.
 */
#include "net/relay/RelayKeyStore.h"
#include "support/TestMain.h"

#include "support/AwaitTask.h"

using namespace halvery;

class RelayKeyStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesOneItemPerRoom()
    {
        MemorySecretStore secrets;
        KeychainRelayKeyStorage storage(secrets);
        QCOMPARE(test::await(storage.read(QStringLiteral("room"))), std::nullopt);

        const auto key = NoiseIK::PrivateKey::generate();
        // Different bytes go in first, so the checks below show that the second write replaced the
        // item.
        test::await(storage.write(QByteArray(32, 'a'), QStringLiteral("room")));
        test::await(storage.write(key.raw(), QStringLiteral("room")));
        QCOMPARE(secrets.count(), 1);
        const auto item = secrets.item(QString::fromLatin1(KeychainRelayKeyStorage::kService), QStringLiteral("room"));
        QVERIFY(item);
        QCOMPARE(item->label, QStringLiteral("quorvane relay key"));
        QCOMPARE(item->data, key.raw());

        const auto loaded = test::await(RelayKeyStore::load(QStringLiteral("room"), storage));
        QVERIFY(loaded);
        QCOMPARE(loaded->publicKey(), key.publicKey());

        test::await(storage.remove(QStringLiteral("room")));
        // Removing an absent key must not throw.
        test::await(storage.remove(QStringLiteral("room")));
        QCOMPARE(secrets.count(), 0);
    }

    void shortKeyLoadsNothing()
    {
        MemorySecretStore secrets;
        KeychainRelayKeyStorage storage(secrets);
        // Storage accepts any of these lengths; load is what refuses 31 bytes.
        test::await(storage.write(QByteArray(31, 'a'), QStringLiteral("r")));
        QCOMPARE(test::await(RelayKeyStore::load(QStringLiteral("r"), storage)).has_value(), false);
    }

    void failuresAreVisible()
    {
        MemorySecretStore secrets;
        KeychainRelayKeyStorage storage(secrets);
        secrets.failWrites = 5;
        QVERIFY_THROWS_EXCEPTION(KeychainError, test::await(storage.write(QByteArray(32, 'a'), QStringLiteral("r"))));
        secrets.failReads = 7;
        // Must precede the read. A failed read returns the same nullopt as a missing key, so only
        // this message tells them apart.
        QTest::ignoreMessage(QtCriticalMsg, "Relay key read failed: 7");
        QCOMPARE(test::await(storage.read(QStringLiteral("r"))), std::nullopt);
    }
};

HALVERY_TEST(RelayKeyStoreTest);
#include "tst_relaykeystore.moc"
