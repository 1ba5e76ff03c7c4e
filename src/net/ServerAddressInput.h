#pragma once

// What a user types as a session server's address, turned into the URL to
// connect to. Text with a port is used as it stands; text without one names a
// host on which the default ports are probed, 13220 first.

#include "net/Clock.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <variant>

namespace halvery {

// Nothing answered on any of the ports tried.
struct ServerAddressError
{
    QString host;
    QList<int> ports;
    bool operator==(const ServerAddressError &) const = default;
};

class ServerAddressInput
{
public:
    struct Exact
    {
        QUrl url;
        bool operator==(const Exact &) const = default;
    };
    struct HostOnly
    {
        QString scheme; // "http" or "https"
        QString host;   // percent-encoded
        bool operator==(const HostOnly &) const = default;
    };

    // The default ports in the order they are tried.
    static const QList<int> &defaultPorts();
    static constexpr qint64 kProbeTimeoutMs = 4000;

    // Nothing when the text is no acceptable server address. Plain http is
    // allowed only to this machine's loopback addresses.
    [[nodiscard]] static std::optional<ServerAddressInput> parse(const QString &text);

    // The URLs to try, in order; `ports` stands in for the default ports.
    [[nodiscard]] QList<QUrl> candidateURLs(const QList<int> &ports = defaultPorts()) const;

    // Whether one candidate answers; safe to call for several at once.
    using Answers = std::function<QCoro::Task<bool>(QUrl)>;
    // The health probe: a summary with "ok" true within the probe timeout.
    [[nodiscard]] static Answers healthProbe(Clock &clock = Clock::system());

    using Resolution = std::variant<QUrl, ServerAddressError>;
    // An exact input at once; a host-only input probes every candidate at the
    // same time, waits for all, and takes the first in order that answered.
    static QCoro::Task<Resolution> resolve(ServerAddressInput input, Answers answers,
                                           QList<int> ports = defaultPorts());

    [[nodiscard]] bool isExact() const { return std::holds_alternative<Exact>(value); }
    std::variant<Exact, HostOnly> value;
    bool operator==(const ServerAddressInput &) const = default;
};

// "13220 or 13020"; "1, 2 or 3"; one port alone; "" for none.
[[nodiscard]] QString joinedPorts(const QList<int> &ports);

// The status line under an address field while the default ports are probed.
[[nodiscard]] QString probingStatusText();
// The refusal shown when nothing answered.
[[nodiscard]] QString nothingAnsweredText(const ServerAddressError &error);

} // namespace halvery
