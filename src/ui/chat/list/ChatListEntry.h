#pragma once

// One row of the chat table: the earlier-history row, a grouped chat row
// with its slice of fold state and cost placement, the working row, a queued
// prompt or the new-messages divider. `id()` is the table identity (diffed,
// keyed by cells and cached heights); `reuseKind()` picks the cell kind.
// Entries are values; their items are shared, never deep-copied.

#include "store/session/SessionStateTypes.h"
#include "ui/chat/list/ShowEarlierModel.h"
#include "ui/chat/rows/ChatRowContext.h"
#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QString>

#include <variant>

namespace halvery {

struct ChatListEntry
{
    struct Earlier
    {
        ShowEarlierModel model;
        bool operator==(const Earlier &) const = default;
    };
    struct Row
    {
        ChatRowModel model;
        ChatRowContext context;
        ChatRowCost cost;
        bool operator==(const Row &) const = default;
    };
    struct Working
    {
        bool isShown = false;
        bool operator==(const Working &) const = default;
    };
    struct Queued
    {
        ChatItem item;
        bool operator==(const Queued &) const = default;
    };
    struct NewDivider
    {
        bool operator==(const NewDivider &) const = default;
    };

    std::variant<Earlier, Row, Working, Queued, NewDivider> value;

    bool operator==(const ChatListEntry &) const = default;

    [[nodiscard]] static ChatListEntry earlier(ShowEarlierModel model) { return { Earlier { model } }; }
    [[nodiscard]] static ChatListEntry row(ChatRowModel model, ChatRowContext context, ChatRowCost cost)
    {
        return { Row { std::move(model), std::move(context), std::move(cost) } };
    }
    [[nodiscard]] static ChatListEntry working(bool isShown) { return { Working { isShown } }; }
    [[nodiscard]] static ChatListEntry queued(ChatItem item) { return { Queued { std::move(item) } }; }
    [[nodiscard]] static ChatListEntry newDivider() { return { NewDivider {} }; }

    // "earlier", the row's id, "working", "queued-" + item id, "new-divider".
    [[nodiscard]] QString id() const;
    // "earlier", "working", "person", "divider", "toolRun", "subagentRun",
    // "reply", "tool.bash.native", "tool" or "notice".
    [[nodiscard]] QString reuseKind() const;

    [[nodiscard]] const Row *asRow() const { return std::get_if<Row>(&value); }
    [[nodiscard]] bool isRow() const { return std::holds_alternative<Row>(value); }

    // An open, finished "Bash" call that runs in the foreground and no script:
    // drawn by the native command-output cell.
    [[nodiscard]] static bool isNativeBashRow(const ChatItem &item, const ChatRowContext &context);
};

} // namespace halvery
