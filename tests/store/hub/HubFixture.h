/*
 * Builds a ServerHub whose outside dependencies are replaced by ones a test can drive and inspect.
 * build() hands setup() to the hub, and the factory in it creates a source, store and connection
 * for an entry and records them in made. A test then pushes states and JSON in through setOnline()
 * and feed(), which also run the pending events, and reads the results from the probe, the badge
 * or the notification center. A stored list, configure and demoFirst take effect only if set
 * before the connection concerned is made.
 */
#pragma once

// A servers hub over substitute stacks: every connection gets a store over a
// probed message source in virtual time, secrets and the server list in
// memory, notifications and the badge recorded.

#include "net/DeviceToken.h"
#include "net/local/EmbeddedServer.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/socket/MessageSource.h"
#include "platform/SecretStore.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"
#include "wire/coding/WireCoding.h"
#include "net/relay/RelayKeyStore.h"
#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/prefs/DefaultsStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerList.h"
#include "store/shell/WindowRegistry.h"
#include "support/AwaitTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace halvery::test {

// What a test sees of one source, alive after its connection is gone.
struct SourceProbe
{
    int starts = 0;
    int stops = 0;
    bool online = false;
    QList<AppToServer> sent;

    // Picks the sent messages that hold a T, in sending order, and returns copies, so the result
    // stays valid when more is sent.
    template <class T> QList<T> sentOf() const
    {
        QList<T> out;
        for (const AppToServer &m : sent) {
            if (const T *v = std::get_if<T>(&m.value))
                out.append(*v);
        }
        return out;
    }
};

class ProbedSource final : public MessageSource
{
public:
    explicit ProbedSource(std::shared_ptr<SourceProbe> probe)
        : probe(std::move(probe))
    {
    }
    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    bool send(const AppToServer &message) override
    {
        // A message sent while offline is refused and left out of sent, so the probe lists just
        // what was accepted.
        if (!probe->online)
            return false;
        probe->sent.append(message);
        return true;
    }
    void start() override { ++probe->starts; }
    void stop() override { ++probe->stops; }

    // Goes through the wire decoder, so a test supplies the JSON a server would send and covers
    // decoding as well.
    void yieldJson(const QByteArray &json) { m_messages.yield(wire::decodeJson<ServerToApp>(json)); }
    void setState(ConnectionState state)
    {
        // The flag is set before the state is published, so whoever reacts to going online can
        // already send. It must also be read before state is moved away.
        probe->online = state.isOnline();
        m_connection.yield(std::move(state));
    }

    std::shared_ptr<SourceProbe> probe;

private:
    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
};

// Peer calls fail at once: the hub's peer syncs find nobody to talk to.
class UnreachablePeers final : public PeersAPI
{
public:
    // These are plain functions without co_return, so the exception leaves the call itself and no
    // task is ever returned.
    QCoro::Task<PeersView> peers() override { throw std::runtime_error("unreachable"); }
    QCoro::Task<PeersView> setPeers(PeersPutBody) override { throw std::runtime_error("unreachable"); }
    QCoro::Task<QString> grantPeer(QString, QString) override { throw std::runtime_error("unreachable"); }
    QCoro::Task<PeersView> refusePeer(QString, QString) override { throw std::runtime_error("unreachable"); }
};

struct HubFixture
{
    struct Made
    {
        ServerEntry entry;
        bool isFirst = false;
        // Clears itself when the connection is destroyed, whereas source does not. Check this
        // pointer before using source; probe is shared and stays readable either way.
        QPointer<ServerConnection> connection;
        ProbedSource *source = nullptr; // valid while the connection lives
        std::shared_ptr<SourceProbe> probe;
    };

    HubFixture()
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
        , identity(
              EmbeddedServer::url(), [] { return std::optional<QString>(QStringLiteral("local-token")); },
              [this](QUrl, QString nonce) -> QCoro::Task<QString> {
                  ++proofRequests;
                  co_return proofFor(nonce);
              })
    {
    }

    // HMAC-SHA256 of the nonce in hex, keyed with the same text the identity's token function
    // returns. The two literals must stay equal or the proof will not match.
    static QString proofFor(const QString &nonce)
    {
        return QString::fromLatin1(QMessageAuthenticationCode::hash(
            nonce.toUtf8(), QByteArrayLiteral("local-token"), QCryptographicHash::Sha256)
                                       .toHex());
    }

