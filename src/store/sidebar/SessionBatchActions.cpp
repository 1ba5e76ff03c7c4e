/*
 * Carries out row clicks and session commands on a window's selection, and runs the batch archive
 * and delete against the store. A click rewrites the window's shown session and picked set; a
 * command first narrows these to its targets and then hands them to a coroutine. The coroutines
 * share a set of ids kept on the store: a batch drops the ids already in it, adds its own before
 * the request and takes them out when the call returns. Store and window can go away at a
 * suspension, so both are checked again after it.
 */
#include "store/sidebar/SessionBatchActions.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QSet>

namespace halvery {

namespace A = SessionActions;

namespace {

// The store's ids in flight, as a child object so it goes with the store.
// Found by its name: it has no meta-object of its own to cast by.
class InFlight final : public QObject
{
public:
    static inline const QString kName = QStringLiteral("halvery.sessionBatchInFlight");

    explicit InFlight(QObject *parent)
        : QObject(parent)
    {
        setObjectName(kName);
    }
    QSet<QString> ids;

    static InFlight *of(const AppStore &store)
    {
        // Null until the first claim on this store. Direct children only, so an object of that
        // name deeper in the tree is not taken for this one.
        return dynamic_cast<InFlight *>(store.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly));
    }
    static InFlight &ensure(AppStore &store)
    {
        if (InFlight *existing = of(store))
            return *existing;
        return *new InFlight(&store);
    }
};

QStringList idsOf(const QList<SessionInfo> &sessions)
{
    QStringList ids;
    ids.reserve(sessions.size());
    for (const SessionInfo &s : sessions)
        ids.append(s.id);
    return ids;
}

} // namespace

namespace SessionBatchInFlight {

QList<SessionInfo> unclaimed(const AppStore &store, const QList<SessionInfo> &sessions)
{
    const InFlight *flight = InFlight::of(store);
    if (!flight)
        return sessions;
    QList<SessionInfo> out;
    for (const SessionInfo &s : sessions) {
        if (!flight->ids.contains(s.id))
            out.append(s);
    }
    return out;
}

void claim(AppStore &store, const QList<SessionInfo> &sessions)
{
    InFlight &flight = InFlight::ensure(store);
    for (const SessionInfo &s : sessions)
        flight.ids.insert(s.id);
}

void release(AppStore *store, const QList<SessionInfo> &sessions)
{
    // Takes a pointer because the store may have been destroyed while the batch was suspended; its
    // set went with it, so nothing is left to undo.
    if (!store)
        return;
    if (InFlight *flight = InFlight::of(*store)) {
        for (const SessionInfo &s : sessions)
            flight->ids.remove(s.id);
    }
}

bool contains(const AppStore &store, const QString &id)
{
    const InFlight *flight = InFlight::of(store);
    return flight && flight->ids.contains(id);
}

} // namespace SessionBatchInFlight

SidebarClickKind sidebarClickKind(Qt::KeyboardModifiers modifiers)
{
    // The tests run in order of precedence: Ctrl+Shift gives toggle, and Alt with either gives
    // openWindow. Other modifiers, such as the keypad's, count as a plain click.
    if (modifiers & Qt::AltModifier)
        return SidebarClickKind::openWindow;
    if (modifiers & Qt::ControlModifier)
        return SidebarClickKind::toggle;
    if (modifiers & Qt::ShiftModifier)
        return SidebarClickKind::extend;
    return SidebarClickKind::select;
}

void clickSidebarRow(
    const SessionKey &key, SidebarClickKind kind, AppStore &store, ShellState &shell, const QStringList &order)
{
    switch (kind) {
    case SidebarClickKind::select:
        store.select(key.session, shell);
        return;
    case SidebarClickKind::openWindow:
        // A session that already has a window is never opened a second time, even when that window
        // has no bringToFront to call.
        if (ShellState *showing = store.windows().window(key)) {
            if (showing->bringToFront)
                showing->bringToFront();
        } else if (store.windows().openWindowAction) {
            store.windows().openWindowAction(key);
        }
        return;
    case SidebarClickKind::toggle:
    case SidebarClickKind::extend:
        break;
    }
    SessionSelection sel = shell.sessionSelection();
    // The shown session has to be in the picked set before the click is applied; a set that lacks
    // it is stale and starts again from that session.
    if (const std::optional<SessionKey> shown = shell.selectedKey(); shown && !sel.holds(*shown))
        sel.collapse(*shown);
    if (kind == SidebarClickKind::toggle)
        sel.toggle(key);
    else
        sel.extend(key, order);
    // The window shows the clicked session if it is still picked, else the last one picked, else
    // nothing. Ctrl-clicking B out of A, B, C therefore shows C.
    std::optional<QString> show;
    if (sel.holds(key))
        show = key.session;
    else if (!sel.ids.isEmpty())
        show = sel.ids.last();
    // The picked set is written after select(), so it stands whatever select() does to the
    // window's selection.
    store.select(show, shell);
    shell.setSessionSelection(sel);
}

