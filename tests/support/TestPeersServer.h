#pragma once

// A session server's peer endpoints on loopback, with the semantics the
// client relies on: a PUT replaces the whole outbound list (an entry without
// a token keeps the token already held for that server id), a grant issues a
// fresh token, a refusal marks the caller refused, and fingerprints of the
// caller's outbound entry and the target's inbound entry match exactly when
// the caller holds the token the target accepts.

#include "net/api/PeersAPI.h"
#include "support/LoopbackHttpServer.h"

#include <QtCore/QMap>

namespace halvery::test {

class TestPeersServer : public QObject
{
    Q_OBJECT

public:
    explicit TestPeersServer(QString serverID, QObject *parent = nullptr);

    struct Outbound
    {
        QString serverID, name, url;
        std::optional<QString> token;
    };
    struct Inbound
    {
        QString serverID, name;
        bool refused = false;
        std::optional<QString> token;
        double createdAt = 0;
    };

    [[nodiscard]] QUrl baseURL() const { return m_http.baseURL(); }
    [[nodiscard]] const QString &serverID() const { return m_serverID; }
    [[nodiscard]] LoopbackHttpServer &http() { return m_http; }

    // The server's own state, for checks and set-up.
    QList<Outbound> outbound;
    QMap<QString, Inbound> inbound;
    std::optional<QString> ownName;
    // Every token this server ever issued.
    QStringList issuedTokens;
    // Answer grants with this status instead (0: answer normally).
    int failGrantsWith = 0;

    [[nodiscard]] static QString fingerprint(const QString &token);
    [[nodiscard]] PeersView view() const;
    // Whether this server (as caller) holds the token `target` accepts for it.
    [[nodiscard]] bool holdsValidTokenFor(const TestPeersServer &target) const;

private:
    QString m_serverID;
    LoopbackHttpServer m_http;
    int m_nextToken = 1;
};

// A client of the peer endpoints over plain HTTP, standing in for the app's
// server client in tests. Failures throw std::runtime_error("HTTP <status>
// on <path>") or the transport's error text; bodies never go into errors.
class LoopbackPeersClient final : public PeersAPI
{
public:
    explicit LoopbackPeersClient(QUrl baseURL)
        : m_base(std::move(baseURL))
    {
    }
    QCoro::Task<PeersView> peers() override;
    QCoro::Task<PeersView> setPeers(PeersPutBody body) override;
    QCoro::Task<QString> grantPeer(QString serverID, QString name) override;
    QCoro::Task<PeersView> refusePeer(QString serverID, QString name) override;

private:
    QCoro::Task<QByteArray> call(QByteArray verb, QString path, QByteArray body);
    QUrl m_base;
};

} // namespace halvery::test
