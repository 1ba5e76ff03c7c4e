// A window's sidebar search (the debounced title filter and the
// conversation search), quick open and the sheet requests.

#include "store/shell/ShellState.h"

#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/sidebar/SidebarLayout.h"

namespace halvery {

// In the conversations scope the titles stay unfiltered, whatever title query was applied before.
QString ShellState::sidebarTitleQuery() const
{
    return m_sidebarSearchScope == SidebarSearchScope::conversations ? QString() : m_appliedSidebarQuery;
}

void ShellState::setSidebarQuery(const QString &query)
{
    if (m_sidebarQuery == query)
        return;
    m_sidebarQuery = query;
    Q_EMIT changed(Field::sidebarQuery);
    // Clearing the field removes the filter at once; a typed text waits for
    // updateSessionSearch().
    if (query.isEmpty())
        commitSidebarTitleQuery();
}

// Applies the present text without the debounce and cancels a waiting task, which has nothing left
// to do.
void ShellState::commitSidebarTitleQuery()
{
    m_titleSearchTask.cancel();
    setAppliedSidebarQuery(m_sidebarSearchScope == SidebarSearchScope::conversations ? QString() : m_sidebarQuery);
}

void ShellState::updateSessionSearch(ServerHub *hub)
{
    // Each call restarts the wait, so in a quick series only the last text is applied. If "ab" is
    // applied and the text goes to "abc" and back to "ab", the waiting task is cancelled, no new
    // one is scheduled and the filter stays at "ab".
    m_titleSearchTask.cancel();
    const QString query = m_sidebarQuery;
    const bool titles = m_sidebarSearchScope == SidebarSearchScope::titles;
    if (!titles || query.isEmpty()) {
        setAppliedSidebarQuery(QString());
    } else if (query != m_appliedSidebarQuery) {
        QPointer<ShellState> self(this);
        m_titleSearchTask = m_clock->schedule(m_titleSearchDebounceMs, [self, query] {
            // setSidebarQuery() can change the text without cancelling this task, so a text that
            // is no longer the current one is dropped here.
            if (self && self->m_sidebarQuery == query)
                self->setAppliedSidebarQuery(query);
        });
    }
    // In the titles scope the conversation search gets an empty query instead of the typed title
    // text.
    m_sessionSearch->update(titles ? QString() : query, hub);
}

void ShellState::toggleQuickOpen()
{
    if (m_showsQuickOpen) {
        setShowsQuickOpen(false);
        return;
    }
    // Quick open does not open over another sheet, though the branch above can close it at any
    // time. Both new-session flags are tested because setShowsNewSession(false) leaves
    // m_isNewSessionSheetUp as it was.
    if (m_showsNewSession || m_isNewSessionSheetUp || m_showsSettings || m_showsShortcuts || m_compactSheet)
        return;
    setQuickOpenQuery(QString());
    setQuickOpenSelection(0);
    setShowsQuickOpen(true);
}

// Only the change from hidden to shown resets the folder, server and launch options. Hiding keeps
// them, so they can still be read after the sheet was dismissed.
void ShellState::setShowsNewSession(bool shows)
{
    const bool wasShown = m_showsNewSession;
    if (wasShown == shows)
        return;
    m_showsNewSession = shows;
    Q_EMIT changed(Field::showsNewSession);
    if (!shows)
        return;
    setIsNewSessionSheetUp(true);
    setNewSessionFolder(std::nullopt);
    setNewSessionServerID(std::nullopt);
    resetLaunchOptions();
}

void ShellState::openNewSession(const QString &path, const QList<FolderEntry> &known)
{
    presentNewSession(folderEntry(path, known));
}

void ShellState::presentNewSession(const std::optional<FolderEntry> &folder)
{
    if (m_showsNewSession)
        return;
    // Showing the sheet clears the folder: set it after.
    setShowsNewSession(true);
    setNewSessionFolder(folder);
}

// No folder is offered when there is no session, its folder is missing or its path is empty.
std::optional<FolderEntry> ShellState::prefillFolder(
    const std::optional<SessionInfo> &session, const QList<FolderEntry> &known)
{
    if (!session || session->folderMissing.value_or(false) || session->cwd.isEmpty())
        return std::nullopt;
    return folderEntry(session->cwd, known);
}

// A known folder is returned as it is, with its own name. For an unknown path the name is derived
// from the path.
FolderEntry ShellState::folderEntry(const QString &path, const QList<FolderEntry> &known)
{
    for (const FolderEntry &folder : known) {
        if (folder.path == path)
            return folder;
    }
    return FolderEntry { path, SidebarLayout::folderName(path), false };
}

// Choosing a different folder discards the model, effort, permission mode and agent picked so far,
// while setting the same folder again keeps them.
void ShellState::setNewSessionFolder(const std::optional<FolderEntry> &folder)
{
    if (m_newSessionFolder == folder)
        return;
    m_newSessionFolder = folder;
    Q_EMIT changed(Field::newSessionFolder);
    resetLaunchOptions();
}

void ShellState::resetLaunchOptions()
{
    setNewSessionModel(std::nullopt);
    setNewSessionEffort(std::nullopt);
    setNewSessionPermissionMode(std::nullopt);
    setNewSessionAgent(std::nullopt);
}

// Loads are tracked by key, so one that ends leaves the others marked. The signal goes out even
// when the set did not change.
void ShellState::setNewSessionLoading(const QString &key, bool loading)
{
    if (loading)
        m_newSessionLoading.insert(key);
    else
        m_newSessionLoading.remove(key);
    Q_EMIT changed(Field::newSessionLoading);
}

void ShellState::openCompactSheet(const QString &sessionID, CompactAction action, const QString &instructions)
{
    // The model is opened before it is stored and announced, so whoever reacts to changed() finds
    // it filled in.
    auto model = std::make_unique<CompactSheetModel>();
    model->open(sessionID, action, instructions);
    // A shown sheet may still hold the model it replaces.
    if (m_compactSheet)
        m_compactSheet.release()->deleteLater();
    m_compactSheet = std::move(model);
    Q_EMIT changed(Field::compactSheet);
}

// release() empties m_compactSheet before the signal, so listeners already see no sheet, while
// deleteLater() frees the model from the event loop.
void ShellState::closeCompactSheet()
{
    if (!m_compactSheet)
        return;
    // The sheet may still hold the model while it closes.
    m_compactSheet.release()->deleteLater();
    Q_EMIT changed(Field::compactSheet);
}

} // namespace halvery
