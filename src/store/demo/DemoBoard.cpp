#include "store/demo/DemoBoard.h"

#include "store/board/BoardHider.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace halvery {

namespace {

// How long before the fixture board its earlier snapshot was taken.
constexpr double kEarlierSnapshotAgeMs = 6 * 60 * 1000.0;

// The text with every run of white space made one space, so that a passage
// matches across line breaks and indentation.
QString spacedOut(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// How often `passage` stands in `text`, up to two (more than once is too many).
qsizetype timesFound(const QString &text, const QString &passage)
{
    const QString body = spacedOut(text);
    const QString wanted = spacedOut(passage);
    if (wanted.isEmpty())
        return 0;
    const qsizetype first = body.indexOf(wanted);
    if (first < 0)
        return 0;
    return body.indexOf(wanted, first + 1) < 0 ? 1 : 2;
}

// Where a passage that stands on one line of the board's text is: the
// block holding that line and the line; nothing for a passage over lines.
std::optional<ThreadAnchor> placeOf(const BoardView &board, const QString &passage)
{
    const QString wanted = spacedOut(passage);
    const QStringList lines = board.text.split(QLatin1Char('\n'));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (wanted.isEmpty() || !spacedOut(lines.at(line)).contains(wanted))
            continue;
        qint64 block = -1;
        for (qsizetype b = 0; b < board.blocks.size(); ++b) {
            if (board.blocks.at(b).line <= line)
                block = b;
        }
        if (block < 0)
            return std::nullopt;
        return ThreadAnchor { block, line };
    }
    return std::nullopt;
}

// The board without what `target` names; blocks left empty go, as they do
// from a server's board. `places`: where each block of `board` stands
// afterwards (-1: gone).
BoardView without(const BoardView &board, const BoardTarget &target, QList<qint64> *places = nullptr)
{
    BoardHider hider(board);
    hider.hide(target);
    BoardView out = hider.result();
    QList<qint64> moved;
    qint64 next = 0;
    for (const BoardBlock &block : std::as_const(out.blocks))
        moved.append(block.segments.isEmpty() ? -1 : next++);
    out.blocks.removeIf([](const BoardBlock &block) { return block.segments.isEmpty(); });
    if (places)
        *places = moved.size() == board.blocks.size() ? moved : QList<qint64> {};
    return out;
}

} // namespace

DemoBoard::DemoBoard(BoardView board, double nowMs)
    : m_current(std::move(board))
    , m_extras(m_current.extras.value_or(BoardExtras {}))
{
    // The board as it stood before the agent's last turn: without its last
    // block, which that turn wrote.
    if (m_current.blocks.size() > 1) {
        const BoardView before = without(m_current, BoardTarget { BoardTarget::Block { m_current.blocks.size() - 1 } });
        const double at = std::min(m_current.updatedAt, nowMs) - kEarlierSnapshotAgeMs;
        m_snapshots.append(Snapshot { before, QStringLiteral("Claude's turn"), at });
    }
}

BoardView DemoBoard::shown() const
{
    BoardView out = m_current;
    out.extras = m_extras.extras();
    out.updatedAt = m_current.updatedAt + m_revision;
    if (!m_shownSnapshot) {
        out.undo = BoardUndo { !m_snapshots.isEmpty(), false, QString() };
        out.snapshot.reset();
        return out;
    }
    const qsizetype index = *m_shownSnapshot;
    const Snapshot &shot = m_snapshots.at(index);
    out.progress = shot.board.progress;
    out.todos = shot.board.todos;
    out.blocks = shot.board.blocks;
    out.text = shot.board.text;
    out.changedLines.clear();
    out.undo = BoardUndo { index > 0, true, QString() };
    out.snapshot = BoardSnapshotState { index + 1, m_snapshots.size(), shot.label, shot.at, true };
    return out;
}

void DemoBoard::touch(double)
{
    // Every answer is a newer board than the one before it.
    ++m_revision;
}

void DemoBoard::replaceCurrent(BoardView next, const QString &label, double nowMs)
{
    BoardView kept = m_current;
    kept.changedLines.clear();
    m_snapshots.append(Snapshot { std::move(kept), label, nowMs });
    next.changedLines.clear();
    next.updatedAt = std::max(m_current.updatedAt, nowMs);
    m_current = std::move(next);
    m_shownSnapshot.reset();
    touch(nowMs);
}

