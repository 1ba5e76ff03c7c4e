/*
 * Turns a connection's pairing model and socket state into the inputs of serverLight, and a light
 * into its label.
 */
#include "store/hub/ServerLights.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/pairing/PairingModel.h"

namespace halvery {

ServerLight lightOf(const ServerConnection &connection)
{
    const PairingModel *pairing = connection.pairing();
    const ConnectionState &state = connection.store().connection();
    // A state that is neither online nor offline counts as connecting, which serverLight shows as
    // Offline.
    const SocketLink link = state.isOnline() ? SocketLink::Online
        : state.isOffline()                  ? SocketLink::Offline
                                             : SocketLink::Connecting;
    // Without a pairing model both flags are false, which gives NotPaired.
    return serverLight(pairing && pairing->isPaired(), pairing && pairing->needsPairing(), link);
}

QString lightText(ServerLight light)
{
    switch (light) {
    case ServerLight::Online:
        return QStringLiteral("Online");
    case ServerLight::Offline:
        return QStringLiteral("Offline");
    case ServerLight::NotPaired:
        return QStringLiteral("Not paired");
    }
    return {};
}

} // namespace halvery
