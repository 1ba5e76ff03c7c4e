#pragma once

// The threads that decode, scale and release images. Long image jobs never
// run on Qt's global pool: Qt's painting and image conversion split large
// fills and conversions across the global pool and wait for the pieces on
// the GUI thread, so a decode queued there stalls every paint behind it.
// Half the cores (at least one) are left for the GUI thread and the rest.

class QThreadPool;

namespace halvery {

[[nodiscard]] QThreadPool &imageWorkers();

} // namespace halvery
