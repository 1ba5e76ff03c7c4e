// The rewind picker's rows, built from a session's chat.

#include "store/session/SessionStateTypes.h"

namespace halvery {

// Only top-level messages of a person count: items under a tool use, still queued or removed are
// left out. Absent flags read as false.
bool RewindPicker::isListed(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && !item.parentToolUseId && !item.queued.value_or(false)
        && !item.removed.value_or(false);
}

// Walks the chat backwards, so the last message comes first. A chat with no listed item gives no
// picker rather than an empty one.
std::optional<RewindPicker> RewindPicker::fromChat(const QList<ChatItem> &chat)
{
    RewindPicker picker;
    for (auto it = chat.crbegin(); it != chat.crend(); ++it) {
        if (!isListed(*it))
            continue;
        picker.rows.append(Row { it->id, it->text, it->at, it->hasBoardSnapshot.value_or(false) });
    }
    if (picker.rows.isEmpty())
        return std::nullopt;
    return picker;
}

// Tests the item against the chat passed in, since a row built earlier may since have been
// removed.
bool RewindPicker::canRewind(const QString &itemID, const QList<ChatItem> &chat)
{
    return std::any_of(chat.cbegin(), chat.cend(),
        [&itemID](const ChatItem &item) { return item.id == itemID && isListed(item); });
}

QString RewindPicker::title(const Row &row)
{
    // Empty lines are skipped, so "\n\nFix it \nmore" gives "Fix it"; a message without text gets
    // the placeholder.
    const QStringList lines = row.text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QStringLiteral("(image)");
    const QString first = lines.first().trimmed();
    return first.isEmpty() ? QStringLiteral("(image)") : first;
}

} // namespace halvery
