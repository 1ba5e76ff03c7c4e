#pragma once

// Pools of our own for long jobs. Long jobs never run on Qt's global pool:
// Qt's painting and image conversion split large fills and conversions across
// the global pool and wait for the pieces on the GUI thread, so a job queued
// there stalls every paint behind it.

#include <QtCore/QString>

class QThreadPool;

namespace halvery {

// A pool of half the cores (at least one), leaving the rest to the GUI thread
// and Qt's own pool. Never destroyed: jobs may still run while the app ends.
[[nodiscard]] QThreadPool *newWorkerPool(const QString &name);

// The threads that decode large replies and frames (see OffThread.h).
[[nodiscard]] QThreadPool &decodeWorkers();

} // namespace halvery