QList<SessionInfo> batchTargets(const SessionMenuEntry &entry, const AppStore &store, const ShellState &shell,
    const std::optional<SessionInfo> &clicked)
{
    QList<SessionInfo> targets;
    for (const SessionKey &key : shell.pickedKeys()) {
        // Session ids are looked up in this store, so keys of another server must not reach the
        // lookup.
        if (key.server != store.entryID())
            continue;
        if (std::optional<SessionInfo> s = store.session(key.session))
            targets.append(*s);
    }
    if (clicked) {
        // With A and B picked, a click on A acts on both, while a click on C acts on C alone and
        // leaves the picked set as it is.
        const bool among
            = std::any_of(targets.cbegin(), targets.cend(), [&](const SessionInfo &s) { return s.id == clicked->id; });
        if (!among)
            targets = { *clicked };
    }
    // Filtering comes last, so the result can be a part of the picked sessions, or empty.
    targets.removeIf([&](const SessionInfo &s) { return !entry.isEnabled(s, store.isReadOnly()); });
    return targets;
}

QCoro::Task<void> archiveSessions(QList<SessionInfo> sessions, QPointer<AppStore> store, QPointer<ShellState> shell)
{
    if (!store || sessions.isEmpty())
        co_return;
    if (sessions.size() == 1) {
        if (shell)
            co_await A::archiveSessionFromApp(sessions.first(), store, shell, true);
        co_return;
    }
    sessions = SessionBatchInFlight::unclaimed(*store, sessions);
    if (sessions.isEmpty())
        co_return;

    const QStringList ids = idsOf(sessions);
    std::optional<QString> target;
    bool movesSelection = false;
    if (shell) {
        const QSet<QString> batch(ids.cbegin(), ids.cend());
        QStringList visible = A::sidebarVisibleSessionIDs(*store, *shell);
        // Rows archived earlier cannot serve as neighbour. The batch's own rows are still listed,
        // since no request has been sent yet.
        visible.removeIf([&](const QString &id) {
            const std::optional<SessionInfo> s = store->session(id);
            return s && A::isArchived(*s);
        });
        std::optional<QString> neighbour;
        qsizetype first = -1;
        qsizetype last = -1;
        // For visible rows A, B, C, D and the batch B, C, first is 1 and last is 2, so the
        // neighbour is D. For the batch C, D nothing follows, so it is B, the row before first.
        for (qsizetype i = 0; i < visible.size(); ++i) {
            if (batch.contains(visible[i])) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (last >= 0) {
            if (last + 1 < visible.size())
                neighbour = visible[last + 1];
            else if (first > 0)
                neighbour = visible[first - 1];
        }
        const std::optional<SessionInfo> current = store->session(shell->selectedID());
        movesSelection = current && batch.contains(current->id);
        if (movesSelection) {
            const QSet<QString> skipping = batch + store->windows().shownSessionIDs(store->entryID(), shell.data());
            target
                = A::archiveSelectionTarget(*current, store->recentSelection(), store->sessions(), skipping, neighbour);
            store->select(target, *shell);
        } else {
            SessionSelection sel = shell->sessionSelection();
            sel.collapse(shell->selectedKey());
            shell->setSessionSelection(sel);
        }
    }

    // There is no suspension between the unclaimed() check and this claim, so no other batch on
    // the GUI thread can take the same ids in between. It also precedes the store call, because a
    // QCoro task starts running as soon as it is called.
    SessionBatchInFlight::claim(*store, sessions);
    QCoro::Task<QStringList> archiving = store->archiveSessions(ids);
    co_await std::move(archiving);
    SessionBatchInFlight::release(store, sessions);
    if (store && movesSelection && target)
        A::focusComposer(*target, *store);
}

QCoro::Task<void> deleteSessions(QList<SessionInfo> sessions, QPointer<AppStore> store, QPointer<ShellState> shell)
{
    if (!store)
        co_return;
    sessions = SessionBatchInFlight::unclaimed(*store, sessions);
    if (sessions.isEmpty())
        co_return;
    SessionBatchInFlight::claim(*store, sessions);
    QCoro::Task<QStringList> deleting = store->deleteSessions(idsOf(sessions));
    co_await std::move(deleting);
    SessionBatchInFlight::release(store, sessions);
    if (shell) {
        // Read after the request rather than before it, so the set collapses to whatever the
        // window shows by now.
        SessionSelection sel = shell->sessionSelection();
        sel.collapse(shell->selectedKey());
        shell->setSessionSelection(sel);
    }
}

} // namespace halvery
