#include "store/sidebar/SessionRowTextCache.h"

#include <cmath>

namespace halvery {

const SessionRowText &SessionRowTextCache::text(const SessionInfo &info, bool hasBoardUpdate, double nowMs)
{
    const auto minute = qint64(std::floor(nowMs / 60'000.0));
    auto it = m_entries.find(info.id);
    if (it != m_entries.end() && it->minute == minute && it->hasBoardUpdate == hasBoardUpdate && it->info == info)
        return it->text;
    ++m_recomputeCount;
    Entry entry { info, hasBoardUpdate, minute, SessionRowText(info, hasBoardUpdate, nowMs) };
    if (it != m_entries.end()) {
        *it = std::move(entry);
        return it->text;
    }
    return m_entries.insert(info.id, std::move(entry))->text;
}

void SessionRowTextCache::retain(const QSet<QString> &ids)
{
    m_entries.removeIf([&](const auto &entry) { return !ids.contains(entry.key()); });
}

} // namespace halvery
