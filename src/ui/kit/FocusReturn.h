#pragma once

// Where the focus goes when a control that holds it goes away (a button that
// hides once it is pressed): back to the text field the person last typed in
// within the control's window, else wherever `fallback` puts it (the
// composer), so what is typed next is not lost. The control's owner hides it
// through hide() below; a click leaves the focus where it was (the control
// takes the focus from the keyboard only).

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace halvery {

class FocusReturn final : public QObject
{
public:
    FocusReturn(QWidget *control, std::function<void()> fallback);

    // Hides the control; when it holds the focus, the focus goes back first.
    void hide();
    // The field the focus would go back to (none: the fallback's place).
    [[nodiscard]] QWidget *field() const;

private:
    QPointer<QWidget> m_control;
    std::function<void()> m_fallback;
    QPointer<QWidget> m_field;
};

} // namespace halvery
