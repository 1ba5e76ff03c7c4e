/*
 * Builds the strip's caption from the snapshot's index, count, label and time, with fallbacks that
 * keep the time printable for any number.
 */
#include "ui/board/pane/BoardSnapshotText.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace BoardSnapshotText {

QString clockTime(double atMs, const QTimeZone &timeZone)
{
    if (!std::isfinite(atMs))
        return QStringLiteral("00:00");
    // Whole seconds, rounded toward the past: 59.999 s is still the first minute.
    const double seconds = std::clamp(std::floor(atMs / 1000.0), -1e14, 1e14);
    // The clamp keeps the cast within qint64. Flooring matters before 1970: -1 ms becomes -1 s,
    // which is 23:59 in UTC, where truncation would give 00:00.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(seconds), timeZone);
    const QTime time = date.isValid() ? date.time() : QTime(0, 0);
    return QString::asprintf("%02d:%02d", time.hour(), time.minute());
}

QString description(const BoardSnapshotState &snapshot, const QTimeZone &timeZone)
{
    const QString label
        = snapshot.label == QStringLiteral("Claude's turn") ? QStringLiteral("Session's turn") : snapshot.label;
    const QString dot = QStringLiteral(" \u00B7 ");
    // The label is joined on after arg() has run, so a "%1" inside it stays plain text.
    return QStringLiteral("Snapshot %1 of %2").arg(snapshot.index).arg(snapshot.count) + dot + label + dot
        + clockTime(snapshot.at, timeZone);
}

} // namespace BoardSnapshotText

} // namespace halvery
