/*
 * Turns pane widths and text sizes into positions, keeping no state. Reading widths grow from a
 * scaled body size; the single-pane column and the composer without a chat span both centre that
 * width inside 6-point sides, so their edges line up for positive sizes.
 */
#include "ui/shell/PaneLayout.h"

#include <algorithm>

namespace halvery::PaneLayout {

namespace {
constexpr double kReadingFactor = 55.714285714285715;
constexpr double kBoardBesideFactor = 42.666666666666664;
constexpr double kBoardDefaultBody = 15;
constexpr double kPanelWidth = 470;
} // namespace

std::optional<RunPanelPlacement> runPanelPlacement(const std::optional<QString> &panelSessionID,
    const std::optional<QString> &openRunID, const QString &sessionID, double columnWidth)
{
    // An empty panel session compares unequal to every session ID, so it also gives no placement.
    if (panelSessionID != sessionID || !openRunID)
        return std::nullopt;
    // The divider's point comes off first: 400 gives a 399 panel, 600 stops at 470.
    if (columnWidth > 0)
        return RunPanelPlacement { RunPanelPlacement::Kind::column, std::min(columnWidth - 1, kPanelWidth) };
    return RunPanelPlacement { RunPanelPlacement::Kind::overlay, 0 };
}

double scaledBodySize(double baseSize, double dynamicScale, double defaultBase)
{
    const double base = baseSize > 0 ? baseSize : defaultBase;
    return base * dynamicScale;
}

double readingWidth(double scaledBody)
{
    return scaledBody * kReadingFactor + 20;
}

std::pair<double, double> singlePaneColumn(double paneWidth, bool singlePane, double baseSize, double dynamicScale)
{
    if (!singlePane)
        return { 0, std::max(0.0, paneWidth) };
    double s = scaledBodySize(baseSize, dynamicScale);
    // An unset base already became 13, so this catches a dynamic scale of zero or less.
    if (s <= 0)
        s = 13;
    const double inner = std::max(0.0, paneWidth - 12);
    const double width = std::min(readingWidth(s), inner);
    // At size 13 in a 1000 pane, inner is 988, width about 744.3 and the left edge about 127.9.
    return { 6 + (inner - width) / 2, width };
}

std::pair<double, double> ComposerFrame::place(double width) const
{
    const double inner = std::max(0.0, width - leadingPadding - 2 * horizontalPadding);
    const double w = std::min(maxWidth, inner);
    if (leadingAligned)
        return { leadingPadding + horizontalPadding, w };
    return { leadingPadding + horizontalPadding + (inner - w) / 2, w };
}

ComposerFrame composerFrame(const std::optional<ChatColumnSpan> &span, double baseSize, double dynamicScale)
{
    if (!span)
        return { readingWidth(scaledBodySize(baseSize, dynamicScale)), 0, 6, false };
    // The frame extends 10 points past the chat span on each side, unless the left edge clamps at
    // 0.
    return { span->width + 20, std::max(0.0, span->minX - 10), 0, true };
}

double picksTrayMaxWidth(bool singlePane, double baseSize, double dynamicScale)
{
    if (singlePane) {
        double s = scaledBodySize(baseSize, dynamicScale);
        if (s <= 0)
            s = 13;
        return readingWidth(s);
    }
    const double s = scaledBodySize(baseSize, dynamicScale, kBoardDefaultBody);
    // A size of 15 gives 640 + 30.5 = 670.5.
    return s * kBoardBesideFactor + (s * 1.5 + 8);
}

} // namespace halvery::PaneLayout
