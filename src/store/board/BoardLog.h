#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

namespace halvery {

// The board's log: clicks on the board that were ignored, and why.
Q_DECLARE_LOGGING_CATEGORY(lcBoard)

void logIgnoredBoardClick(const QString &action, const QString &reason, const QString &sessionID);

} // namespace halvery
