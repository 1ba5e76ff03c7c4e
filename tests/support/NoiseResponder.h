#pragma once

// The server's side of the Noise IK handshake, for the test server endpoint
// and the test vectors. The client never plays this role.

#include "net/relay/NoiseIK.h"

namespace halvery::test {

class NoiseResponder
{
public:
    NoiseResponder(NoiseIK::PrivateKey staticKey, NoiseIK::PrivateKey ephemeral, const QByteArray &prologue);

    // Gives message 1's payload; the initiator's static key is then known.
    [[nodiscard]] QByteArray readMessage1(const QByteArray &message);
    [[nodiscard]] QByteArray writeMessage2(const QByteArray &payload);

    [[nodiscard]] const QByteArray &initiatorStatic() const { return m_initiatorStatic; }
    [[nodiscard]] const std::optional<NoiseIK::Transport> &transport() const { return m_transport; }
    [[nodiscard]] QByteArray handshakeHash() const { return m_state.handshakeHash(); }

private:
    NoiseIK::HandshakeState m_state;
    NoiseIK::PrivateKey m_staticKey;
    NoiseIK::PrivateKey m_ephemeral;
    QByteArray m_initiatorStatic;
    QByteArray m_initiatorEphemeral;
    std::optional<NoiseIK::Transport> m_transport;
};

} // namespace halvery::test
