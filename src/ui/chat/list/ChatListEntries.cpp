/*
 * Turns grouped rows into table entries in two stages. Facts that depend on neighbouring rows are
 * worked out first: which row shows a turn's cost, where the last reply and last prompt stand, and
 * which prompt each reply rewinds to. Then rowEntry combines them with one row at a time, and
 * build sets the entries in order: earlier, rows with the divider among them, working, queued. The
 * functions keep no state between calls. The ranged ones cover part of the rows but may read past
 * its end, so they need the whole array.
 */
#include "ui/chat/list/ChatListEntries.h"

#include "ui/chat/rows/ReplyActions.h"

namespace halvery {

namespace {

// Joins several lambdas into one callable. forEachTargetItem calls its visitor with one argument
// for a row and with two for an item, and the argument count picks the lambda.
template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};

// Looks at the row's kind before its first item, so a tool run that starts with an item of this
// kind is not counted. An empty row gives false.
bool isSingle(const ChatRowModel &row, ChatItemKind kind)
{
    return row.kind == ChatRowModel::Kind::item && !row.items.isEmpty() && row.items.first().kind == kind;
}

// The cost a later row of the turn offers to a closing reply without one.
std::optional<TurnCost> offeredCost(const ChatRowModel &row)
{
    switch (row.kind) {
    case ChatRowModel::Kind::item:
    case ChatRowModel::Kind::subagentRun:
        if (row.items.isEmpty() || !row.items.first().cost)
            return std::nullopt;
        return *row.items.first().cost;
    case ChatRowModel::Kind::toolRun:
        // Walks backwards so that the run's latest cost wins: items costing A, nothing, B offer B.
        // The other kinds offer just their first item's cost.
        for (auto it = row.items.crbegin(); it != row.items.crend(); ++it) {
            if (it->cost)
                return *it->cost;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The id of a row's last chat item (an empty run offers its own id).
const QString &lastItemID(const ChatRowModel &row)
{
    // The reference points into the row, so it must not outlive it. An item row, and a subagent
    // run without children, must hold at least one item here, as first() needs a non-empty list.
    switch (row.kind) {
    case ChatRowModel::Kind::item:
        return row.items.first().id;
    case ChatRowModel::Kind::toolRun:
        return row.items.isEmpty() ? row.id : row.items.last().id;
    case ChatRowModel::Kind::subagentRun:
        return row.children.isEmpty() ? row.items.first().id : row.children.last().id;
    }
    return row.id;
}

// Walks the items of the rows from `from` on as the reply targets list them.
// Stops when `visit` returns false.
template <class Visit> void forEachTargetItem(const QList<ChatRowModel> &rows, qsizetype from, Visit visit)
{
    // The row call decides whether the walk enters a row. What the item calls return is ignored,
    // so a row once entered is walked to its end, items before children, in the order ReplyTargets
    // flattens them.
    for (qsizetype i = from; i < rows.size() && visit(i); ++i) {
        const ChatRowModel &row = rows.at(i);
        for (const ChatItem &item : row.items)
            visit(i, item);
        for (const ChatItem &child : row.children)
            visit(i, child);
    }
}

} // namespace

// Collects replies until a listed item turns up, then gives it to all of them at once. With
// replies a and b, listed prompt p, then reply c, the result is a to p and b to p; c has no target
// and is absent from the map.
QHash<QString, QString> ChatListEntries::rewindTargets(const QList<ChatRowModel> &rows, qsizetype from, qsizetype to)
{
    QHash<QString, QString> targets;
    QSet<QString> seen;
    QStringList waiting; // replies seen whose target is not found yet
    // Past `to` the walk goes on while a reply still waits, because its prompt may stand after the
    // range. Replies met on that stretch start waiting too, so the map can also hold ids from
    // later rows.
    const auto visitRow = [&](qsizetype i) { return i < to || !waiting.isEmpty(); };
    const auto visitItem = [&](qsizetype, const ChatItem &item) {
        // Tested before the item itself may join the waiting ones, so an item cannot become its
        // own target.
        if (RewindPicker::isListed(item)) {
            for (const QString &reply : std::as_const(waiting))
                targets.insert(reply, item.id);
            waiting.clear();
        }
        // A repeated id counts where it first occurs; a later copy must not wait again and
        // overwrite the target already found.
        if (item.kind == ChatItemKind::claude && !seen.contains(item.id)) {
            seen.insert(item.id);
            waiting.append(item.id);
        }
    };
    forEachTargetItem(rows, from, Overloaded { visitRow, visitItem });
    return targets;
}

ChatListEntries::ReplyTargets::ReplyTargets(const QList<ChatRowModel> &rows)
{
    // Later rows overwrite the indexes, so the last match stays; without a match they remain
    // empty. Rows of other kinds add their items but move neither index.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChatRowModel &row = rows.at(i);
        items.append(row.items);
        items.append(row.children);
        if (isSingle(row, ChatItemKind::claude))
            lastReplyIndex = i;
        else if (isSingle(row, ChatItemKind::person))
            lastPersonIndex = i;
    }
}

QList<ChatListEntries::CostPlacement> ChatListEntries::costPlacements(
    const QList<ChatRowModel> &rows, bool showsTurnCost)
{
    return costPlacements(rows, showsTurnCost, 0, rows.size());
}

QList<ChatListEntries::CostPlacement> ChatListEntries::costPlacements(
    const QList<ChatRowModel> &rows, bool showsTurnCost, qsizetype from, qsizetype to)
{
    // One placement per row of the range, so row i is at i - from. `from` must not exceed `to`.
    QList<CostPlacement> placements(to - from);
    if (!showsTurnCost)
        return placements;
    for (qsizetype i = from; i < to; ++i) {
        const ChatRowModel &row = rows.at(i);
        // Takes part only if the reply has a worked time and no cost of its own. Example: prompt
        // 0, such a reply 1, tool run 2 with a cost, prompt 3. Row 1 gets the cost merged, row 2
        // is told to suppress it, and the search would have ended at row 3.
        if (!isSingle(row, ChatItemKind::claude) || !row.items.first().workedMs || row.items.first().cost)
            continue;
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (isSingle(rows.at(j), ChatItemKind::person))
                break;
            if (const auto cost = offeredCost(rows.at(j))) {
                placements[i - from].mergedCost = cost;
                // The offering row may lie past the range, where there is no placement to mark.
                // With from 1 and to 2 in the example above, row 1 still gets its cost and the
                // mark for row 2 is dropped.
                if (j < to)
                    placements[j - from].suppressCost = true;
                break;
            }
        }
    }
    return placements;
}

bool ChatListEntries::offersCost(const ChatRowModel &row)
{
    return offeredCost(row).has_value();
}

bool ChatListEntries::isSingleReply(const ChatRowModel &row)
{
    return isSingle(row, ChatItemKind::claude);
}

bool ChatListEntries::isSinglePrompt(const ChatRowModel &row)
{
    return isSingle(row, ChatItemKind::person);
}

ChatListEntry ChatListEntries::rowEntry(const ChatRowModel &row, qsizetype index, const CostPlacement &placement,
    const RowFlags &flags, const QHash<QString, QString> &rewindTargets)
{
    ChatRowContext context = ChatRowContext::make(row, flags.expanded, flags.fullResults, flags.sessionIsWorking);
    ChatRowCost cost
        = ChatRowCost::make(row, flags.showsTurnCost, placement.mergedCost, placement.suppressCost, !flags.isReadOnly);
    // Reply actions are set below and nowhere else, so a row that is not a single reply ends up
    // with none.
    cost.reply.reset();
    if (isSingle(row, ChatItemKind::claude)) {
        const ChatItem &item = row.items.first();
        ReplyActions actions;
        actions.itemID = item.id;
        actions.text = item.text;
        const bool isLastReply = flags.lastReplyIndex && *flags.lastReplyIndex == index;
        // While the turn is open, replies after the last prompt just keep their slot reserved.
        // With the last prompt at 4 and the last reply at 6, replies 5 and 6 are reserved and 2
        // shows on hover; once the turn closes, 6 shows always and 5 on hover.
        if (flags.turnOpen && (!flags.lastPersonIndex || *flags.lastPersonIndex < index))
            actions.slot = ReplyActionSlot::reserved;
        else
            actions.slot = isLastReply ? ReplyActionSlot::always : ReplyActionSlot::onHover;
        actions.canFork = item.workedMs.has_value() && !flags.isReadOnly;
        if (actions.canFork) {
            if (const auto target = rewindTargets.constFind(item.id); target != rewindTargets.cend())
                actions.rewindTargetID = target.value();
        }
        cost.reply = std::move(actions);
    }
    return ChatListEntry::row(row, std::move(context), std::move(cost));
}

QList<ChatListEntry> ChatListEntries::build(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
    const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
    bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
    const std::optional<ShowEarlierModel> &earlier)
{
    QList<ChatListEntry> entries;
    // The 3 is room for the earlier, divider and working entries.
    entries.reserve(rows.size() + queued.size() + 3);
    if (earlier)
        entries.append(ChatListEntry::earlier(*earlier));
    const QList<CostPlacement> placements = costPlacements(rows, showsTurnCost);
    RowFlags flags { expanded, fullResults, sessionIsWorking, showsTurnCost, turnOpen, isReadOnly, {}, {} };
    bool anyForkable = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (isSingle(rows.at(i), ChatItemKind::claude)) {
            flags.lastReplyIndex = i;
            anyForkable = anyForkable || rows.at(i).items.first().workedMs.has_value();
        } else if (isSingle(rows.at(i), ChatItemKind::person)) {
            flags.lastPersonIndex = i;
        }
    }
    // Rewind targets of every reply in one pass, as ReplyActions::rewindTarget
    // finds them in the reply targets' items: the first listed prompt after
    // the reply's first occurrence.
    QHash<QString, QString> targets;
    // rowEntry looks a target up only for a reply that can be forked, so the walk is skipped when
    // no row qualifies.
    if (anyForkable && !isReadOnly)
        targets = rewindTargets(rows, 0, rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChatRowModel &row = rows.at(i);
        if (dividerRowID && *dividerRowID == row.id)
            entries.append(ChatListEntry::newDivider());
        entries.append(rowEntry(row, i, placements.at(i), flags, targets));
    }
    // Added whether or not the session works, so even a chat without rows has this entry. Two
    // rows, a divider and one queued prompt give five entries.
    entries.append(ChatListEntry::working(sessionIsWorking));
    for (const ChatItem &item : queued)
        entries.append(ChatListEntry::queued(item));
    return entries;
}

