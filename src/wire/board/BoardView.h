#pragma once

// A session's board as the server sends it and the snapshot cache stores it.
// Every `line` indexes the lines of `text` split at "\n", counted from 0.

#include "wire/board/BoardExtras.h"
#include "wire/board/SegmentView.h"

namespace halvery {

enum class TodoState { pending, progress, done, unknown };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::TodoState>
{
    using E = halvery::TodoState;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries
        = { EnumEntry<E> { E::pending, "pending" }, EnumEntry<E> { E::progress, "progress" },
              EnumEntry<E> { E::done, "done" }, EnumEntry<E> { E::unknown, "unknown" } };
};

namespace halvery {

struct TodoItem
{
    QString text;
    TodoState state = TodoState::unknown;
    qint64 line = 0;

    bool operator==(const TodoItem &) const = default;

    static auto wireFields();
};

struct BoardBlock
{
    qint64 line = 0;
    QList<SegmentView> segments;

    bool operator==(const BoardBlock &) const = default;

    static auto wireFields();
};

// Whether the board can step to an earlier or later snapshot.
struct BoardUndo
{
    bool canUndo = false;
    bool canRedo = false;
    QString notice;

    bool operator==(const BoardUndo &) const = default;

    static auto wireFields();
};

// Which stored snapshot the board shows.
struct BoardSnapshotState
{
    qint64 index = 0;
    qint64 count = 0;
    QString label;
    double at = 0;
    bool canApply = false;

    bool operator==(const BoardSnapshotState &) const = default;

    static auto wireFields();
};

// One file changed by the session, with its hunks of diff lines.
struct ChangedFileView
{
    QString path;
    qint64 added = 0;
    qint64 removed = 0;
    QList<QStringList> diffs;

    bool operator==(const ChangedFileView &) const = default;

    static auto wireFields();
};

// A media segment of the board (client-side only).
struct BoardMediaLine
{
    qint64 line = 0;
    QString path;
    QString caption;

    bool operator==(const BoardMediaLine &) const = default;
};

[[nodiscard]] inline size_t qHash(const BoardMediaLine &value, size_t seed = 0)
{
    return qHashMulti(seed, value.line, value.path, value.caption);
}

struct BoardView
{
    QString id;
    QString path;
    double updatedAt = 0;
    std::optional<QString> progress;
    QList<TodoItem> todos;
    QList<BoardBlock> blocks;
    QStringList problems;
    QString text;
    QList<qint64> changedLines;
    std::optional<BoardUndo> undo;
    QList<ChangedFileView> changedFiles;
    QList<ChangedFileView> earlierFiles;
    std::optional<BoardExtras> extras;
    std::optional<QString> sessionRef;
    std::optional<BoardSnapshotState> snapshot;

    bool operator==(const BoardView &) const = default;

    // The media segments of every block, in order (media inside list runs
    // are not collected).
    [[nodiscard]] QList<BoardMediaLine> mediaLines() const;
    // One entry per segment of the board: the runs of markdown and section
    // segments, an empty list for the other kinds.
    [[nodiscard]] QList<QList<ListRun>> textRuns() const;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::TodoItem)
HALVERY_WIRE_EXTERN(halvery::BoardBlock)
HALVERY_WIRE_EXTERN(halvery::BoardUndo)
HALVERY_WIRE_EXTERN(halvery::BoardSnapshotState)
HALVERY_WIRE_EXTERN(halvery::ChangedFileView)
HALVERY_WIRE_EXTERN(halvery::BoardView)
