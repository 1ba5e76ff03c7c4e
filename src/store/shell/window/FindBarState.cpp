/*
 * Runs a window's find bar: it decides which pane is searched, picks the current hit and asks the
 * views to reveal and scroll to it. Typing goes through queryChanged() and moving between hits
 * through step(); both end in land(), which opens what hides the hit and issues a scroll request.
 * The query last landed is remembered so that repeated notifications do not move the current hit,
 * and code that needs a new search clears it first. A pending target, set by opening on a
 * particular item, takes precedence until it is found, outdated or cancelled.
 */
#include "store/shell/window/FindBarState.h"

#include "net/Clock.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/find/FindIndex.h"
#include "store/find/FindSearch.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/SubagentStrip.h"

namespace halvery {

FindBarState::FindBarState(ShellState *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

std::optional<QString> FindBarState::selectedSession() const
{
    return m_window ? m_window->selectedID() : std::nullopt;
}

FindPane FindBarState::paneInUse() const
{
    // A single shown pane wins over the one last used; with none or several shown, the last used
    // one decides.
    return m_shownPanes.size() == 1 ? m_shownPanes.first() : m_lastUsedPane;
}

void FindBarState::setShownPanes(const QList<FindPane> &panes)
{
    if (m_shownPanes == panes)
        return;
    m_shownPanes = panes;
    Q_EMIT changed();
    paneInUseChanged();
}

FindFocusOrigin FindBarState::focusedZone() const
{
    if (!m_window)
        return FindFocusOrigin::composer;
    if (m_window->isSessionListFocused())
        return FindFocusOrigin::sessionList;
    if (m_window->subagents().isStripFocused())
        return FindFocusOrigin::subagents;
    return FindFocusOrigin::composer;
}

void FindBarState::open()
{
    // The origin is recorded only when the bar appears, so opening it again while shown does not
    // replace the place that dismiss() returns to.
    if (!m_isShown) {
        m_focusOrigin = focusedZone();
        m_isShown = true;
    }
    ++m_focusRequest;
    Q_EMIT changed();
}

void FindBarState::open(const QString &query, FindPane pane, const std::optional<QString> &preferredItemID)
{
    open();
    m_lastUsedPane = pane;
    // The session and query are stored with the item so that the target can be dropped once either
    // differs. Nothing is searched here; landing waits for queryChanged() or
    // applyPendingLanding().
    if (preferredItemID)
        m_pendingTarget = PendingTarget { selectedSession().value_or(QString()), *preferredItemID, query };
    else
        m_pendingTarget.reset();
    m_query = query;
    ++m_landRequest;
    Q_EMIT changed();
}

FindHits FindBarState::hitsFor(AppStore *store, const QString &sessionID) const
{
    if (!store)
        return {};
    return FindSearch::hits(*store, sessionID, m_query, paneInUse());
}

bool FindBarState::step(int delta, AppStore *store)
{
    m_searchStore = store;
    // An explicit step overrides an item still waiting to be landed on.
    m_pendingTarget.reset();
    const std::optional<QString> session = selectedSession();
    if (!session || m_query.isEmpty())
        return false;
    setShown(true);
    m_searchedPane = paneInUse();
    const FindHits hits = hitsFor(store, *session);
    const std::optional<qsizetype> index = FindNavigator::step(hits, m_current, delta);
    if (!index)
        return false;
    // Marks the query as landed, so a later queryChanged() with the same text does not move away
    // from the hit stepped to.
    m_landedQuery = m_query;
    land(hits.at(*index), store, *session);
    return true;
}

void FindBarState::usePane(FindPane pane)
{
    if (m_lastUsedPane == pane)
        return;
    m_lastUsedPane = pane;
    Q_EMIT changed();
    paneInUseChanged();
}

void FindBarState::paneInUseChanged()
{
    if (!m_isShown || !m_searchStore)
        return;
    // Compares with the pane last searched, so a change of shown panes that leaves the same pane
    // in use causes no new search. The landed query is cleared because the text itself is
    // unchanged and queryChanged() would return early.
    if (!m_searchedPane || *m_searchedPane != paneInUse()) {
        m_landedQuery.reset();
        queryChanged(m_searchStore.data());
    }
}

void FindBarState::queryChanged(AppStore *store)
{
    m_searchStore = store;
    if (m_landedQuery && *m_landedQuery == m_query)
        return;
    const std::optional<QString> session = selectedSession();
    if (!session)
        return;
    m_landedQuery = m_query;
    m_searchedPane = paneInUse();
    // Requests the chat's earlier rows, which may hold further hits. If nothing is current when
    // they arrive, earlierRowsArrived() searches again.
    if (store && !m_query.isEmpty() && paneInUse() == FindPane::chat && store->state(*session).earlierRows() > 0)
        store->loadAllEarlier(*session);
    const FindHits hits = hitsFor(store, *session);
    if (applyPendingTarget(hits, *session, store))
        return;
    if (const std::optional<qsizetype> index = FindNavigator::typingIndex(hits))
        land(hits.at(*index), store, *session);
    else
        setCurrent(std::nullopt);
}

// True tells the caller to choose no hit itself, either because the item was landed on or because
// it is still awaited. False lets the usual choice for typing go ahead, including when there are
// hits but not for the wanted item.
bool FindBarState::applyPendingTarget(const FindHits &hits, const QString &sessionID, AppStore *store)
{
    if (!m_pendingTarget)
        return false;
    if (m_pendingTarget->sessionID != sessionID || m_pendingTarget->query != m_query) {
        m_pendingTarget.reset();
        return false;
    }
    if (hits.isEmpty()) {
        // The session's chat may not be loaded yet: keep waiting for it.
        setCurrent(std::nullopt);
        return true;
    }
    const QString itemID = m_pendingTarget->itemID;
    m_pendingTarget.reset();
    if (const std::optional<qsizetype> index = hits.indexOfItem(itemID)) {
        land(hits.at(*index), store, sessionID);
        return true;
    }
    return false;
}

void FindBarState::applyPendingLanding(AppStore *store)
{
    if (!m_pendingTarget)
        return;
    m_landedQuery.reset();
    queryChanged(store);
}

void FindBarState::land(const FindHit &hit, AppStore *store, const QString &sessionID)
{
    setCurrent(hit.id);
    if (store) {
        SessionState &st = store->state(sessionID);
        for (const FindRevealStep &step : hit.reveal) {
            switch (step.kind) {
            case FindRevealStep::Kind::chatItem:
                if (!st.expandedChatItemIDs().contains(step.text))
                    st.setChatItemExpanded(step.text, true);
                break;
            case FindRevealStep::Kind::subagentPanel:
                // The growing sequence makes a repeated reveal of the same panel a different
                // value, so it is not taken for unchanged.
                assign(m_subagentReveal,
                    std::optional<FindSubagentReveal>(FindSubagentReveal {
                        m_subagentReveal ? m_subagentReveal->sequence + 1 : 1, sessionID, step.text }));
                break;
            case FindRevealStep::Kind::boardSection:
                if (st.collapsedSectionTitles().contains(step.text)) {
                    QSet<QString> titles = st.collapsedSectionTitles();
                    titles.remove(step.text);
                    st.setCollapsedSectionTitles(std::move(titles));
                }
                break;
            }
        }
    }
    // Numbers continue from the outstanding request, or from the last handled one: after 4 was
    // handled the next is 5, and another landing while 5 is outstanding gives 6. The request comes
    // after the reveals, so the hit is opened before scrolling is asked for.
    const qint64 sequence = (m_scrollRequest ? m_scrollRequest->sequence : m_handledScrollSequence) + 1;
    setScrollRequest(FindScrollRequest { sequence, sessionID, hit.pane, hit.anchor, hit.row });
}

void FindBarState::earlierRowsArrived(AppStore *store)
{
    // A hit that is already current is kept; late rows only help a search that found none.
    if (!m_isShown || m_current || m_query.isEmpty())
        return;
    m_landedQuery.reset();
    queryChanged(store);
}

bool FindBarState::isLoadingEarlier(AppStore *store) const
{
    const std::optional<QString> session = selectedSession();
    return store && !m_query.isEmpty() && paneInUse() == FindPane::chat && session
        && store->isLoadingAllEarlier(*session);
}

FindBarState::Position FindBarState::position(AppStore *store)
{
    // Remembering the store here lets paneInUseChanged() search again without being given one.
    m_searchStore = store;
    const std::optional<QString> session = selectedSession();
    if (!session)
        return {};
    Position out;
    out.hits = hitsFor(store, *session);
    if (m_current)
        out.currentIndex = out.hits.indexOf(*m_current);
    return out;
}

void FindBarState::contentChanged(const FindHits &hits, AppStore *store)
{
    if (m_pendingTarget) {
        applyPendingLanding(store);
        return;
    }
    // A current hit that vanished is cleared, and no other is chosen in its place.
    if (m_current && !hits.indexOf(*m_current))
        setCurrent(std::nullopt);
}

void FindBarState::close()
{
    // Evaluated before the fields are cleared. The query text is kept, while the landed query is
    // reset so that the same text can land again after reopening.
    const bool notify = m_isShown || m_current || m_scrollRequest;
    m_isShown = false;
    m_current.reset();
    m_scrollRequest.reset();
    m_landedQuery.reset();
    m_searchedPane.reset();
    m_pendingTarget.reset();
    if (notify)
        Q_EMIT changed();
}

void FindBarState::dismiss(AppStore *store)
{
    // Copied first, because close() emits changed() and a handler could open the bar again and
    // record another origin.
    const FindFocusOrigin origin = m_focusOrigin;
    close();
    restoreFocus(origin, store);
}

void FindBarState::restoreFocus(FindFocusOrigin origin, AppStore *store)
{
    switch (origin) {
    case FindFocusOrigin::sessionList:
        if (m_window)
            m_window->requestSessionListFocus();
        return;
    case FindFocusOrigin::subagents:
        if (store && m_window && m_window->selectedID()) {
            const QString id = *m_window->selectedID();
            const SubagentStripContent content = SubagentStrip::content(*store, id, store->clock().nowMs());
            // If the strip does not take the focus, or there is no session or store to fill it
            // from, the composer gets it instead.
            if (m_window->subagents().focusStrip(id, content))
                return;
        }
        [[fallthrough]];
    case FindFocusOrigin::composer:
        if (store && m_window && m_window->selectedID())
            SessionActions::focusComposer(*m_window->selectedID(), *store);
        return;
    }
}

} // namespace halvery
