/*
 * Works out a tool row's states and texts from its item, its repeats and the session. Failure,
 * running and images look across all the calls, while opening and the toggle hang on the item
 * alone. Reading the full-result state prefers the context over the session state, but writing
 * goes to the session state only, so a row that has a context shows the change through a new one.
 */
#include "ui/tools/ToolRow.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/subagents/SubagentRunText.h"

namespace halvery {

QList<ChatItem> ToolRow::calls() const
{
    QList<ChatItem> all;
    all.reserve(1 + repeats.size());
    all.append(item);
    all.append(repeats);
    return all;
}

bool ToolRow::isExpanded() const
{
    return ChatRowExpansion::isExpanded(item.id, sessionID, context, store, localIsExpanded);
}

void ToolRow::setExpanded(bool expanded)
{
    // Copies: observers of the session state may replace this row while it changes.
    const QString id = item.id;
    const QString session = sessionID;
    ChatRowExpansion::setExpanded(id, session, store, localIsExpanded, expanded);
}

void ToolRow::toggle()
{
    if (hasToggle())
        setExpanded(!isExpanded());
}

bool ToolRow::isError() const
{
    // An unset isError counts as no failure, and so does an item without a tool.
    const auto failed = [](const ChatItem &call) { return call.tool && call.tool->isError.value_or(false); };
    return failed(item) || std::any_of(repeats.cbegin(), repeats.cend(), failed);
}

bool ToolRow::isRunning() const
{
    // The session must be working too: a call left without a result after the work ended does not
    // count as running.
    const auto lacks = [](const ChatItem &call) { return call.tool && !call.tool->result; };
    return sessionIsWorking && (lacks(item) || std::any_of(repeats.cbegin(), repeats.cend(), lacks));
}

bool ToolRow::showsAllLines(const QString &itemID) const
{
    // One flag serves the whole row here, so the id is ignored and all its calls show in full
    // together.
    if (sessionID.isEmpty())
        return localShowsAllLines;
    if (context)
        return context->fullResultIDs.contains(itemID);
    return store && store->state(sessionID).fullResultItemIDs().contains(itemID);
}

void ToolRow::setShowsAllLines(const QString &itemID, bool shown)
{
    if (sessionID.isEmpty()) {
        localShowsAllLines = shown;
        return;
    }
    if (store) {
        // Copied first, as `itemID` may refer into a row that an observer of the session state
        // replaces.
        const QString id = itemID;
        store->state(sessionID).setFullResultShown(id, shown);
    }
}

// The pointer leads into this row's item or repeats, so it holds only while they stay unchanged.
const ChatItem *ToolRow::imagesCall() const
{
    if (item.images && !item.images->isEmpty())
        return &item;
    for (const ChatItem &call : repeats) {
        if (call.images && !call.images->isEmpty())
            return &call;
    }
    return nullptr;
}

QString ToolRow::copyText(ToolCallCopy::Kind kind, const ChatItem &call) const
{
    if (!call.tool)
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (sessionID.isEmpty() || !store)
        return ToolCallCopy::text(kind, call, calls(), {}, {}, zone);
    SessionState &state = store->state(sessionID);
    const std::optional<SessionInfo> &info = state.info();
    return ToolCallCopy::text(
        kind, call, state.runChat(), info ? info->title : QString(), info ? info->sessionId : sessionID, zone);
}

std::optional<QString> ToolRow::agentPrompt(const ToolCall &call)
{
    if (call.name != QLatin1String("Task") && call.name != QLatin1String("Agent"))
        return std::nullopt;
    std::optional<QString> prompt = SubagentRunText::prompt(call.input);
    if (!prompt || prompt->trimmed().isEmpty())
        return std::nullopt;
    return prompt;
}

std::optional<QString> ToolRow::costText(const ChatItem &item)
{
    // A costUsd of 0 still counts as present: the subagent's total is then not asked and no cost
    // shows.
    std::optional<double> amount = item.costUsd;
    if (!amount && item.subagent)
        amount = item.subagent->totalUsd;
    if (!amount || !(*amount > 0))
        return std::nullopt;
    // Without this case 0.004 would be rounded to "$0.00"; 0.005 goes on and gives "$0.01".
    if (*amount < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", *amount);
}

} // namespace halvery
