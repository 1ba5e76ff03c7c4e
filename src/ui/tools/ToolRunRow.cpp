/*
 * Derives the header texts of a run from its items, leaving hidden items out of the counts and the
 * name list. The server's summary is used only while it still matches the shown items;
 * namesSummary builds a text from the calls themselves, taking each name from toolName. Nothing is
 * kept between calls, so a result depends on the arguments alone.
 */
#include "ui/tools/ToolRunRow.h"

#include "ui/tools/ToolDisplayName.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QSet>

namespace halvery {

namespace {

QList<const ChatItem *> shownItems(const QList<ChatItem> &items)
{
    QList<const ChatItem *> shown;
    for (const ChatItem &item : items) {
        if (!item.hidden)
            shown.append(&item);
    }
    return shown;
}

} // namespace

std::optional<MarkedText> ToolRunRow::summary(const QList<ChatItem> &items)
{
    // Counted in place: every row's height estimate asks for it.
    const ChatItem *first = nullptr;
    qsizetype shown = 0;
    for (const ChatItem &item : items) {
        if (item.hidden)
            continue;
        if (!first)
            first = &item;
        ++shown;
    }
    if (!first || !first->runSummary)
        return std::nullopt;
    const RunSummary &run = *first->runSummary;
    // A summary written for 3 calls is dropped once a fourth is shown, since its text would not
    // cover the whole run.
    if (run.callCount != shown)
        return std::nullopt;
    return MarkedText::name(run.text);
}

QString ToolRunRow::toolName(const ChatItem &item)
{
    QString raw;
    if (item.tool) {
        raw = item.tool->name;
    } else {
        // Without a tool the name is the first non-empty piece between colons: "Read: a.txt" gives
        // "Read", and an empty text falls through to the defaults below.
        const QStringList pieces = item.text.split(u':', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            raw = pieces.first();
    }
    const ToolDisplayName name(raw);
    QString result = name.tool;
    if (name.server && !result.isEmpty()) {
        // A first character stored as a surrogate pair takes two UTF-16 units, and upper-casing
        // must not split them.
        const qsizetype firstLength = result.at(0).isHighSurrogate() && result.size() > 1 ? 2 : 1;
        result = result.left(firstLength).toUpper() + result.mid(firstLength);
    }
    if (result.isEmpty() && item.subagent)
        return item.subagent->agentType.isEmpty() ? QStringLiteral("Agent") : item.subagent->agentType;
    return result.isEmpty() ? QStringLiteral("tool") : result;
}

MarkedText ToolRunRow::namesSummary(const QList<ChatItem> &items, qsizetype shown)
{
    QList<MarkedText> names;
    QSet<QString> seen;
    for (const ChatItem *item : shownItems(items)) {
        const QString name = toolName(*item);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(MarkedText::isolatedName(name));
        }
    }
    // A negative limit counts as zero. Five distinct names with a limit of 2 give "A, B +3".
    const qsizetype count = std::max<qsizetype>(shown, 0);
    MarkedText text = MarkedText::joined(names.mid(0, count), u", ");
    if (names.size() > count)
        text += MarkedText::name(QStringLiteral(" +") + QString::number(names.size() - count));
    return text;
}

QString ToolRunRow::countText(const QList<ChatItem> &items)
{
    const qsizetype calls = shownItems(items).size();
    return calls == 1 ? QStringLiteral("1 tool call") : QString::number(calls) + QStringLiteral(" tool calls");
}

} // namespace halvery
