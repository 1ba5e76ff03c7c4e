#include "store/sidebar/SidebarFooter.h"

#include "net/relay/RelayRoute.h"

#include <QtCore/QUrl>

namespace halvery::SidebarFooter {

namespace {

const QString kRelayName = QStringLiteral("Halvery relay");

// The URL when its scheme is http or https and it has a host.
std::optional<QUrl> accepted(const QString &text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isRelay(const QUrl &url)
{
    return url.host().toLower().endsWith(QLatin1String(RelayRoute::kPlaceholderDomain));
}

// The text with any user name and password taken out.
QString withoutUserInfo(const QString &text)
{
    const QUrl url(text.trimmed());
    if (url.isValid() && !url.userInfo().isEmpty())
        return url.toString(QUrl::RemoveUserInfo);
    return text;
}

} // namespace

QString hostName(const QString &urlText)
{
    const std::optional<QUrl> url = accepted(urlText);
    if (!url)
        return withoutUserInfo(urlText);
    return isRelay(*url) ? kRelayName : url->host();
}

QString help(const QString &urlText)
{
    const std::optional<QUrl> url = accepted(urlText);
    if (url && isRelay(*url))
        return kRelayName;
    return withoutUserInfo(urlText);
}

} // namespace halvery::SidebarFooter
