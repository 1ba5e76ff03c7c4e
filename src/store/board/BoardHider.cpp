#include "store/board/BoardHider.h"

#include <algorithm>

namespace halvery {

namespace {

using LineRange = BoardHider::LineRange;

using BoardText::isBlank;
using BoardText::lineCount;
using BoardText::trimmedHorizontally;

// Declared ahead because items hold runs and runs hold lists of items, so these overloads call
// each other.
qint64 endLine(const QList<ListRun> &runs);

qint64 endLine(const QList<ListItem> &items)
{
    qint64 end = 0;
    for (const ListItem &item : items)
        end = std::max({ end, item.line + std::max<qint64>(lineCount(item.text), 1), endLine(item.inner) });
    return end;
}

// The exclusive end line of a run.
qint64 endLine(const ListRun &run)
{
    return std::visit(
        [](const auto &r) -> qint64 {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ListRun::Text>)
                return r.line + std::max<qint64>(lineCount(r.text), 1);
            else if constexpr (std::is_same_v<T, ListRun::List>)
                return endLine(r.items);
            else if constexpr (std::is_same_v<T, ListRun::Section>)
                return std::max<qint64>(endLine(r.runs), 1);
            else if constexpr (std::is_same_v<T, ListRun::Copy>)
                return r.line + std::max<qint64>(lineCount(r.text), 1) + 1;
            else
                return r.line + 1;
        },
        run.value);
}

qint64 endLine(const QList<ListRun> &runs)
{
    qint64 end = 0;
    for (const ListRun &run : runs)
        end = std::max(end, endLine(run));
    return end;
}

// A list's heading is stored on its first item, so that is the only item asked. The result is
// empty for a list without items or heading.
std::optional<qint64> headingLine(const ListRun::List &list)
{
    if (list.items.isEmpty() || !list.items.first().heading)
        return std::nullopt;
    return list.items.first().heading->line;
}

// First line a run occupies, used by hideList to stop before the next run. A list begins at its
// heading if that has a line, and a copy begins one line above its content, where it opens.
qint64 startLine(const ListRun &run)
{
    return std::visit(
        [](const auto &r) -> qint64 {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ListRun::List>) {
                if (const std::optional<qint64> heading = headingLine(r))
                    return *heading;
                return r.items.isEmpty() ? 0 : r.items.first().line;
            } else if constexpr (std::is_same_v<T, ListRun::Copy>) {
                return std::max<qint64>(r.line - 1, 0);
            } else {
                return r.line;
            }
        },
        run.value);
}

// ------------------------------------------------ removals inside runs
// Each walks the runs in order (into list items and nested sections) and
// removes the first match only.

std::optional<LineRange> removeLineElement(QList<ListRun> &runs, BoardHider::LineSegmentKind kind, qint64 line)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ListRun &run = runs[i];
        // Kind and line must both match, so a media element is not removed by a request for a run
        // that names the same line.
        const bool match = kind == BoardHider::LineSegmentKind::run
            ? (std::holds_alternative<ListRun::Run>(run.value) && std::get<ListRun::Run>(run.value).line == line)
            : (std::holds_alternative<ListRun::Media>(run.value) && std::get<ListRun::Media>(run.value).line == line);
        if (match) {
            // The reference to the run is dead after this, so the function returns at once. The
            // other removal helpers follow the same rule.
            runs.removeAt(i);
            return LineRange { line, line + 1 };
        }
        if (auto *list = std::get_if<ListRun::List>(&run.value)) {
            for (ListItem &item : list->items) {
                // The element is taken out of the item's own runs; the item itself stays, even if
                // nothing is left inside it.
                if (auto range = removeLineElement(item.inner, kind, line))
                    return range;
            }
        } else if (auto *section = std::get_if<ListRun::Section>(&run.value)) {
            if (auto range = removeLineElement(section->runs, kind, line))
                return range;
        }
    }
    return std::nullopt;
}

