#pragma once

// Links that the board look finds in code and plain text: absolute file paths
// and slash commands.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace halvery::BoardLinkTargets {

struct Found
{
    int start = 0; // UTF-16 offsets into the searched text
    int length = 0;
    QUrl url;
};

inline constexpr const char *kCommandScheme = "quorvane-command";

// A file URL for an absolute path of at least two segments, a command URL for a slash command, else none.
[[nodiscard]] std::optional<QUrl> url(const QString &code);
// Bare absolute paths in running text, in order of position.
[[nodiscard]] QList<Found> barePaths(const QString &text);
// The text to copy for a link: the path of file and command links, else the
// whole address. The scheme counts as written: a link written with capitals
// (`written`, see writtenLink) is no file or command link and copies whole.
[[nodiscard]] QString copyText(const QUrl &url, const QString &written = {});
// A link destination as written, kept when its scheme is not written in lower
// case (the parsed URL lower-cases it); empty otherwise.
[[nodiscard]] QString writtenLink(const QString &destination);

} // namespace halvery::BoardLinkTargets
