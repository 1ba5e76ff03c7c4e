/*
 * Flattens nested list runs into display rows and maps rows, items and runs back to the board
 * lines they span. boardRows() starts the recursion in appendRows(), which splits text with
 * paragraphs() and descends into the part of an item that optionBody() leaves outside the option.
 * The range functions walk the same tree, so changing how optionBody() divides an item shifts both
 * the rows and optionLines(). No state is kept between calls. Ends are inclusive in itemEndLine()
 * and runEndLine() but exclusive in BoardLineRange, hence the + 1 where one feeds the other.
 */
#include "store/board/BoardRows.h"

#include <algorithm>

namespace halvery {

// ------------------------------------------------ text helpers

qint64 BoardText::lineCount(const QString &text)
{
    // A trailing "\n" adds a line, just as splitting does: "a\n" counts 2 and splits into "a" and
    // "".
    return text.count(QLatin1Char('\n')) + 1;
}

bool BoardText::isFenceLine(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    const QStringView rest = line.mid(i);
    return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

bool BoardText::isBlank(QStringView line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
}

namespace {

// Tab is named apart because Unicode files it under control characters, not space separators. A
// no-break space passes, a line break does not.
bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// One pickable item is enough: optionBody() moves whole runs, so plain items in the same list go
// along.
bool holdsPickableItem(const ListRun &run)
{
    const auto *list = std::get_if<ListRun::List>(&run.value);
    return list
        && std::any_of(list->items.cbegin(), list->items.cend(), [](const ListItem &i) { return isPickable(i); });
}

BoardRowGap runGapOf(const ListRun &run)
{
    return std::visit(
        [](const auto &r) { return r.hasGapBefore ? BoardRowGap::paragraph : BoardRowGap::item; }, run.value);
}

// Works depth first: an item's row goes in before the rows of its nested runs, which get depth +
// 1. The whole recursion shares `out`, so positions are kept as indexes; appending may move the
// storage and invalidate iterators.
void appendRows(QList<BoardRow> &out, const QList<ListRun> &runs, const QSet<qint64> &changed, qint64 depth)
{
    // Rows of a nested call are appended to the caller's list; "empty" means
    // nothing appended by this call yet.
    const qsizetype start = out.size();
    for (const ListRun &run : runs) {
        // The test counts rows, not runs: a text run of blank lines yields no row, so at depth 0
        // the run after it still goes without a gap.
        const BoardRowGap runGap = (depth == 0 && out.size() == start) ? BoardRowGap::none : runGapOf(run);
        std::visit(
            [&](const auto &r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, ListRun::Text>) {
                    bool first = true;
                    for (const TextParagraph &p : paragraphs(r.text, r.line)) {
                        out.append(BoardRow { p, depth, first ? runGap : BoardRowGap::paragraph,
                            isChanged(p.line, BoardText::lineCount(p.text), changed) });
                        first = false;
                    }
                } else if constexpr (std::is_same_v<T, ListRun::List>) {
                    bool titled = false;
                    // Only the first item's heading makes a row. That row takes over the run's
                    // gap, and the first item then follows it with a plain item gap.
                    if (!r.items.isEmpty() && r.items.first().heading) {
                        const ListHeading &h = *r.items.first().heading;
                        // A heading without a line is looked up as -1, which no 0-based index
                        // matches, so it stays unmarked.
                        out.append(BoardRow { h, depth, runGap, isChanged(h.line.value_or(-1), 1, changed) });
                        titled = true;
                    }
                    bool previousHadSubOption = false;
                    for (qsizetype i = 0; i < r.items.size(); ++i) {
                        const ListItem &item = r.items.at(i);
                        const bool pickable = isPickable(item);
                        BoardRowGap base;
                        if (i > 0)
                            base = item.hasGapBefore ? BoardRowGap::paragraph : BoardRowGap::item;
                        else
                            base = titled ? BoardRowGap::item : runGap;
                        BoardRowGap gap = base;
                        // Lettered options below the top level get their own gap whatever the base
                        // was. Otherwise an item after one with sub-options is set further apart:
                        // if A holds lettered options and B follows without a blank line, B's gap
                        // goes from item to paragraph.
                        if (depth >= 1 && item.isLettered && pickable)
                            gap = BoardRowGap::subOption;
                        else if (base == BoardRowGap::item && previousHadSubOption)
                            gap = BoardRowGap::paragraph;
                        // A pickable item's row carries no change mark, even when its lines
                        // changed. For other items the mark covers their own text only, since
                        // nested runs get rows of their own.
                        const bool rowChanged
                            = !pickable && isChanged(item.line, BoardText::lineCount(item.text), changed);
                        out.append(BoardRow { item, depth, gap, rowChanged });
                        const qsizetype nestedStart = out.size();
                        // The body runs of a pickable item make no rows; they stay reachable
                        // through the item held in its row. For an item that is not pickable, all
                        // inner runs come out here.
                        appendRows(out, optionBody(item).rest, changed, depth + 1);
                        // Rows from deeper levels count too, as they all lie between nestedStart
                        // and the end.
                        previousHadSubOption = std::any_of(out.cbegin() + nestedStart, out.cend(),
                            [](const BoardRow &row) { return row.gap == BoardRowGap::subOption; });
                    }
                } else if constexpr (std::is_same_v<T, ListRun::Section>) {
                    // The section's runs travel inside the row unflattened, so changes within them
                    // do not show in this row's flag.
                    out.append(BoardRow { BoardRowNestedSection { r.title, r.line, r.runs }, depth, runGap, false });
                } else if constexpr (std::is_same_v<T, ListRun::Copy>) {
                    out.append(BoardRow { BoardRowCopy { r.text, r.line }, depth, runGap, false });
                } else if constexpr (std::is_same_v<T, ListRun::Run>) {
                    out.append(BoardRow { BoardRowRun { r.line, r.command }, depth, runGap, false });
                } else {
                    // Takes whatever alternative has no branch above, so a new kind of run needs
                    // its own branch unless it has a line, path and caption too.
                    out.append(BoardRow { BoardRowMedia { r.line, r.path, r.caption }, depth, runGap, false });
                }
            },
            run.value);
    }
}

} // namespace

QString BoardText::trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// ------------------------------------------------ rows

QList<BoardRow> boardRows(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth)
{
    QList<BoardRow> out;
    appendRows(out, runs, changedLines, depth);
    return out;
}

// Splits at blank lines outside fences and keeps board line numbers: "a\n\nb" with firstLine 10
// gives "a" at 10 and "b" at 12. Text with only blank lines gives an empty list.
QList<TextParagraph> paragraphs(const QString &text, qint64 firstLine)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<TextParagraph> out;
    bool fenced = false;
    qint64 open = -1; // the first line of the paragraph being read, or none
    auto close = [&](qint64 last) {
        if (open < 0)
            return;
        out.append({ lines.mid(open, last - open + 1).join(QLatin1Char('\n')), firstLine + open });
        open = -1;
    };
    for (qint64 i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        bool content = true;
        if (BoardText::isFenceLine(line)) {
            // The fence line itself is content and can open a paragraph. Until the next fence
            // line, blank lines do not split, so a code block stays whole; an unclosed one runs to
            // the end of the text.
            fenced = !fenced;
        } else if (!fenced && BoardText::isBlank(line)) {
            content = false;
            // On the second of two blank lines nothing is open, and close() does nothing.
            close(i - 1);
        }
        if (content && open < 0)
            open = i;
    }
    close(lines.size() - 1);
    return out;
}

