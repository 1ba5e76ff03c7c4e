/*
 * Maps a row key to its last stored height, together with the entry it was measured for and a tick
 * from one growing counter. Storing and hitting a record give it a new tick, and evict() drops the
 * lowest ticks once the map outgrows its capacity.
 */
#include "ui/chat/list/ChatRowHeightCache.h"

#include <algorithm>

namespace halvery {

ChatRowHeightCache &ChatRowHeightCache::shared()
{
    static ChatRowHeightCache instance;
    return instance;
}

std::optional<double> ChatRowHeightCache::height(const ChatRowHeightKey &key, const ChatListEntry &entry)
{
    const auto found = m_storage.find(key);
    // A record for another entry stays in the map, where lastMeasured() can still read it.
    if (found == m_storage.end() || !(found->entry == entry))
        return std::nullopt;
    found->tick = ++m_tick;
    return found->height;
}

std::optional<ChatRowHeightCache::Measured> ChatRowHeightCache::lastMeasured(const ChatRowHeightKey &key) const
{
    const auto found = m_storage.constFind(key);
    if (found == m_storage.cend())
        return std::nullopt;
    return Measured { found->height, found->entry };
}

void ChatRowHeightCache::store(double height, const ChatRowHeightKey &key, const ChatListEntry &entry)
{
    m_storage.insert(key, Stored { entry, height, ++m_tick });
    if (m_storage.size() > kCapacity)
        evict();
}

void ChatRowHeightCache::clear()
{
    m_storage.clear();
}

void ChatRowHeightCache::evict()
{
    if (m_storage.size() <= kTrimmedCount)
        return;
    // Ticks are unique: the record at the cut's tick and all newer stay.
    QList<qint64> ticks;
    ticks.reserve(m_storage.size());
    for (const Stored &stored : std::as_const(m_storage))
        ticks.append(stored.tick);
    // With 6001 records, 601 go: the tick at index 601 in sorted order is the oldest kept, so 5400
    // stay.
    const qsizetype removed = m_storage.size() - kTrimmedCount;
    std::nth_element(ticks.begin(), ticks.begin() + removed, ticks.end());
    const qint64 oldestKept = ticks.at(removed);
    for (auto it = m_storage.begin(); it != m_storage.end();) {
        if (it->tick < oldestKept)
            it = m_storage.erase(it);
        else
            ++it;
    }
}

} // namespace halvery
