#pragma once

// One sidebar list's cache of session row texts: a session's texts are
// recomputed only when its record, its board-update flag or the wall-clock
// minute changed, however often the list repaints. `recomputeCount` counts
// the misses. Sessions the list no longer shows are dropped with `retain`.
// GUI thread only.

#include "store/sidebar/SessionRowText.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace halvery {

class SessionRowTextCache
{
public:
    [[nodiscard]] const SessionRowText &text(const SessionInfo &info, bool hasBoardUpdate, double nowMs);
    // How many lines the row shows under its title, as text(...).lines would
    // tell, without computing (or caching) the texts of a row not yet shown:
    // a list's layout asks for every row, its paint only for the visible ones.
    [[nodiscard]] qsizetype lineCount(const SessionInfo &info) const;
    // Forgets every session whose id is not in `ids` (the store's list) and
    // makes room for all of them.
    void retain(const QSet<QString> &ids);

    [[nodiscard]] qint64 recomputeCount() const { return m_recomputeCount; }
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        SessionInfo info;
        bool hasBoardUpdate = false;
        qint64 minute = 0;
        SessionRowText text;
    };
    QHash<QString, Entry> m_entries;
    qint64 m_recomputeCount = 0;
};

} // namespace halvery
