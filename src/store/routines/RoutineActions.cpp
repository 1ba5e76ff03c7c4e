/*
 * Builds the folder and first prompt for editing a routine, and starts that session through the
 * store.
 */
#include "store/routines/RoutineActions.h"

#include "store/app/AppStore.h"
#include "store/app/StoreLog.h"
#include "store/shell/ShellState.h"

namespace halvery::RoutineActions {

std::optional<EditStart> editStart(const RoutineInfo &routine)
{
    // A path such as "a\nb" is refused whole, not stripped, and the log names only the routine's
    // id.
    for (const QChar c : routine.path) {
        if (c.category() == QChar::Other_Control) {
            qCWarning(lcStore) << "Edit in a Session refused: the routine's path holds a control character"
                               << routine.id;
            return std::nullopt;
        }
    }
    return EditStart { routine.error ? kScratchFolder : routine.folder, kEditPrompt + routine.path };
}

// The arguments are taken by value because the coroutine can outlive its caller; a store already
// destroyed reads as null and ends it quietly.
QCoro::Task<void> edit(RoutineInfo routine, QPointer<AppStore> store, QPointer<ShellState> shell)
{
    const std::optional<EditStart> start = editStart(routine);
    if (!start || !store)
        co_return;
    try {
        QCoro::Task<std::optional<SessionInfo>> call = store->start(start->cwd, start->prompt, shell);
        co_await std::move(call);
    } catch (...) {
        // The store has shown its banner for "start the session".
    }
}

} // namespace halvery::RoutineActions
