#pragma once

// A stretch of at least two neighbouring runs of a routine that were all
// skipped or all busy, folded into one line.

#include "wire/server/RoutineRun.h"

#include <QtCore/QHashFunctions>

namespace halvery {

struct RoutineRunGroup
{
    RoutineRunResult result = RoutineRunResult::skipped; // skipped or busy
    qsizetype begin = 0; // the runs' positions: begin up to, not including, end
    qsizetype end = 0;
    double newestAt = 0; // the first run's time; also the group's key
    double oldestAt = 0; // the last run's time

    bool operator==(const RoutineRunGroup &) const = default;

    [[nodiscard]] qsizetype count() const { return end - begin; }
    [[nodiscard]] bool contains(qsizetype position) const { return position >= begin && position < end; }
};

[[nodiscard]] size_t qHash(const RoutineRunGroup &group, size_t seed = 0) noexcept;

} // namespace halvery
