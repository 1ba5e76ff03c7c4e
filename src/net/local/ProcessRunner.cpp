/*
 * Turns QProcess signals into a result that a coroutine can await. SystemProcessRunner::run
 * suspends in ProcessEnd until a queued signal resumes it, then sorts the outcome into not
 * started, ended abnormally or exited with a code. MemoryProcessRunner starts nothing: it records
 * the command and looks up the answer in its script.
 */
#include "net/local/ProcessRunner.h"

#include <QtCore/QProcess>

#include <QtCore/QTimer>

#include <coroutine>

#include <memory>

namespace halvery {

namespace {
// Starts the process and resumes once it has finished or failed to start.
// The resumption is queued, so it never happens inside start().
struct ProcessEnd
{
    QProcess *process;
    int timeoutMs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The lambda is copied into both connections, so the flag is shared between the copies: a
        // coroutine handle must not be resumed a second time for the same suspension.
        auto done = std::make_shared<bool>(false);
        auto resume = [handle, done] {
            if (!*done) {
                *done = true;
                handle.resume();
            }
        };
        QObject::connect(process, &QProcess::finished, process, resume, Qt::QueuedConnection);
        QObject::connect(
            process, &QProcess::errorOccurred, process,
            [resume](QProcess::ProcessError error) {
                // A failed start emits no finished(), so it has to resume from here. After other
                // errors, such as a crash, finished() does that.
                if (error == QProcess::FailedToStart)
                    resume();
            },
            Qt::QueuedConnection);
        // With the process as context object, the timer is dropped when the process is destroyed
        // after an earlier end. A kill leads to finished() as well, so a timeout takes the
        // ordinary path.
        QTimer::singleShot(timeoutMs, process, [p = process] { p->kill(); });
        process->start(QIODevice::ReadOnly);
    }
    void await_resume() const noexcept { }
};
} // namespace

QCoro::Task<ProcessResult> SystemProcessRunner::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    co_await ProcessEnd { process.get(), m_timeoutMs };
    ProcessResult result;
    if (process->error() == QProcess::FailedToStart) {
        result.errorString = process->errorString();
        co_return result;
    }
    result.started = true;
    // A killed or crashed program keeps started = true and exitCode = -1, with the reason in
    // errorString. Output written before the end is still collected below.
    if (process->exitStatus() == QProcess::NormalExit)
        result.exitCode = process->exitCode();
    else
        result.errorString = process->errorString();
    result.standardOutput = process->readAllStandardOutput();
    result.standardError = process->readAllStandardError();
    co_return result;
}

bool SystemProcessRunner::startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Without these two redirections the detached program would inherit this process's output
    // channels.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

ProcessResult MemoryProcessRunner::exited(int code, const QByteArray &output)
{
    ProcessResult r;
    r.started = true;
    r.exitCode = code;
    r.standardOutput = output;
    return r;
}

ProcessResult MemoryProcessRunner::notStarted(const QString &why)
{
    ProcessResult r;
    r.errorString = why;
    return r;
}

QCoro::Task<ProcessResult> MemoryProcessRunner::run(QString program, QStringList arguments)
{
    QStringList words { program };
    words += arguments;
    commands.append(words.join(u' '));
    // Tries the whole command first, then drops one word at a time from the end. For "systemctl
    // --user is-enabled x" an entry of three words is found at n = 3 and wins over one for
    // "systemctl" alone, which would match at n = 1.
    for (qsizetype n = words.size(); n > 0; --n) {
        const auto it = m_script.constFind(words.mid(0, n).join(u' '));
        if (it != m_script.constEnd())
            co_return *it;
    }
    co_return exited(0);
}

bool MemoryProcessRunner::startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    detachedCommands.append((QStringList { program } + arguments).join(u' '));
    if (failDetached && error)
        *error = QStringLiteral("No such file or directory");
    return !failDetached;
}

} // namespace halvery
