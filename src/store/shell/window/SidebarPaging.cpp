/*
 * Keeps row counts per server and scope key plus one focused stop, and emits changed() when a call
 * alters them. A list without a stored count reads as 5, so going back to the default means
 * removing its entry. perform() turns an activated line into these calls and, for hiding, a toggle
 * in the fold store.
 */
#include "store/shell/window/SidebarPaging.h"

#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarFoldStore.h"

namespace halvery {

qint64 SidebarPaging::shownCount(const QString &server, const SidebarFoldScope &scope) const
{
    const auto it = m_shown.constFind(server);
    return it == m_shown.cend() ? kDefaultShown : it->value(scope.key(), kDefaultShown);
}

void SidebarPaging::showMore(const QString &server, const SidebarFoldScope &scope)
{
    // With nothing stored, repeated calls give 15, then 25, because the first step starts from the
    // default of 5.
    const qint64 next = shownCount(server, scope) + kShowMoreStep;
    m_shown[server].insert(scope.key(), next);
    Q_EMIT changed();
}

void SidebarPaging::reset(const QString &server, const SidebarFoldScope &scope)
{
    const QString key = scope.key();
    bool didChange = false;
    if (auto it = m_shown.find(server); it != m_shown.end())
        didChange = it->remove(key) > 0;
    // clearFocusIfLine() emits nothing itself, so the focus is compared before and after, and one
    // changed() covers both effects.
    const std::optional<SidebarStop> before = m_focusedStop;
    clearFocusIfLine(server, key);
    if (didChange || before != m_focusedStop)
        Q_EMIT changed();
}

void SidebarPaging::prune(const QString &server, const QSet<QString> &keeping)
{
    auto it = m_shown.find(server);
    if (it == m_shown.end())
        return;
    bool didChange = false;
    for (auto c = it->begin(); c != it->end();) {
        if (keeping.contains(c.key())) {
            ++c;
            continue;
        }
        // Has to run before the erase, because c.key() refers into the entry that goes away.
        clearFocusIfLine(server, c.key());
        c = it->erase(c);
        didChange = true;
    }
    if (didChange)
        Q_EMIT changed();
}

void SidebarPaging::setFocusedStop(const std::optional<SidebarStop> &stop)
{
    if (m_focusedStop == stop)
        return;
    m_focusedStop = stop;
    Q_EMIT changed();
}

void SidebarPaging::clearFocusIfLine(const QString &server, const QString &scopeKey)
{
    if (m_focusedStop && m_focusedStop->is(SidebarStop::Kind::line) && m_focusedStop->server == server
        && m_focusedStop->scope.key() == scopeKey)
        m_focusedStop.reset();
}

void SidebarPaging::perform(const SidebarLineRef &line, SidebarPaging &paging, SidebarFoldStore &folds,
    bool isFirstServer, bool animationsEnabled)
{
    paging.setFocusedStop(std::nullopt);
    if (line.kind == SidebarLineRef::Kind::showMore) {
        paging.showMore(line.server, line.scope);
        return;
    }
    const bool isArchived = line.scope.kind == SidebarFoldScope::Kind::Archived;
    // Any kind other than Archived takes the routine prefix, and toggles without animation.
    const QString key
        = (isArchived ? SidebarCollapse::kOpenArchived : SidebarCollapse::kOpenRoutine) + line.scope.value;
    folds.toggle(SidebarCollapse::scoped(key, line.server, isFirstServer), isArchived && animationsEnabled);
    paging.reset(line.server, line.scope);
}

} // namespace halvery
