#pragma once

// One server's stack as the servers hub holds it: the entry it was made for,
// the store, the store's live message source and whatever else the stack
// needs kept alive (API client, caches). The connection owns all of it; the
// store only borrows the source, so the store goes first on destruction.

#include "net/ServerEntry.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class AppStore;
class MessageSource;
class PairingModel;
class ServerAddress;
class ServerClient;
class WaitingNotifier;

class ServerConnection : public QObject
{
    Q_OBJECT
public:
    // `keepAlive` holds the parts the store and source refer to (the API
    // client, the clock, the window-independent caches); they are released
    // after the store and the source.
    ServerConnection(ServerEntry entry, std::unique_ptr<MessageSource> socket, std::unique_ptr<AppStore> store,
        bool isDemo = false, std::vector<std::shared_ptr<void>> keepAlive = {}, QObject *parent = nullptr);
    ~ServerConnection() override;

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] const ServerEntry &entry() const { return m_entry; }
    // Stores and notifies only when the entry differs.
    void setEntry(ServerEntry entry);
    [[nodiscard]] AppStore &store() const { return *m_store; }
    [[nodiscard]] MessageSource &socket() const { return *m_socket; }
    [[nodiscard]] bool isDemo() const { return m_isDemo; }
    // The name of the demo's connection, wherever a server's name shows.
    static inline const QString kDemoName = QStringLiteral("Demo");

    // Hands the store, source and kept parts to a new connection (the demo
    // factory rewraps a stack this way); this connection is empty afterwards
    // and must only be destroyed.
    struct Parts
    {
        std::unique_ptr<MessageSource> socket;
        std::unique_ptr<AppStore> store;
        std::vector<std::shared_ptr<void>> keepAlive;
    };
    [[nodiscard]] Parts release();

    // ------------------------------------------------------------ servers hub
    // The name shown for the server: the user's name, else the host name of
    // the server's last hello, else "Computer (relay)" for a relay server, else
    // the URL's host, else the whole URL.
    [[nodiscard]] QString displayName() const;
    // The hub's one-field edits (rename, server id from a hello): always notify.
    void setName(const QString &name);
    void setServerID(const std::optional<QString> &serverID);
    // The waiting-session notifier; none for a demo connection. Set by the
    // hub; always notifies. It is destroyed before the store.
    [[nodiscard]] WaitingNotifier *notifier() const { return m_notifier.get(); }
    void setNotifier(std::unique_ptr<WaitingNotifier> notifier);
    // The server's address as the store and its pairing model read it.
    [[nodiscard]] ServerAddress &address() const { return *m_address; }
    // The HTTP client of a live stack; none for the demo stack.
    [[nodiscard]] const std::shared_ptr<ServerClient> &api() const { return m_api; }
    void setAPI(std::shared_ptr<ServerClient> api) { m_api = std::move(api); }

    // ------------------------------------------------------------ pairing
    // The server's pairing model; none until the factory gives one. Setting
    // it routes the store's "pairing code used" report to it. It goes before
    // the store and the address it reads.
    [[nodiscard]] PairingModel *pairing() const { return m_pairing.get(); }
    void setPairing(std::unique_ptr<PairingModel> pairing);

Q_SIGNALS:
    void entryChanged();
    void notifierChanged();

private:
    std::vector<std::shared_ptr<void>> m_keepAlive;
    std::unique_ptr<MessageSource> m_socket;
    std::unique_ptr<AppStore> m_store;
    ServerEntry m_entry;
    QString m_id;
    bool m_isDemo = false;
    // servers hub
    std::unique_ptr<WaitingNotifier> m_notifier;
    std::unique_ptr<ServerAddress> m_address;
    std::shared_ptr<ServerClient> m_api;
    // pairing
    std::unique_ptr<PairingModel> m_pairing;
};

} // namespace halvery
