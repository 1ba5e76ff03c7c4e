#pragma once

// Compact texts of a session's figures, one form everywhere they are shown.

#include <QtCore/QString>

namespace halvery::SessionStats {

// A token count: 999 -> "999", 1,500 -> "1k", 1,150,000 -> "1.1M",
// 1,050,000 -> "1M" (digits are cut, never rounded); negative counts read "0".
[[nodiscard]] QString tokenText(qint64 count);

} // namespace halvery::SessionStats
