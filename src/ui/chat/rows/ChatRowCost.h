#pragma once

// Where a chat row's cost and time show. The chat list calls ChatRowCost::make once per
// row; cards paint `footer`, prompt and reply rows `caption`, the reply that closes a
// turn `turn`; `reply` is filled in by the chat list afterwards. Dates are seconds since
// 1970 (chat items carry milliseconds).

#include "ui/chat/rows/ReplyActions.h"
#include "wire/chat/ChatItem.h"
#include "wire/coding/SharedOptional.h"
#include "wire/session/TurnCost.h"

#include <optional>

namespace halvery {

struct ChatRowModel;

// The footer inside a card.
struct ChatCardFooter
{
    std::optional<TurnCost> cost; // absent when costs are hidden or moved to an earlier reply
    bool isTurnTotal = false; // `cost` is the whole turn's, not the card's own
    double date = 0; // seconds since 1970 of the row's last item
    std::optional<TurnCost> turnTotal;

    bool operator==(const ChatCardFooter &) const = default;
};

// The footer under the reply that closes a turn.
struct ChatTurnFooter
{
    QString itemID;
    QString text;
    qint64 workedMs = 0;
    std::optional<ChatItemTurnOutcome> outcome;
    double date = 0; // seconds since 1970
    bool canFork = false;
    std::optional<TurnCost> cost;

    bool operator==(const ChatTurnFooter &) const = default;
};

// Each part is held out of line: a row has one or two of them, and the chat
// list keeps one of these per row of a session that may hold 10,000 rows.
struct ChatRowCost
{
    SharedOptional<ChatCardFooter> footer;
    SharedOptional<TurnCost> caption;
    SharedOptional<ChatTurnFooter> turn;
    SharedOptional<ReplyActions> reply;

    bool operator==(const ChatRowCost &) const = default;

    [[nodiscard]] static const ChatRowCost &none();

    // `mergedCost`: a turn cost the chat list moved onto this row from a later row of the
    // turn; `suppressCost`: this row's own cost went to an earlier reply. A closing reply
    // (a reply with a worked time) gets its turn footer; a prompt or other reply a caption
    // (nothing when its cost was moved); any other row a card footer when some cost exists
    // for it (the date alone while costs are hidden or moved).
    [[nodiscard]] static ChatRowCost make(const ChatRowModel &row, bool showsTurnCost,
        const std::optional<TurnCost> &mergedCost, bool suppressCost, bool canForkReply);
};

// The cost a card shows as its own.
namespace ChatCardCost {
// A subagent item: its run's cost, else its positive run total, else its call cost.
// Any other item: its call cost, else its positive cost in dollars.
[[nodiscard]] std::optional<TurnCost> of(const ChatItem &item);
// The sum of the items' card costs; none when no item has one.
[[nodiscard]] std::optional<TurnCost> of(const QList<ChatItem> &items);
} // namespace ChatCardCost

// Costs and dates carried by a grouped chat row.
namespace ChatRowCosts {
// Tool and hidden items, tool runs and subagent runs have a card cost; other items none.
[[nodiscard]] std::optional<TurnCost> cardCost(const ChatRowModel &row);
// The turn's cost the row carries: the item's own, or a run's last item that has one.
[[nodiscard]] std::optional<TurnCost> turnCost(const ChatRowModel &row);
// Seconds since 1970 of the row's (last) item; none for an empty run.
[[nodiscard]] std::optional<double> lastDate(const ChatRowModel &row);
} // namespace ChatRowCosts

} // namespace halvery
