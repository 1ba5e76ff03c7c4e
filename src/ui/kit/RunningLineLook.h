#pragma once

// How the small text buttons of a running line look: a borderless title in the
// surrounding colour, a pressed fill while held, dimmed when disabled, and in place of the
// title a small spinner while the action is pending. One routine paints them everywhere:
// the RunningLineButton and BackgroundCallsButton widgets of the composer and session
// bars, and the painted running lines of Bash calls in the chat.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

namespace halvery {

namespace RunningLineLook {

// Horizontal padding around the title.
inline constexpr double kPadding = 3;
// Side of the spinner shown while working.
inline constexpr double kSpinner = 10;

struct State
{
    bool isEnabled = true;
    bool isPressed = false;
    bool isHovered = false;
    bool isFocused = false;
    bool isWorking = false; // a spinner in the title's place
    bool isDark = false;
    double nowMs = 0; // turns the spinner
};

[[nodiscard]] QSizeF size(const QString &title, const QFont &font, bool isWorking = false);
void paint(QPainter &painter, const QRectF &rect, const QString &title, const QFont &font, const QColor &color,
    const State &state);

} // namespace RunningLineLook

} // namespace halvery
