#pragma once

// The folder that the new-session search text names when it is a path:
// after the text has stood still for 250 ms the server resolves it, and the
// answer is one of four states. A newer text supersedes a running lookup:
// its late answer, folder or error, changes nothing. One per sheet, GUI
// thread only.

#include "wire/server/FolderEntry.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <variant>

namespace halvery {

class Clock;
class WorkspaceAPI;

class TypedFolderModel final : public QObject
{
    Q_OBJECT
public:
    struct Found
    {
        FolderEntry entry;
        bool operator==(const Found &) const = default;
    };
    struct Failed
    {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    struct Idle
    {
        bool operator==(const Idle &) const = default;
    };
    struct Loading
    {
        bool operator==(const Loading &) const = default;
    };
    using State = std::variant<Found, Failed, Idle, Loading>;

    static constexpr qint64 kDelayMs = 250;

    explicit TypedFolderModel(Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] const FolderEntry *found() const;
    [[nodiscard]] bool isLoading() const { return std::holds_alternative<Loading>(m_state); }

    // The search text changed: restarts the lookup unless the text trimmed
    // of spaces and tabs is the one already looked up (a trailing space
    // asks nothing). The first call always runs.
    void setText(std::shared_ptr<WorkspaceAPI> workspace, const QString &text);
    // One lookup: idle at once for a text that is no path; else loading,
    // the wait, the server's answer. Supersedes the lookup running before.
    QCoro::Task<void> resolve(std::shared_ptr<WorkspaceAPI> workspace, QString text);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state);

    Clock &m_clock;
    State m_state = Idle {};
    quint64 m_generation = 0;
    std::optional<QString> m_key;
};

} // namespace halvery
