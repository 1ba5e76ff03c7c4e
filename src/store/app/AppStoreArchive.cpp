// Archiving, unarchiving, deleting and restoring sessions, deleting the
// archived ones, and removing a folder from the sidebar. The server's next
// session list moves the sessions; these actions only report the outcome
// (with an undo) and forget the local data of deleted sessions.
//
// A batch in which some sessions fail still offers the undo for those that
// went through, in one error notice that names the failure.

#include "store/app/AppStore.h"

#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "store/app/SessionRowTitle.h"
#include "store/app/StoreLog.h"
#include "net/text/HiddenMarks.h"

namespace halvery {

namespace {

// Shared by every undo button built in this file: showArchived uses it for unarchiving,
// restoreAction for bringing deleted sessions back.
const QString kUndo = QStringLiteral("Undo");

// Gives a count with its noun, adding an "s" for any count but one: 1 gives "1 session", 3 gives
// "3 sessions". The noun must therefore be one that takes a plain "s".
QString sessionCount(qsizetype count, const QString &noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

// What a batch that partly failed says: what went through, then the failure
// for the ids that did not.
QString partialFailure(
    const QString &done, const QString &action, qsizetype failed, const QString &noun, const std::exception_ptr &error)
{
    // With two sessions archived and one failed this reads "Archived 2 sessions. " followed by the
    // banner for "archive 1 session". Only one error is passed in, so it stands for all the failed
    // ids.
    return done + QStringLiteral(". ") + failureBanner(action + u' ' + sessionCount(failed, noun), error);
}

} // namespace

// Names the session by its title only for a single id that m_sessionByID still holds; otherwise it
// falls back to a count. Callers that also forget the sessions must build the message first, or
// the title is gone.
QString AppStore::archivedNoticeMessage(const QStringList &ids, const QString &verb) const
{
    if (ids.size() == 1) {
        const auto it = m_sessionByID.constFind(ids.first());
        if (it != m_sessionByID.cend()) {
            const QString title
                = HiddenMarks::revealed(SessionRowTitle::cleanTitle(SessionRowTitle::displayTitle(*it)));
            // The title is joined on rather than passed through arg(), so a title that contains
            // "%1" is shown as it is.
            return verb + QStringLiteral(" \"") + title + u'"';
        }
    }
    return QStringLiteral("%1 %2 sessions").arg(verb).arg(ids.size());
}

// ---------------------------------------------------------------- archive

QCoro::Task<QStringList> AppStore::archiveSessions(QStringList ids)
{
    // Returns the ids that went through, in the order given. The list is taken by value because
    // the coroutine goes on after the caller's own list may be gone.
    if (m_isReadOnly || ids.isEmpty())
        co_return QStringList {};
    clearError();
    // The store can be destroyed while a call is awaited. The pointer then turns null, and no
    // member may be touched after a co_await before it has been checked.
    QPointer<AppStore> self(this);
    QStringList archived;
    std::exception_ptr firstError;
    qsizetype failed = 0;
    for (const QString &id : std::as_const(ids)) {
        try {
            // Fetched inside the try so that anything thrown here counts as a failure of this id.
            // The local shared pointer keeps the API object alive across the await.
            const std::shared_ptr<SessionsAPI> calls = sessionsAPI();
            QCoro::Task<void> call = calls->archive(id);
            co_await call;
            archived.append(id);
        } catch (...) {
            // A failure does not end the loop: the remaining ids are still tried. Only the first
            // error is kept, since there will be one notice for the whole batch.
            ++failed;
            if (!firstError)
                firstError = std::current_exception();
        }
        if (!self)
            co_return archived;
    }
    if (firstError) {
        qCWarning(lcStore).noquote() << "archive failed:" << userFacingMessage(firstError);
        const QString action = QStringLiteral("archive the session");
        // With nothing archived there is nothing to undo, so the plain banner goes out without an
        // action.
        if (archived.isEmpty())
            showNotice(failureBanner(action, firstError), std::nullopt, NoticeLevel::error);
        else
            showArchived(archived,
                partialFailure(archivedNoticeMessage(archived, QStringLiteral("Archived")), QStringLiteral("archive"),
                    failed, QStringLiteral("session"), firstError));
    } else {
        showArchived(archived);
    }
    co_return archived;
}

// A failure text replaces the normal message and raises the level to error, but the undo stays and
// covers exactly the ids passed in. An empty list shows nothing.
void AppStore::showArchived(const QStringList &ids, const std::optional<QString> &failure)
{
    if (ids.isEmpty())
        return;
    QPointer<AppStore> self(this);
    // The notice can outlive the store, so the action holds a guarded pointer and its own copy of
    // the ids. The returned task is dropped; a QCoro task starts at once and runs on without its
    // handle.
    NoticeAction undo { kUndo, true, [self, ids] {
                           if (self)
                               self->unarchiveAll(ids);
                       } };
    if (failure)
        showNotice(*failure, std::move(undo), NoticeLevel::error, NoticeKind::archived);
    else
        showNotice(archivedNoticeMessage(ids, QStringLiteral("Archived")), std::move(undo), NoticeLevel::info,
            NoticeKind::archived);
}

// Works through the ids one after another. A failure in one does not stop the rest, because
// unarchive catches it and shows its own notice.
QCoro::Task<void> AppStore::unarchiveAll(QStringList ids)
{
    QPointer<AppStore> self(this);
    for (const QString &id : std::as_const(ids)) {
        // Checked before each step, not after it: the previous await may have outlived the store,
        // and unarchive is a member call.
        if (!self)
            co_return;
        QCoro::Task<void> step = unarchive(id);
        co_await step;
    }
}

// Success is silent here; only a failure produces a notice.
QCoro::Task<void> AppStore::unarchive(QString id)
{
    if (m_isReadOnly)
        co_return;
    clearError();
    QPointer<AppStore> self(this);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<void> call = api->unarchive(id);
        co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        showNotice(failureBanner(QStringLiteral("unarchive the session"), failure), std::nullopt, NoticeLevel::error);
}

// ---------------------------------------------------------------- delete and restore

NoticeAction AppStore::restoreAction(std::shared_ptr<QStringList> ids)
{
    // The list is shared, not copied, and is read when the undo is pressed. It must hold just the
    // deleted ids by then; restoreSessions takes its own copy for the time of the call.
    QPointer<AppStore> self(this);
    return NoticeAction { kUndo, true, [self, ids] {
                             if (self)
                                 self->restoreSessions(*ids);
                         } };
}

// Returns the ids the server removed. The filter below can shorten the request, so the result may
// be smaller than the input even without an error.
QCoro::Task<QStringList> AppStore::deleteSessions(QStringList ids)
{
    if (m_isReadOnly || ids.isEmpty())
        co_return QStringList {};
    // Live sessions that are not archived are never deleted from here.
    QStringList kept;
    for (const QString &id : std::as_const(ids)) {
        const auto it = m_sessionByID.constFind(id);
        // An archived session passes whatever its status, and so does an id that is not in
        // m_sessionByID. Only a known, unarchived session whose status is neither ended nor
        // unknown is held back.
        const bool live = it != m_sessionByID.cend() && !it->archivedAt && it->status != SessionStatus::ended
            && it->status != SessionStatus::unknown;
        // Here kept means kept in the request: these are the ids that will be deleted.
        if (!live)
            kept.append(id);
    }
    if (kept.isEmpty())
        co_return QStringList {};
    clearError();
    QPointer<AppStore> self(this);
    // Shared because the undo action of the notice holds the same list after this coroutine has
    // ended.
    auto deleted = std::make_shared<QStringList>();
    std::exception_ptr firstError;
    qsizetype failed = 0;
    for (const QString &id : std::as_const(kept)) {
        try {
            const std::shared_ptr<SessionsAPI> api = sessionsAPI();
            QCoro::Task<void> call = api->remove(id);
            co_await call;
            deleted->append(id);
        } catch (...) {
            ++failed;
            if (!firstError)
                firstError = std::current_exception();
        }
        if (!self)
            co_return QStringList(*deleted); // a copy: co_return moves from what it is given
    }
    // At least one id was tried, and each one either joined the list or counted as failed, so an
    // empty list means that every call failed.
    if (deleted->isEmpty()) {
        if (firstError)
            showNotice(
                failureBanner(QStringLiteral("delete the session"), firstError), std::nullopt, NoticeLevel::error);
        co_return QStringList {};
    }
    // Built before forget, because the title of a single session is looked up in m_sessionByID.
    const QString message = archivedNoticeMessage(*deleted, QStringLiteral("Deleted"));
    forget(*deleted, Forget::deleted);
    if (firstError) {
        qCWarning(lcStore).noquote() << "delete failed:" << userFacingMessage(firstError);
        // The pointer is passed by copy, so the list is still valid for the return below even
        // though showDeleted moves its own copy on.
        showDeleted(deleted, message,
            partialFailure(message, QStringLiteral("delete"), failed, QStringLiteral("session"), firstError));
    } else {
        showDeleted(deleted, message);
    }
    co_return QStringList(*deleted); // a copy: co_return moves from what it is given
}

// Takes the pointer by value and hands it to the undo action, which then keeps the list alive for
// as long as the notice can be pressed.
void AppStore::showDeleted(
    std::shared_ptr<QStringList> deleted, const QString &message, const std::optional<QString> &failure)
{
    if (failure)
        showNotice(*failure, restoreAction(std::move(deleted)), NoticeLevel::error, NoticeKind::deleted);
    else
        showNotice(message, restoreAction(std::move(deleted)), NoticeLevel::info, NoticeKind::deleted);
}

// Sends all ids in one call and returns how many sessions the server brought back; a failed call
// counts as 0.
QCoro::Task<qint64> AppStore::restoreSessions(QStringList ids)
{
    if (m_isReadOnly || ids.isEmpty())
        co_return 0;
    QPointer<AppStore> self(this);
    qint64 restored = 0;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<qint64> call = api->restore(ids);
        restored = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    // Without the store no notice can be shown, but the awaiting caller still gets its number.
    if (!self)
        co_return failure ? 0 : restored;
    if (failure) {
        showNotice(failureBanner(QStringLiteral("restore the sessions"), failure), std::nullopt, NoticeLevel::error);
        co_return 0;
    }
    // The server answers with a count, not with ids, so the notice can only say how many are
    // missing: 5 asked and 3 restored gives "Could not restore 2 sessions".
    const qint64 missing = ids.size() - restored;
    if (missing > 0)
        showNotice(QStringLiteral("Could not restore ") + sessionCount(missing, QStringLiteral("session")),
            std::nullopt, NoticeLevel::error);
    co_return restored;
}

// ---------------------------------------------------------------- delete archived

QCoro::Task<void> AppStore::deleteArchived()
{
    if (m_isReadOnly)
        co_return;
    clearError();
    // The ids are collected before the call, since m_sessions may change during the await and the
    // reply is only a number. They are needed for forgetting and for the undo. An empty list does
    // not stop the request.
    QStringList archived;
    for (const SessionInfo &info : std::as_const(m_sessions)) {
        if (info.archivedAt)
            archived.append(info.id);
    }
    QPointer<AppStore> self(this);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<qint64> call = api->deleteArchived();
        co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showNotice(
            failureBanner(QStringLiteral("delete the archived sessions"), failure), std::nullopt, NoticeLevel::error);
        co_return;
    }
    // Reached only after the call succeeded; on failure the local data stays.
    forget(archived, Forget::deleted);
    showDeletedArchived(archived);
}

// Deletes the archived sessions of one folder with one call per id, so part of the batch can fail
// while the rest goes through. The folder must equal the session's cwd exactly.
QCoro::Task<void> AppStore::deleteArchived(QString inFolder)
{
    if (m_isReadOnly)
        co_return;
    clearError();
    QStringList archived;
    for (const SessionInfo &info : std::as_const(m_sessions)) {
        if (info.archivedAt && info.cwd == inFolder)
            archived.append(info.id);
    }
    if (archived.isEmpty())
        co_return;
    QPointer<AppStore> self(this);
    QStringList deleted;
    std::exception_ptr firstError;
    qsizetype failed = 0;
    for (const QString &id : std::as_const(archived)) {
        try {
            const std::shared_ptr<SessionsAPI> api = sessionsAPI();
            QCoro::Task<void> call = api->remove(id);
            co_await call;
            deleted.append(id);
        } catch (...) {
            ++failed;
            if (!firstError)
                firstError = std::current_exception();
        }
        if (!self)
            co_return;
    }
    // Only the removed ids are forgotten; sessions whose call failed keep their local data. The
    // list may be empty here.
    forget(deleted, Forget::deleted);
    const QString action = QStringLiteral("delete the archived sessions");
    if (!firstError)
        showDeletedArchived(deleted);
    else if (deleted.isEmpty())
        showNotice(failureBanner(action, firstError), std::nullopt, NoticeLevel::error);
    else
        showDeletedArchived(deleted,
            partialFailure(QStringLiteral("Deleted %1 archived sessions").arg(deleted.size()), QStringLiteral("delete"),
                failed, QStringLiteral("archived session"), firstError));
}

// Shows nothing for an empty list, which happens when no archived session was known here. The ids
// are copied into a shared list for the undo.
void AppStore::showDeletedArchived(const QStringList &ids, const std::optional<QString> &failure)
{
    if (ids.isEmpty())
        return;
    NoticeAction undo = restoreAction(std::make_shared<QStringList>(ids));
    if (failure)
        showNotice(*failure, std::move(undo), NoticeLevel::error, NoticeKind::deletedArchived);
    else
        showNotice(QStringLiteral("Deleted %1 archived sessions").arg(ids.size()), std::move(undo), NoticeLevel::info,
            NoticeKind::deletedArchived);
}

// ---------------------------------------------------------------- sidebar folders

QCoro::Task<void> AppStore::removeFromSidebar(QString cwd)
{
    // Success shows nothing here. A failure goes to showError, not to a notice as in the session
    // actions above.
    if (m_isReadOnly)
        co_return;
    clearError();
    QPointer<AppStore> self(this);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<void> call = api->removeFolderFromSidebar(cwd);
        co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        showError(failureBanner(QStringLiteral("remove the folder from the sidebar"), failure));
}

} // namespace halvery
