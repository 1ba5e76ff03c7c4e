#pragma once

// Text shown to be read, and selected with the pointer: Qt makes such a label
// take the keyboard on a click and tells a screen reader it can hold the
// focus, so it reads as a control and a click on it pulls the keyboard out
// of the field the user types in. This keeps it no stop of the keyboard.

#include <QtWidgets/QLabel>

namespace halvery {

inline void selectableByPointer(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::NoFocus);
}

} // namespace halvery