// Returns the line and not a range, because blankCopy finds the end of the copy in the text by its
// closing tag.
std::optional<qint64> removeCopy(QList<ListRun> &runs, qint64 line)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ListRun &run = runs[i];
        if (auto *copy = std::get_if<ListRun::Copy>(&run.value); copy && copy->line == line) {
            runs.removeAt(i);
            return line;
        }
        if (auto *list = std::get_if<ListRun::List>(&run.value)) {
            for (ListItem &item : list->items) {
                if (auto removed = removeCopy(item.inner, line))
                    return removed;
            }
        } else if (auto *section = std::get_if<ListRun::Section>(&run.value)) {
            if (auto removed = removeCopy(section->runs, line))
                return removed;
        }
    }
    return std::nullopt;
}

// Hands the removed item back whole, since hideItem needs its text and nested content to work out
// which lines to empty. `heading` is written only when the list disappears together with its last
// item.
std::optional<ListItem> removeItem(QList<ListRun> &runs, qint64 line, std::optional<qint64> &heading)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ListRun &run = runs[i];
        if (auto *section = std::get_if<ListRun::Section>(&run.value)) {
            if (auto removed = removeItem(section->runs, line, heading))
                return removed;
            continue;
        }
        auto *list = std::get_if<ListRun::List>(&run.value);
        if (!list)
            continue;
        for (qsizetype j = 0; j < list->items.size(); ++j) {
            // An item that does not match is searched to its full depth before its next sibling is
            // tried.
            if (list->items.at(j).line != line) {
                if (auto removed = removeItem(list->items[j].inner, line, heading))
                    return removed;
                continue;
            }
            const ListItem removed = list->items.takeAt(j);
            if (!list->items.isEmpty()) {
                // The list keeps its heading on its new first item.
                if (j == 0 && removed.heading && !list->items.first().heading)
                    list->items.first().heading = removed.heading;
            } else {
                if (removed.heading && removed.heading->line)
                    heading = removed.heading->line;
                runs.removeAt(i);
            }
            return removed;
        }
    }
    return std::nullopt;
}

std::optional<LineRange> removeParagraph(QList<ListRun> &runs, qint64 line)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ListRun &run = runs[i];
        if (auto *list = std::get_if<ListRun::List>(&run.value)) {
            for (ListItem &item : list->items) {
                if (auto range = removeParagraph(item.inner, line))
                    return range;
            }
        } else if (auto *section = std::get_if<ListRun::Section>(&run.value)) {
            if (auto range = removeParagraph(section->runs, line))
                return range;
        } else if (auto *text = std::get_if<ListRun::Text>(&run.value)) {
            // A text run can hold several paragraphs, so it is split to find the one that starts
            // at the line. Without a match the search goes on with the next run.
            const QList<TextParagraph> found = paragraphs(text->text, text->line);
            const auto it = std::find_if(
                found.cbegin(), found.cend(), [line](const TextParagraph &p) { return p.line == line; });
            if (it == found.cend())
                continue;
            const qint64 n = lineCount(it->text);
            QStringList pieces = text->text.split(QLatin1Char('\n'));
            for (qint64 k = 0; k < n; ++k) {
                const qint64 index = (line - text->line) + k;
                if (index >= 0 && index < pieces.size())
                    pieces[index].clear();
            }
            const QString rest = pieces.join(QLatin1Char('\n'));
            // A run left with nothing but blank text is dropped, which lets hideParagraph notice
            // that a segment has become empty.
            if (isBlank(rest))
                runs.removeAt(i);
            else
                text->text = rest;
            return LineRange { line, line + n };
        }
    }
    return std::nullopt;
}

std::optional<LineRange> removeSection(QList<ListRun> &runs, qint64 line)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ListRun &run = runs[i];
        if (auto *list = std::get_if<ListRun::List>(&run.value)) {
            for (ListItem &item : list->items) {
                if (auto range = removeSection(item.inner, line))
                    return range;
            }
        } else if (auto *section = std::get_if<ListRun::Section>(&run.value)) {
            if (section->line == line) {
                const LineRange range { line, std::max(endLine(section->runs), line + 1) };
                runs.removeAt(i);
                return range;
            }
            if (auto range = removeSection(section->runs, line))
                return range;
        }
    }
    return std::nullopt;
}

