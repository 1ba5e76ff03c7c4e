#pragma once

// A delete that a board element offers: what it removes and how its entry
// reads ("Delete Block", "Delete Section", "Delete List" or "Delete").

#include "wire/board/BoardTarget.h"

namespace halvery {

struct BoardDeleteAction
{
    BoardTarget target;
    QString title;

    bool operator==(const BoardDeleteAction &) const = default;
};

} // namespace halvery
