#pragma once

// Where the focus goes when a control that holds it goes away (a button that
// hides once it is pressed, an input row that closes once it sends): back to
// the text field the person last typed in within the control's window (a
// field of the control's own does not count), else wherever `fallback` puts
// it (the composer), so what is typed next is not lost. The control's owner
// hides it through hide() below. A button takes the focus from the keyboard
// only (a click leaves the focus where it was); an input keeps its own focus
// policy.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace halvery {

class FocusReturn final : public QObject
{
public:
    enum class Control { button, input };

    FocusReturn(QWidget *control, std::function<void()> fallback, Control kind = Control::button);

    // Hides the control; when the focus is on it or inside it, the focus goes back first.
    void hide();
    // Gives the focus back now when it is on the control or inside it (the
    // control goes away some other way); true when it was there.
    bool giveBack();
    // The field the focus would go back to (none: the fallback's place).
    [[nodiscard]] QWidget *field() const;

private:
    [[nodiscard]] bool holdsFocus() const;

    QPointer<QWidget> m_control;
    std::function<void()> m_fallback;
    QPointer<QWidget> m_field;
};

} // namespace halvery
