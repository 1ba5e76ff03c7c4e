#pragma once

// Small pieces of the sidebar's folder chrome: the fold animation that
// archived lines open and close with, and the card behind a routine and its
// runs.

#include "store/sidebar/SidebarItem.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QRectF>

class QPainter;

namespace halvery {

namespace SidebarFolderChrome {

// A critically damped spring of about half a second: rows fold quickly and
// settle without overshoot. Durations are 0 while animations are off.
inline constexpr int kFoldDurationMs = 500;
[[nodiscard]] QEasingCurve foldEasing();
// The fold's duration under the current look (0 when animations are off).
[[nodiscard]] int foldDuration(bool animated);

} // namespace SidebarFolderChrome

// The rounded card behind the rows of an open routine: top corners rounded
// on its first row, bottom corners on its last, and rows above the last
// reaching `gapBelow` points further down so that the card is one piece.
struct SidebarCardBackground
{
    static constexpr double kRadius = 10;
    static constexpr double kRowPaddingX = 8; // inside the card
    static constexpr double kGapBelow = 2;

    SidebarCardSegment segment = SidebarCardSegment::none;
    double gapBelow = kGapBelow;

    // The card's part for a row drawn in `row`; empty for `none`.
    [[nodiscard]] QRectF rect(const QRectF &row) const;
    void paint(QPainter &painter, const QRectF &row, bool isDark) const;
};

} // namespace halvery
