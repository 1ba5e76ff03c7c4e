#pragma once

// The peer calls of one server's HTTP API. Every operation throws (a
// std::exception) when the request cannot be sent, the server answers with an
// error status, or the answer does not decode. Error texts never carry tokens.

#include "net/api/PeerGrantBody.h"
#include "net/api/PeersPutBody.h"
#include "net/api/PeersView.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace halvery {

class PeersAPI
{
public:
    virtual ~PeersAPI() = default;

    // GET api/peers
    virtual QCoro::Task<PeersView> peers() = 0;
    // PUT api/peers: replaces the server's whole outbound list.
    virtual QCoro::Task<PeersView> setPeers(PeersPutBody body) = 0;
    // POST api/peers/inbound: returns the token issued to the caller.
    virtual QCoro::Task<QString> grantPeer(QString serverID, QString name) = 0;
    // POST api/peers/inbound/refuse
    virtual QCoro::Task<PeersView> refusePeer(QString serverID, QString name) = 0;
};

// One line describing a failure of a peer call, for log lines.
[[nodiscard]] QString describePeerError(const std::exception_ptr &error);

} // namespace halvery
