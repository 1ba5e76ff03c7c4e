#pragma once

// The chat list for assistive technology: a list whose children are the rows in view,
// each named by its cell's accessible text and placed where it is painted.

class QAccessibleInterface;
class QObject;
class QString;

namespace halvery::ChatListAccessible {
// The accessibility factory of the chat list; installed once by the list.
[[nodiscard]] QAccessibleInterface *factory(const QString &className, QObject *object);
void install();
} // namespace halvery::ChatListAccessible
