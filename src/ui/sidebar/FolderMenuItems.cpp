/*
 * Turns the visible folder entries into menu items with a title, an icon, an enabled flag and an
 * action. Dividers and editor entries are finished early in the loop; the remaining kinds share
 * one path that differs only in the action. Actions may run long after the list is built, so they
 * capture values and weak pointers, never the references passed in.
 */
#include "ui/sidebar/FolderMenuItems.h"

#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"
#include "ui/kit/Clipboard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace halvery::FolderMenuItems {

using Kind = FolderMenuEntry::Kind;

ActionMenuEntry editorEntry(const QString &cwd, FolderEditor editor, AppStore &store)
{
    ActionMenuEntry item;
    item.title = FolderEditors::title(editor);
    item.systemImage = FolderEditors::systemImage(editor);
    // Read once, when the entry is built; a later change of the store's read-only state needs a
    // new list.
    item.isEnabled = !store.isReadOnly();
    QPointer<AppStore> storeRef(&store);
    item.action = [cwd, editor, storeRef] { FolderEditorActions::open(cwd, editor, storeRef); };
    return item;
}

QList<ActionMenuEntry> entries(const QString &cwd, bool canRemoveFromSidebar, std::function<void()> onNewSession,
    AppStore &store, ShellState &shell, ClipboardWriter copy)
{
    QPointer<AppStore> storeRef(&store);
    QPointer<ShellState> shellRef(&shell);
    const QString entryID = store.entryID();
    QList<ActionMenuEntry> out;
    for (const FolderMenuEntry &entry :
        FolderMenuEntry::visibleEntries(store.unavailableFeatures(), canRemoveFromSidebar)) {
        if (entry.kind == Kind::divider) {
            out.append(ActionMenuEntry::separator());
            continue;
        }
        if (entry.kind == Kind::open) {
            out.append(editorEntry(cwd, entry.editor, store));
            continue;
        }
        ActionMenuEntry item;
        item.title = entry.title();
        item.systemImage = entry.systemImage();
        // Disabled only when both hold: an entry marked for read-only stays enabled on a writable
        // store, and an unmarked one stays enabled on a read-only store.
        item.isEnabled = !(entry.isDisabledWhenReadOnly() && store.isReadOnly());
        switch (entry.kind) {
        case Kind::newSession:
            item.action = [onNewSession, shellRef, entryID] {
                if (onNewSession)
                    onNewSession();
                // Tested after the callback has run, so a window that went away during it is not
                // touched.
                if (shellRef)
                    shellRef->setNewSessionServerID(entryID);
            };
            break;
        case Kind::newRoutine:
            item.action = [cwd, storeRef, shellRef, entryID] {
                if (!storeRef || !shellRef)
                    return;
                shellRef->setNewSessionServerID(entryID);
                // The store shows its own failure banner; nothing more here.
                [](QPointer<AppStore> s, QString folder, QPointer<ShellState> w) -> QCoro::Task<void> {
                    // The store, folder and window come in as parameters because those are copied
                    // into the coroutine's frame; lambda captures could be destroyed with the menu
                    // action while the coroutine is suspended.
                    try {
                        QCoro::Task<std::optional<SessionInfo>> start
                            = s->start(folder, FolderMenuEntry::kRoutinePrompt, w);
                        // Nobody awaits the outer task, so an exception from the start has to end
                        // in the catch below.
                        co_await std::move(start);
                    } catch (...) {
                    }
                }(storeRef, cwd, shellRef);
            };
            break;
        case Kind::copyPath:
            item.action = [cwd, copy] {
                // An empty writer, the default argument, falls back to the system clipboard
                // helper.
                if (copy)
                    copy(cwd);
                else
                    Clipboard::copyText(cwd);
            };
            break;
        case Kind::removeFromSidebar:
            item.action = [cwd, storeRef] {
                if (storeRef)
                    storeRef->removeFromSidebar(cwd);
            };
            break;
        // Both kinds were handled before the switch; they are listed so that it names each kind.
        case Kind::open:
        case Kind::divider:
            break;
        }
        out.append(item);
    }
    return out;
}

void fill(QMenu &menu, const QString &cwd, bool canRemoveFromSidebar, std::function<void()> onNewSession,
    AppStore &store, ShellState &shell)
{
    // No clipboard writer is passed, so copying a path from this menu goes through the Clipboard
    // fallback.
    ActionMenu::fill(menu, entries(cwd, canRemoveFromSidebar, std::move(onNewSession), store, shell),
        QStringLiteral("folder.menu."));
}

} // namespace halvery::FolderMenuItems
