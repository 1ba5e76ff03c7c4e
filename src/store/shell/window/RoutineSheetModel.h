#pragma once

// What the routine screen of a window shows of one routine: its runs and
// files once loaded, whether a run is starting, the open run groups and the
// selected row. Empty for a routine just shown.

#include "wire/server/RoutineRun.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct RoutineSheetModel
{
    QList<RoutineRun> runs;
    QStringList files;
    bool isRunning = false;
    QList<double> openGroups;
    std::optional<QString> selection;

    bool operator==(const RoutineSheetModel &) const = default;
};

} // namespace halvery
