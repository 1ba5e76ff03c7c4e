#pragma once

// The first-run checklist's statuses in the running app, for one server
// given by its base URL. The HTTP client is chosen once: the client of the
// first live connection (across live hubs) whose entry URL has the same
// device-token account (so a relayed server is asked through its channel);
// else, for a relay placeholder host, a client that answers every call as
// not paired; else a direct client (15 s, 300 s for compaction). The login
// item's state comes from the given reader; without one the login item is
// not used by this build.

#include "store/firstrun/FirstRunStatusSource.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace halvery {

class Clock;
class SecretStore;
class ServerClient;

class LiveFirstRunStatusSource final : public FirstRunStatusSource
{
public:
    enum class Route { connection, unpairedRelay, direct };

    struct Services
    {
        SecretStore *secrets = nullptr; // device tokens of the new clients
        Clock *clock = nullptr; // none: the system clock
        std::function<QCoro::Task<LoginItemState>()> loginItem; // none: not used
    };

    LiveFirstRunStatusSource(const QUrl &serverURL, Services services);
    ~LiveFirstRunStatusSource() override;

    QCoro::Task<SetupStatus> setupStatus() override;
    QCoro::Task<QList<PairedDevice>> devices() override;
    QCoro::Task<LoginItemState> loginItem() override;

    [[nodiscard]] const std::shared_ptr<ServerClient> &client() const { return m_client; }
    [[nodiscard]] Route route() const { return m_route; }

private:
    std::shared_ptr<ServerClient> m_client;
    Route m_route = Route::direct;
    std::function<QCoro::Task<LoginItemState>()> m_loginItem;
};

} // namespace halvery
