#include "net/BufferPool.h"

#include <array>

namespace halvery::BufferPool {

namespace {

struct Kept
{
    std::array<QByteArray, kKept> buffers;
};

thread_local Kept t_kept;

} // namespace

QByteArray take(qsizetype size, qsizetype frontRoom)
{
    const qsizetype wanted = size + frontRoom;
    if (wanted >= kSmallest && wanted <= kLargest) {
        // The smallest kept buffer that holds it.
        QByteArray *best = nullptr;
        for (QByteArray &kept : t_kept.buffers) {
            if (!kept.isNull() && kept.capacity() >= wanted && (!best || kept.capacity() < best->capacity()))
                best = &kept;
        }
        if (best) {
            QByteArray buffer = std::exchange(*best, {});
            buffer.resize(wanted);
            if (frontRoom > 0)
                buffer.remove(0, frontRoom); // moves the start: no copy
            return buffer;
        }
    }
    QByteArray buffer(wanted, Qt::Uninitialized);
    if (frontRoom > 0)
        buffer.remove(0, frontRoom);
    return buffer;
}

void give(QByteArray buffer)
{
    if (buffer.isNull() || !buffer.isDetached())
        return;
    const qsizetype capacity = buffer.capacity();
    if (capacity < kSmallest || capacity > kLargest)
        return;
    // Its whole allocation again, including what was cut off its front.
    buffer.truncate(0);
    auto &data = buffer.data_ptr();
    data.setBegin(data.data() - data.freeSpaceAtBegin());
    // Into a free place, or in place of the smallest kept buffer.
    QByteArray *slot = nullptr;
    for (QByteArray &kept : t_kept.buffers) {
        if (kept.isNull()) {
            slot = &kept;
            break;
        }
        if (kept.capacity() < capacity && (!slot || kept.capacity() < slot->capacity()))
            slot = &kept;
    }
    if (slot)
        *slot = std::move(buffer);
}

void clear()
{
    t_kept = {};
}

} // namespace halvery::BufferPool
