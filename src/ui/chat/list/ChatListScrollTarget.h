/*
 * Carries one of six kinds of destination as plain data; ChatListView::scroll passes it to
 * ChatListScrollMath::resolve, which works out an offset from the list's current geometry and
 * rows, or gives none, and the list then stays put.
 */
#pragma once

// A scroll request to a chat list.

#include "ui/chat/list/ChatListAnchor.h"

#include <variant>

namespace halvery {

struct ChatListScrollTarget
{
    enum class Position { top, center };

    struct Offset
    {
        double y = 0;
        bool operator==(const Offset &) const = default;
    };
    struct Row
    {
        QString id;
        Position position = Position::top;
        bool operator==(const Row &) const = default;
    };
    // The anchor's place inside its row may not be known yet: the list then keeps the id waiting
    // and scrolls again once the row's cell reports it.
    struct FindAnchor
    {
        QString anchorID;
        bool operator==(const FindAnchor &) const = default;
    };
    struct Anchor
    {
        ChatListAnchor anchor;
        bool operator==(const Anchor &) const = default;
    };
    struct Top
    {
        bool operator==(const Top &) const = default;
    };
    struct Bottom
    {
        bool operator==(const Bottom &) const = default;
    };

    // Equality compares the kind held first, so Top and Bottom differ though both are empty; a
    // default-made target is an Offset with y 0.
    std::variant<Offset, Row, FindAnchor, Anchor, Top, Bottom> value;

    bool operator==(const ChatListScrollTarget &) const = default;

    [[nodiscard]] static ChatListScrollTarget offset(double y) { return { Offset { y } }; }
    [[nodiscard]] static ChatListScrollTarget row(QString id, Position position = Position::top)
    {
        return { Row { std::move(id), position } };
    }
    [[nodiscard]] static ChatListScrollTarget findAnchor(QString anchorID)
    {
        return { FindAnchor { std::move(anchorID) } };
    }
    [[nodiscard]] static ChatListScrollTarget anchor(ChatListAnchor anchor) { return { Anchor { std::move(anchor) } }; }
    [[nodiscard]] static ChatListScrollTarget top() { return { Top {} }; }
    [[nodiscard]] static ChatListScrollTarget bottom() { return { Bottom {} }; }
};

} // namespace halvery
