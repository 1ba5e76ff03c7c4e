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

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::Pick)
