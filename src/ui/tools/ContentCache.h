#pragma once

// A small thread-safe memo of derived display values (result layouts, input lines,
// listings, detail blocks, file paths, styled diff lines, exit codes ...). Each use is one
// process-wide instance shared by the GUI thread and the chat list's background row
// preparation.
//
// The mutex is held only around the map: a miss computes the value outside it, then stores
// it. When a store finds `limit` entries already held, the whole map is emptied first (no
// recency, no partial eviction), so the cache holds between 1 and `limit` entries once used.
// Two threads missing the same key both compute; the later store wins, which is harmless
// because values are pure functions of their keys.
//
// std::mutex rather than QMutex so that ThreadSanitizer sees the locking.

#include <QtCore/QHash>

#include <mutex>
#include <optional>
#include <utility>

namespace halvery {

template <typename Key, typename Value> class ContentCache
{
public:
    static constexpr qsizetype kLimit = 4000;

    explicit ContentCache(qsizetype limit = kLimit)
        : m_limit(limit)
    {
    }
    ContentCache(const ContentCache &) = delete;
    ContentCache &operator=(const ContentCache &) = delete;

    // The stored value of `key`, or compute() stored under it.
    template <typename Compute> [[nodiscard]] Value value(const Key &key, Compute &&compute)
    {
        if (std::optional<Value> hit = cachedValue(key))
            return std::move(*hit);
        Value computed = std::forward<Compute>(compute)();
        store(key, computed, true);
        return computed;
    }

    // Looks up without computing or storing.
    [[nodiscard]] std::optional<Value> cachedValue(const Key &key) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend())
            return std::nullopt;
        return *it;
    }

    // Stores `value` unless another caller stored `key` meanwhile; returns what the cache
    // now holds for `key` (the first store wins).
    [[nodiscard]] Value insertIfAbsent(const Key &key, Value value)
    {
        if (std::optional<Value> held = cachedValue(key))
            return std::move(*held);
        return store(key, std::move(value), false);
    }

    [[nodiscard]] qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }
    [[nodiscard]] qsizetype limit() const { return m_limit; }

private:
    Value store(const Key &key, Value value, bool replace)
    {
        QHash<Key, Value> dropped; // destroyed after the lock is released
        std::lock_guard lock(m_mutex);
        if (!replace) {
            const auto it = m_entries.constFind(key);
            if (it != m_entries.cend())
                return *it;
        }
        if (m_entries.size() >= m_limit && !m_entries.contains(key)) {
            dropped.swap(m_entries);
            m_entries.reserve(m_limit);
        }
        m_entries.insert(key, value);
        return value;
    }

    const qsizetype m_limit;
    mutable std::mutex m_mutex;
    QHash<Key, Value> m_entries;
};

} // namespace halvery
