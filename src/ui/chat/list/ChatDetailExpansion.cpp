/*
 * Works out which rows, runs, results and hidden items of a session can be opened, and compares
 * those ids with, or writes them into, two sets on the session: expandedChatItemIDs for rows, runs
 * and hidden items, fullResultItemIDs for tool results. The hasClosed questions and the setAll
 * commands share the same id collectors. The two memoised collectors keep their answer on the
 * session, keyed by revision and by the inputs used. The setAll functions change the expand modes
 * first, edit copies of the sets, and bump the fold-all signal just before storing them.
 * carryOpenRowIDs works apart from these, through a hook.
 */
#include "ui/chat/list/ChatDetailExpansion.h"

#include "store/session/SessionState.h"
#include "ui/chat/list/ArrivedChatItems.h"
#include "ui/chat/list/ChatFoldAllSignal.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/NoticeHeading.h"
#include "store/subagents/WorkflowRows.h"

namespace halvery::ChatDetailExpansion {

namespace {

bool isSet(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

// Unset flags count as false, so an item without queued or removed is live.
bool isLive(const ChatItem &item)
{
    return !isSet(item.queued) && !isSet(item.removed);
}

bool hasResult(const ChatItem &item)
{
    return item.tool && item.tool->result;
}

bool includesHidden(const SessionState &state)
{
    const AppPreferences &prefs = *state.preferences();
    return prefs.nerdMode() && prefs.expandHiddenMessages();
}

// Identical calls merged into one line open and close under the id of the line's first item, so
// only that id goes to rows. Results are kept per item: two merged calls that both have a result
// give one row id and two result ids.
void addLines(const QList<ChatItem> &items, bool includesBoard, ChatDetailIDs &ids)
{
    const QList<ToolLine> lines = ChatRows::mergeIdentical(items);
    for (const ToolLine &line : lines) {
        const ChatItem &first = line.items.first();
        if (first.hidden || (!includesBoard && ChatRows::isBoardEdit(first)))
            continue;
        ids.rows.append(first.id);
        for (const ChatItem &item : line.items) {
            if (!item.hidden && hasResult(item))
                ids.results.append(item.id);
        }
    }
}

void addHiddenLines(const QList<ChatItem> &items, ChatDetailIDs &ids)
{
    for (const ChatItem &item : items) {
        // A hidden item always makes a line of its own.
        if (item.hidden && isOpenableHidden(item))
            ids.hidden.append(item.id);
    }
}

void bumpFoldAll(SessionState &state)
{
    ChatFoldAllSignal::shared().bump(&state);
}

void addAll(QSet<QString> &set, const QStringList &ids)
{
    for (const QString &id : ids)
        set.insert(id);
}

void removeAll(QSet<QString> &set, const QStringList &ids)
{
    for (const QString &id : ids)
        set.remove(id);
}

} // namespace

bool isOpenableHidden(const ChatItem &item)
{
    // An item showing its full text has no heading split off, so any text left after trimming
    // makes it openable. Otherwise the body under the heading decides, unless the heading forces
    // the item open.
    if (isSet(item.showsFullText))
        return !NoticeHeading::trimmedEnd(item.text).isEmpty();
    const NoticeHeading heading = NoticeHeading::of(item.text, item.isErrorNotice(), HiddenItemLabel::text(item));
    return heading.forcesOpen || !heading.body.isEmpty();
}

const ChatDetailIDs &chatDetailIDs(SessionState &state)
{
    const AppPreferences &prefs = *state.preferences();
    const bool includesBoard = prefs.expandBoardUpdates();
    const bool split = prefs.splitToolRunsByAPICall();
    const bool hidden = includesHidden(state);
    // The ids depend on the chat revision and on these three settings, so all four must match
    // before the memo is reused. A further setting that changes the result has to join this key,
    // or stale ids come back after it is switched.
    if (state.chatDetailIDsMemo && state.chatDetailIDsMemo->revision == state.chatRevision
        && state.chatDetailIDsMemo->includesBoard == includesBoard && state.chatDetailIDsMemo->splitByAPICall == split
        && state.chatDetailIDsMemoIncludesHidden == hidden)
        return state.chatDetailIDsMemo->ids;
    ChatDetailIDs ids;
    const QList<ChatRowModel> &rows = state.chatRows();
    for (const ChatRowModel &row : rows) {
        switch (row.kind) {
        case ChatRowModel::Kind::item: {
            const ChatItem &item = row.items.first();
            if (item.hidden) {
                if (hidden)
                    addHiddenLines(row.items, ids);
            } else if (item.kind == ChatItemKind::tool) {
                addLines(row.items, includesBoard, ids);
            }
            break;
        }
        case ChatRowModel::Kind::toolRun: {
            // With board updates left out, a run counts only if it holds at least one visible item
            // that is not a board edit. A run of three board edits gives no run id, and addLines
            // then skips its lines too.
            const bool counts = includesBoard
                || std::any_of(row.items.cbegin(), row.items.cend(),
                    [](const ChatItem &item) { return !item.hidden && !ChatRows::isBoardEdit(item); });
            if (counts)
                ids.runs.append(row.id);
            addLines(row.items, includesBoard, ids);
            if (hidden)
                addHiddenLines(row.items, ids);
            break;
        }
        // Tool items of subagents are collected by panelToolItems instead, for the run open in the
        // panel.
        case ChatRowModel::Kind::subagentRun:
            break;
        }
    }
    // The ids are moved into the memo here, so the returned reference points into the session and
    // holds only until the memo is next replaced.
    state.chatDetailIDsMemo
        = SessionState::ChatDetailIDsMemo { state.chatRevision, includesBoard, split, std::move(ids) };
    state.chatDetailIDsMemoIncludesHidden = hidden;
    return state.chatDetailIDsMemo->ids;
}

QStringList toolRunIDs(SessionState &state)
{
    QStringList ids;
    for (const ChatRowModel &row : state.chatRows()) {
        if (row.kind == ChatRowModel::Kind::toolRun)
            ids.append(row.id);
    }
    return ids;
}

QStringList openableHiddenChatItemIDs(const SessionState &state)
{
    QStringList ids;
    for (const ChatItem &item : state.chat()) {
        // Items with a parent tool use belong to a subagent's run and are left out. The
        // preferences for hidden messages are not consulted, unlike in chatDetailIDs.
        if (!item.parentToolUseId && isLive(item) && item.hidden && isOpenableHidden(item))
            ids.append(item.id);
    }
    return ids;
}

const QList<ChatItem> &panelToolItems(SessionState &state, const std::optional<QString> &openID)
{
    // Static, so that the returned reference stays valid when no run is open.
    static const QList<ChatItem> none;
    if (!openID)
        return none;
    // Only the last opened run is remembered. The workflow revision is compared as well, because
    // agents' items come from a separate map that the chat revision alone is not relied on to
    // cover.
    if (state.panelToolItemsMemo && state.panelToolItemsMemo->revision == state.chatRevision
        && state.panelToolItemsMemo->workflowRevision == state.workflowItemsRevision
        && state.panelToolItemsMemo->openID == *openID)
        return state.panelToolItemsMemo->items;
    QList<ChatItem> source;
    // The form of the id tells the source: a workflow agent's items are looked up in the session's
    // map, any other id among the subagent items of the chat. An unknown id gives an empty list.
    if (WorkflowRows::parseAgentUseID(*openID))
        source = state.workflowAgentItems().value(*openID);
    else
        source = ChatRows::subagentItems(state.chat()).value(*openID);
    QList<ChatItem> items;
    for (const ChatItem &item : std::as_const(source)) {
        if (item.kind == ChatItemKind::tool && !item.subagent && isLive(item))
            items.append(item);
    }
    state.panelToolItemsMemo = SessionState::PanelToolItemsMemo { state.chatRevision, state.workflowItemsRevision,
        *openID, std::move(items) };
    return state.panelToolItemsMemo->items;
}

PanelDetailIDs panelDetailIDs(SessionState &state, const std::optional<QString> &panelID, bool includesResults)
{
    PanelDetailIDs ids;
    // Board edits are listed only when results are asked for and the preference is on. The tool
    // run functions pass false, so for them board edits in the panel neither count as closed nor
    // get opened.
    const bool boardToo = includesResults && state.preferences()->expandBoardUpdates();
    for (const ChatItem &item : panelToolItems(state, panelID)) {
        if (ChatRows::isBoardEdit(item) && !boardToo)
            continue;
        ids.rows.append(item.id);
        if (includesResults && hasResult(item))
            ids.results.append(item.id);
    }
    return ids;
}

// Covers every subagent and workflow agent, not just the run open in the panel, so that collapsing
// also closes lines opened earlier in other runs. Ids that were never open do no harm, since the
// set is only subtracted.
QSet<QString> everyPanelToolID(const SessionState &state)
{
    QSet<QString> ids;
    for (const ChatItem &item : state.chat()) {
        if (item.kind == ChatItemKind::tool && item.parentToolUseId)
            ids.insert(item.id);
    }
    const auto &workflows = state.workflowAgentItems();
    for (auto it = workflows.cbegin(); it != workflows.cend(); ++it) {
        for (const ChatItem &item : it.value())
            ids.insert(item.id);
    }
    return ids;
}

bool hasClosedToolRun(SessionState &state, const std::optional<QString> &panelID)
{
    const QSet<QString> &expanded = state.expandedChatItemIDs();
    for (const QString &id : toolRunIDs(state)) {
        if (!expanded.contains(id))
            return true;
    }
    for (const QString &id : panelDetailIDs(state, panelID, false).rows) {
        if (!expanded.contains(id))
            return true;
    }
    return false;
}

bool hasClosedChatDetail(SessionState &state, const std::optional<QString> &panelID)
{
    // Copied rather than held by reference, because the memo behind it can be replaced by a later
    // call.
    const ChatDetailIDs d = chatDetailIDs(state);
    const PanelDetailIDs p = panelDetailIDs(state, panelID, true);
    const QSet<QString> &expanded = state.expandedChatItemIDs();
    const QSet<QString> &results = state.fullResultItemIDs();
    // An empty list has nothing missing, so a chat without details reports nothing closed.
    const auto anyMissing = [](const QStringList &ids, const QSet<QString> &set) {
        return std::any_of(ids.cbegin(), ids.cend(), [&set](const QString &id) { return !set.contains(id); });
    };
    return anyMissing(d.runs, expanded) || anyMissing(d.rows, expanded) || anyMissing(d.hidden, expanded)
        || anyMissing(p.rows, expanded) || anyMissing(d.results, results) || anyMissing(p.results, results);
}

void setAllToolRunsExpanded(SessionState &state, bool expand, const std::optional<QString> &panelID)
{
    // Expanding turns on only the mode for new tool runs, while collapsing ends both modes, so
    // that details arriving later do not open by themselves after a collapse.
    if (expand)
        state.setExpandsNewToolRuns(true);
    else
        endExpandModes(state);
    QSet<QString> expanded = state.expandedChatItemIDs();
    if (expand) {
        addAll(expanded, toolRunIDs(state));
        addAll(expanded, panelDetailIDs(state, panelID, false).rows);
    } else {
        removeAll(expanded, toolRunIDs(state));
        expanded.subtract(everyPanelToolID(state));
    }
    // Ends before the bump when nothing would change, so listeners are not told of a fold that
    // does not happen. The mode set above stays in force.
    if (expanded == state.expandedChatItemIDs())
        return;
    // Must come before the set is stored, since the chat list holds its place on this signal while
    // its rows still have their old heights.
    bumpFoldAll(state);
    state.setExpandedChatItemIDs(std::move(expanded));
}

void setAllChatDetailsExpanded(SessionState &state, bool expand, const std::optional<QString> &panelID)
{
    if (expand)
        state.setExpandsNewChatDetails(true);
    else
        endExpandModes(state);
    const ChatDetailIDs d = chatDetailIDs(state);
    // Expanding opens hidden items only as far as the preferences show them. Collapsing takes all
    // openable ones, so an item opened while the preference was on also closes after it is
    // switched off.
    const QStringList hidden = expand ? d.hidden : openableHiddenChatItemIDs(state);
    QSet<QString> expanded = state.expandedChatItemIDs();
    QSet<QString> results = state.fullResultItemIDs();
    if (expand) {
        const PanelDetailIDs p = panelDetailIDs(state, panelID, true);
        addAll(expanded, d.runs);
        addAll(expanded, d.rows);
        addAll(expanded, hidden);
        addAll(expanded, p.rows);
        addAll(results, d.results);
        addAll(results, p.results);
    } else {
        const QSet<QString> panel = everyPanelToolID(state);
        removeAll(expanded, d.runs);
        removeAll(expanded, d.rows);
        removeAll(expanded, hidden);
        expanded.subtract(panel);
        removeAll(results, d.results);
        results.subtract(panel);
    }
    // Both sets are compared, as a change may touch results alone: with all rows open and one
    // result shortened, expanding alters only the second set.
    if (expanded == state.expandedChatItemIDs() && results == state.fullResultItemIDs())
        return;
    bumpFoldAll(state);
    state.setExpandedChatItemIDs(std::move(expanded));
    state.setFullResultItemIDs(std::move(results));
}

void endExpandModes(SessionState &state)
{
    state.setExpandsNewToolRuns(false);
    state.setExpandsNewChatDetails(false);
}

// Relies on previousChatRowFirstItemIDs, a map from row id to the id of the row's first item,
// still describing the rows before the change when this is entered. With nothing open or no
// earlier rows there is nothing to carry.
void carryOpenRowIDs(SessionState &state)
{
    if (state.expandedChatItemIDs().isEmpty() || state.previousChatRowFirstItemIDs().isEmpty())
        return;
    // The open ids that named a row before this change, with that row's first
    // item: only open rows can carry, and there are few of them.
    const QSet<QString> &expandedNow = state.expandedChatItemIDs();
    // Values are copied out because the chatRows() call below regroups and refills the map they
    // come from. Moving that call above this loop would lose the old first items.
    QHash<QString, QString> openRows;
    for (const QString &id : expandedNow) {
        const auto found = state.previousChatRowFirstItemIDs().constFind(id);
        if (found != state.previousChatRowFirstItemIDs().cend())
            openRows.insert(id, found.value());
    }
    const QList<ChatRowModel> &rows = state.chatRows();
    if (openRows.isEmpty())
        return;
    // After grouping, the map names the current rows.
    const QHash<QString, QString> &current = state.previousChatRowFirstItemIDs();
    QSet<QString> expanded = expandedNow;
    std::optional<QHash<QString, QString>> rowByItem; // built only when needed
    for (auto it = openRows.cbegin(); it != openRows.cend(); ++it) {
        // A row that kept its id is still open under it and needs no carrying.
        if (current.contains(it.key()))
            continue;
        if (!rowByItem) {
            rowByItem.emplace();
            // Walking backwards, the first row in row order wins.
            for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
                for (const ChatItem &item : row->items)
                    rowByItem->insert(item.id, row->id);
                // Children are indexed too, so an item that moved inside another row still leads
                // to the row that holds it.
                for (const ChatItem &child : row->children)
                    rowByItem->insert(child.id, row->id);
            }
        }
        const auto holder = rowByItem->constFind(it.value());
        // If open row "a" began with item "x" and "x" now sits in run "r", "r" is added and "a"
        // stays in the set. An item no longer in any row carries nothing.
        if (holder != rowByItem->cend())
            expanded.insert(holder.value());
    }
    state.applyOpenedItems(std::move(expanded), state.fullResultItemIDs());
}

void install()
{
    // The hooks are reached through a static call, so one installation serves all sessions.
    SessionStateHooks &hooks = SessionState::extensionHooks();
    hooks.carryOpenRowIDs = &carryOpenRowIDs;
    hooks.openArrivedChatItems = &ArrivedChatItems::openArrivedChatItems;
}

} // namespace halvery::ChatDetailExpansion
