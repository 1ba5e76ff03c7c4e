#pragma once

// The threads that decode, scale and release images: a pool of our own (see
// net/WorkerPool.h for why never Qt's global one).

class QThreadPool;

namespace halvery {

[[nodiscard]] QThreadPool &imageWorkers();

} // namespace halvery
