// The tool row's symbol table and the header lines of board writes.

#include "net/text/HiddenMarks.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRunRow.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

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

namespace {

// The first non-blank text among an input's keys, on one line.
QString inputText(const QJsonObject &input, std::initializer_list<const char *> keys)
{
    // The order of the keys is their rank. A missing key or a value that is not a string reads as
    // empty and is passed over, so the next key gets its turn.
    for (const char *key : keys) {
        const QString value = input.value(QLatin1String(key)).toString().simplified();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString joined(const QString &head, const QString &detail, const QString &separator = QStringLiteral(" "))
{
    // An empty detail drops the separator as well, so a bare head has no trailing space.
    return detail.isEmpty() ? head : head + separator + detail;
}

} // namespace

QString ToolRow::headerTitle(const ChatItem &item)
{
    // The summary is tested trimmed but given back whole, line breaks included; the view later
    // cuts a general title to its first line.
    if (!item.text.trimmed().isEmpty())
        return item.text;
    if (!item.tool) {
        if (item.subagent) {
            // Without a tool the subagent run makes the title. An empty type reads "Agent", so a
            // run described as "Find the tests" gives "Agent: Find the tests".
            const QString type = item.subagent->agentType.isEmpty() ? QStringLiteral("Agent") : item.subagent->agentType;
            return joined(type + u':', item.subagent->description.simplified());
        }
        return item.text;
    }
    const QString &name = item.tool->name;
    // Input that does not parse to a JSON object gives an empty one. Each key then reads as empty
    // and the title keeps only its head, such as "Read" or "Bash:".
    const QJsonObject input = QJsonDocument::fromJson(item.tool->input.toUtf8()).object();
    const QString shownName = ToolRunRow::toolName(item);
    if (name == QLatin1String("Read") || name == QLatin1String("Write") || name == QLatin1String("Edit")
        || name == QLatin1String("MultiEdit") || name == QLatin1String("NotebookEdit"))
        return joined(name, inputText(input, { "file_path", "notebook_path", "path" }));
    if (name == QLatin1String("Grep") || name == QLatin1String("Glob")) {
        const QString where = inputText(input, { "path" });
        // The inner call adds the pattern, the outer one the folder. With a path but no pattern
        // the result is "Grep in src".
        return joined(joined(name, inputText(input, { "pattern", "glob" })), where, QStringLiteral(" in "));
    }
    if (name == QLatin1String("Bash"))
        return joined(QStringLiteral("Bash:"), inputText(input, { "command" }));
    if (name == QLatin1String("Task") || name == QLatin1String("Agent")) {
        QString type = inputText(input, { "subagent_type" });
        // The input's own type ranks first, then the type of the subagent run, and last the tool's
        // name, as in "Task: Find the tests".
        if (type.isEmpty())
            type = item.subagent && !item.subagent->agentType.isEmpty() ? item.subagent->agentType : name;
        return joined(type + u':', inputText(input, { "description", "prompt" }));
    }
    if (name == QLatin1String("WebFetch") || name == QLatin1String("WebSearch"))
        return joined(name, inputText(input, { "url", "query" }));
    return shownName;
}

bool ToolRow::isBoardWrite(const QString &summary)
{
    // A plain substring test that is case-sensitive: the folder may stand anywhere in the summary,
    // also in the middle of a longer path.
    return summary.contains(QLatin1String("/.claude/state/board/"));
}

QList<ToolRow::BoardCallHeader> ToolRow::boardCallHeaders(const QList<ChatItem> &calls)
{
    QList<BoardCallHeader> headers;
    // Only the first call's summary decides. Once it names a board file, the later calls get a
    // header without a test of their own.
    if (calls.isEmpty() || !isBoardWrite(calls.first().text))
        return headers;
    headers.reserve(calls.size());
    for (const ChatItem &call : calls) {
        // A call without a tool still gets a header, with the wrench symbol and no failure, so the
        // list stays as long as the calls.
        const std::optional<QString> name = call.tool ? std::optional(call.tool->name) : std::nullopt;
        const bool failed = call.tool && call.tool->isError.value_or(false);
        // The name is shown with its hidden marks, but the symbol is chosen by the raw name,
        // compared exactly, so a lookalike name gets the wrench.
        headers.append({ call.id, HiddenMarks::revealed(ToolRunRow::toolName(call)), symbolName(name, failed) });
    }
    return headers;
}

} // namespace halvery
