/*
 * Each pass derives the wanted keys from the relay entries, removes stored keys that are not
 * wanted, writes missing or changed ones and then replaces the map from key id to entry. sync()
 * starts the pass coroutine or, while one runs or passes are held, leaves its list in m_next,
 * which the end of a pass or release() picks up. The coroutine checks after its awaits that this
 * object still exists before it touches members.
 */
#include "store/notify/SecretPushKeySync.h"

#include "net/push/PushKeyDerivation.h"
#include "net/push/PushKeyStore.h"
#include "net/push/RelayStaticKeyLookup.h"
#include "net/relay/Base64URL.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QPointer>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPushKeys, "io.corbelt.quorvane.push")
} // namespace

SecretPushKeySync::SecretPushKeySync(PushKeyStore &store, RelayStaticKeyLookup &staticKeys, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_staticKeys(staticKeys)
{
}

void SecretPushKeySync::sync(const QList<ServerEntry> &entries)
{
    if (m_running || m_held) {
        // A waiting list is replaced, not queued: if lists A, B and C arrive while A is being
        // worked on, B is dropped and C makes the next pass.
        m_next = entries;
        return;
    }
    // Set before run(), which starts executing inside this call.
    m_running = true;
    QCoro::connect(run(entries), this, [] {});
}

void SecretPushKeySync::hold()
{
    m_held = true;
}

void SecretPushKeySync::release()
{
    if (!m_held)
        return;
    m_held = false;
    // If a pass is still running, its loop takes m_next itself. The exchange empties m_next first,
    // so the same list is not run twice.
    if (!m_running && m_next)
        sync(*std::exchange(m_next, std::nullopt));
}

std::optional<QString> SecretPushKeySync::entryForKid(const QString &kid) const
{
    const auto found = m_kidEntries.constFind(kid);
    if (found == m_kidEntries.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<void> SecretPushKeySync::run(QList<ServerEntry> entries)
{
    QPointer<SecretPushKeySync> self(this);
    PushKeyStore *store = &m_store;
    RelayStaticKeyLookup *staticKeys = &m_staticKeys;
    for (;;) {
        ++m_passes;
        struct Wanted
        {
            QByteArray key;
            QString entryID;
        };
        // Keyed by key id: when two entries derive the same id, the later one in the list owns it.
        QMap<QString, Wanted> wanted;
        for (const ServerEntry &entry : std::as_const(entries)) {
            if (!entry.relay)
                continue;
            const RelayRoute route = *entry.relay;
            const std::optional<NoiseIK::PrivateKey> device = co_await staticKeys->privateKey(route.roomId);
            if (!self)
                co_return;
            const std::optional<QByteArray> serverKey = Base64URL::decode(route.serverKey);
            const std::optional<QByteArray> room = Base64URL::decode(route.roomId);
            // A skipped entry adds nothing to `wanted`, so a key stored for it earlier is removed
            // below.
            if (!device || !serverKey || !room) {
                qCCritical(lcPushKeys, "Push key for room %s not derived: no phone key or a bad route",
                    qUtf8Printable(route.roomId));
                continue;
            }
            const auto derived = PushKeyDerivation::derive(*device, *serverKey, *room);
            if (const QString *why = std::get_if<QString>(&derived)) {
                qCCritical(lcPushKeys, "Push key for room %s not derived: %s", qUtf8Printable(route.roomId),
                    qUtf8Printable(*why));
                continue;
            }
            const auto &d = std::get<PushKeyDerivation::Derived>(derived);
            wanted.insert(d.kid, Wanted { d.key, entry.id });
        }

        const QStringList stored = co_await store->allKids();
        if (!self)
            co_return;
        for (const QString &kid : stored) {
            if (!wanted.contains(kid)) {
                co_await store->remove(kid);
                if (!self)
                    co_return;
            }
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const std::optional<QByteArray> current = co_await store->key(it.key());
            if (!self)
                co_return;
            // A key that differs (the server's key changed) is written anew.
            if (current == it->key)
                continue;
            // A failed write is logged and the other keys still get their turn. The next pass
            // finds the stored value still different and tries again.
            try {
                co_await store->write(it->key, it.key());
            } catch (const PushKeyStoreError &error) {
                qCCritical(lcPushKeys, "Push key store failed for %s: %s", qUtf8Printable(it.key()), error.what());
            }
            if (!self)
                co_return;
        }
        // No co_await lies between clearing and refilling, so entryForKid() never sees a
        // half-filled map; during a pass it answers from the previous one.
        m_kidEntries.clear();
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            m_kidEntries.insert(it.key(), it->entryID);

        // A hold() during a pass lets that pass finish but leaves the waiting list for release().
        if (!m_next || m_held)
            break;
        entries = *std::exchange(m_next, std::nullopt);
    }
    // Cleared before the signal, so a slot that calls sync() starts a new pass at once.
    m_running = false;
    Q_EMIT idle();
}

} // namespace halvery
