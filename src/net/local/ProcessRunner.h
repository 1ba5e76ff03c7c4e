#pragma once

// Running helper programs (systemctl and the like) without blocking the
// thread: a small interface with the live QProcess runner and an in-memory
// one for tests. Programs get argument lists, never a shell command line.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

namespace halvery {

struct ProcessResult
{
    bool started = false; // false: the program could not be started
    int exitCode = -1; // meaningful when started
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorString; // why it did not start or did not end normally
};

class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    // Runs the program to its end.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;
    // Starts the program and leaves it running on its own; false (and the
    // reason in `error`) when it cannot be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QString *error) = 0;
};

class SystemProcessRunner final : public ProcessRunner
{
public:
    // A run that has not ended after this long is killed.
    explicit SystemProcessRunner(int timeoutMs = 120'000)
        : m_timeoutMs(timeoutMs)
    {
    }
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
    bool startDetached(const QString &program, const QStringList &arguments, QString *error) override;

private:
    int m_timeoutMs;
};

// Records every command and answers from a script: the result given for the
// longest matching command prefix ("systemctl --user is-enabled"), else exit 0.
class MemoryProcessRunner final : public ProcessRunner
{
public:
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
    bool startDetached(const QString &program, const QStringList &arguments, QString *error) override;

    // `command` is the program and leading arguments joined by single spaces.
    void answer(const QString &command, ProcessResult result) { m_script.insert(command, std::move(result)); }
    static ProcessResult exited(int code, const QByteArray &output = {});
    static ProcessResult notStarted(const QString &why);

    QStringList commands; // "program arg arg", in order
    QStringList detachedCommands; // the same for detached starts
    bool failDetached = false;

private:
    QHash<QString, ProcessResult> m_script;
};

} // namespace halvery
