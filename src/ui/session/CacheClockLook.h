#pragma once

// What the prompt-cache clock looks like and says at a moment: its colour
// for the current appearance, the reply and expiry times in the user's
// locale, and the hover help.

#include "store/session/CacheClock.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtGui/QColor>

namespace halvery::CacheClockLook {

// Quiet with at least half the lifetime left; then the risk blend (green,
// amber at a fifth, red at nothing); the risk colour at 0 once expired.
[[nodiscard]] QColor color(const CacheClock &clock, double nowMs, bool isDark);
// The shared expired colour of an appearance.
[[nodiscard]] QColor expiredColor(bool isDark);

// The moment's short time on the day of `nowMs`, "yesterday " and the time
// the day before, else month, day and time in the locale's order.
[[nodiscard]] QString replyTimeText(double atMs, double nowMs, const QLocale &locale = QLocale(),
    const QTimeZone &zone = QTimeZone::systemTimeZone());

// "Last reply 14:02. 5-minute cache, expires 14:07 (3 min left). After that
// the next message re-writes 45k tokens (~$0.17)."
[[nodiscard]] QString helpText(const CacheClock &clock, const SessionInfo &session, double nowMs,
    const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace halvery::CacheClockLook
