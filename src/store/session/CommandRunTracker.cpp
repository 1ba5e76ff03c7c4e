#include "store/session/CommandRunTracker.h"

#include "net/Clock.h"
#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "net/text/HiddenMarks.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

namespace halvery {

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

void CommandRunTracker::apply(const CommandRunState &run)
{
    const auto it = m_runs.constFind(run.command);
    if (it != m_runs.cend() && it->id != run.id && it->startedAt > run.startedAt)
        return;
    m_runs.insert(run.command, run);
    Q_EMIT changed();
}

void CommandRunTracker::applySnapshot(const QList<CommandRunState> &runs)
{
    QSet<QString> listed;
    for (const CommandRunState &run : runs) {
        const auto it = m_runs.constFind(run.command);
        if (it == m_runs.cend() || it->id == run.id || !(it->startedAt > run.startedAt))
            m_runs.insert(run.command, run);
        listed.insert(run.id);
    }
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
        if (it->status == CommandRunStatus::running && !listed.contains(it->id) && !m_starting.contains(it.key()))
            *it = failedRun(it->sessionId, it->command, kLostOutput);
    }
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
    if (const std::optional<QString> why = refusal(command)) {
        m_runs.insert(command, failedRun(sessionID, command, *why));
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
    if (failure) {
        m_runs.insert(command, failedRun(sessionID, command, userFacingMessage(failure)));
    } else {
        const auto stored = m_runs.constFind(command);
        // The socket may have reported this run (and a later state) already.
        const bool known = stored != m_runs.cend() && stored->id == started->id;
        if (!known && (stored == m_runs.cend() || !(stored->startedAt > started->startedAt)))
            m_runs.insert(command, *started);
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
