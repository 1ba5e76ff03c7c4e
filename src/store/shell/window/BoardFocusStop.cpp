#include "store/shell/window/BoardFocusStop.h"

#include "store/board/BoardRows.h"

namespace halvery {

namespace {

// Empty lines are skipped, so a text that starts with two line breaks followed by "make" gives
// "make". A line of spaces is not empty and would be returned.
QString firstLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first();
}

QString mediaLabel(const QString &path, const QString &caption)
{
    return caption.isEmpty() ? path : caption;
}

// T is a BoardTarget alternative with a line member. Its other members, if it has some, keep their
// defaults.
template <class T> BoardTarget lineTarget(qint64 line)
{
    T target;
    target.line = line;
    return BoardTarget { target };
}

// Appends stops in the order its methods are called, and that order becomes the focus order. It
// holds references to the caller's list and collapsed set, so both must outlive it.
class StopWalk
{
public:
    StopWalk(QList<BoardFocusStop> &out, const QSet<QString> &collapsed)
        : m_out(out)
        , m_collapsed(collapsed)
    {
    }

    void add(BoardFocusTarget target, QString label, const std::optional<QString> &section, BoardTarget deleteTarget,
        std::optional<QString> copy = std::nullopt)
    {
        m_out.append({ std::move(target), std::move(label), section, std::move(copy), std::move(deleteTarget) });
    }

    // The label is only the first line, while the stop carries the whole text for copying.
    void copyBox(qint64 line, const QString &text, const std::optional<QString> &section)
    {
        add(BoardFocusTarget::copyBox(line), firstLine(text), section, lineTarget<BoardTarget::Copy>(line), text);
    }
    void run(qint64 line, const QString &command, const std::optional<QString> &section)
    {
        add(BoardFocusTarget::run(line), command, section, lineTarget<BoardTarget::Run>(line));
    }
    void media(qint64 line, const QString &path, const QString &caption, const std::optional<QString> &section)
    {
        add(BoardFocusTarget::media(line), mediaLabel(path, caption), section, lineTarget<BoardTarget::Media>(line));
    }
    // The section's own stop belongs to the section around it, and its rows belong to the section
    // itself. For B nested in A, the stop of B names A and the rows inside B name B. Collapsing
    // goes by title, so sections that share a title fold together.
    void nestedSection(const QString &title, qint64 line, const QList<ListRun> &runs, const std::optional<QString> &section)
    {
        add(BoardFocusTarget::section(title), title, section, lineTarget<BoardTarget::NestedSection>(line));
        if (!m_collapsed.contains(title))
            rows(runs, title);
    }

    // The rows of runs, each giving its stop.
    void rows(const QList<ListRun> &runs, const std::optional<QString> &section)
    {
        // Paragraphs and pick titles match no branch below and give no stop.
        for (const BoardRow &row : boardRows(runs, {}, 0)) {
            if (const auto *item = row.as<BoardRow::Item>()) {
                // An option with an answer is focused by its answer text and another item by its
                // line, but both are deleted by line.
                if (isPickable(*item) && item->answer) {
                    const QString &answer = *item->answer;
                    add(item->isCheck ? BoardFocusTarget::check(answer) : BoardFocusTarget::pick(answer), answer, section,
                        lineTarget<BoardTarget::Item>(item->line));
                    // The option's body follows at once, so the focus passes through its contents
                    // before it reaches the next option.
                    optionBody(optionBodyOf(*item), section);
                } else {
                    add(BoardFocusTarget::item(item->line), item->text, section, lineTarget<BoardTarget::Item>(item->line));
                }
            } else if (const auto *nested = row.as<BoardRow::NestedSection>()) {
                nestedSection(nested->title, nested->line, nested->runs, section);
            } else if (const auto *copy = row.as<BoardRow::Copy>()) {
                copyBox(copy->line, copy->text, section);
            } else if (const auto *command = row.as<BoardRow::Run>()) {
                run(command->line, command->command, section);
            } else if (const auto *m = row.as<BoardRow::Media>()) {
                media(m->line, m->path, m->caption, section);
            }
        }
    }

private:
    // Inside the class the plain name optionBody finds the member below, so the free function
    // needs the halvery:: in front.
    static QList<ListRun> optionBodyOf(const ListItem &item) { return halvery::optionBody(item).body; }

    // An option's own body: sections, copy boxes, runs and media; text and lists give nothing.
    void optionBody(const QList<ListRun> &runs, const std::optional<QString> &section)
    {
        // The loop variable hides the method run(), which is why the call below is written
        // this->run().
        for (const ListRun &run : runs) {
            if (const auto *s = std::get_if<ListRun::Section>(&run.value))
                nestedSection(s->title, s->line, s->runs, section);
            else if (const auto *c = std::get_if<ListRun::Copy>(&run.value))
                copyBox(c->line, c->text, section);
            else if (const auto *r = std::get_if<ListRun::Run>(&run.value))
                this->run(r->line, r->command, section);
            else if (const auto *m = std::get_if<ListRun::Media>(&run.value))
                media(m->line, m->path, m->caption, section);
        }
    }

