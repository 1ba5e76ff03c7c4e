#pragma once

// The run panel of one agent of a workflow run ("workflow:" + task id + ":" +
// agent id): a run panel header (agent type, label, state, "<state> · <n>
// tool calls · <time>", a copy menu with the agent id, no stop), and the
// agent's steps drawn from its transcript, which the panel fetches from the
// server and keeps in the session state.
//
// A fetch runs when the panel comes on screen and again whenever its key
// changes: "<tool count>-<state>-<retries>" ("-1-gone-0" while the agent is not
// in the chat, which fetches nothing). A newer key, or the panel going away,
// supersedes a fetch in flight: its reply is dropped and is no failure. A
// failed fetch shows "Couldn't load this agent's transcript" with "Retry"
// above the steps fetched before.

#include "store/subagents/WorkflowGroup.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/subagents/RunPanelFrame.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QPointer>

#include <optional>

class QLabel;

namespace halvery {

class AppStore;
class ShellState;
class SubagentRunSteps;

class WorkflowAgentPanel final : public RunPanelFrame
{
    Q_OBJECT
public:
    WorkflowAgentPanel(AppStore &store, ShellState &shell, QString sessionID, QString taskId, QString agentId,
        QWidget *parent = nullptr);

    void setShowsClose(bool showsClose);
    void setPosition(const std::optional<QString> &position);

    [[nodiscard]] QString useID() const;
    [[nodiscard]] std::optional<WorkflowAgentRow> agent() const;
    // "<tool count>-<state word>-<retry count>", "-1-gone-<retries>" without the agent.
    [[nodiscard]] QString fetchKey() const;
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] int retryCount() const { return m_retryCount; }
    // Fetches started so far (for tests).
    [[nodiscard]] int fetchCount() const { return m_fetches; }
    void retry();

    // The failure row while it shows, else none.
    [[nodiscard]] QWidget *failureRow() const { return m_builtFailed ? m_failure : nullptr; }
    [[nodiscard]] SubagentRunSteps *body() const { return m_steps; }

    // The transcript's items as children of the agent's call item: those of
    // the agent itself (no parent, or a parent that is no call of the
    // transcript) under `useID`, those of its own subagents under their calls.
    [[nodiscard]] static QList<ChatItem> transcriptChildren(const QString &useID, QList<ChatItem> items);
    // The chat item the steps draw the agent as.
    [[nodiscard]] static ChatItem callItem(const QString &useID, const WorkflowAgentRow &agent);
    // "queued · 0 tool calls", "running · 3 tool calls · 1m 05s", "failed · 1 tool call".
    [[nodiscard]] static MarkedText statusLine(const WorkflowAgentRow &agent, double nowMs);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void applyHeader(const WorkflowAgentRow &agent);
    void rebuildBody(const WorkflowAgentRow &agent);
    void fetchIfKeyChanged();
    void load();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    QString m_taskId;
    QString m_agentId;
    bool m_showsClose = true;
    std::optional<QString> m_position;
    QWidget *m_body;
    QWidget *m_failure;
    QLabel *m_failureText = nullptr;
    SubagentRunSteps *m_steps;
    bool m_loadFailed = false;
    int m_retryCount = 0;
    int m_fetches = 0;
    quint64 m_generation = 0;
    std::optional<QString> m_fetchedKey; // the key of the fetch started last while shown
    std::optional<WorkflowAgentRow> m_builtAgent;
    QList<ChatItem> m_builtItems;
    bool m_builtFailed = false;
    bool m_builtWorking = false;
    std::optional<ChatCellEnvironment> m_builtEnvironment;
};

} // namespace halvery
