/*
 * Turns the board's changed lines into list rows and compares each row's frame with the viewport,
 * to decide which lines are now seen and which rows to name above and below. Both update, which
 * replaces the stored inputs, and markSeen, which adds keys, lead to recompute, and that ends in
 * publish. The seen keys outlive a single update; they are dropped when a recompute with all
 * inputs present finds no changed lines.
 */
#include "ui/board/list/BoardUnseenArrows.h"

#include "store/board/BoardRows.h"

#include <algorithm>

namespace halvery {

QString BoardUnseenArrows::seenKey(const QStringList &lines, qint64 line)
{
    // The index must be in range; callers check it before they ask for a key.
    const QString &text = lines.at(line);
    qint64 occurrence = 0;
    for (qint64 i = 0; i < line; ++i) {
        if (lines.at(i) == text)
            ++occurrence;
    }
    return QString::number(occurrence) + QLatin1Char('\x1f') + text;
}

std::optional<QString> BoardUnseenArrows::rowID(qint64 line, const BoardView &board, const BlockRowLookup &blockRowID)
{
    // Empty parts are kept, so list indexes equal line numbers.
    const QStringList lines = board.text.split(QLatin1Char('\n'));
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    if (board.progress && !board.progress->isEmpty()) {
        if (const std::optional<BoardLineRange> status = statusLineRange(lines); status && status->contains(line))
            return std::nullopt;
    }
    for (const TodoItem &todo : board.todos) {
        if (todo.line == line)
            return QStringLiteral("todos");
    }
    const bool hasFiles = !board.changedFiles.isEmpty() || !board.earlierFiles.isEmpty();
    // The first extras part present names the row: tldr, then tidy, then threads. The generic row
    // is given only on request, and only when extras exist.
    const auto extrasRow = [&](bool orExtras) -> std::optional<QString> {
        if (board.extras && board.extras->tldr)
            return QStringLiteral("tldr");
        if (!board.extras)
            return std::nullopt;
        if (board.extras->tidy)
            return QStringLiteral("tidy");
        if (!board.extras->threads.isEmpty())
            return QStringLiteral("threads");
        return orExtras ? std::optional(QStringLiteral("extras")) : std::nullopt;
    };
    if (board.blocks.isEmpty()) {
        if (const auto row = extrasRow(false))
            return row;
        return hasFiles ? std::optional(QStringLiteral("files")) : std::nullopt;
    }
    if (line < board.blocks.first().line)
        return extrasRow(true);
    // The owner is the last block in the list that starts at or before the line.
    qsizetype owner = -1;
    for (qsizetype i = board.blocks.size() - 1; i >= 0; --i) {
        if (board.blocks.at(i).line <= line) {
            owner = i;
            break;
        }
    }
    if (owner < 0)
        return std::nullopt;
    if (owner + 1 < board.blocks.size() && board.blocks.at(owner + 1).line <= line)
        return std::nullopt; // blocks out of order
    if (owner == board.blocks.size() - 1 && hasFiles) {
        qint64 greatest = board.blocks.at(owner).line;
        for (const SegmentView &segment : board.blocks.at(owner).segments)
            greatest = std::max(greatest, std::visit([](const auto &s) { return s.line; }, segment.value));
        if (line > greatest)
            return QStringLiteral("files");
    }
    return blockRowID ? blockRowID(owner) : std::nullopt;
}

void BoardUnseenArrows::update(const std::optional<BoardView> &board, const std::optional<ChatScroll::Geometry> &viewport,
    FrameLookup frame, BlockRowLookup blockRowID)
{
    m_board = board;
    m_viewport = viewport;
    // Both lookups are kept and called again by a later markSeen, so whatever they capture must
    // outlive this call.
    m_frame = std::move(frame);
    m_blockRowID = std::move(blockRowID);
    recompute();
}

void BoardUnseenArrows::markSeen(const QList<qint64> &lines)
{
    if (!m_board)
        return;
    const QStringList text = m_board->text.split(QLatin1Char('\n'));
    const qsizetype before = m_seen.size();
    for (const qint64 line : lines) {
        if (line >= 0 && line < text.size())
            m_seen.insert(seenKey(text, line));
    }
    // A key already in the set leaves the size unchanged, so repeated lines cost no recompute.
    if (m_seen.size() != before)
        recompute();
}

void BoardUnseenArrows::recompute()
{
    // With an input missing both arrows are cleared, but the seen keys stay.
    if (!m_board || !m_viewport || !m_frame || !m_blockRowID) {
        publish(std::nullopt, std::nullopt);
        return;
    }
    const BoardView &board = *m_board;
    if (board.changedLines.isEmpty())
        m_seen.clear();
    const QStringList lines = board.text.split(QLatin1Char('\n'));
    QHash<QString, QList<qint64>> groups;
    // The hash has no fixed order, so this list keeps the rows in the order the changed lines
    // first name them.
    QStringList order;
    for (const qint64 line : board.changedLines) {
        if (line < 0 || line >= lines.size() || m_seen.contains(seenKey(lines, line)))
            continue;
        const std::optional<QString> row = rowID(line, board, m_blockRowID);
        if (!row)
            continue;
        if (!groups.contains(*row))
            order.append(*row);
        groups[*row].append(line);
    }
    const double visibleMin = m_viewport->visibleMinY;
    const double visibleMax = m_viewport->visibleMaxY;
    const double visibleHeight = visibleMax - visibleMin;
    QList<qint64> seenNow;
    QList<ChatVisibleRow> unseen;
    for (const QString &row : order) {
        const std::optional<ChatVisibleRow> extent = m_frame(row);
        // A row without a frame is neither seen nor unseen now; its lines are tried again at the
        // next recompute.
        if (!extent)
            continue;
        const double height = extent->maxY - extent->minY;
        const double overlap = std::max(0.0, std::min(visibleMax, extent->maxY) - std::max(visibleMin, extent->minY));
        // In a view 600 high, a row of 100 needs 50 visible and a row of 2000 needs 300. A row or
        // view without height never counts as seen.
        if (height > 0 && visibleHeight > 0 && overlap >= 0.5 * std::min(visibleHeight, height)) {
            for (const qint64 line : groups.value(row)) {
                m_seen.insert(seenKey(lines, line));
                seenNow.append(line);
            }
        } else {
            unseen.append(*extent);
        }
    }
    if (!seenNow.isEmpty() && onLinesSeen) {
        // Lines were gathered row by row, so they can be out of order here.
        std::sort(seenNow.begin(), seenNow.end());
        onLinesSeen(seenNow);
    }
    std::optional<ChatVisibleRow> above;
    std::optional<ChatVisibleRow> below;
    // Picks the nearest row on each side. A row that is partly visible but under the threshold
    // gets no arrow.
    for (const ChatVisibleRow &row : unseen) {
        if (row.maxY <= visibleMin && (!above || row.maxY > above->maxY))
            above = row;
        if (row.minY >= visibleMax && (!below || row.minY < below->minY))
            below = row;
    }
    publish(above ? std::optional(above->id) : std::nullopt, below ? std::optional(below->id) : std::nullopt);
}

void BoardUnseenArrows::publish(const std::optional<QString> &above, const std::optional<QString> &below)
{
    if (above == m_above && below == m_below)
        return;
    // Both values are stored before the signal, so a slot reads a matching pair.
    m_above = above;
    m_below = below;
    Q_EMIT changed();
}

} // namespace halvery
