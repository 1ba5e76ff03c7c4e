/*
 * A value type that names one place to scroll a board list to, built through the static functions
 * and read by looking at which alternative the variant holds. It carries no list or session, so
 * the same target can be compared, stored or passed to a different list.
 */
#pragma once

// A scroll request to a board list: an offset, a row placed at the top or
// centred, a saved reading place, the top or the bottom.

#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatListScrollTarget.h"

#include <variant>

namespace halvery {

struct BoardListScrollTarget
{
    using Position = ChatListScrollTarget::Position;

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

    // Holds exactly one kind at a time. A default-made target holds the first alternative, an
    // offset of 0.
    std::variant<Offset, Row, Anchor, Top, Bottom> value;

    // Equal only when kind and content both match: row("a") equals row("a", Position::top), but
    // offset(0) differs from top().
    bool operator==(const BoardListScrollTarget &) const = default;

    [[nodiscard]] static BoardListScrollTarget offset(double y) { return { Offset { y } }; }
    [[nodiscard]] static BoardListScrollTarget row(QString id, Position position = Position::top)
    {
        return { Row { std::move(id), position } };
    }
    [[nodiscard]] static BoardListScrollTarget anchor(ChatListAnchor anchor) { return { Anchor { std::move(anchor) } }; }
    [[nodiscard]] static BoardListScrollTarget top() { return { Top {} }; }
    [[nodiscard]] static BoardListScrollTarget bottom() { return { Bottom {} }; }
};

} // namespace halvery
