#pragma once

// The colour of a used share of the context budget: green, mixed towards
// amber up to half, amber at half, mixed towards red up to the full budget,
// red from there on (and for a share that is not a number). Mixing is done
// in the OKLab space so the middle tones keep their brightness.

#include "store/session/ContextBudget.h"

#include <QtGui/QColor>

namespace halvery::ContextBudget {

[[nodiscard]] QColor color(double fraction, bool isDark);
// `a` mixed with `b` by `t` (0 gives a, 1 gives b) in OKLab, alpha linearly.
[[nodiscard]] QColor mixOKLab(const QColor &a, const QColor &b, double t);

} // namespace halvery::ContextBudget
