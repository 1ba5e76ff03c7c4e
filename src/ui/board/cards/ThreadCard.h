#pragma once

// One side-question thread as a side card: titled by its passage or first
// question, the first answer folding (locally while it runs, on the server
// after), later answers as follow-up sections, or the summary in their place;
// under them, while nothing runs, the follow-up field and the action chips.
// Every click is one board press or input through the store. The follow-up
// text and the fold-while-running flag live in the session's thread view
// states, so they survive scrolling.

#include "store/board/ThreadActions.h"
#include "ui/board/cards/SideCardElement.h"

#include <functional>

namespace halvery {

class AppStore;

namespace ThreadCard {

inline constexpr double kStackSpacing = 12;

// Lays out the card; its height. `changed` lays the row out again (the typed
// follow-up or a local fold changed).
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const BoardThread &thread,
    const std::function<void()> &changed);

// The first answer's phase (done without answers), whether anything runs, and
// whether the first answer's body shows.
[[nodiscard]] SideAnswerPhase firstPhase(const BoardThread &thread);
[[nodiscard]] bool isRunning(const BoardThread &thread);
[[nodiscard]] bool showsFirstBody(const BoardThread &thread, bool isFoldedWhileRunning);

// Folds or unfolds the first answer: locally while it runs, else by pressing its toggle.
void toggleFirst(AppStore &store, const QString &id, const BoardThread &thread);
// Sends the typed follow-up (trimmed) unless blank or read-only; empties it once sent or held.
void sendFollowUp(AppStore &store, const QString &id, const BoardThread &thread);
// Sees the first answer's phase of this board: when a run the user folded ends
// open, presses its toggle once.
void observe(AppStore &store, const QString &id, const BoardThread &thread);

} // namespace ThreadCard

namespace ThreadStack {
// The cards one below the other, 12 apart; the height.
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const QList<BoardThread> &threads,
    const std::function<void()> &changed);
}

// The board list's top threads.
class ThreadListElement final : public SideCardElement
{
public:
    ThreadListElement(QList<BoardThread> threads, const BoardCellEnvironment &environment, BoardElementChanged changed);

    static void install();

protected:
    double build(BoardBlockPaint &paint, double width) override;

private:
    QList<BoardThread> m_threads;
};

} // namespace halvery
