#include "store/hub/LiveConnectionFactory.h"

#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "net/http/DirectHTTPTransport.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayHTTPTransport.h"
#include "net/relay/RelaySocketDialer.h"
#include "net/relay/UnpairedRelaySocketDialer.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "store/app/AppStore.h"
#include "store/cache/SnapshotCache.h"
#include "store/diagnostics/PerfRecorder.h"
#include "store/diagnostics/RecordingMessageSource.h"
#include "store/hub/ServerAddress.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/images/ChatImageCache.h"
#include "store/pairing/PairingModel.h"

namespace halvery {

namespace LiveConnectionFactory {

std::unique_ptr<ServerConnection> make(
    const ServerEntry &entry, WindowRegistry &windows, bool isFirst, const LiveConnectionServices &services)
{
    Q_ASSERT(services.secrets && services.preferences);
    Clock &clock = services.clock ? *services.clock : Clock::system();
    EmbeddedServerIdentity *identity = services.identity ? services.identity : &EmbeddedServerIdentity::shared();

    // The room's channel when the entry is relayed and the channel is known.
    std::shared_ptr<RelayChannel> channel;
    if (entry.relay && services.relayChannels)
        channel = services.relayChannels->registered(entry.relay->roomId);

    // A relayed entry without a channel is not paired through the relay: its
    // socket and its calls are answered "not paired" without any traffic, and
    // its placeholder URL is never dialled.
    std::shared_ptr<SocketDialer> dialer;
    if (channel)
        dialer = std::make_shared<RelaySocketDialer>(channel);
    else if (entry.relay)
        dialer = std::make_shared<UnpairedRelaySocketDialer>();
    else
        dialer = std::make_shared<DirectSocketDialer>(clock);

    SocketClient::Hooks socketHooks = LiveSocket::defaultHooks(*services.secrets);
    socketHooks.allowsToken = [identity](QUrl url, bool fresh) { return identity->allowsToken(std::move(url), fresh); };
    // Every live message in both directions is noted in the performance
    // context and counts as activity for the frame monitor.
    auto socket = std::make_unique<RecordingMessageSource>(
        std::make_unique<SocketClient>(entry.url, dialer, services.pingIntervalMs, socketHooks, clock),
        PerfRecorder::context(), &PerfRecorder::noteWireActivity, clock);

    ServerClient::Hooks apiHooks = ServerClient::defaultHooks(*services.secrets);
    apiHooks.allowsToken = [identity](QUrl url) { return identity->allowsToken(std::move(url), false); };
    std::shared_ptr<ServerClient> api;
    if (entry.relay && channel) {
        api = ServerClient::create(entry.url,
            std::make_shared<RelayHTTPTransport>(channel, services.requestTimeoutMs, clock),
            std::make_shared<RelayHTTPTransport>(channel, services.compactTimeoutMs, clock), apiHooks);
    } else if (entry.relay) {
        // Every call is answered 401 "device not paired" until pairing
        // stores a key and the hub rebuilds the connection.
        auto unpaired = std::make_shared<UnpairedRelayTransport>();
        api = ServerClient::create(entry.url, unpaired, unpaired, apiHooks);
    } else {
        api = ServerClient::createDirect(
            entry.url, services.requestTimeoutMs, services.compactTimeoutMs, apiHooks, clock);
    }

    const QString folder = services.snapshotDirectory ? services.snapshotDirectory(entry.id, isFirst)
                                                      : SnapshotCache::defaultDirectory(entry.id, isFirst);

    AppStore::Config config;
    config.entryID = entry.id;
    config.baseURL = entry.url;
    config.saveDelayMs = 1000;
    config.draftDelayMs = 500;
    config.boardDeleteTimeoutMs = 10'000;
    config.noticeDisplayDurationMs = services.noticeDisplayDurationMs;
    std::weak_ptr<ServerClient> weakAPI = api;
    config.recentFolders = [weakAPI]() -> QCoro::Task<QList<FolderEntry>> {
        const std::shared_ptr<ServerClient> client = weakAPI.lock();
        if (!client)
            throw std::runtime_error("The server is gone.");
        QCoro::Task<QList<FolderEntry>> call = client->recentFolders();
        co_return co_await call;
    };
    config.api = api;
    config.mentionAPI = api;
    config.mentionFileQueryDelayMs = 120;
    config.imageCache = std::make_shared<ChatImageCache>(api, ChatImageCache::kDefaultMemoryLimitBytes);
    auto store = std::make_unique<AppStore>(
        *socket, SnapshotCache(folder), windows, *services.preferences, clock, std::move(config));

    auto connection = std::make_unique<ServerConnection>(
        entry, std::move(socket), std::move(store), false, std::vector<std::shared_ptr<void>> { api });
    connection->setAPI(api);

    // The server's pairing model reads the connection's address at every use
    // and reaches the server through the hub's client for it when there is one.
    const ServerAddress *address = &connection->address();
    connection->setPairing(
        std::make_unique<PairingModel>([address] { return address->url(); }, KeychainTokenStore(*services.secrets),
            PairingModel::defaultMakeAPI(*services.secrets, clock, &ServerHub::knownPairingClient)));
    return connection;
}

ConnectionFactory factory(LiveConnectionServices services)
{
    return [services = std::move(services)](const ServerEntry &entry, WindowRegistry &windows, bool isFirst) {
        return make(entry, windows, isFirst, services);
    };
}

QCoro::Task<void> prepareRelayChannels(QList<ServerEntry> entries, RelayChannels &channels)
{
    for (const ServerEntry &entry : entries) {
        if (!entry.relay || channels.registered(entry.relay->roomId))
            continue;
        try {
            QCoro::Task<std::shared_ptr<RelayChannel>> made = channels.channel(*entry.relay);
            co_await made;
        } catch (...) {
        }
    }
}

} // namespace LiveConnectionFactory

} // namespace halvery
