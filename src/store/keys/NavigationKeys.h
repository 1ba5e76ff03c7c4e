#pragma once

// The keys that drive a board's keyboard focus and the navigation keys that
// scroll the chat or the board, recognised from a key event's Qt key code
// (layout independent) and, for copy, its text.

#include <QtCore/QString>

#include <optional>

namespace halvery {

// A key that may drive the board's keyboard focus.
class BoardKey
{
public:
    enum Kind { up, down, left, right, home, end, space, enter, escape, copy, delete_ };

    // Return and keypad Enter are both `enter`, Backspace is `delete_`; any
    // other key whose text, lower-cased, is "c" is `copy` (the C key of the
    // layout; with Ctrl held, the C key code).
    [[nodiscard]] static std::optional<Kind> decode(int qtKey, const QString &text);
};

// A navigation key that may scroll a pane.
enum class ScrollKey { up, down, pageUp, pageDown, space, home, end };

[[nodiscard]] std::optional<ScrollKey> scrollKey(int qtKey);

} // namespace halvery
