#pragma once

// Board list entries for list tests: blocks of one paragraph and the fixed rows.

#include "store/board/BoardListEntry.h"

namespace halvery::test {

inline BoardBlock paragraphBlock(const QString &text, qint64 line)
{
    BoardBlock block;
    block.line = line;
    block.segments.append(SegmentView { SegmentMarkdown { line, { ListRun { ListRunText { text, line, false } } } } });
    return block;
}

// A block entry as the board model builds it: default row id "block-<index>".
inline BoardListEntry blockEntry(qint64 index, const QString &text, std::optional<qint64> line = std::nullopt)
{
    return BoardListEntry { BoardListBlock {
        QStringLiteral("block-%1").arg(index), index, false, paragraphBlock(text, line.value_or(index * 10)), {} } };
}

// Blocks with these texts, indexed in order from 0.
inline QList<BoardListEntry> blocks(const QStringList &texts)
{
    QList<BoardListEntry> out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        out.append(blockEntry(i, texts.at(i)));
    return out;
}

inline BoardListEntry todosEntry(qsizetype count = 1)
{
    BoardListTodos todos;
    for (qsizetype i = 0; i < count; ++i)
        todos.todos.append(TodoItem { QStringLiteral("todo %1").arg(i), TodoState::pending, i });
    return BoardListEntry { todos };
}

inline QStringList rowIDs(const QList<BoardListEntry> &entries)
{
    QStringList out;
    for (const BoardListEntry &e : entries)
        out.append(e.id());
    return out;
}

} // namespace halvery::test
