// The routine actions: switching a routine on or off, running it now, and
// loading its files and past runs on demand into per-routine load states.

#include "store/app/AppStore.h"

#include "net/NetworkError.h"
#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "store/app/StoreLog.h"

namespace halvery {

namespace {

// An exception_ptr reveals its type only when rethrown, hence the throw and catch. The pointer
// must not be null, so callers test for a failure first.
bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Changes the list only from the server's answer, not ahead of it. A failure is shown as a banner
// and also rethrown to the caller. The id is taken by value because the coroutine outlives the
// call expression, and a reference could dangle across the wait.
QCoro::Task<void> AppStore::setRoutineEnabled(QString id, bool enabled)
{
    // The switch goes out whatever the connection (it is an HTTP call), but
    // never from a read-only store.
    if (m_isReadOnly)
        co_return;
    clearError();
    QPointer<AppStore> self(this);
    std::optional<RoutineInfo> updated;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<RoutineInfo> call = api->setRoutineEnabled(id, enabled);
        updated = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    // The store was destroyed during the wait: the caller still learns of a failure, but no member
    // may be touched.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (failure) {
        showError(failureBanner(QStringLiteral("switch the routine"), failure));
        std::rethrow_exception(failure);
    }
    // The list is read after the wait, so changes made meanwhile are kept. The routine is replaced
    // by id, or appended if it is not in the list.
    QList<RoutineInfo> routines = m_routines;
    const auto it = std::find_if(routines.begin(), routines.end(), [&id](const RoutineInfo &r) { return r.id == id; });
    if (it != routines.end())
        *it = *updated;
    else
        routines.append(*updated);
    assign(m_routines, std::move(routines), Field::routines);
}

// A failed call does not throw; it becomes a failed outcome. While a run is under way, a second
// call starts nothing and gets the outcome stored by an earlier run, or "Already running" if there
// is none.
QCoro::Task<RoutineRunOutcome> AppStore::runRoutineNow(QString id)
{
    if (m_isReadOnly)
        co_return RoutineRunOutcome::failed(QStringLiteral("The app is read-only"));
    if (m_runningRoutineIDs.contains(id)) {
        const auto known = m_routineRunOutcomes.constFind(id);
        if (known != m_routineRunOutcomes.cend())
            co_return RoutineRunOutcome(*known); // a copy: co_return moves from what it is given
        co_return RoutineRunOutcome::failed(QStringLiteral("Already running"));
    }
    // Nothing is awaited between the check above and this insert, so two calls cannot both start a
    // run.
    m_runningRoutineIDs.insert(id);
    Q_EMIT changed(Field::runningRoutineIDs);

    QPointer<AppStore> self(this);
    std::optional<RoutineRunOutcome> outcome;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<RoutineRun> call = api->runRoutine(id);
        RoutineRun run = co_await call;
        outcome = RoutineRunOutcome::finished(std::move(run));
    } catch (...) {
        outcome = RoutineRunOutcome::failed(userFacingMessage(std::current_exception()));
    }
    if (!self)
        co_return *outcome;
    // The outcome is stored before the id leaves the running set, so a listener told that the run
    // ended can already read it. Success and failure both come through here; an id left in the set
    // would block later runs.
    m_routineRunOutcomes.insert(id, *outcome);
    Q_EMIT changed(Field::routineRunOutcomes);
    m_runningRoutineIDs.remove(id);
    Q_EMIT changed(Field::runningRoutineIDs);
    co_return *outcome;
}

