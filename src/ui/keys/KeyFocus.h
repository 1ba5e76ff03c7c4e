#pragma once

// What holds the keyboard in a window, as the app's key handling asks it:
// text editing (an editable line edit or text view), any text view (also
// read-only ones and the Markdown views), a focused control (also a painted
// list's ringed button), and whether a sheet or dialog of the window is up.

class QWidget;

namespace halvery::KeyFocus {

// A widget that rings parts of its own for the keyboard (a painted list's row
// buttons, reached with Tab): while one of them holds the ring, the widget is
// a focused control, and Space and Return press that part.
class FocusedParts
{
public:
    virtual ~FocusedParts() = default;
    [[nodiscard]] virtual bool holdsFocusedPart() const = 0;
};

[[nodiscard]] bool isTextEditing(const QWidget *focus);
[[nodiscard]] bool isAnyText(const QWidget *focus);
// A button, box, slider or spin box, or a widget whose ringed part is one: a
// control that takes Space itself.
[[nodiscard]] bool isControl(const QWidget *focus);
// A widget whose own part holds the ring (see FocusedParts).
[[nodiscard]] bool holdsFocusedPart(const QWidget *focus);
// A visible dialog window of `window` (a sheet or a confirmation).
[[nodiscard]] bool hasAttachedSheet(const QWidget *window);
// The focus widget when it lies in `window`, else none.
[[nodiscard]] QWidget *focusIn(const QWidget *window);

} // namespace halvery::KeyFocus