QList<ChatListEntry> ChatListEntries::build(const Input &input)
{
    return build(input.rows, input.queued, input.dividerRowID, input.expanded, input.fullResults,
        input.sessionIsWorking, input.showsTurnCost, input.turnOpen, input.isReadOnly, input.earlier);
}

std::optional<QString> ChatListEntries::dividerRowID(
    const std::optional<QString> &itemID, const QList<ChatItem> &chat, const QList<ChatRowModel> &rows)
{
    if (!itemID)
        return std::nullopt;
    // The first occurrence of the new item marks the start, while rows are placed by the last
    // occurrence of their ending id.
    qsizetype first = -1;
    for (qsizetype i = 0; i < chat.size(); ++i) {
        if (chat.at(i).id == *itemID) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return std::nullopt;
    QHash<QString, qsizetype> index; // a later duplicate id wins
    index.reserve(chat.size());
    for (qsizetype i = 0; i < chat.size(); ++i)
        index.insert(chat.at(i).id, i);
    // Rows are compared by their end, so a run that straddles the boundary goes below the divider
    // whole. With chat a, b, c, d, rows a, b-c, d and first new item c, the divider stands before
    // b-c. A row whose last id is not in the chat is passed over.
    for (const ChatRowModel &row : rows) {
        const auto found = index.constFind(lastItemID(row));
        if (found != index.cend() && found.value() >= first)
            return row.id;
    }
    return std::nullopt;
}

} // namespace halvery
