#pragma once

// The status light shown wherever a server is shown: one rule, so that the
// sidebar, the settings menu and the server page agree.

#include <QtCore/QtGlobal>

namespace halvery {

enum class ServerLight {
    Online, // paired, live socket connected
    Offline, // paired, socket offline or still connecting
    NotPaired, // no device token, or the server no longer accepts it
};

enum class SocketLink { Offline, Connecting, Online };

[[nodiscard]] constexpr ServerLight serverLight(bool isPaired, bool needsPairing, SocketLink link)
{
    if (!isPaired || needsPairing)
        return ServerLight::NotPaired;
    return link == SocketLink::Online ? ServerLight::Online : ServerLight::Offline;
}

} // namespace halvery
