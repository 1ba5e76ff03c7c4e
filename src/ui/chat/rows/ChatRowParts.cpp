/*
 * Derives what the row cells draw from a chat list entry, its costs and the cell environment. The
 * functions keep no state of their own; preferences and renderings come from shared objects.
 * setMarkdown() ties the most together: theme, cached rendering and find matches all go into the
 * element in one call.
 */
#include "ui/chat/rows/ChatRowParts.h"

#include "store/prefs/AppPreferences.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/markdown/ChatMarkdownCache.h"

namespace halvery::ChatRowParts {

// For a row the pointer leads into the entry's own item list, so it must not outlive the entry.
// The row's kind isn't checked: a run gives its first item.
const ChatItem *item(const ChatListEntry &entry)
{
    if (const auto *row = entry.asRow(); row && !row->model.items.isEmpty())
        return &row->model.items.first();
    if (const auto *queued = std::get_if<ChatListEntry::Queued>(&entry.value()))
        return &*queued->item;
    return nullptr;
}

std::optional<ChatRowContext> context(const ChatListEntry &entry)
{
    if (const auto *row = entry.asRow())
        return row->context;
    return std::nullopt;
}

QString findKey(const QString &itemID)
{
    return QStringLiteral("c:") + itemID;
}

QString findAnchor(const QString &itemID)
{
    return QStringLiteral("find-c:") + itemID;
}

std::optional<TurnCostCaption> caption(const ChatRowCost &cost, const QString &sessionID)
{
    if (!cost.turn && !cost.caption)
        return std::nullopt;
    TurnCostCaption caption;
    caption.showsTokens = AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true);
    // The turn wins over a plain caption, and only it brings a date and session id. A turn without
    // a cost still gives a caption.
    if (cost.turn) {
        caption.cost = cost.turn->cost;
        caption.date = cost.turn->date;
        caption.turn = cost.turn;
        caption.sessionID = sessionID;
    } else {
        caption.cost = cost.caption;
    }
    return caption;
}

void setMarkdown(ChatMarkdownElement &element, const QString &markdown, const QString &itemID,
    const ChatCellEnvironment &environment)
{
    const ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(environment);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(markdown, theme);
    // Searches the rendering's plain text, not the Markdown source, because setRendering() expects
    // match positions in that text.
    const QList<FindTextMatch> matches = environment.findHighlight.query.isEmpty()
        ? QList<FindTextMatch> {}
        : environment.findHighlight.textMatches(rendering.plainText, findKey(itemID));
    element.setRendering(rendering, matches, theme.colors, theme.baseSize());
}

double textScale(const ChatCellEnvironment &environment)
{
    // A body size of 13 gives 1 and 19.5 gives 1.5.
    return environment.bodySize() / 13.0;
}

QColor accent(const ChatCellEnvironment &environment)
{
    return environment.accent.isValid() ? environment.accent
                                        : ChatCellStyle::color(environment, PaletteColor::accentBlue);
}

} // namespace halvery::ChatRowParts
