#include "store/hub/ServerConnection.h"

#include "net/api/ServerClient.h"
#include "net/socket/MessageSource.h"
#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerAddress.h"
#include "store/hub/WaitingNotifier.h"
#include "store/pairing/PairingModel.h"

namespace halvery {

ServerConnection::ServerConnection(ServerEntry entry, std::unique_ptr<MessageSource> socket,
    std::unique_ptr<AppStore> store, bool isDemo, std::vector<std::shared_ptr<void>> keepAlive, QObject *parent)
    : QObject(parent)
    , m_keepAlive(std::move(keepAlive))
    , m_socket(std::move(socket))
    , m_store(std::move(store))
    , m_entry(std::move(entry))
    , m_id(m_entry.id)
    , m_isDemo(isDemo)
    , m_address(std::make_unique<ServerAddress>(m_entry.url))
{
}

ServerConnection::~ServerConnection()
{
    // The notifier watches the store; the store reads from the source and
    // the kept parts: they go in that order.
    m_notifier.reset();
    m_pairing.reset();
    m_store.reset();
    m_socket.reset();
    m_keepAlive.clear();
}

void ServerConnection::setEntry(ServerEntry entry)
{
    if (entry == m_entry)
        return;
    m_entry = std::move(entry);
    Q_EMIT entryChanged();
}

ServerConnection::Parts ServerConnection::release()
{
    m_notifier.reset();
    // The model reads this connection's address; the new owner makes its own.
    m_pairing.reset();
    if (m_store)
        m_store->onPairingCodeUsed = nullptr;
    Parts parts;
    parts.store = std::move(m_store);
    parts.socket = std::move(m_socket);
    parts.keepAlive = std::move(m_keepAlive);
    return parts;
}

QString ServerConnection::displayName() const
{
    // The demo is no computer: neither the entry it stands in for nor its
    // sample server's greeting names it.
    if (m_isDemo)
        return kDemoName;
    // A name may come from the server (its hello, or a pairing that took
    // it): each character that would make it read otherwise shows as a mark.
    if (!m_entry.name.isEmpty())
        return HiddenMarks::revealed(m_entry.name);
    if (m_store) {
        if (const std::optional<ServerHello> &hello = m_store->hello();
            hello && hello->hostName && !hello->hostName->isEmpty())
            return HiddenMarks::revealed(*hello->hostName);
    }
    static const QString relayName = QStringLiteral("Computer (relay)");
    if (m_entry.relay)
        return relayName;
    const QString host = m_entry.url.host().toLower();
    if (host.endsWith(QLatin1String(RelayRoute::kPlaceholderDomain)))
        return relayName;
    if (!host.isEmpty())
        return m_entry.url.host();
    return absoluteString(m_entry.url);
}

void ServerConnection::setName(const QString &name)
{
    m_entry.name = name;
    Q_EMIT entryChanged();
}

void ServerConnection::setServerID(const std::optional<QString> &serverID)
{
    m_entry.serverID = serverID;
    Q_EMIT entryChanged();
}

void ServerConnection::setNotifier(std::unique_ptr<WaitingNotifier> notifier)
{
    m_notifier = std::move(notifier);
    Q_EMIT notifierChanged();
}

void ServerConnection::setPairing(std::unique_ptr<PairingModel> pairing)
{
    m_pairing = std::move(pairing);
    if (!m_store)
        return;
    if (!m_pairing) {
        m_store->onPairingCodeUsed = nullptr;
        return;
    }
    QPointer<PairingModel> model(m_pairing.get());
    m_store->onPairingCodeUsed = [model] {
        if (model)
            model->noteCodeUsed();
    };
}

} // namespace halvery
