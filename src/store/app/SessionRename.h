#pragma once

// The rule a typed session name goes through before it is sent.

#include <QtCore/QString>

#include <optional>

namespace halvery::SessionRename {

// The typed name split at whitespace, empty pieces dropped, the rest joined
// with single spaces; nothing when no word is left.
[[nodiscard]] std::optional<QString> cleanedName(const QString &typed);

} // namespace halvery::SessionRename