// Needs an answer and a text without any fence line; the inner runs play no part.
bool isPickable(const ListItem &item)
{
    if (!item.answer)
        return false;
    // A fence needs a backtick or a tilde: most options have neither.
    if (!item.text.contains(QLatin1Char('`')) && !item.text.contains(QLatin1Char('~')))
        return true;
    const QStringView text(item.text);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        // A length of -1 takes the rest of the text, which covers the last line, where no "\n"
        // follows.
        if (BoardText::isFenceLine(text.mid(start, end < 0 ? -1 : end - start)))
            return false;
        if (end < 0)
            return true;
        start = end + 1;
    }
}

// Divides the inner runs while keeping their order within each half. For a pickable item holding
// text, a list of options, more text and a copy run, the body gets the first text and the copy,
// and the rest gets the list and the second text.
OptionBody optionBody(const ListItem &item)
{
    OptionBody out;
    if (!isPickable(item)) {
        out.rest = item.inner;
        return out;
    }
    bool seenOptions = false;
    for (const ListRun &run : item.inner) {
        if (holdsPickableItem(run)) {
            out.rest.append(run);
            seenOptions = true;
            continue;
        }
        // After the first list of options, text and lists are read as following it. Sections,
        // copies, runs and media stay with the option wherever they stand.
        const bool flowing
            = std::holds_alternative<ListRun::Text>(run.value) || std::holds_alternative<ListRun::List>(run.value);
        if (seenOptions && flowing)
            out.rest.append(run);
        else
            out.body.append(run);
    }
    return out;
}

// Recurses through itemEndLine() for lists. An empty list or section gives 0, which the callers'
// max() lets lose against a real line.
qint64 runEndLine(const ListRun &run)
{
    return std::visit(
        [](const auto &r) -> qint64 {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ListRun::Text>) {
                return r.line + BoardText::lineCount(r.text) - 1;
            } else if constexpr (std::is_same_v<T, ListRun::List>) {
                return r.items.isEmpty() ? 0 : std::max<qint64>(itemEndLine(r.items.last()), 0);
            } else if constexpr (std::is_same_v<T, ListRun::Section>) {
                qint64 end = 0;
                for (const ListRun &inner : r.runs)
                    end = std::max(end, runEndLine(inner));
                return end;
            } else if constexpr (std::is_same_v<T, ListRun::Copy>) {
                return r.line + std::max<qint64>(1, BoardText::lineCount(r.text));
            } else {
                return r.line;
            }
        },
        run.value);
}

