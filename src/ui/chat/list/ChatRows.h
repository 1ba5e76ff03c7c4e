#pragma once

// Grouping of a session's flat chat into the rows the chat list shows:
// consecutive tool calls fold into runs, a subagent's starting call carries
// its whole transcript, transcript items leave the top level, queued and
// removed items are left out, and hidden items either vanish (handing their
// cost share to the call before them) or, when hidden messages are shown,
// join the open run or stand alone. Pure functions on values.

#include "store/session/SessionStateTypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

// One line of a tool run's body: consecutive calls with the same summary.
struct ToolLine
{
    QList<ChatItem> items; // never empty, chat order

    [[nodiscard]] const QString &id() const { return items.first().id; }
    // The first item's text; a board edit reads "Updated the board".
    [[nodiscard]] QString summary() const;

    bool operator==(const ToolLine &) const = default;
};

struct ChatRows
{
    ChatRows() = delete;

    // The rows of a chat. `showsHidden`: hidden items get rows; `splitByAPICall`:
    // each API message gets its own tool run.
    [[nodiscard]] static QList<ChatRowModel> group(const QList<ChatItem> &items, bool showsHidden, bool splitByAPICall);
    // Brings `rows` up to date after a change: they were grouped from a chat
    // whose first `unchanged` items `items` still holds, and `starts` holds
    // the chat index each row began at (kept in step; empty for a first
    // grouping). Only the rows from the last one that began before the
    // change are built again, and the transcripts of earlier subagent runs
    // are refreshed. Returns how many leading rows were left as they were (kept,
    // and before the first whose transcript changed); the rows built again go
    // to `dropped` when given. `transcriptRows`, when given, holds the
    // indices of the subagent runs among `rows` (kept in step like `starts`):
    // only those are looked at for new transcripts.
    static qsizetype regroup(const QList<ChatItem> &items, qsizetype unchanged, bool showsHidden, bool splitByAPICall,
        QList<ChatRowModel> &rows, QList<qsizetype> &starts, QList<ChatRowModel> *dropped = nullptr,
        QList<qsizetype> *transcriptRows = nullptr);
    // Parent tool-use id to that subagent's transcript, nested transcripts
    // inserted right after the item that started them; cycles end.
    [[nodiscard]] static QHash<QString, QList<ChatItem>> subagentItems(const QList<ChatItem> &items);
    // The lines of one run's items.
    [[nodiscard]] static QList<ToolLine> mergeIdentical(const QList<ChatItem> &items);
    // The queued items that are not removed, in chat order.
    [[nodiscard]] static QList<ChatItem> queuedItems(const QList<ChatItem> &items);
    // "text 3x" from a count of 2 or more; the text unchanged otherwise.
    [[nodiscard]] static QString countedText(const QString &text, qint64 count);
    // A copy of `item` that also carries `other`'s call cost share.
    [[nodiscard]] static ChatItem addingCallShare(const ChatItem &item, const ChatItem &other);

    // The summary a tool line shows for one item.
    [[nodiscard]] static QString lineSummary(const ChatItem &item);
    // Whether an item's text names a file of the agent's board state folder.
    [[nodiscard]] static bool isBoardEdit(const ChatItem &item);
    // The id of the row's first chat item (a run without items: its own id).
    [[nodiscard]] static QString firstItemID(const ChatRowModel &row);
    // Whether the row holds a chat item with this id (a subagent run: its
    // item or one of its children).
    [[nodiscard]] static bool holdsItem(const ChatRowModel &row, const QString &itemID);

    // Installs the grouping into every session state.
    static void install();
};

} // namespace halvery
