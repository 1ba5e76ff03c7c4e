/*
 * Checks server addresses given as text and falls back to the local default when the stored one is
 * refused.
 */
#include "store/prefs/ServerSettings.h"

#include "store/prefs/DefaultsStore.h"

namespace halvery::ServerSettings {

QUrl defaultLocalURL()
{
    return QUrl(QStringLiteral("http://localhost:13220"));
}

std::optional<QUrl> httpURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

QUrl currentURL(const DefaultsStore &defaults)
{
    if (auto url = httpURL(defaults.string(QString::fromLatin1(kLegacyURLKey))))
        return *url;
    return defaultLocalURL();
}

QString exampleAddressString()
{
    QUrl url = defaultLocalURL();
    // A port of -1 means none, so the text carries no ":13220".
    url.setPort(-1);
    url.setPath(QString());
    if (!url.isValid())
        return defaultLocalURL().toString();
    return url.toString();
}

} // namespace halvery::ServerSettings
