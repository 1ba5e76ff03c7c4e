/*
 * Keeps two lists of recorded calls behind one mutex. The note methods append under the lock and
 * the readers return a list by value under it, so a caller can iterate its result while others
 * still append.
 */
#include "store/demo/FixtureWorkspaceCalls.h"

#include <QtCore/QMutexLocker>

namespace halvery {

void FixtureWorkspaceCalls::noteOpenedFolder(OpenedFolder call)
{
    QMutexLocker lock(&m_mutex);
    m_openedFolders.append(std::move(call));
}

void FixtureWorkspaceCalls::noteWorkflowChat(WorkflowChat call)
{
    QMutexLocker lock(&m_mutex);
    m_workflowChats.append(std::move(call));
}

QList<FixtureWorkspaceCalls::OpenedFolder> FixtureWorkspaceCalls::openedFolders() const
{
    QMutexLocker lock(&m_mutex);
    return m_openedFolders;
}

QList<FixtureWorkspaceCalls::WorkflowChat> FixtureWorkspaceCalls::workflowChats() const
{
    QMutexLocker lock(&m_mutex);
    return m_workflowChats;
}

} // namespace halvery
