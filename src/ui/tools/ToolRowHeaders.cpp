// The tool row's symbol table and the header lines of board writes.

#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRunRow.h"
#include "wire/chat/ChatItem.h"

namespace halvery {

QString ToolRow::symbolName(const std::optional<QString> &toolName, bool isError)
{
    if (isError)
        return QStringLiteral("exclamationmark.triangle.fill");
    if (!toolName)
        return QStringLiteral("wrench.and.screwdriver");
    const QString &name = *toolName;
    if (name == QLatin1String("Bash"))
        return QStringLiteral("terminal");
    if (name == QLatin1String("Read") || name == QLatin1String("Write") || name == QLatin1String("Edit")
        || name == QLatin1String("MultiEdit") || name == QLatin1String("NotebookEdit"))
        return QStringLiteral("doc.text");
    if (name == QLatin1String("Grep") || name == QLatin1String("Glob"))
        return QStringLiteral("magnifyingglass");
    if (name == QLatin1String("Task") || name == QLatin1String("Agent"))
        return QStringLiteral("person.2");
    return QStringLiteral("wrench.and.screwdriver");
}

bool ToolRow::isBoardWrite(const QString &summary)
{
    return summary.contains(QLatin1String("/.claude/state/board/"));
}

QList<ToolRow::BoardCallHeader> ToolRow::boardCallHeaders(const QList<ChatItem> &calls)
{
    QList<BoardCallHeader> headers;
    if (calls.isEmpty() || !isBoardWrite(calls.first().text))
        return headers;
    headers.reserve(calls.size());
    for (const ChatItem &call : calls) {
        const std::optional<QString> name = call.tool ? std::optional(call.tool->name) : std::nullopt;
        const bool failed = call.tool && call.tool->isError.value_or(false);
        headers.append({ call.id, ToolRunRow::toolName(call), symbolName(name, failed) });
    }
    return headers;
}

} // namespace halvery
