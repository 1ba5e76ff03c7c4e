#pragma once

// The measures of a session screen: where the run panel goes, how the
// composer lines up with the chat's reading column, the picks tray's text
// column and the narrow-window rule. Pure functions of their inputs.

#include "ui/shell/ShellViewFactories.h"

#include <optional>

namespace halvery::PaneLayout {

// A window narrower than this (and wider than 0, i.e. laid out) hides its
// sidebar and cannot show two panes side by side.
inline constexpr double kNarrowWidth = 700;
[[nodiscard]] inline bool isNarrow(double width)
{
    return width > 0 && width < kNarrowWidth;
}

// The sidebar column's widths.
inline constexpr int kSidebarMinimum = 200;
inline constexpr int kSidebarIdeal = 240;
inline constexpr int kSidebarMaximum = 400;
// Notices: at most this wide, this far from the window's edges.
inline constexpr int kNoticeMaximumWidth = 420;
inline constexpr int kNoticeMargin = 16;
// The board's share of a split session screen.
inline constexpr double kSplitLower = 0.25;
inline constexpr double kSplitUpper = 0.75;
inline constexpr double kSplitDefault = 0.45;
inline const QString kSplitKey = QStringLiteral("boardSplitFraction");

// The run panel: a column of `width` (the panel; its divider adds 1) beside
// the session column, or over the panes.
struct RunPanelPlacement
{
    enum class Kind { column, overlay };
    Kind kind = Kind::column;
    double width = 0;
    bool operator==(const RunPanelPlacement &) const = default;
};
// None unless the window's panel serves this session and has a run open;
// then a column of the shell state's run panel column width (the panel and
// its divider), or over the panes when that width is 0.
[[nodiscard]] std::optional<RunPanelPlacement> runPanelPlacement(const std::optional<QString> &panelSessionID,
    const std::optional<QString> &openRunID, const QString &sessionID, double columnWidth);

// The body text size the reading widths scale with: the base size (13 when
// unset) times the dynamic scale.
[[nodiscard]] double scaledBodySize(double baseSize, double dynamicScale, double defaultBase = 13);
// The single-pane reading column: s × 55.714285714285715 + 20.
[[nodiscard]] double readingWidth(double scaledBody);

// A row's band in the single-pane column of a pane `paneWidth` wide (left
// edge, width): the reading column for the scaled body size (13 when not
// positive), centred 6 points inside each side; beside another pane the whole width.
[[nodiscard]] std::pair<double, double> singlePaneColumn(
    double paneWidth, bool singlePane, double baseSize, double dynamicScale);

// The composer's frame in the session column: at most `maxWidth` wide (its
// content centred in it), `leadingPadding` from the leading edge, padded by
// `horizontalPadding` on both sides, and the whole leading-aligned or centred.
struct ComposerFrame
{
    double maxWidth = 0;
    double leadingPadding = 0;
    double horizontalPadding = 0;
    bool leadingAligned = false;
    bool operator==(const ComposerFrame &) const = default;
    // The composer's rectangle in a column of `width` (x, width).
    [[nodiscard]] std::pair<double, double> place(double width) const;
};
[[nodiscard]] ComposerFrame composerFrame(
    const std::optional<ChatColumnSpan> &span, double baseSize, double dynamicScale);

// The picks tray's text column: the board's content column when the board is
// alone (single pane) or beside the chat.
[[nodiscard]] double picksTrayMaxWidth(bool singlePane, double baseSize, double dynamicScale);

} // namespace halvery::PaneLayout
