/*
 * Maps a reply's button slot to a name and back through one shared table, and searches the chat
 * for the prompt that a rewind from a reply goes to.
 */
#include "ui/chat/rows/ReplyActions.h"

#include "store/session/SessionStateTypes.h"

#include <array>

namespace halvery {

namespace {

constexpr std::array kSlotNames { std::pair { ReplyActionSlot::always, "always" },
    std::pair { ReplyActionSlot::onHover, "onHover" }, std::pair { ReplyActionSlot::reserved, "reserved" },
    std::pair { ReplyActionSlot::absent, "absent" } };

} // namespace

QString ReplyActionSlots::rawValue(ReplyActionSlot slot)
{
    for (const auto &[value, name] : kSlotNames) {
        if (value == slot)
            return QLatin1String(name);
    }
    // Only a slot without a row in the table gets here, so a new enumerator needs its row there.
    return {};
}

std::optional<ReplyActionSlot> ReplyActionSlots::fromRawValue(const QString &raw)
{
    for (const auto &[value, name] : kSlotNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> ReplyActions::rewindTarget(const QString &replyID, const QList<ChatItem> &chat)
{
    const auto reply
        = std::find_if(chat.cbegin(), chat.cend(), [&](const ChatItem &item) { return item.id == replyID; });
    if (reply == chat.cend())
        return std::nullopt;
    // The search starts one past the reply: for prompt A, reply, prompt B it gives B's id and does
    // not look at A.
    for (auto it = reply + 1; it != chat.cend(); ++it) {
        if (RewindPicker::isListed(*it))
            return it->id;
    }
    return std::nullopt;
}

} // namespace halvery
