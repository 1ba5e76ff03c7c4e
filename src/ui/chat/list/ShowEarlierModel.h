#pragma once

// The payload of the earlier-history row above the first loaded chat row.

#include <QtCore/QtGlobal>

namespace halvery {

struct ShowEarlierModel
{
    enum class Action { load, loading, unavailable };
    qint64 count = 0; // earlier rows not loaded yet
    Action action = Action::load;

    bool operator==(const ShowEarlierModel &) const = default;
};

} // namespace halvery
