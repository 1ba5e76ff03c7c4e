#pragma once

// Palette colours and fonts that follow the look: a label or line whose colour
// comes from the palette of the current appearance keeps it across a live
// switch between light and dark, and one in an app font keeps its text style
// when the text size or the font family changes.

#include "ui/theme/AppTypography.h"

#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

// Sets `role` of the widget's palette to `color()` now and again whenever the
// look changes, for as long as the widget lives.
void followLookColor(QWidget *widget, QPalette::ColorRole role, std::function<QColor(bool isDark)> color);

// Sets the widget's font to the app font of `style` now and again whenever the
// look changes, for as long as the widget lives. The widget re-measures as on
// any font change. A view that measures it on a look change sees the new font
// when it connected to the look after the widget was made (slots run in the
// order they were connected).
void followLookFont(QWidget *widget, TextStyle style, std::optional<FontWeight> weight = std::nullopt,
    std::optional<FontDesign> design = std::nullopt);

} // namespace halvery
