/*
 * Builds session menus in two stages and runs the item the user picks. titleMenu and fillRowMenu
 * collect the session's copy items, turn them into entries and pass these through menuEntries,
 * which gives each item an action that calls perform later. perform works from the entry and
 * session captured at build time and goes back to the store where newer facts matter, as for
 * copied text. The only state kept between calls is the clipboard writer, one replaceable function
 * for the whole process.
 */
#include "ui/sidebar/SessionMenuActions.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/composer/CompactRuns.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/sidebar/SessionBatchActions.h"
#include "store/sidebar/SessionRowText.h"
#include "ui/kit/Clipboard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace halvery::SessionMenuActions {

using Kind = SessionMenuEntry::Kind;

namespace {

// The static is made empty on first use and returned by reference, so setClipboardWriter can
// assign through it.
ClipboardWriter &writer()
{
    static ClipboardWriter instance;
    return instance;
}

void copyText(const QString &text)
{
    // An empty std::function tests false, and calling it would throw, so this check also selects
    // the kit's clipboard.
    if (writer())
        writer()(text);
    else
        Clipboard::copyText(text);
}

void startRename(const SessionInfo &session, AppStore &store, ShellState &shell)
{
    ShellState *target = &shell;
    // Server and session must both match for the window to count as showing this session.
    // Otherwise it is selected first, and the rename goes to the window state that select returns;
    // null ends the rename.
    if (shell.selectedID() != session.id || shell.selectedServerID() != store.entryID())
        target = store.select(session.id, shell);
    if (!target)
        return;
    // The field shows what a rename sends: the title without the characters
    // that would read otherwise than they are.
    const QString title = HiddenMarks::withoutHidden(SessionRow::displayTitle(session));
    // The placeholder title opens an empty field, so it is not offered as if it were a name
    // somebody had given.
    target->setRenameText(title == SessionRow::kNewSession ? QString() : title);
    // Set after the text, so whatever reacts to the session id already finds the right text in
    // place.
    target->setRenamingSessionID(session.id);
}

} // namespace

void setClipboardWriter(ClipboardWriter writerFn)
{
    writer() = std::move(writerFn);
}

void perform(const SessionMenuEntry &entry, const SessionInfo &session, AppStore &store, ShellState &shell)
{
    switch (entry.kind) {
    case Kind::copy: {
        // A session's copy entry copies what the store holds when it is
        // chosen (the menu was built ahead of time); nothing when the store
        // no longer has that fact. A subagent's entries carry their own text.
        using C = SessionCopyItem::Kind;
        if (entry.item.kind == C::agentID || entry.item.kind == C::agentTranscript) {
            copyText(entry.item.copyText());
            return;
        }
        // A session the store no longer holds falls back to the captured record. The entry's key
        // then looks up its text among freshly built items, and no match leaves the clipboard as
        // it was.
        const SessionInfo current = store.session(session.id).value_or(session);
        if (const auto text = SessionCopyItem::copyText(SessionCopyItem::items(store, current), entry.item.key()))
            copyText(*text);
        return;
    }
    case Kind::compact:
        shell.openCompactSheet(session.id, entry.action, QString());
        return;
    case Kind::pin:
        // Inverts the pin state the entry was built with, not the present one: an entry built as
        // pinned unpins, even if the pin has changed since.
        store.setPinned(!entry.isPinned, session.id);
        return;
    case Kind::openInNewWindow: {
        const SessionKey key { store.entryID(), session.id };
        // A session already shown in a window is never opened a second time here; without a
        // bringToFront callback the choice simply does nothing.
        if (ShellState *showing = store.windows().window(key)) {
            if (showing->bringToFront)
                showing->bringToFront();
        } else if (store.windows().openWindowAction) {
            store.windows().openWindowAction(key);
        }
        return;
    }
    case Kind::rename:
        startRename(session, store, shell);
        return;
    case Kind::generateName:
        store.generateSessionName(session);
        return;
    case Kind::board:
        // An absent boardOff counts as board on. So true passes true and turns the board on, while
        // false or absent passes false and turns it off.
        store.setBoard(session.id, session.boardOff.value_or(false));
        return;
    case Kind::archive:
        archiveSessions(batchTargets(entry, store, shell, session), &store, &shell);
        return;
    case Kind::unarchive: {
        QStringList ids;
        for (const SessionInfo &s : batchTargets(entry, store, shell, session))
            ids.append(s.id);
        if (!ids.isEmpty())
            SessionActions::unarchiveSessions(ids, &store);
        return;
    }
    case Kind::remove:
        // Nothing is deleted here: the targets are only handed to the window as candidates, and an
        // empty batch leaves the earlier candidates alone.
        if (QList<SessionInfo> targets = batchTargets(entry, store, shell, session); !targets.isEmpty())
            shell.setRemoveCandidates(targets);
        return;
    case Kind::divider:
        return;
    }
}

