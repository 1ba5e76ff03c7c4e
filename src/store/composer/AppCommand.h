#pragma once

// The app's own slash commands: "/mcp" and "/hooks" open a session's sheet
// instead of going to the server.

#include "wire/session/CommandInfo.h"

#include <QtCore/QList>

#include <optional>

namespace halvery {

enum class AppCommand { mcp, hooks };

namespace app_command {
// The command a draft names: its first word exactly "/mcp" or "/hooks";
// none for a draft with attachments.
[[nodiscard]] std::optional<AppCommand> parse(const QString &text, bool hasAttachments);
// The server's commands without entries named "mcp" or "hooks", followed by
// the app's "mcp" and "hooks" entries.
[[nodiscard]] QList<CommandInfo> withAppCommands(const QList<CommandInfo> &commands);
} // namespace app_command

} // namespace halvery
