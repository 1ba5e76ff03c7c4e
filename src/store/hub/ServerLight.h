#pragma once

// The status light shown wherever a server is shown: one rule, so that the
// sidebar, the settings menu and the server page agree.

#include <QtCore/QObject>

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

// The light of one server, kept up to date from its pairing and socket state;
// `lightChanged` fires only when the light itself changes.
class ServerLightModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] ServerLight light() const { return serverLight(m_paired, m_needsPairing, m_link); }

    void setPaired(bool paired)
    {
        update([&] { m_paired = paired; });
    }
    void setNeedsPairing(bool needs)
    {
        update([&] { m_needsPairing = needs; });
    }
    void setLink(SocketLink link)
    {
        update([&] { m_link = link; });
    }

Q_SIGNALS:
    void lightChanged(halvery::ServerLight light);

private:
    template <class Fn> void update(Fn &&change)
    {
        const ServerLight before = light();
        change();
        if (light() != before)
            Q_EMIT lightChanged(light());
    }

    bool m_paired = false;
    bool m_needsPairing = false;
    SocketLink m_link = SocketLink::Offline;
};

} // namespace halvery
