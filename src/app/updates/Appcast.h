#pragma once

// An update feed in the appcast form (RSS 2.0 items with the sparkle
// namespace): each item's enclosure gives the artifact's URL, length, build
// ("sparkle:version"), display version ("sparkle:shortVersionString"),
// operating system ("sparkle:os") and Ed25519 signature
// ("sparkle:edSignature", base64, of UpdateSignature::statement: the build,
// the length and the SHA-256 of the artifact, not of its bytes alone). Values may also stand as elements of the
// item. Items for other systems, without a usable URL, length or signature
// are left out.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <stdexcept>

namespace halvery {

struct AppcastItem
{
    QString build;
    QString shortVersion; // the build when the feed gives none
    QUrl url;
    qint64 length = 0;
    QByteArray signature; // 64 bytes

    bool operator==(const AppcastItem &) const = default;
};

class AppcastError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace Appcast {

inline constexpr qint64 kMaximumFeedBytes = 1024 * 1024;
inline constexpr qint64 kMaximumArtifactBytes = qint64(1) << 30;

// The usable Linux items of a feed, in feed order. Throws AppcastError for
// text that is not an RSS feed.
[[nodiscard]] QList<AppcastItem> parse(const QByteArray &xml);
// The item with the highest build above `currentBuild`, if any.
[[nodiscard]] std::optional<AppcastItem> newest(const QList<AppcastItem> &items, const QString &currentBuild);

} // namespace Appcast

} // namespace halvery
