/*
 * Opens newly arrived chat items by adding their ids to copies of the session's two sets, expanded
 * items and full results, which go back in one applyOpenedItems() call. openArrivedChatItems()
 * walks the arrivals in chat order and carries a RunProgress along; where a run begins or is
 * joined, earlierPart() rebuilds that progress from the items before. Items with a parent and
 * those of workflow agents skip the run logic and go through openArrivedPanelItem().
 */
#include "ui/chat/list/ArrivedChatItems.h"

#include "store/session/SessionState.h"
#include "ui/chat/list/ChatDetailExpansion.h"
#include "ui/chat/list/ChatRows.h"

namespace halvery::ArrivedChatItems {

namespace {

bool isSet(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

bool isLive(const ChatItem &item)
{
    return !isSet(item.queued) && !isSet(item.removed);
}

bool startsSubagent(const ChatItem &item)
{
    return item.subagent && item.tool;
}

bool differentMessages(const ChatItem &a, const ChatItem &b)
{
    // A missing id on either side counts as the same message, so it never splits a run.
    return a.messageId && b.messageId && *a.messageId != *b.messageId;
}

// Neighbouring calls with equal summaries share one line, known by its first call's id. `isNew` is
// false when that first call was there before this pass; such a line is not opened again.
struct LineStart
{
    QString id;
    QString summary;
    bool isNew = true;
};

// Both counts leave out the call being looked at; `startID` is the run's first call, from which
// the run's own id is built.
struct RunProgress
{
    QString startID;
    qint64 callsBefore = 0;
    qint64 nonBoardCallsBefore = 0;
    LineStart line;
};

// The part of the run that the call at `j` joins which lies before it.
RunProgress earlierPart(const QList<ChatItem> &chat, qsizetype j, qsizetype firstArrived, bool split)
{
    const ChatItem &call = chat.at(j);
    const QString summary = ChatRows::lineSummary(call);
    RunProgress progress { call.id, 0, 0, LineStart { call.id, summary, true } };
    // Cleared at the first different summary, so with summaries A, B, A the last call starts its
    // own line instead of joining the first.
    bool followsLine = true;
    const ChatItem *after = &call;
    for (qsizetype i = j - 1; i >= 0; --i) {
        const ChatItem &item = chat.at(i);
        // These items neither count nor end the run; the walk looks past them.
        if (item.parentToolUseId || item.hidden || !isLive(item))
            continue;
        // A call with a cost closes its run, so the walk stops before counting it. `turnEnded` in
        // openArrivedChatItems() is the same rule going forward.
        if (item.kind != ChatItemKind::tool || startsSubagent(item) || item.cost
            || (split && differentMessages(item, *after)))
            break;
        progress.startID = item.id;
        ++progress.callsBefore;
        if (!ChatRows::isBoardEdit(item))
            ++progress.nonBoardCallsBefore;
        if (followsLine) {
            if (ChatRows::lineSummary(item) == summary) {
                progress.line.id = item.id;
                progress.line.isNew = i >= firstArrived;
            } else {
                followsLine = false;
            }
        }
        after = &item;
    }
    return progress;
}

} // namespace

void openArrivedPanelItem(
    const SessionState &state, const ChatItem &item, QSet<QString> &expanded, QSet<QString> &results)
{
    if (item.kind != ChatItemKind::tool || item.subagent || !isLive(item))
        return;
    const bool details = state.expandsNewChatDetails();
    // A board edit needs both the details mode and its own preference; other calls open in either
    // mode.
    if (ChatRows::isBoardEdit(item) && !(details && state.preferences()->expandBoardUpdates()))
        return;
    expanded.insert(item.id);
    if (details)
        results.insert(item.id);
}

void openArrivedChatItems(SessionState &state)
{
    const bool runsMode = state.expandsNewToolRuns();
    const bool details = state.expandsNewChatDetails();
    const QList<ChatItem> &chat = state.chat();
    if ((!runsMode && !details) || chat.isEmpty() || chat.last().id == state.expandModeSeenItemID)
        return;
    const std::optional<QString> seen = std::exchange(state.expandModeSeenItemID, chat.last().id);
    // With no seen item, or one no longer in the chat, everything counts as arrived.
    qsizetype first = 0;
    if (seen) {
        for (qsizetype i = chat.size() - 1; i >= 0; --i) {
            if (chat.at(i).id == *seen) {
                first = i + 1;
                break;
            }
        }
    }
    const AppPreferences &prefs = *state.preferences();
    const bool includesBoard = details && prefs.expandBoardUpdates();
    const bool split = prefs.splitToolRunsByAPICall();
    const bool opensHidden = details && prefs.nerdMode() && prefs.expandHiddenMessages();

    QSet<QString> expanded = state.expandedChatItemIDs();
    QSet<QString> results = state.fullResultItemIDs();
    std::optional<RunProgress> progress;
    const ChatItem *previous = nullptr;
    bool turnEnded = false;
    for (qsizetype j = first; j < chat.size(); ++j) {
        const ChatItem &item = chat.at(j);
        if (item.parentToolUseId) {
            openArrivedPanelItem(state, item, expanded, results);
            continue;
        }
        if (item.hidden) {
            if (opensHidden && ChatDetailExpansion::isOpenableHidden(item))
                expanded.insert(item.id);
            continue;
        }
        if (!isLive(item))
            continue;
        if (item.kind != ChatItemKind::tool || startsSubagent(item)) {
            progress.reset();
            previous = nullptr;
            turnEnded = false;
            continue;
        }
        const QString summary = ChatRows::lineSummary(item);
        const bool isBoard = ChatRows::isBoardEdit(item);
        const bool newCall = split && previous && differentMessages(item, *previous);
        // The carried progress holds only while the run goes on; after a cost or, when splitting,
        // a new message, it is rebuilt.
        if (progress && !turnEnded && !newCall) {
            if (summary != progress->line.summary)
                progress->line = LineStart { item.id, summary, true };
        } else {
            progress = earlierPart(chat, j, first, split);
        }
        const bool hasNonBoard = progress->nonBoardCallsBefore > 0 || !isBoard;
        // Only the first two calls open a run. A third leaves it alone, so a run closed in the
        // meantime stays closed.
        bool opensRun = progress->callsBefore < 2;
        // With board edits left out, board edits alone do not open a run, but its first other call
        // does, however late: after three board edits `callsBefore` is 3 and `nonBoardCallsBefore`
        // 0, so it opens.
        if (details && !includesBoard)
            opensRun = hasNonBoard && (progress->callsBefore < 2 || progress->nonBoardCallsBefore == 0);
        if (opensRun)
            expanded.insert(QStringLiteral("run-") + progress->startID);
        // Counted after the decision above, which needs the numbers without this call.
        ++progress->callsBefore;
        if (!isBoard)
            ++progress->nonBoardCallsBefore;
        turnEnded = item.cost.has_value();
        if (details && (!isBoard || includesBoard)) {
            if (progress->line.isNew)
                expanded.insert(progress->line.id);
            results.insert(item.id);
        }
        previous = &item;
    }
    state.applyOpenedItems(std::move(expanded), std::move(results));
}

void setWorkflowAgentItems(SessionState &state, const QList<ChatItem> &items, const QString &key)
{
    // Collected before the new list replaces the stored one; afterwards every item would look
    // known and none would open.
    QSet<QString> known;
    const auto stored = state.workflowAgentItems().constFind(key);
    if (stored != state.workflowAgentItems().cend()) {
        for (const ChatItem &item : stored.value())
            known.insert(item.id);
    }
    if (stored == state.workflowAgentItems().cend() || !(stored.value() == items)) {
        QHash<QString, QList<ChatItem>> all = state.workflowAgentItems();
        all.insert(key, items);
        state.setWorkflowAgentItems(std::move(all));
    }
    // The transcript is stored in any case; only the opening depends on the modes.
    if (!state.expandsNewToolRuns() && !state.expandsNewChatDetails())
        return;
    QSet<QString> expanded = state.expandedChatItemIDs();
    QSet<QString> results = state.fullResultItemIDs();
    for (const ChatItem &item : items) {
        if (!known.contains(item.id))
            openArrivedPanelItem(state, item, expanded, results);
    }
    state.applyOpenedItems(std::move(expanded), std::move(results));
}

} // namespace halvery::ArrivedChatItems
