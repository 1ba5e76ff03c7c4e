#pragma once

// The body of a server's health endpoint, as the address probe reads it.

#include "net/Clock.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

namespace halvery {

struct ServerHealthSummary
{
    bool ok = false;
    std::optional<QString> platform; // the server's OS name; "darwin" is a Mac

    bool operator==(const ServerHealthSummary &) const = default;
    static auto wireFields();

    static constexpr const char *kPath = "api/health";

    // GET <base>/api/health. Nothing on any failure: transport error,
    // timeout, a status other than 200, or a body that does not decode.
    static QCoro::Task<std::optional<ServerHealthSummary>> fetch(
        QUrl baseURL, qint64 timeoutMs, Clock &clock = Clock::system());
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ServerHealthSummary)
