/*
 * Ends the renaming of a session, saving the typed text or dropping it, and then moves the focus
 * to that session's composer.
 */
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/shell/ShellState.h"

namespace halvery {

void ShellState::commitRenaming(AppStore &store)
{
    if (!m_renamingSessionID)
        return;
    // Copied because m_renamingSessionID is cleared before the composer focus needs the id.
    const QString id = *m_renamingSessionID;
    store.renameSession(id, m_renameText);
    setRenamingSessionID(std::nullopt);
    setRenameText(QString());
    SessionActions::focusComposer(id, store);
}

void ShellState::cancelRenaming(AppStore *store)
{
    if (!m_renamingSessionID) {
        setRenameText(QString());
        return;
    }
    const QString id = *m_renamingSessionID;
    setRenamingSessionID(std::nullopt);
    setRenameText(QString());
    if (store)
        SessionActions::focusComposer(id, *store);
}

} // namespace halvery
