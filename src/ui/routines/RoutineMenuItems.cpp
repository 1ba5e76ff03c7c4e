/*
 * Builds a routine's context menu and carries out its "Run Now" action. entries() turns the
 * visible RoutineMenuEntry kinds into menu entries in the same order, and fill() puts them into a
 * QMenu. Whether an entry is enabled is decided while the list is built, so a menu reflects the
 * store at that moment.
 */
#include "ui/routines/RoutineMenuItems.h"

#include "store/app/AppStore.h"
#include "store/routines/RoutineActions.h"
#include "store/routines/RoutineMenuEntry.h"
#include "store/shell/ShellState.h"
#include "ui/sidebar/FolderMenuItems.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace halvery::RoutineMenuItems {

void runNow(const QString &routineID, AppStore &store, ShellState &shell)
{
    shell.selectRoutine(RoutineKey { store.entryID(), routineID });
    // The store keeps the outcome; the routine screen shows it.
    [](QPointer<AppStore> s, QString id) -> QCoro::Task<void> {
        // The store and id are parameters, so they are copied into the coroutine's frame; captures
        // would be lost with the temporary lambda at the first suspension.
        if (!s)
            co_return;
        QCoro::Task<RoutineRunOutcome> run = s->runRoutineNow(id);
        co_await std::move(run);
    }(QPointer<AppStore>(&store), routineID);
}

QList<ActionMenuEntry> entries(const RoutineInfo &routine, AppStore &store, ShellState &shell)
{
    QPointer<AppStore> storeRef(&store);
    QPointer<ShellState> shellRef(&shell);
    const QString folder = RoutinePaths::folderOf(routine.path);
    QList<ActionMenuEntry> out;
    for (const RoutineMenuEntry &entry : RoutineMenuEntry::visibleEntries(store.unavailableFeatures())) {
        switch (entry.kind) {
        case RoutineMenuEntry::Kind::runNow: {
            ActionMenuEntry item;
            item.title = QStringLiteral("Run Now");
            item.systemImage = QStringLiteral("play");
            // A routine with an error, a read-only store or a run already under way disables the
            // entry.
            item.isEnabled
                = !routine.error && !store.isReadOnly() && !store.runningRoutineIDs().contains(routine.id);
            const QString id = routine.id;
            // The action can fire after the store or shell has gone, so it holds guarded pointers
            // and its own copy of the id, and does nothing if either is missing.
            item.action = [storeRef, shellRef, id] {
                if (storeRef && shellRef)
                    runNow(id, *storeRef, *shellRef);
            };
            out.append(item);
            break;
        }
        case RoutineMenuEntry::Kind::edit: {
            ActionMenuEntry item;
            item.title = QStringLiteral("Edit in a Session");
            item.systemImage = QStringLiteral("pencil");
            item.isEnabled = !store.isReadOnly();
            item.action = [routine, storeRef, shellRef] { RoutineActions::edit(routine, storeRef, shellRef); };
            out.append(item);
            break;
        }
        case RoutineMenuEntry::Kind::divider:
            out.append(ActionMenuEntry::separator());
            break;
        case RoutineMenuEntry::Kind::open:
            out.append(FolderMenuItems::editorEntry(folder, entry.editor, store));
            break;
        }
    }
    return out;
}

void fill(QMenu &menu, const RoutineInfo &routine, AppStore &store, ShellState &shell)
{
    ActionMenu::fill(menu, entries(routine, store, shell), QStringLiteral("routine.menu."));
}

} // namespace halvery::RoutineMenuItems
