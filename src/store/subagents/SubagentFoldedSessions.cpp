/*
 * Holds the folded session ids in memory, loaded once in the constructor. Each real change writes
 * the whole set back and then emits changed(), so listeners run after the store step. Without
 * preferences the set lives in memory only.
 */
#include "store/subagents/SubagentFoldedSessions.h"

#include "store/prefs/Preferences.h"

#include <algorithm>

namespace halvery {

SubagentFoldedSessions::SubagentFoldedSessions(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    if (preferences) {
        const QStringList stored = preferences->stringListValue(kKey).value_or(QStringList {});
        m_ids = QSet<QString>(stored.cbegin(), stored.cend());
    }
}

void SubagentFoldedSessions::setFolded(const QString &id, bool folded)
{
    if (id.isEmpty() || folded == m_ids.contains(id))
        return;
    if (folded)
        m_ids.insert(id);
    else
        m_ids.remove(id);
    store();
    Q_EMIT changed();
}

void SubagentFoldedSessions::prune(const QSet<QString> &known)
{
    // Without this check an empty set would erase every fold, in memory and in the preferences.
    if (known.isEmpty())
        return;
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_ids))
        if (known.contains(id))
            kept.insert(id);
    if (kept == m_ids)
        return;
    m_ids = std::move(kept);
    store();
    Q_EMIT changed();
}

void SubagentFoldedSessions::store()
{
    if (!m_preferences)
        return;
    // A QSet has no fixed iteration order; sorting gives equal sets the same stored list.
    QStringList sorted(m_ids.cbegin(), m_ids.cend());
    std::sort(sorted.begin(), sorted.end());
    m_preferences->setValue(kKey, sorted);
}

} // namespace halvery
