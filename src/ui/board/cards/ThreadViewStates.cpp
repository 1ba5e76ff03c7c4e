#include "ui/board/cards/ThreadViewStates.h"

#include <unordered_map>

namespace halvery {

namespace {

// Node-based, so a session's states stay where they are while others are added.
std::unordered_map<QString, ThreadViewStates> &all()
{
    static std::unordered_map<QString, ThreadViewStates> sessions;
    return sessions;
}

} // namespace

ThreadViewStates &ThreadViewStates::forSession(const QString &sessionID)
{
    return all()[sessionID];
}

void ThreadViewStates::clearAll()
{
    all().clear();
}

void ThreadViewStates::keepOnly(const QSet<QString> &threadIDs)
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (threadIDs.contains(it.key()))
            ++it;
        else
            it = m_threads.erase(it);
    }
}

} // namespace halvery
