#pragma once

// The threads that decode, scale and release images: a pool of our own (see
// net/WorkerPool.h for why never Qt's global one).

class QThreadPool;

namespace halvery {

class JobGate;

[[nodiscard]] QThreadPool &imageWorkers();
// Board media: images and PDF pages, which may wait seconds for a PDF
// helper. Together they hold at most two of the image workers (one fewer
// than all of them), so chat images always find a thread.
[[nodiscard]] JobGate &boardMediaJobs();

} // namespace halvery