// Points into the segment itself, so an edit through it changes the board being built. Segments
// that are neither markdown nor a section give nullptr and are skipped by the callers.
QList<ListRun> *textRunsOf(SegmentView &segment)
{
    if (auto *markdown = std::get_if<SegmentView::Markdown>(&segment.value))
        return &markdown->runs;
    if (auto *section = std::get_if<SegmentView::Section>(&segment.value))
        return &section->runs;
    return nullptr;
}

// Offers the runs of every markdown and section segment, in board order,
// until `edit` reports a removal; returns its result.
template <class Edit> auto walkSegments(QList<BoardBlock> &blocks, Edit edit) -> decltype(edit(std::declval<QList<ListRun> &>()))
{
    for (BoardBlock &block : blocks) {
        for (SegmentView &segment : block.segments) {
            if (QList<ListRun> *runs = textRunsOf(segment)) {
                if (auto result = edit(*runs))
                    return result;
            }
        }
    }
    // The default value, an empty optional for the callers here, means that no run matched.
    return {};
}

} // namespace

BoardHider::BoardHider(const BoardView &board)
    : board(board)
    , lines(board.text.split(QLatin1Char('\n')))
    , blocks(board.blocks)
    , todos(board.todos)
    , progress(board.progress)
    , changedLines(board.changedLines)
{
}

BoardView BoardHider::result() const
{
    // Starts from the input board so that fields no delete touches, such as the problems and the
    // extras, pass through as they were.
    BoardView out = board;
    out.text = lines.join(QLatin1Char('\n'));
    out.blocks = blocks;
    out.todos = todos;
    out.progress = progress;
    out.changedLines = changedLines;
    return out;
}

BoardView BoardHider::hidingPendingDeletes(const BoardView &server, const QList<BoardPendingDelete> &pending)
{
    // Entries are applied in list order, each on top of the one before. Since a hidden line is
    // emptied in place, a later entry that names a line still finds the same one.
    BoardView shown = server;
    for (const BoardPendingDelete &entry : pending) {
        BoardHider hider(shown);
        hider.hide(entry.target);
        shown = hider.result();
    }
    return shown;
}

void BoardHider::hide(const BoardTarget &target)
{
    // The final branch takes whatever kind is not named above it as progress, so a new kind of
    // target without its own branch would hide the progress line.
    std::visit(
        [this](const auto &t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, BoardTarget::Block>)
                hideBlock(t.block);
            else if constexpr (std::is_same_v<T, BoardTarget::Section>)
                hideSection(t.block, t.segment);
            else if constexpr (std::is_same_v<T, BoardTarget::Item>)
                hideItem(t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::Todo>)
                hideTodo(t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::Paragraph>)
                hideParagraph(t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::Run>)
                hideLineElement(LineSegmentKind::run, t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::Media>)
                hideLineElement(LineSegmentKind::media, t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::Copy>)
                hideCopy(t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::List>)
                hideList(t.line);
            else if constexpr (std::is_same_v<T, BoardTarget::NestedSection>)
                hideNestedSection(t.line);
            else
                hideProgress();
        },
        target.value);
}

void BoardHider::blank(LineRange range)
{
    const qint64 lower = std::max<qint64>(range.lower, 0);
    const qint64 upper = std::min<qint64>(range.upper, lines.size());
    if (upper <= lower)
        return;
    for (qint64 i = lower; i < upper; ++i)
        lines[i].clear();
    changedLines.removeIf([&](qint64 line) { return line >= lower && line < upper; });
}

