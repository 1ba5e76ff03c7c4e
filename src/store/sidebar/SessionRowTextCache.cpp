#include "store/sidebar/SessionRowTextCache.h"

#include <cmath>

namespace halvery {

const SessionRowText &SessionRowTextCache::text(const SessionInfo &info, bool hasBoardUpdate, double nowMs)
{
    const auto minute = qint64(std::floor(nowMs / 60'000.0));
    auto it = m_entries.find(info.id);
    const bool same = it != m_entries.end() && it->hasBoardUpdate == hasBoardUpdate && it->info == info;
    if (same && it->minute == minute)
        return it->text;
    ++m_recomputeCount;
    if (same) {
        // A new minute for the same record: only the time-bound texts change.
        it->minute = minute;
        it->text.refreshTime(info, nowMs);
        return it->text;
    }
    Entry entry { info, hasBoardUpdate, minute, SessionRowText(info, hasBoardUpdate, nowMs) };
    if (it != m_entries.end()) {
        *it = std::move(entry);
        return it->text;
    }
    return m_entries.emplace(info.id, std::move(entry))->text;
}

qsizetype SessionRowTextCache::lineCount(const SessionInfo &info) const
{
    const auto it = m_entries.constFind(info.id);
    if (it != m_entries.cend() && it->info == info)
        return it->text.lines.size();
    return SessionRow::lineTexts(info).size();
}

void SessionRowTextCache::retain(const QSet<QString> &ids)
{
    m_entries.removeIf([&](const auto &entry) { return !ids.contains(entry.key()); });
    // Room for the whole list at once: a first list of hundreds of sessions
    // would otherwise grow the table step by step.
    m_entries.reserve(ids.size());
}

} // namespace halvery
