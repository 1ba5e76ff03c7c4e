/*
 * Owns one server's message source and store, with the parts kept alive for them, and carries the
 * server's entry. The parts come in through the constructor and leave either through the ordered
 * teardown or through release().
 */
#include "store/ServerConnection.h"

#include "net/MessageSource.h"
#include "store/AppStore.h"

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
{
}

ServerConnection::~ServerConnection()
{
    // The store reads from the source and the kept parts: it goes first.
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

// Leaves m_store and m_socket null, so the destructor no longer tears them down: their order of
// destruction passes to the caller.
ServerConnection::Parts ServerConnection::release()
{
    Parts parts;
    parts.store = std::move(m_store);
    parts.socket = std::move(m_socket);
    parts.keepAlive = std::move(m_keepAlive);
    return parts;
}

} // namespace halvery
