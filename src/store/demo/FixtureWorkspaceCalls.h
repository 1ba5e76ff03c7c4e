#pragma once

// The demo API's record of the calls that would have had an effect on a
// server (opening a folder in an editor, reading a workflow agent's chat).
// Shared by every copy of the demo API; safe to use from any thread.

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

namespace halvery {

class FixtureWorkspaceCalls
{
public:
    struct OpenedFolder
    {
        QString path;
        QString editor;
        bool operator==(const OpenedFolder &) const = default;
    };
    struct WorkflowChat
    {
        QString sessionID;
        QString taskId;
        QString agentId;
        bool operator==(const WorkflowChat &) const = default;
    };

    void noteOpenedFolder(OpenedFolder call);
    void noteWorkflowChat(WorkflowChat call);
    [[nodiscard]] QList<OpenedFolder> openedFolders() const;
    [[nodiscard]] QList<WorkflowChat> workflowChats() const;

private:
    mutable QMutex m_mutex;
    QList<OpenedFolder> m_openedFolders;
    QList<WorkflowChat> m_workflowChats;
};

} // namespace halvery
