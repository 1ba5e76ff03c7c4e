#pragma once

// Builds the chat table's entries from a session's grouped rows, its queued
// prompts and a few flags: where each turn's cost shows (a closing reply may
// take the cost of a later row of its turn), which replies get actions and
// how prominently, and before which row the new-messages divider stands.

#include "ui/chat/list/ChatListEntry.h"

#include <optional>

namespace halvery {

struct ChatListEntries
{
    ChatListEntries() = delete;

    struct ReplyTargets
    {
        QList<ChatItem> items; // every item of the rows, flattened in row order
        std::optional<qsizetype> lastReplyIndex;
        std::optional<qsizetype> lastPersonIndex;

        explicit ReplyTargets(const QList<ChatRowModel> &rows);
    };

    struct CostPlacement
    {
        std::optional<TurnCost> mergedCost;
        bool suppressCost = false;
        bool operator==(const CostPlacement &) const = default;
    };

    struct Input
    {
        QList<ChatRowModel> rows;
        QList<ChatItem> queued;
        std::optional<QString> dividerRowID;
        QSet<QString> expanded;
        QSet<QString> fullResults;
        bool sessionIsWorking = false;
        bool showsTurnCost = false;
        bool turnOpen = false;
        bool isReadOnly = false;
        std::optional<ShowEarlierModel> earlier;
        bool operator==(const Input &) const = default;
    };

    [[nodiscard]] static QList<ChatListEntry> build(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
        const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
        bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
        const std::optional<ShowEarlierModel> &earlier);
    [[nodiscard]] static QList<ChatListEntry> build(const Input &input);

    // The row before which the divider stands: the first row that ends at or
    // after the first new item.
    [[nodiscard]] static std::optional<QString> dividerRowID(
        const std::optional<QString> &itemID, const QList<ChatItem> &chat, const QList<ChatRowModel> &rows);

    [[nodiscard]] static QList<CostPlacement> costPlacements(const QList<ChatRowModel> &rows, bool showsTurnCost);

    // ------------------------------------------------ parts of a build
    // What one row's entry reads besides the row.
    struct RowFlags
    {
        QSet<QString> expanded;
        QSet<QString> fullResults;
        bool sessionIsWorking = false;
        bool showsTurnCost = false;
        bool turnOpen = false;
        bool isReadOnly = false;
        std::optional<qsizetype> lastReplyIndex;
        std::optional<qsizetype> lastPersonIndex;
    };
    // The placements of the rows [from, to) (index 0 is row `from`); exact when
    // no reply before `from` reaches past it, as when a prompt row stands at
    // `from`.
    [[nodiscard]] static QList<CostPlacement> costPlacements(
        const QList<ChatRowModel> &rows, bool showsTurnCost, qsizetype from, qsizetype to);
    // The rewind target of each reply first seen among the rows [from, to).
    [[nodiscard]] static QHash<QString, QString> rewindTargets(
        const QList<ChatRowModel> &rows, qsizetype from, qsizetype to);
    [[nodiscard]] static ChatListEntry rowEntry(const ChatRowModel &row, qsizetype index,
        const CostPlacement &placement, const RowFlags &flags, const QHash<QString, QString> &rewindTargets);
    [[nodiscard]] static bool isSingleReply(const ChatRowModel &row);
    // Whether a row offers a cost to a closing reply before it.
    [[nodiscard]] static bool offersCost(const ChatRowModel &row);
    [[nodiscard]] static bool isSinglePrompt(const ChatRowModel &row);
};

} // namespace halvery
