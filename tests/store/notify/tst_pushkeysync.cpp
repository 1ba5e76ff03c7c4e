// Push keys following the server list in the secret store: derivation per
// relay room, removals, rewrites of changed keys, the key id index, failed
// writes retried, requests during a pass and passes held back until released.

#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include "net/push/PushKeyDerivation.h"
#include "net/push/PushKeyStore.h"
#include "net/push/RelayStaticKeyLookup.h"
#include "net/relay/Base64URL.h"
#include "platform/SecretStore.h"
#include "store/notify/SecretPushKeySync.h"

#include <QtTest/QTest>

#include <QCoro/QCoroSignal>

using namespace halvery;
using namespace halvery::test;

namespace {

struct Fixture
{
    // The order of the members matters: the stores are built on the secrets, the lookup on the
    // relay keys, and the sync on the store and the lookup. Each must exist before the next one is
    // made.
    MemorySecretStore secrets;
    KeychainPushKeyStore store { secrets };
    KeychainRelayKeyStorage relayKeys { secrets };
    RelayKeyStoreLookup lookup { relayKeys };
    SecretPushKeySync sync { store, lookup };

    // A relay entry whose room has a device key of `seed`.
    ServerEntry relay(const QString &id, char room, char seed, char server = 9, bool withKey = true)
    {
        // Equal room values give equal room ids, which is how a test puts two entries into the
        // same room.
        const QByteArray roomBytes(16, room);
        ServerEntry e;
        e.id = id;
        e.relay = RelayRoute { QStringLiteral("relay.example"), Base64URL::encode(roomBytes),
            Base64URL::encode(NoiseIK::PrivateKey::fromRaw(QByteArray(32, server))->publicKey()) };
        // The device key is stored under the room id, and the write is awaited so that a sync
        // started right afterwards finds it. With withKey false the entry has a valid route but no
        // key to derive from.
        if (withKey)
            await(relayKeys.write(QByteArray(32, seed), e.relay->roomId));
        return e;
    }
    static ServerEntry direct(const QString &id)
    {
        ServerEntry e;
        e.id = id;
        e.url = QUrl(QStringLiteral("http://direct.example:1"));
        return e;
    }
    // The kid depends on the device key alone, not on the server key. Two entries with one device
    // key therefore share a kid even when their servers differ.
    static QString kidOf(char seed) { return PushKeyDerivation::kid(NoiseIK::PrivateKey::fromRaw(QByteArray(32, seed))->publicKey()); }
    // A sync goes on after the call returns, so the event loop is run until it is idle. Only then
    // do the store and the index hold the result.
    void run(const QList<ServerEntry> &entries)
    {
        sync.sync(entries);
        spinUntil([&] { return !sync.isRunning(); });
    }
    QStringList kids() { return await(store.allKids()); }
};

// Holds the first key lookup until opened.
class GatedLookup final : public QObject, public RelayStaticKeyLookup
{
    Q_OBJECT
public:
    explicit GatedLookup(RelayStaticKeyLookup &inner)
        : m_inner(inner)
    {
    }
    // The gate is checked once for each call. The room id is taken by value, so it stays valid in
    // the coroutine while the call waits for the signal.
    QCoro::Task<std::optional<NoiseIK::PrivateKey>> privateKey(QString roomId) override
    {
        if (closed)
            co_await qCoro(this, &GatedLookup::opened);
        co_return co_await m_inner.privateKey(roomId);
    }
    void open()
    {
        // The flag is cleared before the signal goes out. A waiting pass may carry on from within
        // the signal, and its next lookup must find the gate open instead of waiting for a second
        // signal.
        closed = false;
        Q_EMIT opened();
    }
    bool closed = false;

Q_SIGNALS:
    void opened();

private:
    // Not owned: the inner lookup has to outlive this object.
    RelayStaticKeyLookup &m_inner;
};

} // namespace

class PushKeySyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheServerList()
    {
        Fixture f;
        const ServerEntry a = f.relay(QStringLiteral("A"), 1, 11);
        const ServerEntry b = f.relay(QStringLiteral("B"), 2, 22);
        // Three entries give two keys, because the direct one has no relay room.
        f.run({ a, Fixture::direct(QStringLiteral("D")), b });
        QStringList expected { Fixture::kidOf(11), Fixture::kidOf(22) };
        // The order of the kids does not follow the seeds, so the expected list is sorted before
        // the comparison.
        expected.sort();
        QCOMPARE(f.kids(), expected);
        QCOMPARE(f.sync.entryForKid(Fixture::kidOf(22)), std::optional<QString>("B"));
        QCOMPARE(await(f.store.key(Fixture::kidOf(11)))->size(), 32);
        // Without relay entries every key goes; the index follows.
        f.run({ Fixture::direct(QStringLiteral("D")) });
        QVERIFY(f.kids().isEmpty());
        // The index alone could be empty while the key remained, so the secret itself is looked up
        // too.
        QVERIFY(!f.secrets.item(KeychainPushKeyStore::defaultService(), Fixture::kidOf(11)));
        QCOMPARE(f.sync.entryForKid(Fixture::kidOf(22)), std::nullopt);
    }

    void roomsWithoutKeysOrWithBadRoutesGetNone()
    {
        Fixture f;
        ServerEntry keyless = f.relay(QStringLiteral("A"), 1, 11, 9, false);
        ServerEntry padded = f.relay(QStringLiteral("B"), 2, 22);
        // Server keys are written without padding, so an added "=" makes the route unusable even
        // though the key bytes are unchanged.
        padded.relay->serverKey += u'=';
        ServerEntry shortKey = f.relay(QStringLiteral("C"), 3, 33);
        // The encoding is valid here, but it holds 31 bytes where a key has 32.
        shortKey.relay->serverKey = Base64URL::encode(QByteArray(31, '\1'));
        // A key already lies under the kid of A's seed. The empty list at the end thus shows that
        // the pass removes old keys as well as making no new ones.
        await(f.store.write(QByteArray(32, 'x'), Fixture::kidOf(11)));
        f.run({ keyless, padded, shortKey });
        QVERIFY(f.kids().isEmpty());
    }

    void oneRoomTwiceAndChangedKeys()
    {
        Fixture f;
        const ServerEntry first = f.relay(QStringLiteral("A"), 1, 11, 9);
        // The same room (same device key) with another server key, later in the list.
        const ServerEntry second = f.relay(QStringLiteral("B"), 1, 11, 8);
        // Both entries lead to the same kid, so there is room for one key only, and the later
        // entry in the list gets it.
        f.run({ first, second });
        QCOMPARE(f.kids(), QStringList { Fixture::kidOf(11) });
        QCOMPARE(f.sync.entryForKid(Fixture::kidOf(11)), std::optional<QString>("B"));
        const QByteArray laterKey = *await(f.store.key(Fixture::kidOf(11)));
        // The server key changed: the stored key is rewritten.
        f.run({ first });
        // With B gone, the key is derived for server key 9 instead of 8. The kid stays the same,
        // so a check by kid alone would miss the change.
        const QByteArray now = *await(f.store.key(Fixture::kidOf(11)));
        QVERIFY(now != laterKey);
        const int writes = f.secrets.writeCount;
        f.run({ first });
        QCOMPARE(f.secrets.writeCount, writes); // nothing changed, nothing written
    }

    void aFailedWriteIsRetriedAtTheNextSync()
    {
        Fixture f;
        const ServerEntry a = f.relay(QStringLiteral("A"), 1, 11);
        // Set only after the entry was made, because that step has to write the device key. From
        // here on, writes fail until the value is cleared.
        f.secrets.failWrites = 7;
        f.run({ a });
        QVERIFY(!await(f.store.key(Fixture::kidOf(11))));
        f.secrets.failWrites.reset();
        // The list is the same as before, so the key appears only if the failed write was not
        // taken as done.
        f.run({ a });
        QCOMPARE(f.kids(), QStringList { Fixture::kidOf(11) });
    }

    void requestsDuringAPassMakeOneMore()
    {
        Fixture f;
        const ServerEntry a = f.relay(QStringLiteral("A"), 1, 11);
        const ServerEntry b = f.relay(QStringLiteral("B"), 2, 22);
        GatedLookup gated(f.lookup);
        // A sync of its own on the gated lookup, sharing the fixture's store so that the results
        // can be read there.
        SecretPushKeySync sync(f.store, gated);
        gated.closed = true;
        sync.sync({ a });
        // The first pass has begun and is stuck at the closed gate, so the next two requests
        // arrive while it runs.
        QVERIFY(sync.isRunning());
        sync.sync({ b });
        sync.sync({ a, b });
        gated.open();
        spinUntil([&] { return !sync.isRunning(); });
        // Three requests make two passes: the one for A, then a single one for the latest list.
        // The request for B alone never gets a pass of its own.
        QCOMPARE(sync.passes(), 2);
        QCOMPARE(f.kids().size(), 2);
    }

    // Held back (at start-up): no keyring call until released, then one
    // pass over the latest list; a release with nothing asked runs nothing.
    void heldPassesRunOnceOnRelease()
    {
        Fixture f;
        const ServerEntry a = f.relay(QStringLiteral("A"), 1, 11);
        const ServerEntry b = f.relay(QStringLiteral("B"), 2, 22);
        f.sync.hold();
        f.sync.sync({ a });
        f.sync.sync({ a, b });
        // Gives queued work a chance to run. Otherwise the checks that nothing happened could pass
        // simply because it was too early.
        QCoreApplication::processEvents();
        QVERIFY(!f.sync.isRunning());
        QCOMPARE(f.sync.passes(), 0);
        QVERIFY(f.kids().isEmpty());
        f.sync.release();
        spinUntil([&] { return !f.sync.isRunning(); });
        QCOMPARE(f.sync.passes(), 1);
        QCOMPARE(f.kids().size(), 2);
        f.sync.hold();
        // The list from before was already handled by the first release, so the count of passes
        // stays at 1.
        f.sync.release();
        QCOMPARE(f.sync.passes(), 1);
    }
};

HALVERY_TEST(PushKeySyncTest);

#include "tst_pushkeysync.moc"
