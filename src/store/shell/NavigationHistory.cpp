/*
 * Keeps a linear history with a cursor: record() adds at the cursor and cuts off what lay ahead,
 * and step() moves it. Entries whose session no longer exists are dropped only when step() meets
 * them, so canStep() has to look past them.
 */
#include "store/shell/NavigationHistory.h"

namespace halvery {

void NavigationHistory::record(const NavigationEntry &entry)
{
    if (isRestoring)
        return;
    if (m_currentIndex && m_entries.at(*m_currentIndex) == entry)
        return;
    // With A, B, C and B current, recording D leaves A, B, D.
    if (m_currentIndex)
        m_entries.resize(*m_currentIndex + 1);
    m_entries.append(entry);
    // Trimming comes before the index is set: a 101st entry pushes out the oldest and the index
    // becomes 99.
    if (m_entries.size() > kLimit)
        m_entries.remove(0, m_entries.size() - kLimit);
    m_currentIndex = m_entries.size() - 1;
}

std::optional<NavigationEntry> NavigationHistory::step(
    NavigationDirection direction, const std::function<bool(const SessionKey &)> &exists)
{
    if (!m_currentIndex)
        return std::nullopt;
    qsizetype index = *m_currentIndex;
    if (direction == NavigationDirection::forward) {
        while (index + 1 < m_entries.size()) {
            const NavigationEntry candidate = m_entries.at(index + 1);
            if (exists(candidate.key)) {
                m_currentIndex = index + 1;
                return candidate;
            }
            // The current entry lies before the removed one, so its index stays valid.
            m_entries.removeAt(index + 1);
        }
        return std::nullopt;
    }
    while (index > 0) {
        const NavigationEntry candidate = m_entries.at(index - 1);
        if (exists(candidate.key)) {
            m_currentIndex = index - 1;
            return candidate;
        }
        // The removed entry lay before the current one.
        m_entries.removeAt(index - 1);
        // Removal shifted the current entry down by one, so its index must follow even if no
        // earlier entry passes.
        --index;
        m_currentIndex = index;
    }
    return std::nullopt;
}

bool NavigationHistory::canStep(
    NavigationDirection direction, const std::function<bool(const SessionKey &)> &exists) const
{
    if (!m_currentIndex)
        return false;
    const qsizetype delta = direction == NavigationDirection::forward ? 1 : -1;
    for (qsizetype i = *m_currentIndex + delta; i >= 0 && i < m_entries.size(); i += delta) {
        if (exists(m_entries.at(i).key))
            return true;
    }
    return false;
}

} // namespace halvery
