/*
 * One pass over a block's segments gathers, in document order, the line ranges that
 * BoardBlockElement::layOut passes on to find the threads left for the block's end.
 */
#include "ui/board/blocks/BlockPassageRows.h"

namespace halvery {

namespace {

void appendRows(QList<BoardLineRange> &out, const QList<ListRun> &runs)
{
    for (const BoardRow &row : boardRows(runs, {}, 0)) {
        if (!row.as<BoardRow::PickTitle>())
            out.append(row.lines());
    }
}

} // namespace

// Sections fold by title, so two with the same title are both skipped when that title is in the
// set.
QList<BoardLineRange> blockPassageRows(const BoardBlock &block, const QSet<QString> &collapsedSections)
{
    QList<BoardLineRange> out;
    for (const SegmentView &segment : block.segments) {
        if (const auto *markdown = std::get_if<SegmentMarkdown>(&segment.value))
            appendRows(out, markdown->runs);
        else if (const auto *section = std::get_if<SegmentSection>(&segment.value);
                 section && !collapsedSections.contains(section->title))
            appendRows(out, section->runs);
    }
    return out;
}

} // namespace halvery
