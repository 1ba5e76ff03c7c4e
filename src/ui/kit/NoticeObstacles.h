#pragma once

// Controls that floating notices never cover (the composer with its Send
// button and key hints, the picks tray): a view marks its control once, and
// the view that hosts the notice stack lifts the stack above every marked
// control that lies in its corner. A marked control that moves, changes size,
// shows or hides has the stack of its window placed again.

#include <QtCore/QList>
#include <QtCore/QRect>

class QWidget;

namespace halvery::NoticeObstacles {

// Marks `control`; the mark goes with the widget.
void add(QWidget *control);

// Watches for moves of marked controls in `host`'s window: `stack` then gets
// a layout request, which its host answers by placing it again.
void watchFor(QWidget *stack);

// The visible marked controls inside `host`, in `host`'s coordinates.
[[nodiscard]] QList<QRect> in(const QWidget *host);

// Where a stack of `size` goes: in the bottom-trailing corner of `area`,
// `margin` from its edges, lifted above every obstacle it would overlap (and
// `margin` clear of it). Where the room above them is too short for the whole
// stack, it stays in the corner, no taller than `area` allows.
[[nodiscard]] QRect place(const QRect &area, const QSize &size, const QList<QRect> &obstacles, int margin);

} // namespace halvery::NoticeObstacles
