#pragma once

// The earlier agent sessions of the folder picked in the new-session sheet:
// loaded for one folder at a time, filtered by the sheet's search text, and
// resumed one at a time. Every fetch is tagged with its folder: an answer
// (a load, a retry, the reload after a refused resume) that comes back after
// another folder was picked writes nothing. One per folder page, GUI thread
// only.

#include "wire/server/FolderEntry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppStore;
class ShellState;
class WorkspaceAPI;

class PastSessionsModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The folder's past sessions in the server's order; none while loading
    // and after a failed load.
    [[nodiscard]] const std::optional<QList<PastSession>> &sessions() const { return m_sessions; }
    [[nodiscard]] const std::optional<QString> &resumingID() const { return m_resumingID; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const QString &cwd() const { return m_cwd; }
    [[nodiscard]] bool isLoading() const { return !m_sessions && !m_errorMessage; }

    // None while not loaded; all with an empty query; else the sessions
    // whose title holds the query, ignoring case and diacritics.
    [[nodiscard]] std::optional<QList<PastSession>> sessions(const QString &matching) const;

    // Clears the list and fetches the folder's sessions; the folder becomes
    // the one later answers must belong to.
    QCoro::Task<void> load(std::shared_ptr<WorkspaceAPI> workspace, QString cwd);
    // Fetches without clearing first (the list stays on screen).
    QCoro::Task<void> fetch(std::shared_ptr<WorkspaceAPI> workspace, QString cwd);
    // Resumes `session` in the folder through the store; a refused resume
    // (409) reloads the list in place. `onStarted` runs after a resume went
    // through, never for a read-only store or a failure.
    QCoro::Task<void> resume(PastSession session, std::shared_ptr<WorkspaceAPI> workspace, QString cwd,
        QPointer<AppStore> store, QPointer<ShellState> window, std::function<void()> onStarted);

Q_SIGNALS:
    void changed();

private:
    std::optional<QList<PastSession>> m_sessions;
    std::optional<QString> m_resumingID;
    std::optional<QString> m_errorMessage;
    QString m_cwd;
};

} // namespace halvery
