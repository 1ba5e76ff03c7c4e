#pragma once

// The board as one vertical list: the tl;dr, the extras, the todos, the top
// threads, the tidy result, one entry per block and the changed files. Each
// entry has a stable id; equality, a content check that ignores position and
// a content hash let the list reuse rows and measured heights across updates.

#include "wire/board/BoardView.h"

#include <variant>

namespace halvery {

struct BoardListTldr
{
    ExtraResult result;
    bool operator==(const BoardListTldr &) const = default;
};
struct BoardListExtrasStrip
{
    std::optional<BoardExtras> extras;
    QList<BoardThread> topThreads;
    bool operator==(const BoardListExtrasStrip &) const = default;
};
struct BoardListTodos
{
    QList<TodoItem> todos;
    bool operator==(const BoardListTodos &) const = default;
};
struct BoardListThreads
{
    QList<BoardThread> threads;
    bool operator==(const BoardListThreads &) const = default;
};
struct BoardListTidy
{
    ExtraResult result;
    bool operator==(const BoardListTidy &) const = default;
};
struct BoardListBlock
{
    QString rowID;
    qint64 index = 0;
    bool hasDivider = false;
    BoardBlock block;
    QList<BoardThread> threads;
    // `index` is left out: the row id carries it.
    bool operator==(const BoardListBlock &o) const
    {
        return rowID == o.rowID && hasDivider == o.hasDivider && block == o.block && threads == o.threads;
    }
};
struct BoardListFiles
{
    QList<ChangedFileView> changed;
    QList<ChangedFileView> earlier;
    bool operator==(const BoardListFiles &) const = default;
};

struct BoardListEntry
{
    using Tldr = BoardListTldr;
    using ExtrasStrip = BoardListExtrasStrip;
    using Todos = BoardListTodos;
    using Threads = BoardListThreads;
    using Tidy = BoardListTidy;
    using Block = BoardListBlock;
    using Files = BoardListFiles;
    // The order of the cases counts in hashing.
    using Variant = std::variant<Tldr, ExtrasStrip, Todos, Threads, Tidy, Block, Files>;

    Variant value;

    bool operator==(const BoardListEntry &) const = default;

    [[nodiscard]] QString id() const;
    // Equal content wherever the entry stands: a block's row id, index and
    // line numbers are ignored.
    [[nodiscard]] bool sameContent(const BoardListEntry &other) const;
    // A hash of what sameContent() compares; seeded per process, never stored.
    [[nodiscard]] size_t contentHash() const;

    template <class T> [[nodiscard]] const T *as() const { return std::get_if<T>(&value); }
};

[[nodiscard]] size_t qHash(const BoardListEntry &entry, size_t seed = 0);

struct BoardListOptions
{
    // Top threads and the tidy result as one extras-strip entry.
    bool usesExtrasStrip = false;
};

namespace BoardListEntries {

[[nodiscard]] QList<BoardListEntry> build(const BoardView &board, BoardListOptions options = {});
// The index of the block that holds a board find anchor ("find-b:l:<line>",
// "find-b:copy:<line>", "find-b:s:<block>"), given each block's first line.
[[nodiscard]] std::optional<qint64> block(const QString &findAnchor, const QList<qint64> &blockLines);

} // namespace BoardListEntries

namespace BoardBlockContent {

// The block's content as one string, every line number left out.
[[nodiscard]] QString signature(const BoardBlock &block);

} // namespace BoardBlockContent

} // namespace halvery
