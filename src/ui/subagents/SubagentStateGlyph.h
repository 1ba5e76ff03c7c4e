#pragma once

// The small glyph in front of strip, workflow and script lines: the queued
// mark (a dotted ring) for a queued workflow agent, the working indicator
// (9 points) while a run runs or waits, else a check in green, a cross in red
// or a stop square in the secondary colour. 14 points wide, centred; hidden
// from accessibility (the line's label says the state).

#include "wire/chat/SubagentRun.h"

#include <QtCore/QRectF>

class QPainter;

namespace halvery::SubagentStateGlyph {

inline constexpr double kWidth = 14;
inline constexpr double kIndicatorDiameter = 9;
inline constexpr double kPulseHalfPeriod = 0.7;

// Whether the glyph pulses (a running or waiting run that is not queued).
[[nodiscard]] bool pulses(SubagentState state, bool isQueued);

// Paints the glyph centred in `rect`; `pulseMs` is the working pulse's time,
// `animate` whether motion is allowed.
void paint(QPainter &painter, const QRectF &rect, SubagentState state, bool isQueued, bool isDark, qint64 pulseMs,
    bool animate);

} // namespace halvery::SubagentStateGlyph