void BoardHider::hideBlock(qint64 index)
{
    if (index < 0 || index >= blocks.size())
        return;
    const qint64 start = blocks.at(index).line;
    // The block reaches to the start of the next one, or to the end of the text for the last
    // block.
    const qint64 end = index + 1 < blocks.size() ? blocks.at(index + 1).line : lines.size();
    blank({ start, end });
    // The block stays in the list without segments, because targets name blocks by position: after
    // block 1 is hidden, block 2 is still found at index 2.
    blocks[index].segments.clear();
}

void BoardHider::hideSection(qint64 block, qint64 segment)
{
    if (block < 0 || block >= blocks.size())
        return;
    QList<SegmentView> &segments = blocks[block].segments;
    if (segment < 0 || segment >= segments.size())
        return;
    const auto *section = std::get_if<SegmentView::Section>(&segments.at(segment).value);
    if (!section)
        return;
    const qint64 line = section->line;
    // The title may stand above the section's own line. It is looked up before anything is
    // emptied, and a negative result means there is none.
    const qint64 title = sectionTitleLine(line, lines);
    const qint64 start = title >= 0 ? std::min(line, title) : line;
    qint64 end = lines.size();
    if (segment + 1 < segments.size()) {
        const SegmentView &next = segments.at(segment + 1);
        end = next.line();
        if (std::holds_alternative<SegmentView::Section>(next.value)) {
            const qint64 nextTitle = sectionTitleLine(end, lines);
            if (nextTitle >= 0)
                end = std::min(end, nextTitle);
        }
    } else if (block + 1 < blocks.size()) {
        end = blocks.at(block + 1).line;
    }
    blank({ start, end });
    // An empty markdown segment takes the slot, so the segments after it keep the index by which a
    // section target names them.
    segments[segment] = SegmentView { SegmentView::Markdown { line, {} } };
}

void BoardHider::hideTodo(qint64 line)
{
    if (std::none_of(todos.cbegin(), todos.cend(), [line](const TodoItem &t) { return t.line == line; }))
        return;
    todos.removeIf([line](const TodoItem &t) { return t.line == line; });
    blank({ line, line + 1 });
}

void BoardHider::hideLineElement(LineSegmentKind kind, qint64 line)
{
    // Looks at the blocks' own segments first; runs nested in markdown and sections are searched
    // only if none of those matched.
    for (BoardBlock &block : blocks) {
        for (qsizetype s = 0; s < block.segments.size(); ++s) {
            const SegmentView &segment = block.segments.at(s);
            const bool match = kind == LineSegmentKind::run ? std::holds_alternative<SegmentView::Run>(segment.value)
                                                            : std::holds_alternative<SegmentView::Media>(segment.value);
            if (match && segment.line() == line) {
                block.segments.removeAt(s);
                blank({ line, line + 1 });
                return;
            }
        }
    }
    const std::optional<LineRange> range
        = walkSegments(blocks, [&](QList<ListRun> &runs) { return removeLineElement(runs, kind, line); });
    if (range)
        blank({ std::max<qint64>(range->lower, 0), range->upper });
}

void BoardHider::hideCopy(qint64 line)
{
    for (BoardBlock &block : blocks) {
        for (qsizetype s = 0; s < block.segments.size(); ++s) {
            const SegmentView &segment = block.segments.at(s);
            if (std::holds_alternative<SegmentView::Copy>(segment.value) && segment.line() == line) {
                block.segments.removeAt(s);
                blankCopy(line);
                return;
            }
        }
    }
    // No segment of its own matched, so the copy may sit inside a list item or a section.
    const std::optional<qint64> removed
        = walkSegments(blocks, [&](QList<ListRun> &runs) { return removeCopy(runs, line); });
    if (removed)
        blankCopy(*removed);
}

void BoardHider::blankCopy(qint64 from)
{
    qint64 end = from;
    for (qint64 i = std::max<qint64>(from, 0); i < lines.size(); ++i) {
        if (trimmedHorizontally(lines.at(i)) == QLatin1String("</copy>")) {
            end = i;
            break;
        }
    }
    blank({ std::max<qint64>(from - 1, 0), end + 1 });
}

