#pragma once

// Pools of our own for long jobs. Long jobs never run on Qt's global pool:
// Qt's painting and image conversion split large fills and conversions across
// the global pool and wait for the pieces on the GUI thread, so a job queued
// there stalls every paint behind it.

#include <QtCore/QString>

class QThreadPool;

namespace halvery {

// A pool of half the cores (at least one), leaving the rest to the GUI thread
// and Qt's own pool. Never destroyed: jobs may still run while the app ends
// (kept as keptPool keeps it).
[[nodiscard]] QThreadPool *newWorkerPool(const QString &name);

// Keeps `pool` for the rest of the process and returns it. When the process
// ends, its jobs not yet started are dropped and those running are waited
// for before the libraries they run in are unloaded: a decode still running
// while Qt's own data is torn down would crash the exit.
QThreadPool *keptPool(QThreadPool *pool);

// What the process's end does with every kept pool: drops the jobs not yet
// started and waits for the running ones.
void finishKeptPools();

// The threads that decode large replies and frames (see OffThread.h).
[[nodiscard]] QThreadPool &decodeWorkers();

} // namespace halvery
