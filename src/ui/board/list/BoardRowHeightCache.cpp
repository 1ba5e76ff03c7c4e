/*
 * Remembers measured row heights by layout key and hands one back only while the row's content is
 * the same. Each store or hit stamps the record with a rising tick, and eviction drops the lowest
 * ticks. Estimates wait in a second hash until a measurement settles them.
 */
#include "ui/board/list/BoardRowHeightCache.h"

#include <algorithm>
#include <cmath>

namespace halvery {

BoardRowHeightCache &BoardRowHeightCache::shared()
{
    static BoardRowHeightCache cache;
    return cache;
}

std::optional<double> BoardRowHeightCache::height(const BoardRowHeightKey &key, const BoardListEntry &entry)
{
    const auto found = m_storage.find(key);
    if (found == m_storage.end() || !found->entry.sameContent(entry))
        return std::nullopt;
    found->tick = ++m_tick;
    return found->height;
}

void BoardRowHeightCache::store(double height, const BoardRowHeightKey &key, const BoardListEntry &entry)
{
    const auto estimate = m_estimates.constFind(key);
    if (estimate != m_estimates.cend()) {
        // Differences up to half a pixel are not counted: an estimate of 40 measured as 40.4
        // passes, one measured as 41 is a correction.
        if (std::abs(estimate.value() - height) > 0.5)
            ++m_corrections;
        m_estimates.erase(estimate);
    }
    m_storage.insert(key, Stored { entry, height, ++m_tick });
    if (m_storage.size() > kCapacity)
        evict();
}

void BoardRowHeightCache::noteEstimate(const BoardRowHeightKey &key, double estimate)
{
    // Updating a known key adds nothing, so only a new key can empty a full hash.
    if (m_estimates.size() >= kEstimateCapacity && !m_estimates.contains(key))
        m_estimates.clear();
    m_estimates.insert(key, estimate);
}

void BoardRowHeightCache::evict()
{
    if (m_storage.size() <= kTrimmedCount)
        return;
    QList<std::pair<qint64, BoardRowHeightKey>> byTick;
    byTick.reserve(m_storage.size());
    for (auto it = m_storage.cbegin(); it != m_storage.cend(); ++it)
        byTick.append({ it->tick, it.key() });
    // At 2001 records 201 go, which leaves room for 200 more before the next eviction. The record
    // just stored has the highest tick and stays.
    const qsizetype dropped = m_storage.size() - kTrimmedCount;
    std::nth_element(byTick.begin(), byTick.begin() + dropped, byTick.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < dropped; ++i)
        m_storage.remove(byTick.at(i).second);
}

void BoardRowHeightCache::clear()
{
    m_storage.clear();
    m_estimates.clear();
    m_tick = 0;
    m_corrections = 0;
}

} // namespace halvery
