#pragma once

// Palette colours that follow the look: a label or line whose colour comes
// from the palette of the current appearance keeps it across a live switch
// between light and dark.

#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <functional>

class QWidget;

namespace halvery {

// Sets `role` of the widget's palette to `color()` now and again whenever the
// look changes, for as long as the widget lives.
void followLookColor(QWidget *widget, QPalette::ColorRole role, std::function<QColor(bool isDark)> color);

} // namespace halvery
