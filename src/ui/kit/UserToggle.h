#pragma once

// A switch that the user changes and the app shows. Every way the user has
// of changing it ends in toggled(): a click and Space, and a screen reader's
// toggle action, which calls toggle() and never emits clicked() (a switch
// listening to clicked() alone shows the new state to the reader and does
// nothing). connect() runs its function on each such change; show() sets the
// state the app holds (a store's or a server's value) without running it.

#include <functional>

class QAbstractButton;
class QObject;

namespace halvery::UserToggle {

// Runs `changed` with the new state on each change of `button` that show()
// did not make, while `context` lives.
void connect(QAbstractButton *button, QObject *context, std::function<void(bool)> changed);
// Shows `checked` on `button` without running the function connect() gave it.
void show(QAbstractButton *button, bool checked);

} // namespace halvery::UserToggle
