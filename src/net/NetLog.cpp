#include "net/NetLog.h"

namespace halvery {
Q_LOGGING_CATEGORY(lcNet, "io.corbelt.quorvane.net")
} // namespace halvery
