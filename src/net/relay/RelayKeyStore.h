#pragma once

// The client's long-term X25519 key for each relay room, kept in the secret
// store: one item per room, keyed by the room id.

#include "platform/SecretStore.h"
#include "net/relay/NoiseIK.h"

#include <QCoro/QCoroTask>

namespace halvery {

class RelayKeyStorage
{
public:
    virtual ~RelayKeyStorage() = default;
    // The stored bytes, or nothing (missing item, or a store failure, logged).
    virtual QCoro::Task<std::optional<QByteArray>> read(QString account) = 0;
    // Throws KeychainError when the store refuses.
    virtual QCoro::Task<void> write(QByteArray data, QString account) = 0;
    // Never fails towards the caller; failures are logged.
    virtual QCoro::Task<void> remove(QString account) = 0;
};

// The relay key items in a SecretStore (the system's, or one in memory).
class KeychainRelayKeyStorage final : public RelayKeyStorage
{
public:
    static constexpr const char *kService = "io.corbelt.quorvane.relay-key";
    static constexpr const char *kLabel = "quorvane relay key";

    explicit KeychainRelayKeyStorage(SecretStore &store)
        : m_store(store)
    {
    }
    QCoro::Task<std::optional<QByteArray>> read(QString account) override;
    QCoro::Task<void> write(QByteArray data, QString account) override;
    QCoro::Task<void> remove(QString account) override;

private:
    SecretStore &m_store;
};

namespace RelayKeyStore {
// The room's private key; nothing when none is stored or the bytes are not
// a key. Never creates one.
QCoro::Task<std::optional<NoiseIK::PrivateKey>> load(QString roomId, RelayKeyStorage &storage);
} // namespace RelayKeyStore

} // namespace halvery
