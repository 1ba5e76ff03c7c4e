#pragma once

// The threads that decode, scale and release images: a pool of our own (see
// net/WorkerPool.h for why never Qt's global one).

#include <QtGui/QImage>

class QThreadPool;

namespace halvery {

class JobGate;

[[nodiscard]] QThreadPool &imageWorkers();
// Called first in each job on the image workers (and on the attachment
// intake's threads): from then on the thread runs below the GUI thread and
// the threads Qt hands a paint's fills to, so when a core is short the paint
// gets it first and a batch of photos waits instead.
void lowerThreadPriority();
// Lets go of `image` on an image worker when it is the last holder of a large
// buffer: freeing megabytes on the GUI thread unmaps them there, or waits for
// the allocator's lock of the worker thread that made them.
void releaseOffThread(QImage image);
// Board media: images and PDF pages, which may wait seconds for a PDF
// helper. Together they hold at most two of the image workers (one fewer
// than all of them), so chat images always find a thread.
[[nodiscard]] JobGate &boardMediaJobs();

} // namespace halvery
