#pragma once

// The app's release notes, bundled as ":/release-notes.md": "## N (date)"
// opens release N, "### Title" a section of it, "- text" an entry of that
// section; every other line is ignored. Releases and sections left without
// entries are dropped. Read again on every call; no state.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct ReleaseSection
{
    QString title;
    QStringList lines;
    bool operator==(const ReleaseSection &) const = default;
};

struct Release
{
    qint64 number = 1;
    QString date; // as written, possibly empty
    QList<ReleaseSection> sections;
    bool operator==(const Release &) const = default;

    // The sections titled `platform` (exactly), then the others, each in file order.
    [[nodiscard]] QList<ReleaseSection> sectionsPlatformFirst(const QString &platform) const;
};

namespace ReleaseNotes {

inline const QString kResource = QStringLiteral(":/release-notes.md");
// The platform whose notes the sheet shows first.
inline const QString kPlatform = QStringLiteral("Linux");

// Newest first; nothing when the resource is missing or not UTF-8 text.
[[nodiscard]] std::optional<QList<Release>> load(const QString &path = kResource);
[[nodiscard]] QList<Release> parse(const QString &text);
// "Jan 3, 14:05" for "yyyy-MM-dd HH:mm", "Jan 3" for "yyyy-MM-dd", else the text.
[[nodiscard]] QString displayDate(const QString &date);
[[nodiscard]] QList<Release> newest(QList<Release> releases, qsizetype count);
// The highest release number of the bundled notes, or nothing.
[[nodiscard]] std::optional<qint64> latestNumber(const QString &path = kResource);

} // namespace ReleaseNotes

} // namespace halvery
