#pragma once

// Where the person was reading in each session's chat, for the life of the
// process, so that coming back to a session returns to the same place.
// Main thread only.

#include "ui/chat/list/ChatListAnchor.h"

#include <optional>
#include <variant>

namespace halvery {

struct ChatScrollMemory
{
    ChatScrollMemory() = delete;

    struct AtEnd
    {
        bool operator==(const AtEnd &) const = default;
    };
    struct Place
    {
        std::variant<ChatListAnchor, AtEnd> value;
        bool operator==(const Place &) const = default;

        [[nodiscard]] static Place row(ChatListAnchor anchor) { return { std::move(anchor) }; }
        [[nodiscard]] static Place atEnd() { return { AtEnd {} }; }
        [[nodiscard]] const ChatListAnchor *anchor() const { return std::get_if<ChatListAnchor>(&value); }
    };

    [[nodiscard]] static std::optional<Place> place(const QString &sessionID);
    // Sets (or with none removes) the session's place; an equal value writes nothing.
    static void remember(const std::optional<Place> &place, const QString &sessionID);
    // How many writes the memory took (for tests).
    [[nodiscard]] static qint64 writeCount();
};

} // namespace halvery
