#pragma once

// A few large byte buffers of this thread kept for reuse: the relay and
// socket code read messages into them and seal frames into them. Fresh
// memory of that size comes straight from the system, which then hands out
// every page by a fault of its own as it is first written; a buffer that
// comes back is already mapped.
//
// A buffer is only taken back when nothing else shares it (implicit sharing:
// whoever still holds a copy keeps reading it).

#include <QtCore/QByteArray>

namespace halvery::BufferPool {

// Buffers between these sizes are kept, at most kKept of them per thread.
inline constexpr qsizetype kSmallest = 64 * 1024;
inline constexpr qsizetype kLargest = 2 * 1024 * 1024;
inline constexpr int kKept = 4;

// A buffer of `size` bytes (contents undefined) with `frontRoom` bytes free
// in front of them (room to prepend without a copy).
[[nodiscard]] QByteArray take(qsizetype size, qsizetype frontRoom = 0);
// Offers a buffer for reuse; kept when no one else holds it and its size
// fits, dropped otherwise.
void give(QByteArray buffer);
// Drops every buffer this thread keeps.
void clear();

} // namespace halvery::BufferPool
