/*
 * Gets the server's health in two steps: the identity object first yields a token the server has
 * proved it holds, then a GET built from it is sent under a time limit. No token still means a
 * request, just without the header.
 */
#include "net/local/EmbeddedServerHealthProbe.h"

#include "wire/coding/WireRecordCodec.h"

#include "net/DeviceToken.h"
#include "net/http/DeadlineRequest.h"
#include "net/local/EmbeddedServerIdentity.h"

namespace halvery::EmbeddedServerHealthProbe {

QNetworkRequest request(const QUrl &serverURL, const std::optional<QString> &token)
{
    QNetworkRequest request(appendingPath(serverURL, QStringLiteral("api/health")));
    // Having a token is not enough: mayCarryToken must also accept the URL, else the header is
    // left out.
    if (token && DeviceToken::mayCarryToken(serverURL))
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return request;
}

QCoro::Task<std::optional<EmbeddedServerHealth>> fetch(qint64 timeoutMs, EmbeddedServerIdentity &identity, Clock &clock)
{
    const QUrl serverURL = identity.serverURL();
    // The proof runs before the timed request, so timeoutMs does not cover it and fetch can take
    // longer than that in all.
    const std::optional<QString> token = co_await identity.verifiedLocalToken();
    const QNetworkRequest healthRequest = request(serverURL, token);
    const QByteArray verb("GET");
    const QByteArray noBody;
    const DeadlineResult result = co_await sendWithDeadline(healthRequest, verb, noBody, timeoutMs, clock);
    if (!result.answered || result.status != 200)
        co_return std::nullopt;
    try {
        co_return wire::decodeJson<EmbeddedServerHealth>(result.body);
    } catch (const wire::DecodeError &) {
        // A 200 whose body does not decode ends like an unanswered request, so callers have one
        // failure form to handle.
        co_return std::nullopt;
    }
}

} // namespace halvery::EmbeddedServerHealthProbe

// The JSON forms of the records of this header.

auto halvery::EmbeddedServerHealth::wireFields()
{
    using namespace wire;
    using T = EmbeddedServerHealth;
    return std::make_tuple(req("live", &T::live), opt("bundleVersion", &T::bundleVersion));
}

HALVERY_WIRE_CODEC(halvery::EmbeddedServerHealth)
