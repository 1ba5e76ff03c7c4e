#pragma once

// Turns a session's grouped chat rows and its board into the ordered texts find
// searches, each exactly as its view shows it, with the key the view colours matches
// under, the anchor its list scrolls to and what must open to show it.

#include "store/find/FindSearch.h"
#include "store/find/FindTypes.h"
#include "wire/board/BoardView.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>

#include <functional>

namespace halvery {

struct ChatRowModel;

namespace FindUnits {

using MarkdownText = std::function<QString(const QString &markdown)>;

// `tldrExpanded` is the session's choice to show an open tl;dr in full.
[[nodiscard]] QList<FindUnit> build(const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
    const std::optional<QString> &sessionFolder, const MarkdownText &markdownText, bool tldrExpanded = true);

// The same units in chunks, one per row and one for the board (when there is
// one): each row's made again only when the row changed since the last build
// (its items are no longer the lists the row had), the board's only when the
// board changed. An unchanged chunk is the same shared list as in the last build.
class Memo
{
public:
    [[nodiscard]] FindUnitChunks build(const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
        const std::optional<QString> &sessionFolder, const MarkdownText &markdownText, bool tldrExpanded = true);

private:
    struct Row
    {
        QString id;
        QList<ChatItem> items;
        QList<ChatItem> children;
    };
    std::optional<QString> m_folder;
    // The rows of the last build, in order, and their units' chunks, then the
    // board's chunk. Updated in place: the caller lets go of the chunks it was
    // given before asking again.
    QList<Row> m_rows;
    QList<QList<FindUnit>> m_chunks;
    // The board's units, made again when the board or the tl;dr's expansion changes.
    std::optional<std::pair<BoardView, bool>> m_board;
    QList<FindUnit> m_boardUnits;
};

// The one-line text of a tool call's row: a Bash call's command with the folder a
// leading `cd` moves to, else the server's summary line; as the row shows it, each
// hidden character as its mark.
[[nodiscard]] QString toolLineText(const ChatItem &item, const std::optional<QString> &sessionFolder);

// Installs the builder the find search uses, with the chat's Markdown plain text.
void install();

} // namespace FindUnits

} // namespace halvery
