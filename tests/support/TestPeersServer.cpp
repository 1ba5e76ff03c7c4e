/*
 * Implements both sides of the peer endpoints: a server with four routes and a client that calls
 * them. The route handlers work directly on the public outbound and inbound state, so a test can
 * prepare or inspect it between requests. Peer lists leave the server through view(), which shows
 * fingerprints in place of tokens; the raw token is sent only in the answer to a grant. On the
 * client's side each method encodes its body, passes through call(), which turns failures into
 * exceptions, and decodes the answer.
 */
#include "support/TestPeersServer.h"

#include "net/http/DeadlineRequest.h"

#include <QtCore/QCryptographicHash>

#include <stdexcept>

namespace halvery::test {

TestPeersServer::TestPeersServer(QString serverID, QObject *parent)
    : QObject(parent)
    , m_serverID(std::move(serverID))
{
    const QString path = QStringLiteral("/api/peers");
    m_http.route("GET", path, [this](const RecordedRequest &) { return CannedReply::json(wire::encodeJson(view())); });
    m_http.route("PUT", path, [this](const RecordedRequest &request) {
        PeersPutBody body;
        // A body that cannot be decoded is answered with 400 before any state has changed.
        try {
            body = wire::decodeJson<PeersPutBody>(request.body);
        } catch (const wire::DecodeError &) {
            return CannedReply::json("{\"error\":\"bad body\"}", 400);
        }
        // Built aside because the lookup below still needs the old list. With a token held for s2,
        // a PUT of s2 and s3, both without tokens, leaves s2 with its token and s3 with none. A
        // server the body does not name is dropped along with its token.
        QList<Outbound> next;
        for (const PeersPutBody::Outbound &e : body.outbound) {
            std::optional<QString> token = e.token;
            if (!token) {
                for (const Outbound &old : outbound) {
                    if (old.serverID == e.serverID) {
                        token = old.token;
                        break;
                    }
                }
            }
            next.append({ e.serverID, e.name, e.url, token });
        }
        outbound = next;
        ownName = body.ownName;
        return CannedReply::json(wire::encodeJson(view()));
    });
    m_http.route("POST", path + QStringLiteral("/inbound"), [this](const RecordedRequest &request) {
        // Comes before the decoding, so a grant failed on purpose issues no token and leaves the
        // inbound map as it was.
        if (failGrantsWith)
            return CannedReply::json("{\"error\":\"no\"}", failGrantsWith);
        const auto body = wire::decodeJson<PeerGrantBody>(request.body);
        // The counter makes repeated grants to one peer differ: on server "b", the first grant to
        // "a" gives "tok-b-1-for-a", and a second one "tok-b-2-for-a".
        const QString token = QStringLiteral("tok-%1-%2-for-%3").arg(m_serverID).arg(m_nextToken++).arg(body.serverID);
        issuedTokens.append(token);
        // Replaces any earlier entry for this peer: the old token stops being accepted and a
        // refusal is lifted. createdAt is the counter after its increment, 2 for the first grant,
        // so it gives an order and not a time.
        inbound.insert(body.serverID, { body.serverID, body.name, false, token, double(m_nextToken) });
        return CannedReply::json(wire::encodeJson(PeerGrantAnswer { token }));
    });
    m_http.route("POST", path + QStringLiteral("/inbound/refuse"), [this](const RecordedRequest &request) {
        const auto body = wire::decodeJson<PeerGrantBody>(request.body);
        // Creates the entry when the caller is unknown. A token granted earlier stays stored, but
        // view() and holdsValidTokenFor() disregard it while the entry is refused.
        Inbound &entry = inbound[body.serverID];
        entry.serverID = body.serverID;
        entry.name = body.name;
        entry.refused = true;
        return CannedReply::json(wire::encodeJson(view()));
    });
}

// Keeps the first 12 of the digest's 64 hex digits. Equal tokens give equal fingerprints, which
// lets two servers' views be compared without showing a token.
QString TestPeersServer::fingerprint(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

// The two directions mark a missing token differently: an outbound entry gets an empty string, an
// inbound one no value at all, also when it is refused.
PeersView TestPeersServer::view() const
{
    PeersView v;
    v.ownName = ownName;
    for (const Outbound &o : outbound)
        v.outbound.append({ o.serverID, o.name, o.url, o.token ? fingerprint(*o.token) : QString() });
    for (const Inbound &i : inbound) {
        v.inbound.append({ i.serverID, i.name, i.refused,
            i.token && !i.refused ? std::optional<QString>(fingerprint(*i.token)) : std::nullopt, i.createdAt });
    }
    return v;
}

bool TestPeersServer::holdsValidTokenFor(const TestPeersServer &target) const
{
    // value() gives a default entry for an unknown caller; that has no token, so the answer is
    // false.
    const auto accepted = target.inbound.value(m_serverID);
    if (accepted.refused || !accepted.token)
        return false;
    for (const Outbound &o : outbound) {
        // The first entry for the target decides. An entry without a token compares unequal, since
        // the accepted token is known to exist here.
        if (o.serverID == target.serverID())
            return o.token == accepted.token;
    }
    return false;
}

// The parameters are taken by value so that the coroutine's frame owns them while it is suspended.
QCoro::Task<QByteArray> LoopbackPeersClient::call(QByteArray verb, QString path, QByteArray body)
{
    QNetworkRequest request(appendingPath(m_base, path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const DeadlineResult result = co_await sendWithDeadline(request, verb, body, 15000, Clock::system());
    // No answer at all is reported with the transport's text, an answer outside 200 to 299 with
    // its status and path, such as "HTTP 503 on api/peers".
    if (!result.answered)
        throw std::runtime_error(QString(QStringLiteral("request failed: ") + result.error).toStdString());
    if (result.status < 200 || result.status > 299)
        throw std::runtime_error(QStringLiteral("HTTP %1 on %2").arg(result.status).arg(path).toStdString());
    co_return result.body;
}

QCoro::Task<PeersView> LoopbackPeersClient::peers()
{
    const QByteArray verb("GET");
    const QString path = QStringLiteral("api/peers");
    const QByteArray noBody;
    const QByteArray answer = co_await call(verb, path, noBody);
    co_return wire::decodeJson<PeersView>(answer);
}

// Sends the complete outbound list, not a change to it, and returns the server's view after the
// replacement.
QCoro::Task<PeersView> LoopbackPeersClient::setPeers(PeersPutBody body)
{
    const QByteArray verb("PUT");
    const QString path = QStringLiteral("api/peers");
    const QByteArray json = wire::encodeJson(body);
    const QByteArray answer = co_await call(verb, path, json);
    co_return wire::decodeJson<PeersView>(answer);
}

// The caller has to keep the returned token: later views show only its fingerprint, and asking
// again replaces it with a new one.
QCoro::Task<QString> LoopbackPeersClient::grantPeer(QString serverID, QString name)
{
    const QByteArray verb("POST");
    const QString path = QStringLiteral("api/peers/inbound");
    PeerGrantBody grant;
    grant.serverID = serverID;
    grant.name = name;
    const QByteArray json = wire::encodeJson(grant);
    const QByteArray answer = co_await call(verb, path, json);
    co_return wire::decodeJson<PeerGrantAnswer>(answer).token;
}

// Uses the same body type as a grant; the path alone makes it a refusal.
QCoro::Task<PeersView> LoopbackPeersClient::refusePeer(QString serverID, QString name)
{
    const QByteArray verb("POST");
    const QString path = QStringLiteral("api/peers/inbound/refuse");
    PeerGrantBody refusal;
    refusal.serverID = serverID;
    refusal.name = name;
    const QByteArray json = wire::encodeJson(refusal);
    const QByteArray answer = co_await call(verb, path, json);
    co_return wire::decodeJson<PeersView>(answer);
}

} // namespace halvery::test
