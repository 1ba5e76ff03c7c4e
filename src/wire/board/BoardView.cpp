#include "wire/board/BoardView.h"

namespace halvery {

QList<BoardMediaLine> BoardView::mediaLines() const
{
    QList<BoardMediaLine> out;
    for (const BoardBlock &block : blocks) {
        for (const SegmentView &segment : block.segments) {
            if (const auto *media = std::get_if<SegmentView::Media>(&segment.value))
                out.append(BoardMediaLine { media->line, media->path, media->caption });
        }
    }
    return out;
}

QList<QList<ListRun>> BoardView::textRuns() const
{
    QList<QList<ListRun>> out;
    for (const BoardBlock &block : blocks) {
        for (const SegmentView &segment : block.segments) {
            if (const auto *markdown = std::get_if<SegmentView::Markdown>(&segment.value))
                out.append(markdown->runs);
            else if (const auto *section = std::get_if<SegmentView::Section>(&segment.value))
                out.append(section->runs);
            else
                out.append(QList<ListRun> {});
        }
    }
    return out;
}

} // namespace halvery
