#pragma once

// The time of day of a chat item, a run or a turn as captions show it.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace halvery::ChatTimeText {

// "HH:mm" (or "HH:mm:ss"), with "MMM d, " in front when the date falls on
// another calendar day than `nowSecs` in `zone`; always 24-hour with English
// month names, whatever the user's locale. Times outside the calendar's range
// (a server's absurd value) are held at its ends.
[[nodiscard]] QString timeText(double dateSecs, double nowSecs, bool includesSeconds, const QTimeZone &zone);
// The same in local time.
[[nodiscard]] QString timeText(double dateSecs, double nowSecs, bool includesSeconds);

// The date and time of a time in ms since 1970 in `zone`, held within the
// calendar's range; a value that is not a number reads as 0.
[[nodiscard]] QDateTime dateTime(double ms, const QTimeZone &zone);

} // namespace halvery::ChatTimeText
