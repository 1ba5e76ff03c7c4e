#pragma once

// Proves that whatever listens at the local server's address holds the local
// token before any bearer token is sent there. Concurrent callers share one
// proof. A success is remembered until the connection to the local server
// drops or the server restarts: then `reset()` forgets it, so a process that
// takes over the port afterwards must prove itself again.

#include "net/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class EmbeddedServerIdentity : public QObject
{
    Q_OBJECT

public:
    using ReadToken = std::function<std::optional<QString>()>;
    using RequestProof = std::function<QCoro::Task<QString>(QUrl serverURL, QString nonce)>;

    // The defaults read the local token file and send the proof request.
    explicit EmbeddedServerIdentity(
        QUrl serverURL, ReadToken readToken = {}, RequestProof requestProof = {}, QObject *parent = nullptr);
    ~EmbeddedServerIdentity() override;

    // The one the app uses: the local server's address and token file.
    static EmbeddedServerIdentity &shared();

    [[nodiscard]] const QUrl &serverURL() const { return m_serverURL; }
    [[nodiscard]] bool matched() const { return m_matched; }

    // The local token when the server proved it holds it; nothing otherwise.
    // Reads the token anew each time; sends no request without one.
    QCoro::Task<std::optional<QString>> verifiedLocalToken();

    // Whether a token may be sent to `url`. Other servers are allowed at
    // once; the local server after a proof (a fresh one when `fresh`).
    QCoro::Task<bool> allowsToken(QUrl url, bool fresh);

    // Forgets a success: call when the connection to the local server drops
    // or the server restarts. A proof under way when this is called still
    // answers its callers but is not remembered.
    void reset();

private:
    struct Flight;

    QUrl m_serverURL;
    ReadToken m_readToken;
    RequestProof m_requestProof;
    bool m_matched = false;
    quint64 m_generation = 0;
    std::shared_ptr<Flight> m_inFlight;
};

} // namespace halvery
