#pragma once

// The slash commands the agent handles on its own machine without a model
// turn, those that cannot go with attachments, and the command word of a draft.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery::LocalCommand {

// "cd", "clear", "cost", "context", "model", "help", "status" (exact case).
[[nodiscard]] const QSet<QString> &names();
// The commands that cannot carry images or files: every local command plus
// "compact", "rename", "fork", "branch" and "new-session" (exact case).
[[nodiscard]] const QSet<QString> &imagelessNames();
// The word after a leading "/" of the trimmed text, up to the first blank;
// nothing when the trimmed text does not begin with "/".
[[nodiscard]] std::optional<QString> commandName(const QString &text);

} // namespace halvery::LocalCommand
