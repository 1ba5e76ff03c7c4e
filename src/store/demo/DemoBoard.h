#pragma once

// The demo's board of its main sample session, edited as a server edits a
// board: a delete removes what it names, each edit keeps the board it
// replaced as an earlier snapshot, Earlier and Later step through those
// snapshots, Apply writes the shown one back and Back returns to the
// current board. The extras (tl;dr, tidy, side questions) answer from
// DemoBoardExtras; a finished tidy removes what its report names.

#include "store/demo/DemoBoardExtras.h"
#include "wire/board/BoardTarget.h"
#include "wire/board/BoardView.h"

#include <optional>

namespace halvery {

class DemoBoard
{
public:
    // The title of the section the tidy removes: a question the plan answers.
    static inline const QString kTidiedSection = QStringLiteral("Question");

    // `board` is the fixture board; its earlier snapshot is made from it.
    DemoBoard(BoardView board, double nowMs);

    // What the session shows: the current board, or the earlier snapshot
    // being looked at (with its snapshot state).
    [[nodiscard]] BoardView shown() const;
    [[nodiscard]] const BoardView &current() const { return m_current; }
    [[nodiscard]] qsizetype snapshotCount() const { return m_snapshots.size(); }
    [[nodiscard]] std::optional<qsizetype> shownSnapshot() const { return m_shownSnapshot; }

    // Each false when nothing changed.
    bool remove(const BoardTarget &target, double nowMs);
    bool earlier();
    bool later();
    // "snapshot-apply" and "snapshot-current", and the extras' keys.
    bool press(const QString &key, double nowMs);
    bool input(const QString &key, const QString &text);
    // The passage the app selected on the board (nothing: the selection is
    // gone), located in the current board's text.
    bool select(const std::optional<QString> &text);
    [[nodiscard]] bool isRunning() const { return m_extras.isRunning(); }
    // Finishes a running tidy or answer; a tidy removes its section.
    bool finishRunning(double nowMs);

private:
    struct Snapshot
    {
        BoardView board;
        QString label;
        double at = 0;
    };
    // Makes `next` the current board, keeping the one it replaces.
    void replaceCurrent(BoardView next, const QString &label, double nowMs);
    void touch(double nowMs);
    [[nodiscard]] std::optional<BoardTarget> sectionTitled(const BoardView &board, const QString &title) const;

    BoardView m_current;
    QList<Snapshot> m_snapshots; // oldest first
    std::optional<qsizetype> m_shownSnapshot;
    DemoBoardExtras m_extras;
    double m_revision = 0;
};

} // namespace halvery
