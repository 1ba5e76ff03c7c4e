#pragma once

// Asks the local server for its health: how many sessions are live and which
// version it runs. The verified local token goes along when there is one.

#include "net/Clock.h"
#include "wire/coding/WireCoding.h"

#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

namespace halvery {

class EmbeddedServerIdentity;

struct EmbeddedServerHealth
{
    qint64 live = 0;
    std::optional<QString> bundleVersion;

    bool operator==(const EmbeddedServerHealth &) const = default;
    static auto wireFields();
};

namespace EmbeddedServerHealthProbe {

// GET <server>/api/health, with "Authorization: Bearer <token>" only when a
// token is given.
[[nodiscard]] QNetworkRequest request(const QUrl &serverURL, const std::optional<QString> &token);

// Proves the server's identity (a failed proof only leaves the token out),
// then asks for its health. Nothing on any failure.
QCoro::Task<std::optional<EmbeddedServerHealth>> fetch(
    qint64 timeoutMs, EmbeddedServerIdentity &identity, Clock &clock = Clock::system());

} // namespace EmbeddedServerHealthProbe
} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::EmbeddedServerHealth)
