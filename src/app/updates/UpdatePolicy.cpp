/*
 * Decides for the updater from the arguments alone, with no stored state and no requests of its
 * own. A feed address faces two separate tests: httpURL() settles whether an override is usable as
 * an address, isAllowed() whether it may be fetched. The first is wider, so an override with plain
 * http to a remote host is returned by chosen() yet refused by isAllowed().
 */
#include "app/updates/UpdatePolicy.h"

#include "store/app/RelativeDate.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>

namespace halvery {

std::optional<QUrl> UpdateFeed::httpURL(const QString &text)
{
    // Strict parsing rejects malformed text instead of repairing it; trimming first keeps a pasted
    // trailing space from counting as malformed.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A bare host name typed without a scheme ends here, its scheme being empty.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QUrl UpdateFeed::chosen(const std::optional<QString> &override, const QUrl &defaultURL)
{
    if (override) {
        if (const std::optional<QUrl> url = httpURL(*override))
            return *url;
    }
    return defaultURL;
}

bool UpdateFeed::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // QHostAddress parses literals and looks nothing up, so a name other than localhost gives a
    // null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

int UpdateVersion::compare(const QString &a, const QString &b)
{
    // Runs of digits and runs of other characters become parts, and the separators vanish:
    // "1.10b-2" gives 1, 10, b, 2.
    static const QRegularExpression kParts(QStringLiteral("(\\d+|[^\\d.\\-+_]+)"));
    QStringList left;
    QStringList right;
    for (auto it = kParts.globalMatch(a); it.hasNext();)
        left.append(it.next().captured(1));
    for (auto it = kParts.globalMatch(b); it.hasNext();)
        right.append(it.next().captured(1));
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter list is padded with "0", so "1.2" equals "1.2.0" and "1.2.1" is newer than
        // both.
        const QString x = left.value(i, QStringLiteral("0"));
        const QString y = right.value(i, QStringLiteral("0"));
        bool xNumber = false;
        bool yNumber = false;
        // A digit run too large for 64 bits fails to convert and is then handled as text.
        const qulonglong xv = x.toULongLong(&xNumber);
        const qulonglong yv = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xv != yv)
                return xv < yv ? -1 : 1;
            continue;
        }
        // A number is newer than text in the same place ("1.0" after "1.0b").
        if (xNumber != yNumber)
            return xNumber ? 1 : -1;
        // Case-sensitive, by character code: "RC" comes before "beta".
        if (const int c = QString::compare(x, y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

QString UpdateVersion::current(const QString &shortVersion, const QString &build)
{
    const QString s = shortVersion.isEmpty() ? QStringLiteral("?") : shortVersion;
    const QString b = build.isEmpty() ? QStringLiteral("?") : build;
    return s + QStringLiteral(" (") + b + u')';
}

std::optional<UpdateInstallPrompt> UpdateInstallPrompt::text(std::optional<qint64> liveSessions)
{
    const QString title = QStringLiteral("Install the update now?");
    if (!liveSessions) {
        // A failed probe never counts as no live sessions.
        return UpdateInstallPrompt { title,
            QStringLiteral("Halvery could not ask the server whether sessions are running. Installing the update "
                           "restarts the server, which ends them.") };
    }
    // None means there is nothing to ask; zero and a negative count both land here.
    if (*liveSessions < 1)
        return std::nullopt;
    if (*liveSessions == 1) {
        return UpdateInstallPrompt { title,
            QStringLiteral("1 session is running. Installing the update restarts the server, which ends it.") };
    }
    return UpdateInstallPrompt { title,
        QString::number(*liveSessions)
            + QStringLiteral(" sessions are running. Installing the update restarts the server, which ends them.") };
}

QString UpdateStatusText::text(
    const std::optional<QString> &availableVersion, const std::optional<double> &lastCheckMs, double nowMs)
{
    // A known update wins over the check time, even when no check is recorded.
    if (availableVersion)
        return QStringLiteral("Version ") + *availableVersion + QStringLiteral(" is available.");
    if (!lastCheckMs)
        return QStringLiteral("Not checked yet.");
    return QStringLiteral("Last checked ") + RelativeDate::named(*lastCheckMs, nowMs) + u'.';
}

} // namespace halvery
