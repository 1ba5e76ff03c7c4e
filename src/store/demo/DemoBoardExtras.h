#pragma once

// The demo's answers to the board's extras: a tl;dr, a tidy, side questions
// and their follow-ups, folded, asked again, dropped or stopped the way a
// session server would, at once and from canned texts. It holds the sample
// board's extras and changes them for each press or input it understands.

#include "wire/board/BoardExtras.h"

namespace halvery {

class DemoBoardExtras
{
public:
    explicit DemoBoardExtras(BoardExtras base);

    [[nodiscard]] const BoardExtras &extras() const { return m_extras; }
    // The finished tl;dr the demo answers "explain" with.
    [[nodiscard]] static ExtraResult tldr();

    // A board press; false (nothing changed) for a key it does not answer.
    bool press(const QString &key);
    // A board input ("btw-input", "super-btw-input", "t-<id>-follow-up", a
    // question about the selected passage); false when not answered.
    bool input(const QString &key, const QString &text);
    // The passage the app selected, placed when the board holds it `found`
    // times (once: a selection to act on, its threads shown at `at`; else a
    // miss); nothing drops it.
    void select(const std::optional<QString> &text, qsizetype found, std::optional<ThreadAnchor> at = std::nullopt);
    // Whether something runs (a tidy, an answer): the demo finishes it a moment later.
    [[nodiscard]] bool isRunning() const;
    // Finishes what runs; false when nothing ran. A finished tidy reports
    // that nothing was removed until its board says otherwise.
    bool finishRunning();
    // The finished tidy's report: what it did to the board.
    void setTidyText(const QString &text);
    // Blocks of the board went: `places` holds where each earlier block
    // stands now (-1: gone). Threads stay with their blocks; a thread whose
    // block went is listed above the blocks. Empty: nothing moved.
    void moveAnchors(const QList<qint64> &places);

private:
    // The thread a "t-<id>-..." key names and what follows "t-<id>-".
    [[nodiscard]] std::optional<std::pair<qsizetype, QString>> threadKey(const QString &key) const;
    bool pressThread(qsizetype thread, const QString &rest);
    [[nodiscard]] static ThreadAnswer answerTo(qint64 index, const QString &question);
    [[nodiscard]] static ThreadAnswer runningAnswer(qint64 index, const QString &question);
    // A new side-question thread, its first answer running.
    void addThread(const QString &title, const QString &question, const std::optional<QString> &passage,
        const std::optional<ThreadAnchor> &anchor = std::nullopt);

    BoardExtras m_extras;
    qint64 m_threads = 0;
    std::optional<ThreadAnchor> m_selectionAnchor; // where the selected passage stands
};

} // namespace halvery
