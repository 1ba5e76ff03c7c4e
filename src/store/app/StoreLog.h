#pragma once

#include <QtCore/QLoggingCategory>

namespace halvery {

// The store's log: sessions gone, errors for unlisted sessions, failed loads.
Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace halvery
