/*
 * Asks a server for its health with a single GET under a deadline and turns the reply into a
 * record, or into nothing when there is no usable one.
 */
#include "net/api/ServerHealthSummary.h"

#include "wire/coding/WireRecordCodec.h"

#include "net/http/DeadlineRequest.h"

namespace halvery {

QCoro::Task<std::optional<ServerHealthSummary>> ServerHealthSummary::fetch(QUrl baseURL, qint64 timeoutMs, Clock &clock)
{
    QNetworkRequest request(appendingPath(baseURL, QString::fromLatin1(kPath)));
    const QByteArray verb("GET");
    const QByteArray noBody;
    const DeadlineResult result = co_await sendWithDeadline(request, verb, noBody, timeoutMs, clock);
    // The status means something only once answered is true, so that is tested first.
    if (!result.answered || result.status != 200)
        co_return std::nullopt;
    try {
        co_return wire::decodeJson<ServerHealthSummary>(result.body);
    } catch (const wire::DecodeError &) {
        co_return std::nullopt;
    }
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::ServerHealthSummary::wireFields()
{
    using namespace wire;
    using T = ServerHealthSummary;
    // A body with ok false still decodes and gives a record, so callers must check ok as well as
    // the presence of a result.
    return std::make_tuple(req("ok", &T::ok), opt("platform", &T::platform));
}

HALVERY_WIRE_CODEC(halvery::ServerHealthSummary)