void BoardHider::hideProgress()
{
    // Without progress on the board the text is left alone, even if it holds something that reads
    // as a status line.
    if (!progress)
        return;
    progress.reset();
    if (const std::optional<LineRange> range = statusLineRange(lines))
        blank(*range);
}

void BoardHider::hideItem(qint64 line)
{
    std::optional<qint64> heading;
    // `heading` is filled in during this walk, so it may be read only afterwards.
    const std::optional<ListItem> removed
        = walkSegments(blocks, [&](QList<ListRun> &runs) { return removeItem(runs, line, heading); });
    if (!removed)
        return;
    const qint64 end
        = std::max(itemEndLine(*removed) + 1, removed->line + std::max<qint64>(lineCount(removed->text), 1));
    blank({ removed->line, end });
    // The heading is emptied on its own because the item's range starts at the item's line and
    // does not cover it.
    if (heading)
        blank({ *heading, *heading + 1 });
}

void BoardHider::hideParagraph(qint64 line)
{
    const std::optional<LineRange> range
        = walkSegments(blocks, [&](QList<ListRun> &runs) { return removeParagraph(runs, line); });
    if (!range)
        return;
    blank(*range);
    for (BoardBlock &block : blocks) {
        // A block whose segments are all empty markdown would have nothing to show, so it is
        // cleared the same way hideBlock does it. The check covers the whole board, including
        // blocks where hideSection left just its empty segment.
        const bool onlyEmpty = !block.segments.isEmpty()
            && std::all_of(block.segments.cbegin(), block.segments.cend(), [](const SegmentView &s) {
                   const auto *markdown = std::get_if<SegmentView::Markdown>(&s.value);
                   return markdown && markdown->runs.isEmpty();
               });
        if (onlyEmpty)
            block.segments.clear();
    }
}

void BoardHider::hideList(qint64 line)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QList<SegmentView> &segments = blocks[i].segments;
        for (qsizetype j = 0; j < segments.size(); ++j) {
            QList<ListRun> *runs = textRunsOf(segments[j]);
            if (!runs)
                continue;
            for (qsizetype k = 0; k < runs->size(); ++k) {
                const auto *list = std::get_if<ListRun::List>(&runs->at(k).value);
                // The list is named by the line of its heading, so one without a heading line
                // cannot match. Only runs directly in a segment are tried, not lists inside items
                // or nested sections.
                if (!list || headingLine(*list) != line)
                    continue;
                // The list must not reach past whatever comes next: the following run, else the
                // following segment with its title, else the next block, else the end of the text.
                qint64 boundary = lines.size();
                if (k + 1 < runs->size()) {
                    boundary = startLine(runs->at(k + 1));
                } else if (j + 1 < segments.size()) {
                    const SegmentView &next = segments.at(j + 1);
                    boundary = next.line();
                    if (std::holds_alternative<SegmentView::Section>(next.value)) {
                        const qint64 title = sectionTitleLine(boundary, lines);
                        if (title >= 0)
                            boundary = std::min(boundary, title);
                    }
                } else if (i + 1 < blocks.size()) {
                    boundary = blocks.at(i + 1).line;
                }
                // Measured before the removal, which destroys the run it is read from.
                const qint64 end = endLine(runs->at(k));
                runs->removeAt(k);
                blank({ line, std::max(std::min(end, boundary), line + 1) });
                return;
            }
        }
    }
}

void BoardHider::hideNestedSection(qint64 line)
{
    const std::optional<LineRange> range
        = walkSegments(blocks, [&](QList<ListRun> &runs) { return removeSection(runs, line); });
    if (!range)
        return;
    // The title is read from the text, so this has to happen before the lines are emptied.
    const qint64 title = sectionTitleLine(line, lines);
    const qint64 start = title >= 0 ? std::min(line, title) : line;
    qint64 end = range->upper;
    if (end >= 0 && end < lines.size() && trimmedHorizontally(lines.at(end)) == QLatin1String("</section>"))
        ++end;
    blank({ start, end });
}

} // namespace halvery
