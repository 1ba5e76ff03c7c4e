#pragma once

// Compact texts of a session's usage: token counts and dollar amounts as the session bars,
// cost captions and size hints show them.

#include <QtCore/QString>

namespace halvery::SessionStats {

// Negative counts as 0; below 1000 the number; below a million whole thousands and "k"
// (1999 gives 1k); else whole millions with the tenths digit when it is not 0, and "M"
// (1,250,000 gives 1.2M, 1,050,000 gives 1M).
[[nodiscard]] QString tokenText(qint64 count);

// "<$0.01" above 0 and below 0.005, else "$%.2f" (negative amounts as 0).
[[nodiscard]] QString costText(double usd);

} // namespace halvery::SessionStats
