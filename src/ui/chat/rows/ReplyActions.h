#pragma once

// The actions under an agent reply: copy it, branch a new session from it, rewind the
// session to just after it. The chat list builds one ReplyActions per reply row; the
// reply action host (with its buttons) shows them.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;

// Where a reply's buttons show.
enum class ReplyActionSlot {
    always, // all the time
    onHover, // on hover, keyboard focus or right after a copy
    reserved, // the footer line keeps its height, with no buttons
    absent, // no buttons; a footer line only for a turn footer
};

namespace ReplyActionSlots {
[[nodiscard]] QString rawValue(ReplyActionSlot slot);
// None for an unknown raw value.
[[nodiscard]] std::optional<ReplyActionSlot> fromRawValue(const QString &raw);
} // namespace ReplyActionSlots

enum class ReplyActionFocus { copy, fork, rewind };

struct ReplyActions
{
    QString itemID;
    QString text;
    ReplyActionSlot slot = ReplyActionSlot::absent;
    bool canFork = false;
    std::optional<QString> rewindTargetID; // the rewind button shows only with a target

    bool operator==(const ReplyActions &) const = default;

    // The first prompt after the reply that a rewind picker lists (the user's own prompt,
    // not queued, removed or from a subagent); none when the reply is not in the chat or
    // no prompt follows it.
    [[nodiscard]] static std::optional<QString> rewindTarget(const QString &replyID, const QList<ChatItem> &chat);
};

} // namespace halvery
