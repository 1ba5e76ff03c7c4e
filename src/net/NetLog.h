#pragma once

// The log category of the network clients ("io.corbelt.quorvane.net").

#include <QtCore/QLoggingCategory>

namespace halvery {
Q_DECLARE_LOGGING_CATEGORY(lcNet)
} // namespace halvery
