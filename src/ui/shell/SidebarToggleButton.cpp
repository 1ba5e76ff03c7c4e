/*
 * A glyph button with a fixed frame, reachable by Tab, plus the pure rule for what a press should
 * show next; it changes no column itself.
 */
#include "ui/shell/SidebarToggleButton.h"

#include "ui/kit/ButtonHelp.h"

namespace halvery {

SidebarToggleButton::SidebarToggleButton(QWidget *parent)
    : KitButton(KitButton::Look::glyph, parent)
{
    setObjectName(QStringLiteral("sidebarToggle"));
    setAccessibleName(QStringLiteral("Show or hide the sidebar"));
    setSymbol(QStringLiteral("sidebar.leading"), 16);
    setFrameSize(QSize(kWidth, kHeight));
    setFocusPolicy(Qt::TabFocus);
    hoverHelp(this, ButtonHelp::sidebarToggle);
}

ColumnVisibility SidebarToggleButton::target(ColumnVisibility current)
{
    // With automatic, the press hides the sidebar, just as it does with all.
    return current == ColumnVisibility::detailOnly ? ColumnVisibility::all : ColumnVisibility::detailOnly;
}

} // namespace halvery
