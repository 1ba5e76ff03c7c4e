#pragma once

// A raw tool name turned into display words. MCP tools arrive as
// "mcp__<server>__<tool>" with machine names in snake_case, kebab-case or camelCase
// (plug-in servers carry a "plugin_" prefix); they show as a server display name and
// readable tool words. Every other name shows as it came, trimmed.

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ToolDisplayName
{
    std::optional<QString> server; // only for MCP tool names
    QString tool;

    ToolDisplayName() = default;
    explicit ToolDisplayName(const QString &raw);

    // Lower-case words separated by single spaces: "_" and "-" separate words, and an
    // upper-case letter after a lower-case one starts a new word ("getUserProfile" gives
    // "get user profile", "JSONParser" gives "jsonparser").
    [[nodiscard]] static QString words(const QString &identifier);
    // The display name of an MCP server part ("plugin_github_github" gives "GitHub").
    [[nodiscard]] static QString serverName(const QString &server);

    bool operator==(const ToolDisplayName &) const = default;
};

} // namespace halvery
