#pragma once

// A tool button that opens its menu at once (an instant pop-up) as assistive
// technology reads and drives it: a menu button, named by its accessible
// name or its text, whose press and show-menu actions open its menu, or the
// pop-up its click opens, as a click does. Qt's own interface offers such a
// button show-menu alone (nothing without a menu) and does nothing on it, so
// a screen reader could not open what it opens.

namespace halvery::MenuButtonAccess {

// Makes the interface of every instant pop-up tool button from now on. Qt
// makes a widget's interface the first time anything names it (a text, an
// accessible name): call this and set the pop-up mode before that. A second
// call does nothing.
void install();

} // namespace halvery::MenuButtonAccess
