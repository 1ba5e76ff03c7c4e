/*
 * Runs compact requests against a session's server, either copying the summary to the clipboard or
 * continuing in a new session. start records the run and launches a coroutine that calls the
 * workspace API, reports the outcome as a notice or an error with a retry, and removes the run.
 * The registry belongs to its store, and a run is identified by session and action together. Since
 * either object can go away while the coroutine is suspended, it looks at its weak pointers again
 * after each wait.
 */
#include "store/composer/CompactRuns.h"

#include "net/Clock.h"
#include "net/NetworkError.h"
#include "net/ServerError.h"
#include "net/api/ApiRecords.h"
#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"
#include "store/app/SessionRowTitle.h"
#include "store/session/SessionKey.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "wire/messages/AppToServer.h"

#include <QCoro/QCoroTask>

namespace halvery {

namespace {

CompactRuns::ClipboardWriter &defaultClipboard()
{
    static CompactRuns::ClipboardWriter writer;
    return writer;
}

QHash<const AppStore *, CompactRuns *> &registries()
{
    static QHash<const AppStore *, CompactRuns *> all;
    return all;
}

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// Amounts that would round to "$0.00" show as "<$0.01": 0.004 does, while 0.005 gives "$0.01".
// Zero and negative amounts give "$0.00".
QString costText(double usd)
{
    if (usd > 0 && usd < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", std::max(0.0, usd));
}

} // namespace

// One run's work, as a coroutine that holds the registry weakly: every step
// after a suspension checks that the registry and its store still exist.
struct CompactRunTask
{
    // The coroutines take their parameters by value, because a reference could dangle once they
    // suspend. succeed does not suspend and may take references.
    static QCoro::Task<void> perform(QPointer<CompactRuns> runs, CompactRun run, QString title);
    static QCoro::Task<void> waitUntilListed(QPointer<CompactRuns> runs, QString id);
    static void succeed(CompactRuns &runs, const CompactRun &run, const QString &newID, const QString &text);
};

CompactRuns &CompactRuns::of(AppStore &store)
{
    CompactRuns *&runs = registries()[&store];
    if (!runs)
        runs = new CompactRuns(store);
    return *runs;
}

void CompactRuns::setDefaultClipboardWriter(ClipboardWriter writer)
{
    defaultClipboard() = std::move(writer);
}

CompactRuns::CompactRuns(AppStore &store)
    : QObject(&store)
    , m_store(&store)
{
    // Runs from the QObject destructor, when the members of this class are gone, so the lambda
    // captures only the store's address and uses it as a key. Without the removal, a later store
    // at the same address would find a dangling pointer.
    connect(this, &QObject::destroyed, [key = &store] { registries().remove(key); });
}

// Copying and continuing the same session may run side by side; only the same action twice is held
// back.
bool CompactRuns::isRunning(const QString &sessionID, CompactAction action) const
{
    return std::any_of(m_runs.cbegin(), m_runs.cend(),
        [&](const CompactRun &run) { return run.sessionID == sessionID && run.action == action; });
}

bool CompactRuns::start(const QString &sessionID, CompactAction action, const QString &instructions, ShellState *shell)
{
    if (!m_store || m_store->isReadOnly() || isRunning(sessionID, action))
        return false;
    const CompactRun run { sessionID, action, instructions, QPointer<ShellState>(shell) };
    // Must come before the coroutine starts: it runs within this call up to its first suspension,
    // and a run that ends that early has to find its entry to remove it.
    m_runs.append(run);
    Q_EMIT runsChanged();
    const std::optional<SessionInfo> source = m_store->session(sessionID);
    // The title is taken now, so the notice names the session as it was called at the start, even
    // if it is renamed or removed meanwhile.
    const QString title = source ? SessionRowTitle::displayTitle(*source) : QString();
    QCoro::connect(CompactRunTask::perform(QPointer<CompactRuns>(this), run, title), this, [] {});
    return true;
}

void CompactRuns::end(const CompactRun &run)
{
    const qsizetype removed = m_runs.removeIf(
        [&](const CompactRun &known) { return known.sessionID == run.sessionID && known.action == run.action; });
    if (removed)
        Q_EMIT runsChanged();
}

void CompactRuns::copyToClipboard(const QString &text) const
{
    // A writer set on this registry takes precedence over the process-wide default.
    if (m_clipboard)
        m_clipboard(text);
    else if (defaultClipboard())
        defaultClipboard()(text);
}

QString CompactRuns::featureKey(CompactAction action)
{
    return action == CompactAction::copy ? QStringLiteral("compact.copy_summary") : QStringLiteral("compact.continue");
}

// A copy of "Fix build" costing 0.123 with one omitted entry reads: Copied the compact summary of
// "Fix build" · $0.12 · 1 earlier entry left out. The omitted count is not shown for a
// continuation.
QString CompactRuns::noticeText(CompactAction action, const QString &title, double costUsd, qint64 omitted)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    QString text = action == CompactAction::copy ? QStringLiteral("Copied the compact summary of ")
                                                 : QStringLiteral("Started a new session from ");
    text += u'"' + title + u'"' + dot + costText(costUsd);
    if (action == CompactAction::copy && omitted > 0) {
        text += dot + QString::number(omitted) + QStringLiteral(" earlier ")
            + (omitted == 1 ? QStringLiteral("entry") : QStringLiteral("entries")) + QStringLiteral(" left out");
    }
    return text;
}

// True only while the window still shows the source session on this server with nothing open over
// it, so a finished run does not pull the user away from something else.
bool CompactRuns::canSelect(const ShellState &shell, const AppStore &store, const QString &sourceID)
{
    return shell.selectedID() == sourceID && shell.selectedServerID() == store.entryID() && !shell.showsNewSession()
        && !shell.isNewSessionSheetUp() && !shell.showsSettings() && !shell.showsShortcuts() && !shell.compactSheet();
}

std::shared_ptr<WorkspaceAPI> CompactRuns::workspace() const
{
    if (m_store)
        return m_store->workspaceAPI();
    // Gives callers a usable object even without a store, so they need no null check.
    static const auto missing = std::make_shared<MissingWorkspaceAPI>();
    return missing;
}

QCoro::Task<void> CompactRunTask::perform(QPointer<CompactRuns> runs, CompactRun run, QString title)
{
    if (!runs)
        co_return;
    // This raw pointer is good only until the first co_await; after that the code goes through
    // runs->m_store, which turns null with the store.
    AppStore *store = runs->m_store;
    if (!store) {
        runs->end(run);
        co_return;
    }
    const QString trimmed = trimmedText(run.instructions);
    // Blank instructions are sent as none.
    const std::optional<QString> instructions = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (!store->isReadOnly())
        store->send(AppToServer { AppToServer::FeatureUsed { CompactRuns::featureKey(run.action) } });
    // Held by the coroutine itself, so the API object outlives the calls even if the store is
    // destroyed during one.
    const std::shared_ptr<WorkspaceAPI> calls = runs->workspace();

    // Failures are kept and handled after the try block, so both actions share one path that ends
    // the run first and reports second.
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        if (run.action == CompactAction::copy) {
            const CompactSummary summary = co_await calls->compactSummary(run.sessionID, instructions);
            // The registry may outlive its store's use; the run is then ended without a notice. If
            // the registry itself is gone, there is no list left to clean.
            if (!runs || !runs->m_store) {
                if (runs)
                    runs->end(run);
                co_return;
            }
            runs->copyToClipboard(summary.wrapped);
            runs->m_store->showNotice(
                CompactRuns::noticeText(run.action, title, summary.costUsd, summary.omittedEntries), std::nullopt,
                NoticeLevel::info, NoticeKind::compactCopied);
        } else {
            const CompactContinuation next = co_await calls->compactContinue(run.sessionID, instructions);
            if (!runs || !runs->m_store) {
                if (runs)
                    runs->end(run);
                co_return;
            }
            // Selecting the new session right away could name one the store has not listed yet.
            // The wait also ends without it after its last round, and the run still counts as a
            // success.
            co_await waitUntilListed(runs, next.id);
            if (!runs)
                co_return;
            if (runs->m_store)
                succeed(*runs, run, next.id, CompactRuns::noticeText(run.action, title, next.costUsd, 0));
        }
    } catch (const CancelledError &) {
        // A cancelled call ends the run silently, with neither notice nor error.
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!runs)
        co_return;
    // Has to precede the error: the retry goes through start, which refuses while the same run is
    // still recorded.
    runs->end(run);
    if (cancelled || !failure || !runs->m_store)
        co_return;
    QPointer<CompactRuns> retryRuns = runs;
    runs->m_store->showError(userFacingMessage(failure), [retryRuns, run] {
        // Starts over with the original instructions. If the window has closed, its pointer is
        // null and the new run goes on without one.
        if (retryRuns && retryRuns->m_store)
            retryRuns->start(run.sessionID, run.action, run.instructions, run.shell.data());
    });
}

