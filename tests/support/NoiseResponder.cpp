/*
 * Plays the answering half of the handshake on one running state, m_state. readMessage1 has to
 * come first: writeMessage2 mixes in the initiator keys it stored, and each mixing step must
 * follow the peer's order.
 */
#include "support/NoiseResponder.h"

namespace halvery::test {

using namespace NoiseIK;

// m_state is declared before m_staticKey, so the public key is taken before staticKey is moved
// from.
NoiseResponder::NoiseResponder(PrivateKey staticKey, PrivateKey ephemeral, const QByteArray &prologue)
    : m_state(prologue, staticKey.publicKey())
    , m_staticKey(std::move(staticKey))
    , m_ephemeral(std::move(ephemeral))
{
}

QByteArray NoiseResponder::readMessage1(const QByteArray &message)
{
    // A 32-byte ephemeral key, a 32-byte static key with its 16-byte tag, and the tag of an empty
    // payload: 96 bytes pass, 95 throw.
    if (message.size() < 32 + 48 + 16)
        throw Error(Failure::badMessage);
    m_initiatorEphemeral = message.left(32);
    m_state.mixHash(m_initiatorEphemeral);
    m_state.mixKey(dh(m_initiatorEphemeral, m_staticKey));
    m_initiatorStatic = m_state.decryptAndHash(message.mid(32, 48));
    m_state.mixKey(dh(m_initiatorStatic, m_staticKey));
    return m_state.decryptAndHash(message.mid(80), kMaxHandshakePayload);
}

QByteArray NoiseResponder::writeMessage2(const QByteArray &payload)
{
    const QByteArray e = m_ephemeral.publicKey();
    QByteArray message = e;
    m_state.mixHash(e);
    m_state.mixKey(dh(m_initiatorEphemeral, m_ephemeral));
    m_state.mixKey(dh(m_initiatorStatic, m_ephemeral));
    message += m_state.encryptAndHash(payload);
    const auto [k1, k2] = split(m_state.chainingKey());
    m_transport = Transport{std::make_shared<CipherState>(k2), std::make_shared<CipherState>(k1), m_state.handshakeHash()};
    return message;
}

} // namespace halvery::test
