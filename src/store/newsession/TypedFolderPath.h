#pragma once

// Whether the new-session search text is a folder path: after trimming tabs
// and spaces of every kind (not line breaks) it starts with "/" or "~". The
// client never expands "~"; the server resolves it.

#include <QtCore/QString>

#include <optional>

namespace halvery::TypedFolderPath {

// " /tmp " -> "/tmp", "~" -> "~"; "code/app", "." or plain words -> none.
[[nodiscard]] std::optional<QString> path(const QString &text);
// The text with tabs and spaces of every kind trimmed from both ends.
[[nodiscard]] QString trimmedBlanks(const QString &text);

} // namespace halvery::TypedFolderPath
