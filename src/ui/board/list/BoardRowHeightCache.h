#pragma once

// Measured board row heights, valid only while the row shows the same
// content; bounded, the least recently stored or read leave first. Also the
// estimates handed out for rows not measured yet, to count how often a
// measurement corrected one. GUI thread only.

#include "store/board/BoardListEntry.h"
#include "ui/board/list/BoardRowHeightKey.h"

#include <QtCore/QHash>

#include <optional>

namespace halvery {

class BoardRowHeightCache
{
public:
    static constexpr qsizetype kCapacity = 2000;
    static constexpr qsizetype kTrimmedCount = 1800;
    // Noted estimates past this many are dropped together.
    static constexpr qsizetype kEstimateCapacity = 2000;

    [[nodiscard]] static BoardRowHeightCache &shared();

    // The stored height when the stored entry shows the same content; a hit
    // refreshes the record. Other content is a miss that leaves the record.
    [[nodiscard]] std::optional<double> height(const BoardRowHeightKey &key, const BoardListEntry &entry);
    void store(double height, const BoardRowHeightKey &key, const BoardListEntry &entry);
    // Records the estimate answered for a key with no measured height.
    void noteEstimate(const BoardRowHeightKey &key, double estimate);

    [[nodiscard]] const QHash<BoardRowHeightKey, double> &estimates() const { return m_estimates; }
    [[nodiscard]] qint64 corrections() const { return m_corrections; }
    [[nodiscard]] qsizetype count() const { return m_storage.size(); }
    [[nodiscard]] bool contains(const BoardRowHeightKey &key) const { return m_storage.contains(key); }
    void clear();

private:
    struct Stored
    {
        BoardListEntry entry;
        double height = 0;
        qint64 tick = 0;
    };
    void evict();

    QHash<BoardRowHeightKey, Stored> m_storage;
    QHash<BoardRowHeightKey, double> m_estimates;
    qint64 m_tick = 0;
    qint64 m_corrections = 0;
};

} // namespace halvery
