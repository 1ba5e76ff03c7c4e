#pragma once

// The agents of the folder picked in the new-session sheet: the mention
// source's cached list at once when it has one, then the server's listing,
// with a loading flag and the text of a failed listing. `caption` is the
// line under the sheet's agent option. One per sheet, GUI thread only.

#include "net/text/MarkedText.h"
#include "wire/server/AgentEntry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace halvery {

class Cancellation;
class MentionSource;
class WorkspaceAPI;

class FolderAgentsModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FolderAgentsModel() override;

    [[nodiscard]] const QList<AgentEntry> &agents() const { return m_agents; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Lists the folder's agents; a newer load, cancel() or the model's end
    // stops this one's request at once, and it writes nothing.
    QCoro::Task<void> load(std::shared_ptr<WorkspaceAPI> workspace, QString path, QPointer<MentionSource> mentions);
    // The running load is dropped; nothing loads any more.
    void cancel();

    // The line under the agent option for the chosen agent, or none.
    [[nodiscard]] std::optional<MarkedText> caption(const std::optional<QString> &selected) const;

Q_SIGNALS:
    void changed();

private:
    void setLoading(bool loading);
    void cancelRequest();

    QList<AgentEntry> m_agents;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_loadedPath;
    quint64 m_generation = 0;
    std::shared_ptr<Cancellation> m_request; // of the load in flight
};

} // namespace halvery