// Shows the loading state during the call and then settles on one of four results: loaded, failed,
// the earlier state, or no entry.
QCoro::Task<void> AppStore::loadRoutineFiles(QString id)
{
    // The state from before is saved because loading overwrites it. If a reload of a loaded list
    // is cancelled, the list comes back; if a first load is cancelled, the entry goes, so an
    // unforced start can load again.
    const std::optional<RoutineFilesLoad> before = m_routineFileLoads.contains(id)
        ? std::optional<RoutineFilesLoad>(m_routineFileLoads.value(id))
        : std::nullopt;
    m_routineFileLoads.insert(id, RoutineFilesLoad::loadingState());
    Q_EMIT changed(Field::routineFileLoads);

    QPointer<AppStore> self(this);
    std::optional<QList<RoutineFile>> files;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<QList<RoutineFile>> call = api->routineFiles(id);
        files = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure)
        m_routineFileLoads.insert(id, RoutineFilesLoad::loadedState(std::move(*files)));
    else if (!isCancellation(failure))
        m_routineFileLoads.insert(id, RoutineFilesLoad::failedState(userFacingMessage(failure)));
    else if (before)
        m_routineFileLoads.insert(id, *before);
    else
        m_routineFileLoads.remove(id);
    Q_EMIT changed(Field::routineFileLoads);
}

// Hands the runs to the caller without storing them. Failures are rethrown, cancellation included,
// but a cancellation raises no banner.
QCoro::Task<QList<RoutineRun>> AppStore::routineRuns(QString id)
{
    clearError();
    QPointer<AppStore> self(this);
    QList<RoutineRun> runs;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<QList<RoutineRun>> call = api->routineRuns(id);
        runs = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self && !isCancellation(failure))
            showError(failureBanner(QStringLiteral("load the routine's runs"), failure));
        std::rethrow_exception(failure);
    }
    co_return runs;
}

// Loads through routineRuns, so a real failure appears both as its banner and as the failed state
// here. Cancellation puts back what was there before, as in loadRoutineFiles.
QCoro::Task<void> AppStore::loadRoutineRuns(QString id)
{
    const std::optional<RoutineRunsLoad> before
        = m_routineRunLoads.contains(id) ? std::optional<RoutineRunsLoad>(m_routineRunLoads.value(id)) : std::nullopt;
    m_routineRunLoads.insert(id, RoutineRunsLoad::loadingState());
    Q_EMIT changed(Field::routineRunLoads);

    QPointer<AppStore> self(this);
    std::optional<QList<RoutineRun>> runs;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<RoutineRun>> call = routineRuns(id);
        runs = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure)
        m_routineRunLoads.insert(id, RoutineRunsLoad::loadedState(std::move(*runs)));
    else if (!isCancellation(failure))
        m_routineRunLoads.insert(id, RoutineRunsLoad::failedState(userFacingMessage(failure)));
    else if (before)
        m_routineRunLoads.insert(id, *before);
    else
        m_routineRunLoads.remove(id);
    Q_EMIT changed(Field::routineRunLoads);
}

// An empty result means that no load was started. Without force any existing entry is enough for
// that, even one that is still loading or has failed, so a retry after a failure needs force or a
// clear first.
std::optional<QCoro::Task<void>> AppStore::startRoutineFilesLoad(const QString &id, bool force)
{
    if (!force && m_routineFileLoads.contains(id))
        return std::nullopt;
    return loadRoutineFiles(id);
}

std::optional<QCoro::Task<void>> AppStore::startRoutineRunsLoad(const QString &id, bool force)
{
    if (!force && m_routineRunLoads.contains(id))
        return std::nullopt;
    return loadRoutineRuns(id);
}

void AppStore::clearRoutineFiles(const QString &id)
{
    m_routineFileLoads.remove(id);
    Q_EMIT changed(Field::routineFileLoads);
}

// Signals only when an outcome was really removed, while the two other clear methods signal even
// if there was no entry.
void AppStore::clearRoutineRunOutcome(const QString &id)
{
    if (m_routineRunOutcomes.remove(id))
        Q_EMIT changed(Field::routineRunOutcomes);
}

void AppStore::clearRoutineRuns(const QString &id)
{
    m_routineRunLoads.remove(id);
    Q_EMIT changed(Field::routineRunLoads);
}

} // namespace halvery
