/*
 * Flattens the block and segment tree of a board into lists for its callers, and maps the board
 * records to JSON. Both walks go through blocks and then their segments in stored order, without
 * descending into list runs, and return copies that stay valid after the board changes. One keeps
 * only matching segments, while the other keeps a place for each segment.
 */
#include "wire/board/BoardView.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

QList<BoardMediaLine> BoardView::mediaLines() const
{
    QList<BoardMediaLine> out;
    for (const BoardBlock &block : blocks) {
        for (const SegmentView &segment : block.segments) {
            // get_if gives null for a segment of another kind, which is then skipped, so positions
            // in the result do not correspond to segment positions.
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
        // Each segment adds exactly one entry, so an index counts segments across all blocks. With
        // markdown and media in the first block and a section in the second, the result is the
        // markdown's runs, an empty list and the section's runs; without the empty entry the
        // section would move from index 2 to 1.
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

// The JSON forms of the records of this header.

auto halvery::TodoItem::wireFields()
{
    using namespace wire;
    using T = TodoItem;
    // "line" may be absent and then reads as 0, the same value for which it is left out.
    return std::make_tuple(
        req("text", &T::text), req("state", &T::state), def("line", &T::line, 0, Enc::OnlyNonZero));
}

auto halvery::BoardBlock::wireFields()
{
    using namespace wire;
    using T = BoardBlock;
    return std::make_tuple(req("line", &T::line), req("segments", &T::segments));
}

auto halvery::BoardUndo::wireFields()
{
    using namespace wire;
    using T = BoardUndo;
    return std::make_tuple(req("canUndo", &T::canUndo), req("canRedo", &T::canRedo), req("notice", &T::notice));
}

auto halvery::BoardSnapshotState::wireFields()
{
    using namespace wire;
    using T = BoardSnapshotState;
    return std::make_tuple(req("index", &T::index), req("count", &T::count), req("label", &T::label),
        req("at", &T::at), req("canApply", &T::canApply));
}

auto halvery::ChangedFileView::wireFields()
{
    using namespace wire;
    using T = ChangedFileView;
    return std::make_tuple(
        req("path", &T::path), req("added", &T::added), req("removed", &T::removed), req("diffs", &T::diffs));
}

auto halvery::BoardView::wireFields()
{
    using namespace wire;
    using T = BoardView;
    // An absent "changedLines", "changedFiles" or "earlierFiles" reads as an empty list, so absent
    // and empty mean the same. For "undo", "extras" and "snapshot" absence stays visible as an
    // empty optional.
    return std::make_tuple(req("id", &T::id), req("path", &T::path), req("updatedAt", &T::updatedAt),
        opt("progress", &T::progress), req("todos", &T::todos), req("blocks", &T::blocks),
        req("problems", &T::problems), req("text", &T::text),
        def("changedLines", &T::changedLines, QList<qint64> {}, Enc::OmitEmpty), opt("undo", &T::undo),
        def("changedFiles", &T::changedFiles, QList<ChangedFileView> {}, Enc::OmitEmpty),
        def("earlierFiles", &T::earlierFiles, QList<ChangedFileView> {}, Enc::OmitEmpty), opt("extras", &T::extras),
        opt("sessionRef", &T::sessionRef), opt("snapshot", &T::snapshot));
}

HALVERY_WIRE_CODEC(halvery::TodoItem)
HALVERY_WIRE_CODEC(halvery::BoardBlock)
HALVERY_WIRE_CODEC(halvery::BoardUndo)
HALVERY_WIRE_CODEC(halvery::BoardSnapshotState)
HALVERY_WIRE_CODEC(halvery::ChangedFileView)
HALVERY_WIRE_CODEC(halvery::BoardView)
