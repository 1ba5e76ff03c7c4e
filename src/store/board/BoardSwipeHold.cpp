/*
 * Keeps a frozen copy of a board per id while swipes are under way, and translates a target picked
 * on that copy to the live board. begin() and end() count overlapping swipes, and the copy is
 * dropped when the last one ends. resolve() works only on its arguments: it identifies blocks and
 * sections by their text and other targets by their line, and gives nothing when no match is
 * found.
 */
#include "store/board/BoardSwipeHold.h"

#include <limits>

namespace halvery {

namespace {

QStringList linesOf(const BoardView &board)
{
    return board.text.split(QLatin1Char('\n'));
}

QStringList slice(const QStringList &lines, qint64 from, qint64 to)
{
    const qint64 count = lines.size();
    const qint64 start = std::clamp<qint64>(from, 0, count);
    const qint64 end = std::clamp<qint64>(to, start, count);
    return lines.mid(start, end - start);
}

// A block's identity is its lines up to where the next block starts, or to the end of the text for
// the last one. It holds no index, so a block that only moved keeps its key.
std::optional<QStringList> blockKey(const BoardView &board, qint64 index, const QStringList &lines)
{
    if (index < 0 || index >= board.blocks.size())
        return std::nullopt;
    const qint64 end
        = index + 1 < board.blocks.size() ? board.blocks.at(index + 1).line : std::numeric_limits<qint64>::max();
    return slice(lines, board.blocks.at(index).line, end);
}

// The title is compared beside the lines, so sections with equal lines but different titles stay
// apart.
struct SectionKey
{
    QString title;
    QStringList lines;
    bool operator==(const SectionKey &) const = default;
};

std::optional<SectionKey> sectionKey(const BoardView &board, qint64 block, qint64 segment, const QStringList &lines)
{
    if (block < 0 || block >= board.blocks.size())
        return std::nullopt;
    const QList<SegmentView> &segments = board.blocks.at(block).segments;
    if (segment < 0 || segment >= segments.size())
        return std::nullopt;
    const auto *section = std::get_if<SegmentView::Section>(&segments.at(segment).value);
    if (!section)
        return std::nullopt;
    // The section ends at the next segment, else at the next block, else at the end of the text.
    qint64 end = std::numeric_limits<qint64>::max();
    if (segment + 1 < segments.size())
        end = segments.at(segment + 1).line();
    else if (block + 1 < board.blocks.size())
        end = board.blocks.at(block + 1).line;
    return SectionKey { section->title, slice(lines, section->line, end) };
}

// An unchanged line at the same index wins even if its text occurs elsewhere. Otherwise the text
// must occur exactly once: a line moved from 3 to 5 gives 5, but copies at 5 and 8 give nothing,
// as either could be meant.
std::optional<qint64> moved(qint64 line, const QStringList &frozen, const QStringList &live)
{
    if (line < 0 || line >= frozen.size())
        return std::nullopt;
    const QString &text = frozen.at(line);
    if (line < live.size() && live.at(line) == text)
        return line;
    std::optional<qint64> found;
    for (qint64 i = 0; i < live.size(); ++i) {
        if (live.at(i) != text)
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

} // namespace

// The first swipe fixes the board. Later ones for the same id only raise the count, and the board
// they pass is ignored.
void BoardSwipeHold::begin(const QString &id, const BoardView &board)
{
    auto it = m_entries.find(id);
    if (it != m_entries.end())
        ++it->swipes;
    else
        m_entries.insert(id, Entry { board, 1 });
    Q_EMIT changed();
}

// Each begin() needs one end(), or the copy stays held. An unknown id is ignored and emits
// nothing.
void BoardSwipeHold::end(const QString &id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    if (--it->swipes < 1)
        m_entries.erase(it);
    // Emitted after the entry is updated, so a directly connected slot already reads the new state
    // from heldBoard().
    Q_EMIT changed();
}

std::optional<BoardView> BoardSwipeHold::heldBoard(const QString &id) const
{
    auto it = m_entries.constFind(id);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->board;
}

std::optional<BoardTarget> BoardSwipeHold::resolve(
    const BoardTarget &target, const BoardView &frozen, const std::optional<BoardView> &live)
{
    if (!live)
        return std::nullopt;
    // Equal boards need no search, and the target goes back as it came.
    if (*live == frozen)
        return target;
    const QStringList frozenLines = linesOf(frozen);
    const QStringList liveLines = linesOf(*live);
    return std::visit(
        [&](const auto &t) -> std::optional<BoardTarget> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, BoardTarget::Progress>) {
                if (frozen.progress == live->progress)
                    return target;
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, BoardTarget::Block>) {
                const std::optional<QStringList> key = blockKey(frozen, t.block, frozenLines);
                if (!key)
                    return std::nullopt;
                // The same index is tried first, so among blocks with identical text an unmoved
                // one keeps its place. The scan below takes the first match. `key` is set here, so
                // an index missing from the live board cannot compare equal.
                if (blockKey(*live, t.block, liveLines) == key)
                    return target;
                for (qint64 i = 0; i < live->blocks.size(); ++i) {
                    if (blockKey(*live, i, liveLines) == key)
                        return BoardTarget { BoardTarget::Block { i } };
                }
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, BoardTarget::Section>) {
                const std::optional<SectionKey> key = sectionKey(frozen, t.block, t.segment, frozenLines);
                if (!key)
                    return std::nullopt;
                // As for blocks, the same position comes first; after that the section may turn up
                // in another block.
                if (sectionKey(*live, t.block, t.segment, liveLines) == key)
                    return target;
                for (qint64 b = 0; b < live->blocks.size(); ++b) {
                    for (qint64 s = 0; s < live->blocks.at(b).segments.size(); ++s) {
                        if (sectionKey(*live, b, s, liveLines) == key)
                            return BoardTarget { BoardTarget::Section { b, s } };
                    }
                }
                return std::nullopt;
            } else {
                const std::optional<qint64> line = moved(t.line, frozenLines, liveLines);
                if (!line)
                    return std::nullopt;
                // Copying the target keeps its other fields, and only the line is replaced. Each
                // remaining kind of target must therefore have a `line`.
                T next = t;
                next.line = *line;
                return BoardTarget { next };
            }
        },
        target.value);
}

} // namespace halvery
