#pragma once

// This device's static X25519 key for a relay room, as push-key derivation
// needs it. The live lookup reads the room's relay key item.

#include "net/relay/NoiseIK.h"
#include "net/relay/RelayKeyStore.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class RelayStaticKeyLookup
{
public:
    virtual ~RelayStaticKeyLookup() = default;
    // None when no key is stored or its bytes are no key.
    virtual QCoro::Task<std::optional<NoiseIK::PrivateKey>> privateKey(QString roomId) = 0;
};

class RelayKeyStoreLookup final : public RelayStaticKeyLookup
{
public:
    explicit RelayKeyStoreLookup(RelayKeyStorage &storage)
        : m_storage(&storage)
    {
    }
    QCoro::Task<std::optional<NoiseIK::PrivateKey>> privateKey(QString roomId) override
    {
        RelayKeyStorage *storage = m_storage;
        co_return co_await RelayKeyStore::load(roomId, *storage);
    }

private:
    RelayKeyStorage *m_storage;
};

} // namespace halvery