// Polls the store's session list up to kListedRounds times, kListedRoundMs apart by the store's
// clock. It does not tell its caller whether the session turned up.
QCoro::Task<void> CompactRunTask::waitUntilListed(QPointer<CompactRuns> runs, QString id)
{
    for (int round = 0; round < CompactRuns::kListedRounds; ++round) {
        if (!runs || !runs->m_store)
            co_return;
        // Fetched anew each round and not used past the sleep, since the list may change or vanish
        // while suspended.
        const QList<SessionInfo> &sessions = runs->m_store->sessions();
        if (std::any_of(sessions.cbegin(), sessions.cend(), [&](const SessionInfo &s) { return s.id == id; }))
            co_return;
        co_await sleep(runs->m_store->clock(), CompactRuns::kListedRoundMs);
    }
}

// Moves the window to the new session if it still shows the source undisturbed; otherwise leaves
// it alone and offers an "Open" button in the notice.
void CompactRunTask::succeed(CompactRuns &runs, const CompactRun &run, const QString &newID, const QString &text)
{
    AppStore &store = *runs.m_store;
    if (run.shell && CompactRuns::canSelect(*run.shell, store, run.sessionID)) {
        store.select(newID, *run.shell);
        store.showNotice(text, std::nullopt, NoticeLevel::info, NoticeKind::compactContinued);
        return;
    }
    // The notice can stay up after the run has ended, so its action holds both objects weakly and
    // checks them when pressed. Without the original window, the registry of windows routes the
    // session key instead.
    QPointer<AppStore> weakStore(&store);
    QPointer<ShellState> window = run.shell;
    NoticeAction open { QStringLiteral("Open"), false, [weakStore, window, newID] {
                           if (!weakStore)
                               return;
                           if (window)
                               weakStore->select(newID, *window);
                           else
                               (void)weakStore->windows().route(SessionKey { weakStore->entryID(), newID }, *weakStore);
                       } };
    store.showNotice(text, std::move(open), NoticeLevel::info, NoticeKind::compactContinued);
}

} // namespace halvery
