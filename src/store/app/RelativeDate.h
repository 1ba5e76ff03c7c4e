#pragma once

// Relative dates in the user's language ("yesterday", "2 hours ago", "in 3
// days"), through ICU's relative date-time formatter. The unit is the largest
// calendar unit of the difference (years, months, weeks, days, hours,
// minutes, seconds); named forms are used where the language has them
// ("yesterday", "last week", "now"). GUI thread only.

#include <QtCore/QString>

namespace halvery::RelativeDate {

enum class Width {
    wide, // "2 hours ago"
    abbreviated, // "2 hr. ago"
};

// The date `atMs` seen from `nowMs` (both ms since 1970).
[[nodiscard]] QString named(double atMs, double nowMs, Width width = Width::wide);

// Loads the language's formatters (ICU reads its data for them, the longest
// part of the first call), on any thread; named() waits for a load that is
// under way instead of starting its own. The app calls it at start on a
// thread of its own, so the sidebar's first rows do not wait for ICU.
void prepare();

} // namespace halvery::RelativeDate
