/*
 * Loads one folder's earlier sessions and resumes a chosen one, reporting each step through the
 * one changed signal. load makes the folder current and clears the old result, then fetch writes
 * its answer only if that folder is still current. resume marks the session, starts it over the
 * API, then hands it to the store and window or shows a banner. The model, store and window may go
 * during an await, so their guarded pointers are tested again afterwards.
 */
#include "store/newsession/PastSessionsModel.h"

#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"
#include "store/composer/TextFold.h"
#include "store/shell/ShellState.h"

namespace halvery {

std::optional<QList<PastSession>> PastSessionsModel::sessions(const QString &matching) const
{
    // Without a loaded list the result is none even for a query, which keeps "not loaded" apart
    // from "no match", an empty list.
    if (!m_sessions || matching.isEmpty())
        return m_sessions;
    QList<PastSession> found;
    for (const PastSession &session : *m_sessions) {
        if (TextFold::contains(session.title, matching))
            found.append(session);
    }
    return found;
}

QCoro::Task<void> PastSessionsModel::load(std::shared_ptr<WorkspaceAPI> workspace, QString cwd)
{
    // Must be set before fetch, which compares its own folder with it: if "/b" is picked while
    // "/a" loads, the answer for "/a" finds "/b" here and is dropped.
    m_cwd = cwd;
    m_sessions.reset();
    m_errorMessage.reset();
    Q_EMIT changed();
    QCoro::Task<void> fetching = fetch(std::move(workspace), std::move(cwd));
    co_await std::move(fetching);
}

QCoro::Task<void> PastSessionsModel::fetch(std::shared_ptr<WorkspaceAPI> workspace, QString cwd)
{
    QPointer<PastSessionsModel> self(this);
    std::optional<QList<PastSession>> listed;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<PastSession>> call = workspace->pastSessions(cwd);
        listed = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // Another folder's answer would resume its sessions here.
    if (!self || cwd != m_cwd)
        co_return;
    // A failed refetch sets the message but keeps the list already shown.
    if (listed)
        m_sessions = std::move(listed);
    else
        m_errorMessage = userFacingMessage(failure);
    Q_EMIT changed();
}

QCoro::Task<void> PastSessionsModel::resume(PastSession session, std::shared_ptr<WorkspaceAPI> workspace,
    QString cwd, QPointer<AppStore> store, QPointer<ShellState> window, std::function<void()> onStarted)
{
    // The id set below stays until the end, a reload included, so a second resume in that time
    // returns here.
    if (!store || m_resumingID)
        co_return;
    m_resumingID = session.sessionId;
    Q_EMIT changed();
    store->clearError();
    QPointer<PastSessionsModel> self(this);
    // A read-only store sends nothing and leaves the sheet open.
    if (store->isReadOnly()) {
        m_resumingID.reset();
        Q_EMIT changed();
        co_return;
    }
    std::optional<SessionInfo> started;
    std::exception_ptr failure;
    try {
        // Both stacks serve the session calls and the folder calls from one
        // object: the store's API.
        const std::shared_ptr<SessionsAPI> api = std::dynamic_pointer_cast<SessionsAPI>(workspace);
        // Thrown inside the try so that it ends like a failed call; being 404 and not 409, it
        // brings the banner but no reload.
        if (!api)
            throw ServerError::http(404, QStringLiteral("Session calls are not available"));
        QCoro::Task<SessionInfo> call
            = api->start(cwd, session.sessionId, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        started = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (store)
            store->showError(failureBanner(QStringLiteral("resume the session"), failure));
        bool refused = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ServerError &error) {
            refused = error.kind() == ServerError::Kind::Http && error.status() == 409;
        } catch (...) {
        }
        // The session is open elsewhere now: show the fresh open states.
        if (refused && self) {
            // Takes the resume's own folder, so fetch drops the answer if another was picked
            // meanwhile.
            QCoro::Task<void> reloading = fetch(std::move(workspace), cwd);
            co_await std::move(reloading);
        }
    } else if (store) {
        store->upsert(*started);
        if (window) {
            // The new session opens once the sheet has gone.
            window->requestComposerFocusOnOpen(started->id);
            if (window->isNewSessionSheetUp()) {
                window->setPendingOpen(started->id);
                window->setPendingOpenServer(store->entryID());
            } else {
                store->select(started->id, *window);
            }
        }
        // Does not depend on self: the callback runs even if this model went away during the
        // start, as long as the store remains.
        if (onStarted)
            onStarted();
    }
    if (self) {
        m_resumingID.reset();
        Q_EMIT changed();
    }
}

} // namespace halvery