    ConnectionFactory factory()
    {
        // Captures the fixture by pointer, so the fixture must stay in place and outlive the hub
        // that holds this function.
        return [this](const ServerEntry &entry, WindowRegistry &windows, bool isFirst) {
            auto probe = std::make_shared<SourceProbe>();
            auto source = std::make_unique<ProbedSource>(probe);
            AppStore::Config config;
            config.entryID = entry.id;
            config.baseURL = entry.url;
            // Runs after the id and URL are filled in, so a test can override those too.
            if (configure)
                configure(entry, config);
            // The id is appended in the second case only: the first server uses "snapshots", while
            // another with id "b" uses "snapshots/server-b".
            const QString folder
                = dir.filePath(isFirst ? QStringLiteral("snapshots") : QStringLiteral("snapshots/server-") + entry.id);
            // The store refers to the source object itself. Moving the unique_ptr below passes on
            // ownership but leaves the object where it is, so the reference holds.
            auto store = std::make_unique<AppStore>(
                *source, SnapshotCache(folder), windows, preferences, clock, std::move(config));
            // Taken before the move below, after which source is empty.
            ProbedSource *raw = source.get();
            auto c
                = std::make_unique<ServerConnection>(entry, std::move(source), std::move(store), demoFirst && isFirst);
            made.append(Made { entry, isFirst, c.get(), raw, probe });
            return c;
        };
    }

    // Hands out pointers to the fixture's own members, so what the hub writes can be read straight
    // from the fixture.
    ServerHub::Setup setup()
    {
        ServerHub::Setup s;
        s.defaults = &defaults;
        s.preferences = &preferences;
        s.windows = &windows;
        s.makeConnection = factory();
        s.deviceTokens = &tokens;
        s.relayKeys = &relayKeys;
        s.makeClient = [](const QUrl &) { return std::make_shared<UnreachablePeers>(); };
        s.badge = badge;
        s.center = &center;
        s.isAppActive = [] { return false; };
        s.clock = &clock;
        s.identity = &identity;
        return s;
    }

    ServerHub &build()
    {
        // On a second call the new hub is constructed before the old one is destroyed, and made
        // keeps the earlier entries.
        hub = std::make_unique<ServerHub>(setup());
        return *hub;
    }

    // Stores a server list before the hub is built.
    void storeList(const QList<ServerEntry> &entries) { ServerList::save(entries, defaults); }

    static ServerEntry entry(const QString &id, const QString &url, const QString &name = {})
    {
        ServerEntry e;
        e.id = id;
        e.name = name;
        e.url = QUrl(url);
        return e;
    }
    static RelayRoute route(const QString &roomId)
    {
        return RelayRoute { QStringLiteral("relay.example.org"), roomId,
            QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") };
    }

    // The made stack of a live connection.
    Made &stackOf(const ServerConnection *c)
    {
        // Expects a live, non-null connection, since entries of destroyed ones hold null. Don't
        // keep the returned reference while connections are being made: appending to made can move
        // its elements.
        for (Made &m : made) {
            if (m.connection == c)
                return m;
        }
        qFatal("no such stack");
    }
    void setOnline(ServerConnection *c, bool online)
    {
        stackOf(c).source->setState(online ? ConnectionState::online() : ConnectionState::offline());
        // Lets queued reactions to the state run before returning, so a test can check the outcome
        // on its next line.
        drain();
    }
    void feed(ServerConnection *c, const QByteArray &json)
    {
        stackOf(c).source->yieldJson(json);
        drain();
    }
    // Handles events that are already pending; it neither waits nor moves the virtual clock, so
    // timed work still needs clock.advance().
    void drain() { QCoreApplication::processEvents(); }

    // Declaration order matters. dir comes before preferences, clock before center, and secrets
    // before tokens and relayKeys, because the later ones are built from the earlier. hub stands
    // last and so is destroyed first, while everything it points to still exists.
    QTemporaryDir dir;
    VirtualClock clock;
    WindowRegistry windows;
    Preferences preferences;
    MemoryDefaultsStore defaults;
    MemorySecretStore secrets;
    KeychainTokenStore tokens { secrets };
    KeychainRelayKeyStorage relayKeys { secrets };
    MemoryWaitingNotificationCenter center { &clock };
    std::shared_ptr<MemoryAppIconBadge> badge = std::make_shared<MemoryAppIconBadge>();
    int proofRequests = 0;
    EmbeddedServerIdentity identity;
    // Applies to the first connection alone, since the factory combines it with isFirst.
    bool demoFirst = false;
    // Adjusts each store's configuration (its HTTP calls) before it is made.
    std::function<void(const ServerEntry &, AppStore::Config &)> configure;
    QList<Made> made;
    std::unique_ptr<ServerHub> hub;
};

} // namespace halvery::test
