/*
 * Remembers, per session, which files are open and in which mode, and keeps a small cache of
 * computed diffs. The setters return early when nothing stored would change, so changed() marks a
 * real change. diffResults() works apart from the sessions: it looks up path and parts, computes
 * on a miss and makes room before storing.
 */
#include "ui/board/ChangedFileDiffs.h"

namespace halvery {

namespace ChangedFileDiffModes {

QString rawValue(ChangedFileDiffMode mode)
{
    return mode == ChangedFileDiffMode::rendered ? QStringLiteral("rendered") : QStringLiteral("diff");
}

QString title(ChangedFileDiffMode mode)
{
    return mode == ChangedFileDiffMode::rendered ? QStringLiteral("Rendered") : QStringLiteral("Diff");
}

} // namespace ChangedFileDiffModes

ChangedFileDiffs::ChangedFileDiffs(QObject *parent)
    : QObject(parent)
{
}

ChangedFileDiffs &ChangedFileDiffs::shared()
{
    // Created on the first call and never deleted, so a pointer to it stays valid to the end of
    // the run.
    static ChangedFileDiffs *instance = new ChangedFileDiffs;
    return *instance;
}

bool ChangedFileDiffs::isOpen(const QString &session, const QString &key) const
{
    const auto it = m_openKeysBySession.constFind(session);
    return it != m_openKeysBySession.cend() && it->contains(key);
}

void ChangedFileDiffs::setOpen(bool isOpen, const QString &session, const QString &key)
{
    if (isOpen) {
        QSet<QString> &keys = m_openKeysBySession[session];
        if (keys.contains(key))
            return;
        keys.insert(key);
    } else {
        // An emptied set stays as an empty entry.
        const auto it = m_openKeysBySession.find(session);
        // A key that was not open ends here, so closing twice signals once.
        if (it == m_openKeysBySession.end() || !it->remove(key))
            return;
    }
    Q_EMIT changed();
}

ChangedFileDiffMode ChangedFileDiffs::mode(const QString &session, const QString &key) const
{
    return m_modesBySession.value(session).value(key, ChangedFileDiffMode::diff);
}

void ChangedFileDiffs::setMode(ChangedFileDiffMode mode, const QString &session, const QString &key)
{
    QHash<QString, ChangedFileDiffMode> &modes = m_modesBySession[session];
    const auto it = modes.constFind(key);
    if (it != modes.cend() && *it == mode)
        return;
    modes.insert(key, mode);
    Q_EMIT changed();
}

QList<EditDiff::Result> ChangedFileDiffs::diffResults(const QString &path, const QList<QStringList> &parts)
{
    CacheKey key { path, parts };
    if (const auto it = m_results.constFind(key); it != m_results.cend())
        return *it;
    QList<EditDiff::Result> results;
    // A single part skips the merge; parts that give no merged items fall back to one result each.
    std::optional<QList<EditDiff::SavedItem>> merged = parts.size() > 1 ? EditDiff::mergedItems(parts) : std::nullopt;
    if (merged)
        results = { EditDiff::resultFromItems(*merged) };
    else
        results = EditDiff::resultsFromSavedParts(parts);
    // Only a miss gets here, so m_cacheOrder names each cached key once. With 32 stored, the next
    // file drops the first; a hit does not renew a key's place.
    if (m_cacheOrder.size() >= kResultLimit)
        m_results.remove(m_cacheOrder.takeFirst());
    m_results.insert(key, results);
    // Moved last, as the insert above still reads the key.
    m_cacheOrder.append(std::move(key));
    return results;
}

bool ChangedFileDiffs::hasResults(const QString &path, const QList<QStringList> &parts) const
{
    return m_results.contains(CacheKey { path, parts });
}

bool ChangedFileDiffs::isMarkdown(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".md")) || lower.endsWith(QLatin1String(".markdown"));
}

} // namespace halvery
