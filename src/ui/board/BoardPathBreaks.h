#pragma once

// Line-break opportunities inside long paths: a zero-width space may follow a
// separator that stands between two ordinary characters.

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery::BoardPathBreaks {

// Character offsets just after each breakable separator, ascending.
[[nodiscard]] QList<int> offsets(const QString &text);
// The text without the zero-width spaces inserted as break opportunities.
[[nodiscard]] QString removingBreaks(const QString &text);

} // namespace halvery::BoardPathBreaks
