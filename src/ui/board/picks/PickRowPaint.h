#pragma once

// The three painted parts of a pickable option, shared by the option rows of
// flowed board text and the pick rows that stand alone: the fill behind the
// row, the leading marker (with a check box for check items) and the quick
// send at the trailing edge (an optional copy-command part and the "⏎" arrow).

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

namespace halvery {

namespace PickRowPaint {

// The arrow's box: at least 28 wide, 24 high.
inline constexpr double kArrowWidth = 28;
inline constexpr double kArrowHeight = 24;
// The copy-command part before the arrow, and the gap after it.
inline constexpr double kCopyWidth = 26;

// "Pick and send", with the catalogue's Ctrl+Return in parentheses.
[[nodiscard]] QString quickSendHelp();
// "Pick option <answer> and send".
[[nodiscard]] QString quickSendName(const QString &answer);

// Tint 0.2 while picked, else 0.08 while hovered, else nothing; radius 6.
void fill(QPainter &painter, const QRectF &rect, bool isPicked, bool isHovering, const QColor &tint);

struct Leading
{
    QString glyph;
    QFont font; // title 3, semibold
    QColor ink; // the marker's colour
    bool isCheck = false;
    bool isPicked = false;
    double markerWidth = 32;
    QColor green;
    QColor secondary;
};
// The marker left in `line` (the option's first line), then the check box 8 after it.
void leading(QPainter &painter, const QRectF &line, const Leading &leading);
// The check box's rect for a marker drawn in `line`.
[[nodiscard]] QRectF checkBox(const QRectF &line, double markerWidth);

// The quick send in `rect` (its copy part first when the option names
// commands): the "⏎" in the tint on the tint at 0.12, dimmed when disabled.
void quickSend(QPainter &painter, const QRectF &rect, bool hasCommands, bool isEnabled, const QColor &tint,
    const QColor &secondary, const QFont &font);
// The arrow's part of a quick-send rect.
[[nodiscard]] QRectF arrowRect(const QRectF &rect);

} // namespace PickRowPaint

} // namespace halvery
