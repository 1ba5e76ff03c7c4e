#pragma once

// The composer's layout constants and its editor's height rule.

#include <algorithm>
#include <optional>

namespace halvery {

struct ComposerMetrics
{
    double paneHorizontalInset = 10;
    double fieldLeadingInset = 10;
    double fieldTrailingInset = 8;
    // Text inside the field: placeholder and preview use it as is, the
    // editor itself 5 less.
    double textInset = 8;
    double editorTopAdjustment = 0;
    double fieldSpacing = 8;
    bool showsLastSent = true;
    bool lastSentChevron = true;
    int lastSentCollapsedLines = 3;
    int lastSentExpandedLines = 14;
    double roundButtonSize = 28;
    double roundButtonFontSize = 13;
    double roundButtonHitSide = 44;
    double fieldCornerRadius = 18;
    double popupGap = 8;

    [[nodiscard]] static const ComposerMetrics &desktop()
    {
        static const ComposerMetrics metrics;
        return metrics;
    }
};

// The editor's height from one body line with its insets (L), the draft's
// laid-out height (T), the user's cap (U) and the session content's height
// (C, 0 or less until measured): at most 8 lines without C, else 40 % of C
// (never below a line); the text's height or the smaller cap; never below
// one line.
struct ComposerEditorHeight
{
    double shown = 0;
    double maximum = 0;
    // The text is taller than the editor: it scrolls, with a scroll bar.
    bool overflows = false;

    [[nodiscard]] static ComposerEditorHeight compute(
        double line, double text, std::optional<double> cap, double contentHeight)
    {
        ComposerEditorHeight out;
        out.maximum = contentHeight <= 0 ? 8 * line : std::max(line, 0.4 * contentHeight);
        double wanted = text;
        if (cap && *cap < wanted)
            wanted = *cap;
        out.shown = std::max(line, std::min(out.maximum, wanted));
        out.overflows = text - out.shown > 0.5;
        return out;
    }
};

} // namespace halvery
