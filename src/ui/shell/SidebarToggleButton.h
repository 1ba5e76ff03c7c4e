#pragma once

// The window's own button that shows and hides the sidebar column: the
// "sidebar.leading" glyph in a 28 × 22 frame with the hover help "Show or
// hide the sidebar". It lies over the top-leading corner of the window; the
// root view owns the column's visibility and applies the change.

#include "ui/kit/KitButton.h"

namespace halvery {

// Which columns the root split shows.
enum class ColumnVisibility { automatic, all, detailOnly };

class SidebarToggleButton : public KitButton
{
    Q_OBJECT
public:
    explicit SidebarToggleButton(QWidget *parent = nullptr);

    // What a press asks for: both columns from detail-only, detail-only from
    // anything else.
    [[nodiscard]] static ColumnVisibility target(ColumnVisibility current);

    static constexpr int kWidth = 28;
    static constexpr int kHeight = 22;
    static constexpr int kLeadingPadding = 8;
    static constexpr int kTopPadding = 6;
    // The room content at the window's top-leading corner leaves the button
    // while the sidebar is hidden.
    static constexpr int kClearance = kLeadingPadding * 2 + kWidth;
};

} // namespace halvery
