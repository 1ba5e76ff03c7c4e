#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// One answer picked on the board, with the user's comment on it (empty when
// none). The answer is also the pick's identity in lists.
struct Pick
{
    QString answer;
    QString comment;

    bool operator==(const Pick &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = Pick;
        return std::make_tuple(req("answer", &T::answer), req("comment", &T::comment));
    }
};

} // namespace halvery
