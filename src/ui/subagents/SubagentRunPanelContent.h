#pragma once

// The run panel of one subagent run (named by the use id of its agent call):
// the run panel header (agent type, title, state, live status line, copy
// menu with the agent id and transcript path, stop while a background task
// runs it, back to the run it was opened from), a divider, and the painted
// list of the prompt card and the run's steps. A run that left the chat shows
// "This run is no longer in the chat." The rows are set again when the run's
// items, the working flag or the look change. When the window's find bar
// lands on a match, the panel waits up to a second for the row holding it and
// centres it.

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/subagents/RunPanelFrame.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QPointer>

#include <optional>

namespace halvery {

class AppStore;
class ShellState;
class SubagentRunSteps;
struct FindMatchID;

class SubagentRunPanelContent final : public RunPanelFrame
{
    Q_OBJECT
public:
    static constexpr qint64 kFindWaitMs = 1000;

    SubagentRunPanelContent(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    void setRun(const QString &useID, bool showsClose, const std::optional<QString> &position);
    [[nodiscard]] const QString &useID() const { return m_useID; }

    [[nodiscard]] SubagentRunSteps *body() const { return m_steps; }
    // The back button's place name and whether it shows (for tests).
    [[nodiscard]] std::optional<QString> backTitle() const;
    // How many find reveals ran to their end (for tests).
    [[nodiscard]] int findReveals() const;

private:
    [[nodiscard]] std::optional<ChatItem> runItem();
    void refresh();
    void applyHeader(const ChatItem &item);
    void rebuildBody(const ChatItem &item);
    void findChanged();
    void reveal(FindMatchID match);

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    QString m_useID;
    bool m_showsClose = true;
    std::optional<QString> m_position;
    SubagentRunSteps *m_steps;
    // What the body was built from: the item, its children and the working flag.
    std::optional<ChatItem> m_builtItem;
    QList<ChatItem> m_builtChildren;
    bool m_builtWorking = false;
    std::optional<ChatCellEnvironment> m_builtEnvironment;
    std::optional<QString> m_lastMatchKey;
    int m_lastOccurrence = -1;
    bool m_hasMatch = false;
};

} // namespace halvery
