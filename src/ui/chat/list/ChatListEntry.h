#pragma once

// One row of the chat table: the earlier-history row, a grouped chat row
// with its slice of fold state and cost placement, the working row, a queued
// prompt or the new-messages divider. `id()` is the table identity (diffed,
// keyed by cells and cached heights); `reuseKind()` picks the cell kind.
// Entries are values sharing one immutable payload: copying an entry copies a
// pointer, and copies of one entry compare equal without looking inside, so
// the unchanged rows of a 10,000-row chat cost next to nothing per update.

#include "store/session/SessionStateTypes.h"
#include "ui/chat/list/ShowEarlierModel.h"
#include "ui/chat/rows/ChatRowContext.h"
#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QString>

#include <memory>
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
        SharedOptional<ChatItem> item; // always present; out of line to keep every entry small
        bool operator==(const Queued &) const = default;
    };
    struct NewDivider
    {
        bool operator==(const NewDivider &) const = default;
    };

    using Value = std::variant<Earlier, Row, Working, Queued, NewDivider>;

    ChatListEntry();
    ChatListEntry(Value value); // NOLINT: an entry is its value

    [[nodiscard]] const Value &value() const { return *m_value; }

    // Copies of one entry are equal without reading their values (long lists are walked
    // with one address comparison an entry).
    bool operator==(const ChatListEntry &other) const { return m_value == other.m_value || equalValues(other); }
    // Whether both are copies of one entry (equal without comparing).
    [[nodiscard]] bool isSharedWith(const ChatListEntry &other) const { return m_value == other.m_value; }
    // The shared payload's address: the same for every copy of one entry.
    [[nodiscard]] const void *identity() const { return m_value.get(); }

    [[nodiscard]] static ChatListEntry earlier(ShowEarlierModel model) { return Value { Earlier { model } }; }
    [[nodiscard]] static ChatListEntry row(ChatRowModel model, ChatRowContext context, ChatRowCost cost)
    {
        return Value { Row { std::move(model), std::move(context), std::move(cost) } };
    }
    [[nodiscard]] static ChatListEntry working(bool isShown) { return Value { Working { isShown } }; }
    [[nodiscard]] static ChatListEntry queued(ChatItem item) { return Value { Queued { std::move(item) } }; }
    [[nodiscard]] static ChatListEntry newDivider() { return Value { NewDivider {} }; }

    // "earlier", the row's id, "working", "queued-" + item id, "new-divider".
    [[nodiscard]] QString id() const;
    // "earlier", "working", "person", "divider", "toolRun", "subagentRun",
    // "reply", "tool.bash.native", "tool" or "notice".
    [[nodiscard]] QString reuseKind() const;

    [[nodiscard]] const Row *asRow() const { return std::get_if<Row>(m_value.get()); }
    [[nodiscard]] bool isRow() const { return std::holds_alternative<Row>(*m_value); }

    // Makes `list` hold the entries of `now`, keeping in place those both start with:
    // a list only its holder keeps is neither copied nor emptied, so a streamed change
    // costs the tail it changed.
    static void assign(QList<ChatListEntry> &list, const QList<ChatListEntry> &now);
    // The same, given how many leading entries both already share (sharedPrefix()).
    static void assign(QList<ChatListEntry> &list, const QList<ChatListEntry> &now, qsizetype shared);
    // How many leading entries `a` and `b` share (isSharedWith); `known` leading ones are
    // known to be shared and not looked at.
    [[nodiscard]] static qsizetype sharedPrefix(
        const QList<ChatListEntry> &a, const QList<ChatListEntry> &b, qsizetype known = 0);

    // An open, finished "Bash" call that runs in the foreground and no script:
    // drawn by the native command-output cell.
    [[nodiscard]] static bool isNativeBashRow(const ChatItem &item, const ChatRowContext &context);

private:
    [[nodiscard]] bool equalValues(const ChatListEntry &other) const;

    std::shared_ptr<const Value> m_value; // never null
};

} // namespace halvery

Q_DECLARE_TYPEINFO(halvery::ChatListEntry, Q_RELOCATABLE_TYPE);
