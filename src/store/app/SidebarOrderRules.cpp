/*
 * Computes new sidebar orders from the lists passed in and keeps no state between calls. Sets
 * answer the membership tests while the lists are walked in sequence, so the order of a resulting
 * list comes from its inputs and not from hashing. An id that cannot be found leaves a move
 * without effect, and the caller is not told.
 */
#include "store/app/SidebarOrderRules.h"

#include <QtCore/QSet>

#include <algorithm>

namespace halvery::SidebarOrderRules {

SidebarOrder settingPin(SidebarOrder order, bool pinned, const QString &id, const QString &cwd)
{
    if (pinned) {
        if (!order.pinned.contains(id))
            order.pinned.append(id);
        return order;
    }
    if (!order.pinned.contains(id))
        return order;
    order.pinned.removeAll(id);
    // A folder without an entry gives an empty list here, and the insert below then creates the
    // entry. Removing the id before prepending it keeps it from appearing twice.
    QStringList folder = order.sessions.value(cwd);
    folder.removeAll(id);
    folder.prepend(id);
    order.sessions.insert(cwd, folder);
    return order;
}

QStringList arranged(const QStringList &ids, const QStringList &stored, bool newFirst)
{
    if (stored.isEmpty())
        return ids;
    const QSet<QString> shown(ids.cbegin(), ids.cend());
    const QSet<QString> named(stored.cbegin(), stored.cend());
    QStringList known;
    QSet<QString> taken;
    for (const QString &id : stored) {
        if (shown.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            known.append(id);
        }
    }
    // Testing against the whole stored list puts an id in one group only. With ids a, b, c and
    // stored c, x, a the result is b, c, a when newFirst is set, and c, a, b otherwise.
    QStringList fresh;
    for (const QString &id : ids) {
        if (!named.contains(id))
            fresh.append(id);
    }
    return newFirst ? fresh + known : known + fresh;
}

QStringList covered(const QStringList &folders, const QStringList &listed)
{
    const QSet<QString> wanted(listed.cbegin(), listed.cend());
    QSet<QString> taken;
    QStringList out;
    for (const QString &path : folders) {
        if (wanted.contains(path) && !taken.contains(path)) {
            taken.insert(path);
            out.append(path);
        }
    }
    for (const QString &path : listed) {
        if (!taken.contains(path)) {
            taken.insert(path);
            out.append(path);
        }
    }
    return out;
}

QStringList moved(const QString &id, const QString &target, QStringList list)
{
    if (id == target)
        return list;
    const qsizetype from = list.indexOf(id);
    const qsizetype to = list.indexOf(target);
    if (from < 0 || to < 0)
        return list;
    list.removeAt(from);
    // The target's index from before the removal is used unchanged: in a, b, c, moving a onto c
    // inserts at 2 and gives b, c, a, while c onto a gives c, a, b.
    list.insert(to, id);
    return list;
}

QStringList movedToIndex(const QString &id, qsizetype index, QStringList list)
{
    const qsizetype from = list.indexOf(id);
    if (from < 0)
        return list;
    list.removeAt(from);
    // The removal shifts later places down by one, so moving a to 2 in a, b, c inserts at 1 and
    // gives b, a, c.
    if (from < index)
        --index;
    index = std::clamp<qsizetype>(index, 0, list.size());
    list.insert(index, id);
    return list;
}

bool movesDown(const QString &id, const QString &target, const QStringList &list)
{
    const qsizetype from = list.indexOf(id);
    const qsizetype to = list.indexOf(target);
    return from >= 0 && to >= 0 && from < to;
}

QHash<QString, QStringList> pruned(
    const QHash<QString, QStringList> &sessions, const QHash<QString, QStringList> &liveSessions)
{
    QHash<QString, QStringList> out;
    for (auto it = liveSessions.cbegin(); it != liveSessions.cend(); ++it) {
        const auto stored = sessions.constFind(it.key());
        if (stored == sessions.cend())
            continue;
        const QSet<QString> live(it->cbegin(), it->cend());
        QStringList kept;
        for (const QString &id : *stored) {
            if (live.contains(id))
                kept.append(id);
        }
        if (!kept.isEmpty())
            out.insert(it.key(), kept);
    }
    return out;
}

} // namespace halvery::SidebarOrderRules
