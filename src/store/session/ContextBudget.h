#pragma once

// The session's context against the user's context budget: the stored
// budget, the used share, and the help and percent texts that the context
// ring, the composer's status numbers and the usage popover share. The
// budget's colour is drawn by the views (ui/usage/ContextBudgetColor.h).

#include "wire/session/SessionInfo.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {
class Preferences;
}

namespace halvery::ContextBudget {

inline const QString kBudgetKey = QStringLiteral("contextBudgetTokens");
inline constexpr qint64 kDefaultBudget = 150'000;
inline constexpr qint64 kMinimumBudget = 10'000;
inline constexpr qint64 kMaximumBudget = 2'000'000;

// A budget held to 10,000 … 2,000,000 tokens.
[[nodiscard]] qint64 clamped(qint64 budget);
// The stored budget (150,000 when absent or not a whole number), clamped.
[[nodiscard]] qint64 budgetTokens(const Preferences &defaults);

// The used share of `budget`: 0 without a context; negative counts read 0.
[[nodiscard]] double usedShare(const std::optional<ContextUsage> &context, qint64 budget);

// "45k of 150k budget, 22% of the 200k window" (the window part only for a
// window of at least one token).
[[nodiscard]] QString helpText(const ContextUsage &context, qint64 budgetTokens);
// The share as a whole percent, halves away from zero: 0.125 -> "13%";
// negative and non-finite shares read "0%".
[[nodiscard]] QString percentText(double fraction);

} // namespace halvery::ContextBudget
