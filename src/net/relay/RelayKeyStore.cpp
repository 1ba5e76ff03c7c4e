/*
 * Stores relay private keys as items of a secret store, with the room id as the account, and turns
 * stored bytes back into a key. Loading goes through the storage interface, so it works the same
 * over any implementation. Read and delete failures are logged here instead of being reported to
 * the caller.
 */
#include "net/relay/RelayKeyStore.h"

#include <QtCore/QLoggingCategory>

namespace halvery {

Q_LOGGING_CATEGORY(lcRelayKeys, "io.corbelt.quorvane.net")

QCoro::Task<std::optional<QByteArray>> KeychainRelayKeyStorage::read(QString account)
{
    // Arguments are named locals: temporaries inside co_await trip GCC 12.
    const QString service = QString::fromLatin1(kService);
    auto task = m_store.read(service, account);
    const auto result = co_await task;
    switch (result.status) {
    case SecretStore::ReadStatus::Found:
        co_return result.data;
    case SecretStore::ReadStatus::NotFound:
        co_return std::nullopt;
    case SecretStore::ReadStatus::Failed:
        // The caller cannot tell this from a missing item: load() returns nothing, and
        // RelayChannels::channel() then yields no channel.
        qCCritical(lcRelayKeys, "Relay key read failed: %d", result.error);
        co_return std::nullopt;
    }
    // Reached only for a status outside the three cases above, which also counts as no key.
    co_return std::nullopt;
}

QCoro::Task<void> KeychainRelayKeyStorage::write(QByteArray data, QString account)
{
    SecretItem item{QString::fromLatin1(kService), account, data, QString::fromLatin1(kLabel)};
    auto task = m_store.write(std::move(item));
    co_await task;
}

QCoro::Task<void> KeychainRelayKeyStorage::remove(QString account)
{
    const QString service = QString::fromLatin1(kService);
    auto task = m_store.remove(service, account);
    const int status = co_await task;
    if (status != 0)
        qCCritical(lcRelayKeys, "Relay key delete failed: %d", status);
}

QCoro::Task<std::optional<NoiseIK::PrivateKey>> RelayKeyStore::load(QString roomId, RelayKeyStorage &storage)
{
    auto task = storage.read(roomId);
    const auto data = co_await task;
    if (!data)
        co_return std::nullopt;
    co_return NoiseIK::PrivateKey::fromRaw(*data);
}

} // namespace halvery
