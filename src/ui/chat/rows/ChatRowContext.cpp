/*
 * Cuts the session-wide sets of open items and full results down to the ids one row holds, and
 * reads or changes an item's open state. make() builds a row's context and narrowed() cuts it
 * again for some of its ids. The ChatRowExpansion functions choose between the caller's flag, the
 * row's context and the session state. They never write to the context, so it keeps its old answer
 * until a new one is built.
 */
#include "ui/chat/rows/ChatRowContext.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"

namespace halvery {

namespace {

// An item without a tool has no result to lack and gives false.
bool lacksResult(const ChatItem &item)
{
    return item.tool && !item.tool->result;
}

} // namespace

ChatRowContext ChatRowContext::make(
    const ChatRowModel &row, const QSet<QString> &expanded, const QSet<QString> &fullResults, bool sessionIsWorking)
{
    ChatRowContext context;
    // Only ids of this row get in, so opening an item in another row leaves this context equal to
    // the one before.
    const auto add = [&](const ChatItem &item) {
        if (expanded.contains(item.id))
            context.expandedIDs.insert(item.id);
        if (fullResults.contains(item.id))
            context.fullResultIDs.insert(item.id);
    };
    switch (row.kind) {
    case ChatRowModel::Kind::item:
        if (row.items.isEmpty())
            break;
        add(row.items.first());
        context.isWorking = sessionIsWorking
            && (row.items.first().isErrorNotice()
                || (row.items.first().kind == ChatItemKind::tool && lacksResult(row.items.first())));
        break;
    case ChatRowModel::Kind::toolRun:
        if (expanded.contains(row.id))
            context.expandedIDs.insert(row.id);
        for (const ChatItem &item : row.items)
            add(item);
        context.isWorking = sessionIsWorking && std::any_of(row.items.cbegin(), row.items.cend(), lacksResult);
        break;
    case ChatRowModel::Kind::subagentRun:
        break;
    }
    return context;
}

// Can only drop ids: open ids {run, a} narrowed to {a, b} give {a}.
ChatRowContext ChatRowContext::narrowed(const QSet<QString> &ids) const
{
    ChatRowContext child;
    for (const QString &id : ids) {
        if (expandedIDs.contains(id))
            child.expandedIDs.insert(id);
        if (fullResultIDs.contains(id))
            child.fullResultIDs.insert(id);
    }
    // Taken over from the whole run, so a child whose own call has finished still says true while
    // a sibling lacks its result.
    child.isWorking = isWorking;
    return child;
}

namespace ChatRowExpansion {

bool isExpanded(const QString &itemID, const QString &sessionID, const std::optional<ChatRowContext> &context,
    AppStore *store, bool localFlag)
{
    if (sessionID.isEmpty())
        return localFlag;
    // The context wins over the session state, so toggle() reverses what the row was last built to
    // show.
    if (context)
        return context->expandedIDs.contains(itemID);
    if (!store)
        return false;
    return store->state(sessionID).expandedChatItemIDs().contains(itemID);
}

void setExpanded(const QString &itemID, const QString &sessionID, AppStore *store, bool &localFlag, bool expanded)
{
    if (sessionID.isEmpty()) {
        localFlag = expanded;
        return;
    }
    // With a session id but no store nothing is written, and localFlag stays as it was.
    if (store)
        store->state(sessionID).setChatItemExpanded(itemID, expanded);
}

void toggle(const QString &itemID, const QString &sessionID, const std::optional<ChatRowContext> &context,
    AppStore *store, bool &localFlag)
{
    setExpanded(itemID, sessionID, store, localFlag, !isExpanded(itemID, sessionID, context, store, localFlag));
}

} // namespace ChatRowExpansion

} // namespace halvery