    QList<BoardFocusStop> &m_out;
    const QSet<QString> &m_collapsed;
};

// Looks at the first row only. No rows, or a first row of a kind not handled here, gives no label,
// and boardBlockLabel() then tries the next segment.
std::optional<QString> firstRowLabel(const QList<ListRun> &runs)
{
    const QList<BoardRow> rows = boardRows(runs, {}, 0);
    if (rows.isEmpty())
        return std::nullopt;
    const BoardRow &row = rows.first();
    if (const auto *p = row.as<BoardRow::Paragraph>())
        return firstLine(p->text);
    if (const auto *item = row.as<BoardRow::Item>())
        return item->text;
    if (const auto *title = row.as<BoardRow::PickTitle>())
        return title->title;
    if (const auto *nested = row.as<BoardRow::NestedSection>())
        return nested->title;
    if (const auto *copy = row.as<BoardRow::Copy>())
        return firstLine(copy->text);
    if (const auto *command = row.as<BoardRow::Run>())
        return command->command;
    if (const auto *m = row.as<BoardRow::Media>())
        return mediaLabel(m->path, m->caption);
    return std::nullopt;
}

} // namespace

QString boardBlockLabel(const BoardBlock &block)
{
    for (const SegmentView &segment : block.segments) {
        const std::optional<QString> label = std::visit(
            [](const auto &s) -> std::optional<QString> {
                using T = std::decay_t<decltype(s)>;
                // Segment types not named here fall to the last branch and must have a text
                // member, or the visitor does not compile.
                if constexpr (std::is_same_v<T, SegmentMarkdown>)
                    return firstRowLabel(s.runs);
                else if constexpr (std::is_same_v<T, SegmentSection>)
                    return s.title;
                else if constexpr (std::is_same_v<T, SegmentRun>)
                    return s.command;
                else if constexpr (std::is_same_v<T, SegmentMedia>)
                    return mediaLabel(s.path, s.caption);
                else
                    return firstLine(s.text);
            },
            segment.value);
        // An empty string is still a label and ends the search. Only a segment without a label
        // passes it on.
        if (label)
            return *label;
    }
    return {};
}

QList<BoardFocusStop> boardFocusStops(qint64 blockIndex, const BoardBlock &block, const QSet<QString> &collapsed)
{
    QList<BoardFocusStop> out;
    StopWalk walk(out, collapsed);
    // The block itself is the first stop, so even a block with nothing else to focus can be
    // reached.
    walk.add(BoardFocusTarget::block(blockIndex), boardBlockLabel(block), std::nullopt,
        BoardTarget { BoardTarget::Block { blockIndex } });
    for (qsizetype i = 0; i < block.segments.size(); ++i) {
        const SegmentView &segment = block.segments.at(i);
        if (const auto *markdown = std::get_if<SegmentMarkdown>(&segment.value)) {
            walk.rows(markdown->runs, std::nullopt);
        } else if (const auto *section = std::get_if<SegmentSection>(&segment.value)) {
            // A top-level section is deleted by block index and segment position, unlike a nested
            // one, which goes by its line.
            walk.add(BoardFocusTarget::section(section->title), section->title, std::nullopt,
                BoardTarget { BoardTarget::Section { blockIndex, qint64(i) } });
            if (!collapsed.contains(section->title))
                walk.rows(section->runs, section->title);
        } else if (const auto *run = std::get_if<SegmentRun>(&segment.value)) {
            walk.run(run->line, run->command, std::nullopt);
        } else if (const auto *media = std::get_if<SegmentMedia>(&segment.value)) {
            walk.media(media->line, media->path, media->caption, std::nullopt);
        } else if (const auto *copy = std::get_if<SegmentCopy>(&segment.value)) {
            walk.copyBox(copy->line, copy->text, std::nullopt);
        }
    }
    return out;
}

QList<BoardFocusStop> boardFocusOrder(const BoardView &board, const QSet<QString> &collapsed)
{
    QList<BoardFocusStop> out;
    // A board with problems has no stops, and so toggleBoardKeyboardFocus() does not move the
    // focus to it.
    if (!board.problems.isEmpty())
        return out;
    if (board.progress && !board.progress->isEmpty())
        out.append({ BoardFocusTarget::status(), *board.progress, std::nullopt, std::nullopt,
            BoardTarget { BoardTarget::Progress {} } });
    for (const TodoItem &todo : board.todos)
        out.append({ BoardFocusTarget::todo(todo.line), todo.text, std::nullopt, std::nullopt,
            lineTarget<BoardTarget::Todo>(todo.line) });
    for (const BoardListEntry &entry : BoardListEntries::build(board)) {
        if (const auto *block = entry.as<BoardListBlock>())
            out.append(boardFocusStops(block->index, block->block, collapsed));
    }
    return out;
}

std::optional<qsizetype> boardEntryIndex(
    const BoardFocusTarget &target, const QList<BoardListEntry> &entries, const QSet<QString> &collapsed)
{
    // The progress line has a focus stop but no index among the entries.
    if (target.kind == BoardFocusTarget::Kind::status)
        return std::nullopt;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BoardListEntry &entry = entries.at(i);
        if (target.kind == BoardFocusTarget::Kind::todo) {
            if (entry.as<BoardListTodos>())
                return i;
            continue;
        }
        if (const auto *block = entry.as<BoardListBlock>()) {
            // Stops inside a collapsed section are not rebuilt, so a target in there is not found
            // and the result is empty.
            for (const BoardFocusStop &stop : boardFocusStops(block->index, block->block, collapsed)) {
                if (stop.target == target)
                    return i;
            }
        }
    }
    return std::nullopt;
}

} // namespace halvery
