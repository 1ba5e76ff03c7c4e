/*
 * Turns typed text into a server URL in two stages. parse() checks the text and yields either a
 * complete URL or a scheme and host; resolve() returns the first at once and probes the second on
 * each candidate port. The functions at the end word the progress and the failure for the user.
 */
#include "net/ServerAddressInput.h"

#include "net/api/ServerHealthSummary.h"

#include <QtCore/QRegularExpression>

namespace halvery {

namespace {
// Expects lower-case input, as the comparison is exact. Both spellings of the IPv6 loopback are
// accepted, with and without brackets.
bool isPlainHttpHost(const QString &lowerHost)
{
    return lowerHost == QLatin1String("localhost") || lowerHost == QLatin1String("127.0.0.1")
        || lowerHost == QLatin1String("::1") || lowerHost == QLatin1String("[::1]");
}
} // namespace

const QList<int> &ServerAddressInput::defaultPorts()
{
    static const QList<int> ports { 13220, 13020 };
    return ports;
}

std::optional<ServerAddressInput> ServerAddressInput::parse(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.contains(QLatin1String("://"))) {
        static const QRegularExpression separators(QStringLiteral("[:/]"));
        // Only the part before the first colon or slash decides the scheme: "localhost:8080/x"
        // gives "localhost" and so http, "example.com:8080" gets https.
        const QStringList pieces = trimmed.split(separators, Qt::SkipEmptyParts);
        const QString first = pieces.isEmpty() ? QString() : pieces.first().toLower();
        const bool loopbackName = first == QLatin1String("localhost") || first == QLatin1String("127.0.0.1");
        trimmed = (loopbackName ? QStringLiteral("http://") : QStringLiteral("https://")) + trimmed;
    }
    const QUrl url(trimmed.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    if (scheme == QLatin1String("http") && !isPlainHttpHost(host.toLower()))
        return std::nullopt;
    if (url.port() != -1)
        return ServerAddressInput { Exact { url } };
    return ServerAddressInput { HostOnly { scheme, host } };
}

QList<QUrl> ServerAddressInput::candidateURLs(const QList<int> &ports) const
{
    if (const auto *exact = std::get_if<Exact>(&value))
        return { exact->url };
    const auto &hostOnly = std::get<HostOnly>(value);
    QList<QUrl> out;
    for (int port : ports) {
        QUrl url;
        url.setScheme(hostOnly.scheme);
        url.setHost(hostOnly.host, QUrl::StrictMode);
        url.setPort(port);
        // A port out of range, such as 70000, makes the URL invalid and is skipped, so the list
        // can be shorter than `ports`.
        if (url.isValid() && !url.host().isEmpty())
            out.append(url);
    }
    return out;
}

namespace {
QCoro::Task<bool> answersHealth(QUrl url, Clock *clock)
{
    const auto summary = co_await ServerHealthSummary::fetch(url, ServerAddressInput::kProbeTimeoutMs, *clock);
    co_return summary && summary->ok;
}
} // namespace

ServerAddressInput::Answers ServerAddressInput::healthProbe(Clock &clock)
{
    // The callable keeps a bare pointer to the clock, which must outlive it and the probes it
    // starts.
    return [clock = &clock](QUrl url) { return answersHealth(std::move(url), clock); };
}

QCoro::Task<ServerAddressInput::Resolution> ServerAddressInput::resolve(
    ServerAddressInput input, Answers answers, QList<int> ports)
{
    if (const auto *exact = std::get_if<Exact>(&input.value))
        co_return exact->url;
    const QList<QUrl> candidates = input.candidateURLs(ports);
    // Every probe starts before any is awaited, so they run side by side.
    std::vector<QCoro::Task<bool>> probes;
    probes.reserve(candidates.size());
    for (const QUrl &url : candidates)
        probes.push_back(answers(url));
    std::vector<bool> answered;
    for (auto &probe : probes) {
        // Awaiting in list order keeps answered[i] matched to candidates[i], whichever probe
        // finishes first.
        const bool yes = co_await probe;
        answered.push_back(yes);
    }
    // Position decides, not speed: if 13020 replies before 13220 but both answer, 13220 is taken.
    for (size_t i = 0; i < answered.size(); ++i) {
        if (answered[i])
            co_return candidates[qsizetype(i)];
    }
    // Also the result when there was no candidate at all, for instance with an empty port list.
    co_return ServerAddressError { std::get<HostOnly>(input.value).host, ports };
}

QString joinedPorts(const QList<int> &ports)
{
    QStringList texts;
    for (int port : ports)
        texts.append(QString::number(port));
    // With no port or one, the join gives "" or that port; takeLast() below needs a list that is
    // not empty.
    if (texts.size() < 2)
        return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString probingStatusText()
{
    return QStringLiteral("Looking for the server on port ") + joinedPorts(ServerAddressInput::defaultPorts())
        + QChar(0x2026);
}

QString nothingAnsweredText(const ServerAddressError &error)
{
    return QStringLiteral("Nothing answered at ") + error.host + QStringLiteral(" on port ") + joinedPorts(error.ports)
        + u'.';
}

} // namespace halvery
