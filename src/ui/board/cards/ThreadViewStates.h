#pragma once

// The view state of the thread cards of each session, by thread id: the
// follow-up being typed, whether the user folded the first answer while it
// ran, and the first answer's phase last drawn (to see a run end). It lives
// outside the painted rows, so scrolling a card away and back keeps it, and
// is dropped when the thread leaves the board. GUI thread only.

#include "store/board/ThreadActions.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <optional>

namespace halvery {

struct ThreadViewState
{
    QString followUp;
    bool isFoldedWhileRunning = false;
    std::optional<SideAnswerPhase> lastFirstPhase;
};

class ThreadViewStates
{
public:
    [[nodiscard]] static ThreadViewStates &forSession(const QString &sessionID);
    // Every session's states (tests start clean).
    static void clearAll();

    [[nodiscard]] ThreadViewState &thread(const QString &threadID) { return m_threads[threadID]; }
    [[nodiscard]] bool has(const QString &threadID) const { return m_threads.contains(threadID); }
    // Keeps only the threads still on the board.
    void keepOnly(const QSet<QString> &threadIDs);

private:
    QHash<QString, ThreadViewState> m_threads;
};

} // namespace halvery
