/*
 * Works out which costs a chat row carries and puts them in the slot where they show. ChatCardCost
 * picks an item's own cost, ChatRowCosts reads the card cost, turn cost and date off a grouped
 * row, and ChatRowCost::make() combines them with the chat list's flags. make() tries the closing
 * reply first, then a prompt or other reply, then a card, and returns at the first match, so at
 * most one of turn, caption and footer is set.
 */
#include "ui/chat/rows/ChatRowCost.h"

#include "store/session/SessionStateTypes.h"

namespace halvery {

namespace {

TurnCost dollarsOnly(double amount)
{
    TurnCost cost;
    cost.totalUsd = amount;
    return cost;
}

bool isPromptOrReply(const ChatRowModel &row)
{
    return row.kind == ChatRowModel::Kind::item && !row.items.isEmpty()
        && (row.items.first().kind == ChatItemKind::person || row.items.first().kind == ChatItemKind::claude);
}

} // namespace

// The one shared instance lives until the program ends, so the reference stays valid for callers
// that keep it.
const ChatRowCost &ChatRowCost::none()
{
    static const ChatRowCost empty;
    return empty;
}

std::optional<TurnCost> ChatCardCost::of(const ChatItem &item)
{
    // A subagent item never falls through to costUsd. With no run cost and a total of 0, the total
    // counts as absent and the call cost is used.
    if (item.subagent) {
        if (item.subagent->runCost)
            return item.subagent->runCost;
        if (item.subagent->totalUsd && *item.subagent->totalUsd > 0)
            return dollarsOnly(*item.subagent->totalUsd);
        return item.callCost;
    }
    if (item.callCost)
        return item.callCost;
    if (item.costUsd && *item.costUsd > 0)
        return dollarsOnly(*item.costUsd);
    return std::nullopt;
}

std::optional<TurnCost> ChatCardCost::of(const QList<ChatItem> &items)
{
    QList<TurnCost> costs;
    for (const ChatItem &item : items) {
        if (std::optional<TurnCost> cost = of(item))
            costs.append(*cost);
    }
    return TurnCost::sum(costs);
}

std::optional<TurnCost> ChatRowCosts::cardCost(const ChatRowModel &row)
{
    if (row.items.isEmpty())
        return std::nullopt;
    switch (row.kind) {
    case ChatRowModel::Kind::item: {
        const ChatItem &item = row.items.first();
        if (item.kind == ChatItemKind::tool || item.hidden)
            return ChatCardCost::of(item);
        return std::nullopt;
    }
    case ChatRowModel::Kind::toolRun:
        return ChatCardCost::of(row.items);
    case ChatRowModel::Kind::subagentRun:
        // Reads the first item alone, unlike a tool run, whose items are summed.
        return ChatCardCost::of(row.items.first());
    }
    return std::nullopt;
}

std::optional<TurnCost> ChatRowCosts::turnCost(const ChatRowModel &row)
{
    if (row.items.isEmpty())
        return std::nullopt;
    if (row.kind != ChatRowModel::Kind::toolRun)
        return row.items.first().cost;
    // Searches from the end and doesn't add up: costs of 0.10, none, 0.30, none give 0.30.
    for (auto it = row.items.crbegin(); it != row.items.crend(); ++it) {
        if (it->cost)
            return it->cost;
    }
    return std::nullopt;
}

std::optional<double> ChatRowCosts::lastDate(const ChatRowModel &row)
{
    if (row.items.isEmpty())
        return std::nullopt;
    const ChatItem &item = row.kind == ChatRowModel::Kind::toolRun ? row.items.last() : row.items.first();
    // Dividing by 1000.0 keeps the fraction: 1500 ms becomes 1.5 s.
    return item.at / 1000.0;
}

ChatRowCost ChatRowCost::make(const ChatRowModel &row, bool showsTurnCost, const std::optional<TurnCost> &mergedCost,
    bool suppressCost, bool canForkReply)
{
    ChatRowCost result;
    if (row.kind == ChatRowModel::Kind::item && !row.items.isEmpty()) {
        const ChatItem &item = row.items.first();
        if (item.kind == ChatItemKind::claude && item.workedMs) {
            ChatTurnFooter turn { item.id, item.text, *item.workedMs, item.turnOutcome, item.at / 1000.0, canForkReply,
                std::nullopt };
            // A merged cost replaces the item's own and is not added to it. suppressCost plays no
            // part for a closing reply.
            if (showsTurnCost)
                turn.cost = mergedCost ? mergedCost : std::optional<TurnCost>(item.cost);
            result.turn = std::move(turn);
            return result;
        }
    }
    // Returns even when no caption was set, so a prompt or reply never gets a card footer.
    if (isPromptOrReply(row)) {
        if (!suppressCost && showsTurnCost)
            result.caption = row.items.first().cost;
        return result;
    }
    const std::optional<double> date = ChatRowCosts::lastDate(row);
    const std::optional<TurnCost> card = ChatRowCosts::cardCost(row);
    const std::optional<TurnCost> turn = ChatRowCosts::turnCost(row);
    if (!date || (!card && !turn))
        return result;
    ChatCardFooter footer;
    // Set even while costs are hidden; the footer then carries this flag and the date, but no
    // amount.
    footer.isTurnTotal = !card;
    footer.date = *date;
    if (!suppressCost && showsTurnCost) {
        // With a card cost of 0.02 and a turn cost of 0.10, cost is 0.02 and turnTotal 0.10.
        // Without a card cost, cost is 0.10, isTurnTotal is true and turnTotal stays empty.
        footer.cost = card ? card : turn;
        if (card)
            footer.turnTotal = turn;
    }
    result.footer = std::move(footer);
    return result;
}

} // namespace halvery
