#pragma once

// A window's find: whether the bar is shown, the query, the match landed on,
// the pane searched (the only pane shown, else the one last worked in), where
// keyboard focus returns when the bar closes, and the one-shot requests the
// views act on (focus the field, land a promised target, scroll to a match,
// open a subagent run). It searches the window's selected session through
// FindSearch; landing opens what hides a match and asks the pane to scroll.

#include "store/find/FindHits.h"
#include "store/find/FindTypes.h"
#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace halvery {

class AppStore;
class ShellState;

// Where focus returns when the bar is dismissed.
enum class FindFocusOrigin { sessionList, subagents, composer };

// Asks the pane view of one session to bring a find anchor into view; a view
// performs a request once, when its sequence is above handledScrollSequence().
struct FindScrollRequest
{
    qint64 sequence = 0;
    QString sessionID;
    FindPane pane = FindPane::chat;
    std::optional<QString> anchor;
    std::optional<QString> row; // the first item of the chat row that holds the anchor
    bool operator==(const FindScrollRequest &) const = default;
};

// Asks the window to open the run panel of a subagent run.
struct FindSubagentReveal
{
    qint64 sequence = 0;
    QString sessionID;
    QString useID;
    bool operator==(const FindSubagentReveal &) const = default;
};

class FindBarState : public QObject
{
    Q_OBJECT
public:
    explicit FindBarState(ShellState *window, QObject *parent = nullptr);

    [[nodiscard]] ShellState *window() const { return m_window; }

    // ------------------------------------------------------------ observed
    [[nodiscard]] bool isShown() const { return m_isShown; }
    void setShown(bool shown) { assign(m_isShown, shown); }
    [[nodiscard]] FindFocusOrigin focusOrigin() const { return m_focusOrigin; }
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query) { assign(m_query, query); }
    [[nodiscard]] const std::optional<FindMatchID> &current() const { return m_current; }
    void setCurrent(const std::optional<FindMatchID> &current) { assign(m_current, current); }
    [[nodiscard]] qint64 focusRequest() const { return m_focusRequest; }
    [[nodiscard]] qint64 landRequest() const { return m_landRequest; }
    [[nodiscard]] const std::optional<FindScrollRequest> &scrollRequest() const { return m_scrollRequest; }
    void setScrollRequest(const std::optional<FindScrollRequest> &request) { assign(m_scrollRequest, request); }
    [[nodiscard]] const std::optional<FindSubagentReveal> &subagentReveal() const { return m_subagentReveal; }
    [[nodiscard]] qint64 handledScrollSequence() const { return m_handledScrollSequence; }
    void setHandledScrollSequence(qint64 sequence) { assign(m_handledScrollSequence, sequence); }
    // The panes on screen in the window (written by the session screen).
    [[nodiscard]] const QList<FindPane> &shownPanes() const { return m_shownPanes; }
    void setShownPanes(const QList<FindPane> &panes);
    [[nodiscard]] FindPane lastUsedPane() const { return m_lastUsedPane; }
    // The only pane shown, else the pane last worked in.
    [[nodiscard]] FindPane paneInUse() const;

    // ------------------------------------------------------------ operations
    // Shows the bar (recording where focus was when it was hidden) and asks its field
    // for focus.
    void open();
    // Opens on a query for a pane, promising to land in the chat item when given.
    void open(const QString &query, FindPane pane, const std::optional<QString> &preferredItemID);
    // Lands on the hit `delta` away from the current one, with wrap-around; shows the
    // bar. False without a selected session, a query or hits.
    bool step(int delta, AppStore *store);
    void close();
    // Closes and gives focus back where it was when the bar opened.
    void dismiss(AppStore *store);
    // Records the pane the user worked in; a change searches that pane.
    void usePane(FindPane pane);
    // The search while typing: lands on the first hit that shows without opening
    // anything, once per query.
    void queryChanged(AppStore *store);
    void applyPendingLanding(AppStore *store);
    void earlierRowsArrived(AppStore *store);
    // Forgets which query was landed, so the next search lands again.
    void forgetLanding() { m_landedQuery.reset(); }
    [[nodiscard]] bool isLoadingEarlier(AppStore *store) const;
    struct Position
    {
        FindHits hits;
        std::optional<qsizetype> currentIndex;
    };
    [[nodiscard]] Position position(AppStore *store);
    // The hit list the bar shows changed: a vanished current match is cleared.
    void contentChanged(const FindHits &hits, AppStore *store);

    // The selected session of the window, if any.
    [[nodiscard]] std::optional<QString> selectedSession() const;

Q_SIGNALS:
    void changed();

private:
    struct PendingTarget
    {
        QString sessionID;
        QString itemID;
        QString query;
    };

    template <class T> void assign(T &slot, const T &value)
    {
        if (slot == value)
            return;
        slot = value;
        Q_EMIT changed();
    }
    [[nodiscard]] FindFocusOrigin focusedZone() const;
    void paneInUseChanged();
    void restoreFocus(FindFocusOrigin origin, AppStore *store);
    bool applyPendingTarget(const FindHits &hits, const QString &sessionID, AppStore *store);
    void land(const FindHit &hit, AppStore *store, const QString &sessionID);
    [[nodiscard]] FindHits hitsFor(AppStore *store, const QString &sessionID) const;

    ShellState *m_window;
    bool m_isShown = false;
    FindFocusOrigin m_focusOrigin = FindFocusOrigin::composer;
    QString m_query;
    std::optional<FindMatchID> m_current;
    qint64 m_focusRequest = 0;
    qint64 m_landRequest = 0;
    std::optional<PendingTarget> m_pendingTarget;
    std::optional<FindScrollRequest> m_scrollRequest;
    std::optional<FindSubagentReveal> m_subagentReveal;
    qint64 m_handledScrollSequence = 0;
    QList<FindPane> m_shownPanes;
    FindPane m_lastUsedPane = FindPane::chat;
    std::optional<QString> m_landedQuery;
    std::optional<FindPane> m_searchedPane;
    QPointer<AppStore> m_searchStore;
};

} // namespace halvery
