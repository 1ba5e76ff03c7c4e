/*
 * Serves the checklist's three reads for one server. The constructor settles on one client, and
 * both server requests go through it; the login item goes through the supplied reader instead.
 * Each read first copies what it needs into its own coroutine frame, so a read under way does not
 * depend on this object's members.
 */
#include "store/firstrun/LiveFirstRunStatusSource.h"

#include "net/Clock.h"
#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "net/http/DirectHTTPTransport.h"
#include "net/relay/RelayRoute.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"

namespace halvery {

LiveFirstRunStatusSource::LiveFirstRunStatusSource(const QUrl &serverURL, Services services)
    : m_loginItem(std::move(services.loginItem))
{
    const QString account = DeviceToken::account(serverURL);
    for (ServerHub *hub : ServerHub::liveHubs()) {
        for (ServerConnection *c : hub->connections()) {
            // Accounts are compared rather than URL text; a connection without a client is passed
            // over.
            if (c->api() && DeviceToken::account(c->entry().url) == account) {
                m_client = c->api();
                m_route = Route::connection;
                return;
            }
        }
    }
    // Reached only when no live connection matched, so a reused client needs no secret store here.
    Q_ASSERT(services.secrets);
    const ServerClient::Hooks hooks = ServerClient::defaultHooks(*services.secrets);
    // The leading dot limits the match to names under the domain; the bare domain takes the direct
    // route.
    const QString suffix = u'.' + QString::fromLatin1(RelayRoute::kPlaceholderDomain);
    if (serverURL.host().toLower().endsWith(suffix)) {
        // A relayed server this device holds no channel for.
        auto unpaired = std::make_shared<UnpairedRelayTransport>();
        m_client = ServerClient::create(serverURL, unpaired, unpaired, hooks);
        m_route = Route::unpairedRelay;
        return;
    }
    m_client = ServerClient::createDirect(serverURL, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs,
        hooks, services.clock ? *services.clock : Clock::system());
    m_route = Route::direct;
}

LiveFirstRunStatusSource::~LiveFirstRunStatusSource() = default;

QCoro::Task<SetupStatus> LiveFirstRunStatusSource::setupStatus()
{
    const std::shared_ptr<ServerClient> client = m_client;
    co_return co_await client->setupStatus();
}

QCoro::Task<QList<PairedDevice>> LiveFirstRunStatusSource::devices()
{
    const std::shared_ptr<ServerClient> client = m_client;
    co_return co_await client->devices();
}

QCoro::Task<LoginItemState> LiveFirstRunStatusSource::loginItem()
{
    if (!m_loginItem)
        co_return LoginItemState::notUsed;
    // The copy keeps the reader's captured state alive until its task ends.
    const auto read = m_loginItem;
    co_return co_await read();
}

} // namespace halvery
