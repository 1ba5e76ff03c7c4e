/*
 * Takes the displayable texts of a run out of its chat item or JSON input, and drops a closing
 * reply that would repeat the report.
 */
#include "ui/subagents/SubagentRunText.h"

#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::SubagentRunText {

std::optional<QString> summary(const ChatItem &item)
{
    if (!item.runSummary)
        return std::nullopt;
    QString text = item.runSummary->text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> prompt(const QString &input)
{
    // Malformed or empty input gives a null document, which is not an object, so parse errors need
    // no check of their own.
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QLatin1String("prompt"));
    // An empty prompt string passes this test and is returned untrimmed.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> report(const ChatItem &item)
{
    if (!item.tool || !item.tool->result)
        return std::nullopt;
    QString text = item.tool->result->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QList<ChatItem> shownChildren(const QList<ChatItem> &steps, const std::optional<QString> &report)
{
    if (!report || steps.isEmpty() || steps.last().kind != ChatItemKind::claude)
        return steps;
    const QString last = steps.last().text.trimmed();
    // Every string contains the empty string, so without the first test a blank last reply would
    // be dropped.
    if (last.isEmpty() || !report->contains(last))
        return steps;
    return steps.first(steps.size() - 1);
}

} // namespace halvery::SubagentRunText
