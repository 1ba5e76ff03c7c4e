/*
 * Recognises the two slash commands the app handles itself in a draft's text, and lists them after
 * the server's commands, with same-named server entries dropped. The parser compares words with
 * their leading slash, while the list holds bare names.
 */
#include "store/composer/AppCommand.h"

namespace halvery::app_command {

std::optional<AppCommand> parse(const QString &text, bool hasAttachments)
{
    if (hasAttachments)
        return std::nullopt;
    QString first;
    // Skips leading whitespace and stops at the next one: "  /mcp now" gives "/mcp", while "/mcpx"
    // stays whole and matches nothing.
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!first.isEmpty())
                break;
            continue;
        }
        first.append(c);
    }
    if (first == QLatin1String("/mcp"))
        return AppCommand::mcp;
    if (first == QLatin1String("/hooks"))
        return AppCommand::hooks;
    return std::nullopt;
}

QList<CommandInfo> withAppCommands(const QList<CommandInfo> &commands)
{
    QList<CommandInfo> out;
    out.reserve(commands.size() + 2);
    for (const CommandInfo &command : commands) {
        if (command.name != QLatin1String("mcp") && command.name != QLatin1String("hooks"))
            out.append(command);
    }
    out.append(CommandInfo { QStringLiteral("mcp"), QStringLiteral("Show this session's MCP servers"), QString(), true });
    out.append(
        CommandInfo { QStringLiteral("hooks"), QStringLiteral("Show the hooks this session runs"), QString(), true });
    return out;
}

} // namespace halvery::app_command