ActionMenuEntry menuEntry(
    const SessionMenuEntry &entry, const SessionInfo &session, AppStore &store, ShellState &shell, bool withShortcuts)
{
    if (entry.kind == Kind::divider)
        return ActionMenuEntry::separator();
    ActionMenuEntry item;
    item.title = entry.title();
    item.systemImage = entry.systemImage();
    item.isDestructive = entry.isDestructive();
    item.isEnabled = entry.isEnabled(session, store.isReadOnly());
    if (entry.kind == Kind::compact && item.isEnabled)
        item.isEnabled = !CompactRuns::of(store).isRunning(session.id, entry.action);
    if (entry.kind == Kind::board) {
        item.isCheckable = true;
        item.isChecked = !session.boardOff.value_or(false);
    }
    if (withShortcuts) {
        if (entry.kind == Kind::rename)
            item.shortcut = AppShortcut::renameSession;
        else if (entry.kind == Kind::copy && entry.item.kind == SessionCopyItem::Kind::sessionRef)
            item.shortcut = AppShortcut::copySessionRef;
    }
    // The entry acts on the record as captured; a store or window that is
    // gone by the time the item is chosen makes it do nothing.
    QPointer<AppStore> storeRef(&store);
    QPointer<ShellState> shellRef(&shell);
    // The entry and session are captured by value because the references passed in need not live
    // as long as the menu.
    item.action = [entry, session, storeRef, shellRef] {
        if (storeRef && shellRef)
            perform(entry, session, *storeRef, *shellRef);
    };
    return item;
}

QList<ActionMenuEntry> menuEntries(const QList<SessionMenuEntry> &entries, const SessionInfo &session, AppStore &store,
    ShellState &shell, bool withShortcuts)
{
    QList<ActionMenuEntry> out;
    out.reserve(entries.size());
    for (const SessionMenuEntry &entry : entries)
        out.append(menuEntry(entry, session, store, shell, withShortcuts));
    return out;
}

QList<ActionMenuEntry> titleMenu(const SessionInfo &session, AppStore &store, ShellState &shell)
{
    const QList<SessionCopyItem> copies = SessionCopyItem::items(store, session);
    return menuEntries(SessionMenuEntries::titleMenu(copies, session), session, store, shell, true);
}

void fillRowMenu(QMenu &menu, const SessionInfo &session, AppStore &store, ShellState &shell)
{
    const QList<SessionCopyItem> copies = SessionCopyItem::rowEntries(store, session);
    // Read once while filling, so the menu has to be filled again to reflect a later pin change.
    const bool isPinned = store.sidebarOrder().pinned.contains(session.id);
    ActionMenu::fill(menu,
        menuEntries(SessionMenuEntries::rowMenu(copies, session, true, isPinned), session, store, shell, false),
        QStringLiteral("session.menu."));
}

} // namespace halvery::SessionMenuActions
