#pragma once

// The commands a session's board runs: the newest known run of each command
// text, the commands whose start request is under way, and the commands
// whose output the user folded. Runs start and stop over the server's HTTP
// API; their states arrive over the live socket (`run`, and `runs`, the
// server's whole list). One tracker per session state, for its whole life.
// GUI thread only.

#include "wire/board/CommandRunState.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <QCoro/QCoroTask>

#include <memory>

namespace halvery {

class Clock;
class SessionsAPI;

class CommandRunTracker : public QObject
{
    Q_OBJECT
public:
    explicit CommandRunTracker(QObject *parent = nullptr);
    ~CommandRunTracker() override;

    // The clock that stamps runs made here (failed starts, lost runs).
    void setClock(Clock &clock);
    // The server's session calls the board's run rows start and stop runs over
    // (the store's); none while the store has none.
    void setAPI(std::shared_ptr<SessionsAPI> api) { m_api = std::move(api); }
    [[nodiscard]] const std::shared_ptr<SessionsAPI> &api() const { return m_api; }

    // By command text.
    [[nodiscard]] const QHash<QString, CommandRunState> &runs() const { return m_runs; }
    [[nodiscard]] const QSet<QString> &starting() const { return m_starting; }
    [[nodiscard]] const QSet<QString> &collapsed() const { return m_collapsed; }
    [[nodiscard]] std::optional<CommandRunState> run(const QString &command) const;
    void setCollapsed(const QSet<QString> &collapsed);
    void toggleCollapsed(const QString &command);

    // One reported run: replaces the command's run unless the stored one is
    // another run that started later. A failed run made here (a start that
    // failed, a run the server's list lost) gives way to any run the server
    // reports, but for the one stored before that start.
    void apply(const CommandRunState &run);
    // The server's whole list: each run applied; a run stored as running
    // that the list lacks can no longer end and is marked failed, unless
    // its command is still starting.
    void applySnapshot(const QList<CommandRunState> &runs);

    // Starting, or its run is running.
    [[nodiscard]] bool isRunning(const QString &command) const;

    // Starts a run unless one is under way. A command holding control or
    // format characters (tab and line feed aside) is not sent: it fails at
    // once, saying why. A start that fails after the server has reported a
    // new run of the command leaves that run. The task holds the tracker weakly.
    QCoro::Task<void> start(QString sessionID, QString command, std::shared_ptr<SessionsAPI> api);
    // Asks the server to stop the command's running run; the stopped state
    // arrives as a `run` message. A failure is reported by stopFailed.
    QCoro::Task<void> stop(QString sessionID, QString command, std::shared_ptr<SessionsAPI> api);

    static const QString kLostOutput;

    // Why a command may not be run: the first control or format character
    // it holds, named; none for a command that may run.
    [[nodiscard]] static std::optional<QString> refusal(const QString &command);

Q_SIGNALS:
    void changed();
    // The stop request failed; the text is for the user.
    void stopFailed(const QString &message);

private:
    // A failed run made here, and the run stored before it (whose reports stay
    // older news).
    struct MadeUp
    {
        QString id;
        std::optional<QString> earlierRunID;
    };

    [[nodiscard]] CommandRunState failedRun(
        const QString &sessionID, const QString &command, const QString &output) const;
    // Whether a run the server reports takes the place of the stored one.
    [[nodiscard]] bool replaces(const CommandRunState &reported) const;
    void storeReported(const CommandRunState &run);
    void storeMadeUp(const CommandRunState &run, std::optional<QString> earlierRunID);

    Clock *m_clock;
    std::shared_ptr<SessionsAPI> m_api;
    QHash<QString, CommandRunState> m_runs;
    QSet<QString> m_starting;
    QSet<QString> m_collapsed;
    QHash<QString, MadeUp> m_madeUp; // by command text
};

} // namespace halvery
