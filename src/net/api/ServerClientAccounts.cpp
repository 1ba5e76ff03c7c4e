// The pairing, device, peer and relay endpoints of ServerClient.

#include "net/api/ApiBodies.h"
#include "net/api/ServerClient.h"

namespace halvery {

using M = ServerClient::Method;

// This is a plain function, not a coroutine: the body is encoded before it returns, so an
// exception thrown by the encoding would leave this call directly rather than travel in the
// returned task.
QCoro::Task<PairingGrant> ServerClient::pair(QString code, QString name, QString platform)
{
    const QByteArray encoded = wire::encodeJson(api::PairBody { code, name, platform });
    // The empty braces hold the place of the query, so that the encoded bytes land in the body
    // argument after it.
    return call<PairingGrant>(M::Post, { "api", "pair" }, {}, encoded);
}

QCoro::Task<PairingCode> ServerClient::pairingCode()
{
    return call<PairingCode>(M::Post, { "api", "pairing-code" });
}

QCoro::Task<RelayStatusInfo> ServerClient::relayStatus()
{
    return call<RelayStatusInfo>(M::Get, { "api", "relay" });
}

QCoro::Task<RelayPairingOfferInfo> ServerClient::relayPairingOffer()
{
    return call<RelayPairingOfferInfo>(M::Post, { "api", "relay", "pairing-offer" });
}

QCoro::Task<QList<PairedDevice>> ServerClient::devices()
{
    return call<QList<PairedDevice>>(M::Get, { "api", "devices" });
}

QCoro::Task<TailscaleStatus> ServerClient::tailscale()
{
    return call<TailscaleStatus>(M::Get, { "api", "tailscale" });
}

QCoro::Task<void> ServerClient::removeDevice(QString id)
{
    // The id is a path element of its own: id "a1" gives api, devices, a1.
    return callIgnoringReply(M::Delete, { "api", "devices", id });
}

QCoro::Task<SetupStatus> ServerClient::setupStatus()
{
    return call<SetupStatus>(M::Get, { "api", "setup-status" });
}

QCoro::Task<PeersView> ServerClient::peers()
{
    return call<PeersView>(M::Get, { "api", "peers" });
}

QCoro::Task<PeersView> ServerClient::setPeers(PeersPutBody body)
{
    const QByteArray encoded = wire::encodeJson(body);
    // The result is decoded from the reply to the PUT, so a caller should show that view rather
    // than the body it sent.
    return call<PeersView>(M::Put, { "api", "peers" }, {}, encoded);
}

QCoro::Task<QString> ServerClient::grantPeer(QString serverID, QString name)
{
    const QByteArray encoded = wire::encodeJson(PeerGrantBody { serverID, name });
    // The reply decodes as a PeerGrantAnswer, and callMember hands back its token alone.
    return callMember(&api::PeerGrantAnswer::token, M::Post, { "api", "peers", "inbound" }, {}, encoded);
}

QCoro::Task<PeersView> ServerClient::refusePeer(QString serverID, QString name)
{
    const QByteArray encoded = wire::encodeJson(PeerGrantBody { serverID, name });
    // Sends the same body as grantPeer; the extra path element turns the grant into a refusal, and
    // the whole peers view comes back instead of a token.
    return call<PeersView>(M::Post, { "api", "peers", "inbound", "refuse" }, {}, encoded);
}

} // namespace halvery
