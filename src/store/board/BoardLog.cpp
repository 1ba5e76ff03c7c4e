/*
 * Writes one info line per ignored board click, naming the action, the reason and the session.
 */
#include "store/board/BoardLog.h"

namespace halvery {

Q_LOGGING_CATEGORY(lcBoard, "io.corbelt.quorvane.board")

void logIgnoredBoardClick(const QString &action, const QString &reason, const QString &sessionID)
{
    qCInfo(lcBoard, "%s ignored: %s session %s", qUtf8Printable(action), qUtf8Printable(reason),
        qUtf8Printable(sessionID));
}

} // namespace halvery
