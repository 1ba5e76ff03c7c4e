#pragma once

// The texts of a permission card that need the tools' display names: the
// title, the button titles, the compact card's detail line, the input's
// labelled fields, and home folders shortened to "~" for display.

#include "store/permissions/PermissionPresentation.h"

namespace halvery::PermissionCardText {

struct InputField
{
    QString label;
    QString value;
    bool operator==(const InputField &) const = default;
};

// "Approve the plan?", "<Server>: <tool words>?" for MCP tools, "Allow <tool>?",
// or the request's own title when the tool name is blank.
[[nodiscard]] QString cardTitle(const QString &toolName, const QString &title);
// "Allow Bash", "Deny Edit"; the verb alone for MCP tools and a blank name.
[[nodiscard]] QString actionTitle(const QString &verb, const QString &toolName);
// "pattern in ~/src", the pattern, or the path with home as "~".
[[nodiscard]] std::optional<QString> compactDetail(
    const PermissionRequest &request, const std::optional<QString> &sessionFolder);
// The input's members labelled in words ("file_path" gives "File path").
[[nodiscard]] std::optional<QList<InputField>> inputFields(const QString &toolName, const QString &input);
// Home folders ("/home/<user>", "/Users/<user>") shown as "~".
[[nodiscard]] QString shorteningHome(const QString &text);

} // namespace halvery::PermissionCardText
