#include "store/session/CommandRunTracker.h"

#include "net/Clock.h"
#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "net/text/HiddenMarks.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcCommandRuns, "io.corbelt.quorvane.commandruns")
} // namespace

const QString CommandRunTracker::kLostOutput
    = QStringLiteral("Lost the command's state: the server no longer has this run");

CommandRunTracker::CommandRunTracker(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{
}

CommandRunTracker::~CommandRunTracker() = default;

void CommandRunTracker::setClock(Clock &clock)
{
    m_clock = &clock;
}

std::optional<CommandRunState> CommandRunTracker::run(const QString &command) const
{
    const auto it = m_runs.constFind(command);
    if (it == m_runs.cend())
        return std::nullopt;
    return *it;
}

void CommandRunTracker::setCollapsed(const QSet<QString> &collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    Q_EMIT changed();
}

void CommandRunTracker::toggleCollapsed(const QString &command)
{
    if (!m_collapsed.remove(command))
        m_collapsed.insert(command);
    Q_EMIT changed();
}

bool CommandRunTracker::replaces(const CommandRunState &reported) const
{
    const auto it = m_runs.constFind(reported.command);
    if (it == m_runs.cend())
        return true;
    // A failure made up here carries this computer's time of the failure, which
    // says nothing of when the server's run started: any run the server
    // reports wins over it, but for the one it already knew before the start.
    if (const auto made = m_madeUp.constFind(reported.command); made != m_madeUp.cend() && made->id == it->id)
        return !made->earlierRunID || reported.id != *made->earlierRunID;
    return it->id == reported.id || !(it->startedAt > reported.startedAt);
}

void CommandRunTracker::storeReported(const CommandRunState &run)
{
    m_runs.insert(run.command, run);
    m_madeUp.remove(run.command);
}

void CommandRunTracker::storeMadeUp(const CommandRunState &run, std::optional<QString> earlierRunID)
{
    m_runs.insert(run.command, run);
    m_madeUp.insert(run.command, MadeUp { run.id, std::move(earlierRunID) });
}

void CommandRunTracker::apply(const CommandRunState &run)
{
    if (!replaces(run))
        return;
    storeReported(run);
    Q_EMIT changed();
}

void CommandRunTracker::applySnapshot(const QList<CommandRunState> &runs)
{
    QSet<QString> listed;
    for (const CommandRunState &run : runs) {
        if (replaces(run))
            storeReported(run);
        listed.insert(run.id);
    }
    QList<CommandRunState> lost;
    for (const CommandRunState &run : std::as_const(m_runs)) {
        if (run.status == CommandRunStatus::running && !listed.contains(run.id) && !m_starting.contains(run.command))
            lost.append(failedRun(run.sessionId, run.command, kLostOutput));
    }
    // Any later report of the command, the lost run's own among them, wins.
    for (const CommandRunState &run : std::as_const(lost))
        storeMadeUp(run, std::nullopt);
    Q_EMIT changed();
}

bool CommandRunTracker::isRunning(const QString &command) const
{
    if (m_starting.contains(command))
        return true;
    const auto it = m_runs.constFind(command);
    return it != m_runs.cend() && it->status == CommandRunStatus::running;
}

CommandRunState CommandRunTracker::failedRun(
    const QString &sessionID, const QString &command, const QString &output) const
{
    const double now = m_clock->nowMs();
    return CommandRunState { QUuid::createUuid().toString(QUuid::WithoutBraces), sessionID, command,
        CommandRunStatus::failed, now, now, std::nullopt, output, false };
}

std::optional<QString> CommandRunTracker::refusal(const QString &command)
{
    // Refused for each character its row shows as a mark, code point by code point.
    if (const std::optional<char32_t> c = HiddenMarks::firstHiddenInCommand(command)) {
        const QString code = QString::number(uint(*c), 16).toUpper().rightJustified(4, u'0');
        return QStringLiteral("Not run: the command holds a control or invisible character (U+%1).").arg(code);
    }
    return std::nullopt;
}

QCoro::Task<void> CommandRunTracker::start(QString sessionID, QString command, std::shared_ptr<SessionsAPI> api)
{
    if (isRunning(command))
        co_return;
    m_collapsed.remove(command);
    const std::optional<CommandRunState> before = run(command);
    const std::optional<QString> earlierRunID = before ? std::optional(before->id) : std::nullopt;
    if (const std::optional<QString> why = refusal(command)) {
        storeMadeUp(failedRun(sessionID, command, *why), earlierRunID);
        Q_EMIT changed();
        co_return;
    }
    m_starting.insert(command);
    Q_EMIT changed();

    QPointer<CommandRunTracker> self(this);
    std::optional<CommandRunState> started;
    std::exception_ptr failure;
    try {
        started = co_await api->startRun(sessionID, command);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_starting.remove(command);
    const auto stored = m_runs.constFind(command);
    if (failure) {
        // A start whose answer came too late or did not decode may have
        // started the run all the same: when the server has reported a run of
        // the command since, its reports stand, and the failure is only logged.
        const bool reported = stored != m_runs.cend() && stored->id != earlierRunID && !m_madeUp.contains(command);
        const QString message = userFacingMessage(failure);
        if (reported)
            qCWarning(lcCommandRuns).noquote() << "The start of a run the server reported failed:" << message;
        else
            storeMadeUp(failedRun(sessionID, command, message), earlierRunID);
    } else {
        // The socket may have reported this run (and a later state) already.
        const bool known = stored != m_runs.cend() && stored->id == started->id;
        if (!known && replaces(*started))
            storeReported(*started);
    }
    Q_EMIT changed();
}

QCoro::Task<void> CommandRunTracker::stop(QString sessionID, QString command, std::shared_ptr<SessionsAPI> api)
{
    const auto it = m_runs.constFind(command);
    if (it == m_runs.cend() || it->status != CommandRunStatus::running)
        co_return;
    const QString runID = it->id;
    QPointer<CommandRunTracker> self(this);
    std::exception_ptr failure;
    try {
        co_await api->stopRun(sessionID, runID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        Q_EMIT stopFailed(userFacingMessage(failure));
}

} // namespace halvery
