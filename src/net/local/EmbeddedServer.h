#pragma once

// The session server that runs on this machine as a login item: its address,
// the local token it writes for the user, and pairing with it automatically.

#include "net/Clock.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace halvery {

class EmbeddedServerIdentity;

namespace EmbeddedServer {

inline constexpr int kPort = 13220;

// Plain HTTP to the loopback host name, port 13220.
[[nodiscard]] QUrl url();

// Whether the URL is the local server: the loopback host name or the IPv4
// loopback address (any letter case) with port 13220 given explicitly.
[[nodiscard]] bool isEmbedded(const QUrl &url);

// The trimmed text of the token file; nothing when unreadable or empty.
[[nodiscard]] std::optional<QString> readLocalToken(const QString &path);

// Where the local server writes the token: "quorvane-beta/local-token" in the
// user's data folder ($XDG_DATA_HOME when set to an absolute path, else
// ".local/share" in the home folder the user database gives).
[[nodiscard]] QString localTokenPath();

// The pairing state of the local server's entry, as automatic pairing needs it.
class PairingTarget
{
public:
    virtual ~PairingTarget() = default;
    [[nodiscard]] virtual bool isPaired() const = 0;
    [[nodiscard]] virtual bool needsPairing() const = 0;
    // Pairs with a pairing code; throws on failure.
    virtual QCoro::Task<void> pair(QString code) = 0;
};

// Asks the server at `serverURL` for a pairing code, with `token` as the
// bearer token; throws on failure.
using PairingCodeRequest = std::function<QCoro::Task<QString>(QUrl serverURL, QString token)>;

// When `serverURL` is the local server and the app is not paired with it:
// up to `attempts` times, prove the server's identity, get a pairing code with
// the verified token and pair; wait `intervalMs` after each failed attempt.
// True when it paired.
QCoro::Task<bool> pairIfNeeded(PairingTarget &pairing, QUrl serverURL, EmbeddedServerIdentity &identity,
    PairingCodeRequest pairingCode, int attempts = 30, qint64 intervalMs = 1000, Clock &clock = Clock::system());

} // namespace EmbeddedServer
} // namespace halvery
