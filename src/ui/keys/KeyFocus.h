#pragma once

// What holds the keyboard in a window, as the app's key handling asks it:
// text editing (an editable line edit or text view), any text view (also
// read-only ones and the Markdown views), a focused control, and whether a
// sheet or dialog of the window is up.

class QWidget;

namespace halvery::KeyFocus {

[[nodiscard]] bool isTextEditing(const QWidget *focus);
[[nodiscard]] bool isAnyText(const QWidget *focus);
// A button, box, slider or spin box: a control that takes Space itself.
[[nodiscard]] bool isControl(const QWidget *focus);
// A visible dialog window of `window` (a sheet or a confirmation).
[[nodiscard]] bool hasAttachedSheet(const QWidget *window);
// The focus widget when it lies in `window`, else none.
[[nodiscard]] QWidget *focusIn(const QWidget *window);

} // namespace halvery::KeyFocus
