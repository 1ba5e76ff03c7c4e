#pragma once

// The column every part of the board pane lays its content in: its width
// follows the text size, centred in the pane; alone (the only pane shown) it
// follows the app's body size, beside the chat the board's gutter and measure.

#include "ui/board/BoardTypography.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace halvery {

namespace BoardColumnLayout {

// The column's largest width: alone s × 390/7 + 20 (s the app body size);
// beside the chat extraHorizontal + 1.5 × b + 8 + the measure (b the board
// body size, the measure 128/3 × b unless the typography sets one).
[[nodiscard]] double contentWidth(bool isAlone, const BoardTypography &boardType, double extraHorizontal);

} // namespace BoardColumnLayout

// Where content sits in a pane of a given width, and the name the column
// reports its frame under (when it has one).
struct BoardColumnFrame
{
    QRectF content; // the content's rectangle, pane coordinates
    QRectF column; // the column around it (the content plus inner padding)
    std::optional<QString> reportsAs;
    bool operator==(const BoardColumnFrame &) const = default;
};

namespace BoardColumns {

// A centred column: alone, 6 points on each side outside the column and, when
// it reports a name, 10 more inside it; beside the chat, no padding.
[[nodiscard]] BoardColumnFrame centered(double paneWidth, double height, bool isAlone, const BoardTypography &boardType,
    double extraHorizontal = 0, const std::optional<QString> &reportsAs = std::nullopt);
// A row spanning the pane: the centred column, reaching 16 points beyond it
// on each side when alone.
[[nodiscard]] BoardColumnFrame row(double paneWidth, double height, bool isAlone, const BoardTypography &boardType,
    const std::optional<QString> &reportsAs = std::nullopt);

} // namespace BoardColumns

} // namespace halvery
