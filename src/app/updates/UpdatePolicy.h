#pragma once

// The self-update's small rules: which feed address is used and which
// addresses may be fetched at all, how builds compare, this build's version
// text, the install confirmation and the status line of the updates page.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace halvery {

namespace UpdateFeed {

// An http or https URL with a host, after trimming; none otherwise.
[[nodiscard]] std::optional<QUrl> httpURL(const QString &text);
// The feed: the override when it is an address, else the default.
[[nodiscard]] QUrl chosen(const std::optional<QString> &override, const QUrl &defaultURL);
// Whether the updater may fetch `url`: https, or plain http only to this
// computer's loopback addresses (tests and local mirrors). Everything else
// is refused before any request.
[[nodiscard]] bool isAllowed(const QUrl &url);

} // namespace UpdateFeed

namespace UpdateVersion {

// Compares two build strings part by part ("1.10" after "1.9"; numbers as
// numbers, other parts as text); <0, 0, >0.
[[nodiscard]] int compare(const QString &a, const QString &b);
// "<short> (<build>)", each "?" when empty.
[[nodiscard]] QString current(const QString &shortVersion, const QString &build);

} // namespace UpdateVersion

struct UpdateInstallPrompt
{
    QString title;
    QString message;

    bool operator==(const UpdateInstallPrompt &) const = default;

    // None for no live session; the question for one or more. Without an
    // answer from the server (`liveSessions` none) the app asks as well.
    [[nodiscard]] static std::optional<UpdateInstallPrompt> text(std::optional<qint64> liveSessions);
};

namespace UpdateStatusText {

// "Version X is available.", else "Not checked yet.", else "Last checked
// <relative date>.".
[[nodiscard]] QString text(
    const std::optional<QString> &availableVersion, const std::optional<double> &lastCheckMs, double nowMs);

} // namespace UpdateStatusText

} // namespace halvery
