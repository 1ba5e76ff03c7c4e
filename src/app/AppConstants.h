#pragma once

// Deployment values of this build, set when it is configured (CMake cache
// variables of the same names). None of them is built in: an empty public
// key turns self-update off, an empty policy address hides its link.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace halvery::AppConstants {

// The update feed (an appcast); "updateFeedURL" in the settings overrides it.
[[nodiscard]] inline QUrl updateFeedURL()
{
    return QUrl(QStringLiteral(HALVERY_UPDATE_FEED_URL));
}

// The Ed25519 public key that signs updates, base64 of its 32 raw bytes.
[[nodiscard]] inline QString updatePublicKey()
{
    return QStringLiteral(HALVERY_UPDATE_PUBLIC_KEY);
}

// Where "Open Download Page" leads when the session engine is missing.
[[nodiscard]] inline QUrl downloadPageURL()
{
    return QUrl(QStringLiteral(HALVERY_DOWNLOAD_PAGE_URL));
}

// The privacy policy; none when not configured or not a URL.
[[nodiscard]] inline std::optional<QUrl> privacyPolicyURL()
{
    const QUrl url(QStringLiteral(HALVERY_PRIVACY_POLICY_URL), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// This build's short version and build number.
[[nodiscard]] inline QString shortVersion()
{
    return QStringLiteral(HALVERY_VERSION);
}
[[nodiscard]] inline QString buildVersion()
{
    return QStringLiteral(HALVERY_BUILD_VERSION);
}

} // namespace halvery::AppConstants