bool DemoBoard::remove(const BoardTarget &target, double nowMs)
{
    QList<qint64> places;
    BoardView next = without(m_current, target, &places);
    if (next.blocks == m_current.blocks && next.todos == m_current.todos && next.progress == m_current.progress) {
        // Nothing matched: the board is sent again as it is, so the app
        // stops waiting for the delete.
        m_shownSnapshot.reset();
        touch(nowMs);
        return true;
    }
    replaceCurrent(std::move(next), QStringLiteral("Before the delete"), nowMs);
    m_extras.moveAnchors(places);
    return true;
}

bool DemoBoard::earlier()
{
    if (!m_shownSnapshot) {
        if (m_snapshots.isEmpty())
            return false;
        m_shownSnapshot = m_snapshots.size() - 1;
    } else if (*m_shownSnapshot > 0) {
        m_shownSnapshot = *m_shownSnapshot - 1;
    } else {
        return false;
    }
    touch(0);
    return true;
}

bool DemoBoard::later()
{
    if (!m_shownSnapshot)
        return false;
    if (*m_shownSnapshot + 1 < m_snapshots.size())
        m_shownSnapshot = *m_shownSnapshot + 1;
    else
        m_shownSnapshot.reset();
    touch(0);
    return true;
}

bool DemoBoard::press(const QString &key, double nowMs)
{
    if (key == QLatin1String("snapshot-apply")) {
        if (!m_shownSnapshot)
            return false;
        BoardView written = m_current;
        const BoardView &shot = m_snapshots.at(*m_shownSnapshot).board;
        written.progress = shot.progress;
        written.todos = shot.todos;
        written.blocks = shot.blocks;
        written.text = shot.text;
        replaceCurrent(std::move(written), QStringLiteral("Before the apply"), nowMs);
        return true;
    }
    if (key == QLatin1String("snapshot-current")) {
        if (!m_shownSnapshot)
            return false;
        m_shownSnapshot.reset();
        touch(nowMs);
        return true;
    }
    if (!m_extras.press(key))
        return false;
    touch(nowMs);
    return true;
}

bool DemoBoard::input(const QString &key, const QString &text)
{
    if (!m_extras.input(key, text))
        return false;
    touch(0);
    return true;
}

bool DemoBoard::select(const std::optional<QString> &text)
{
    m_extras.select(
        text, text ? timesFound(m_current.text, *text) : 0, text ? placeOf(m_current, *text) : std::nullopt);
    touch(0);
    return true;
}

std::optional<BoardTarget> DemoBoard::sectionTitled(const BoardView &board, const QString &title) const
{
    for (qsizetype b = 0; b < board.blocks.size(); ++b) {
        const QList<SegmentView> &segments = board.blocks.at(b).segments;
        for (qsizetype s = 0; s < segments.size(); ++s) {
            const auto *section = std::get_if<SegmentView::Section>(&segments.at(s).value);
            if (section && section->title == title)
                return BoardTarget { BoardTarget::Section { b, s } };
        }
    }
    return std::nullopt;
}

bool DemoBoard::finishRunning(double nowMs)
{
    const bool tidying = m_extras.extras().tidy && m_extras.extras().tidy->state == ExtraRunState::running;
    if (!m_extras.finishRunning())
        return false;
    if (tidying) {
        // The report says what the tidy did to the board, and nothing else.
        if (const std::optional<BoardTarget> section = sectionTitled(m_current, kTidiedSection)) {
            QList<qint64> places;
            replaceCurrent(without(m_current, *section, &places), QStringLiteral("Before the tidy"), nowMs);
            m_extras.moveAnchors(places);
            m_extras.setTidyText(
                QStringLiteral("Removed 1:\n- section \"%1\" (the plan answers it)").arg(kTidiedSection));
        } else {
            m_extras.setTidyText(QStringLiteral("Nothing to remove: the board is tidy."));
        }
    }
    touch(nowMs);
    return true;
}

} // namespace halvery