// Looks at the last inner run only, so it relies on the inner runs being in board order.
qint64 itemEndLine(const ListItem &item)
{
    qint64 end = item.line + BoardText::lineCount(item.text) - 1;
    if (!item.inner.isEmpty())
        end = std::max(end, runEndLine(item.inner.last()));
    return end;
}

BoardLineRange optionLines(const ListItem &item)
{
    qint64 end = item.line + BoardText::lineCount(item.text);
    const OptionBody split = optionBody(item);
    for (const ListRun &run : split.body)
        end = std::max(end, runEndLine(run) + 1);
    return { item.line, end };
}

BoardLineRange BoardRow::lines() const
{
    return std::visit(
        [](const auto &c) -> BoardLineRange {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextParagraph>) {
                return { c.line, c.line + BoardText::lineCount(c.text) };
            } else if constexpr (std::is_same_v<T, ListItem>) {
                return optionLines(c);
            } else if constexpr (std::is_same_v<T, ListHeading>) {
                const qint64 l = c.line.value_or(0);
                return { l, l + 1 };
            } else if constexpr (std::is_same_v<T, BoardRowNestedSection>) {
                qint64 end = c.line;
                if (!c.runs.isEmpty()) {
                    end = 0;
                    for (const ListRun &run : c.runs)
                        end = std::max(end, runEndLine(run));
                }
                return { c.line, std::max(c.line + 1, end + 1) };
            } else if constexpr (std::is_same_v<T, BoardRowCopy>) {
                return { c.line, c.line + std::max<qint64>(1, BoardText::lineCount(c.text)) };
            } else {
                return { c.line, c.line + 1 };
            }
        },
        content);
}

// The first match in run order wins, so a repeated answer finds its earliest item. Items without
// an answer never match.
std::optional<ListItem> listItem(const QString &answer, const BoardView &board)
{
    for (const QList<ListRun> &runs : board.textRuns()) {
        for (const BoardRunItem &entry : allItems(runs, std::nullopt)) {
            if (entry.item.answer == answer)
                return entry.item;
        }
    }
    return std::nullopt;
}

// Tests the lines from `line` up to but excluding `line + count`, walking whichever is smaller:
// for 500 lines and 3 changes it makes at most 3 comparisons.
bool isChanged(qint64 line, qint64 count, const QSet<qint64> &changedLines)
{
    if (count <= 0 || changedLines.isEmpty())
        return false;
    // The set is usually far smaller than a long paragraph.
    if (count > changedLines.size()) {
        return std::any_of(
            changedLines.cbegin(), changedLines.cend(), [&](qint64 c) { return c >= line && c < line + count; });
    }
    for (qint64 l = line; l < line + count; ++l) {
        if (changedLines.contains(l))
            return true;
    }
    return false;
}

QList<qint64> changedLineIndexes(qint64 line, qint64 count, const QSet<qint64> &changedLines)
{
    QList<qint64> out;
    if (count <= 0 || changedLines.isEmpty())
        return out;
    for (qint64 c : changedLines) {
        if (c >= line && c < line + count)
            out.append(c);
    }
    // QSet iterates in no defined order, so ascending order has to be made here.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs are maximal and cover the flags without holes: true, true, false gives 0 to 2 changed and 2
// to 3 unchanged. No flags give no runs.
QList<ChangedRun> changedRuns(const QList<bool> &flags)
{
    QList<ChangedRun> out;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= flags.size(); ++i) {
        // The loop goes one past the last flag so that the final run is closed too; the size test
        // must come first to keep at() in range.
        if (i == flags.size() || flags.at(i) != flags.at(start)) {
            out.append({ { start, i }, flags.at(start) });
            start = i;
        }
    }
    return out;
}

qint64 sectionTitleLine(qint64 bodyLine, const QStringList &lines)
{
    qint64 i = bodyLine - 1;
    while (i >= 1 && i < lines.size() && BoardText::isBlank(lines.at(i)))
        --i;
    return i < lines.size() ? i : -1;
}

// Returns the first match from the top. A progress element must open and close on one line, while
// a status element may close on the next.
std::optional<BoardLineRange> statusLineRange(const QStringList &lines)
{
    bool fenced = false;
    for (qint64 i = 0; i < lines.size(); ++i) {
        if (BoardText::isFenceLine(lines.at(i))) {
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        const QString t = BoardText::trimmedHorizontally(lines.at(i));
        if (t.startsWith(QLatin1String("<progress>")) && t.endsWith(QLatin1String("</progress>")))
            return BoardLineRange { i, i + 1 };
        if (!t.startsWith(QLatin1String("<status>")))
            continue;
        if (t.endsWith(QLatin1String("</status>")))
            return BoardLineRange { i, i + 1 };
        if (i + 1 >= lines.size())
            return std::nullopt;
        // If the next line does not close it either, the search goes on and looks at that line
        // afresh.
        if (BoardText::trimmedHorizontally(lines.at(i + 1)).endsWith(QLatin1String("</status>")))
            return BoardLineRange { i, i + 2 };
    }
    return std::nullopt;
}

} // namespace halvery
