/*
 * Estimates the height of a board row from its entry alone, by counting wrapped text lines and
 * multiplying by a fixed line height. estimate picks a formula by the kind of entry; for a block
 * it hands over to LineCounter, which walks segments, runs and items recursively and sums their
 * lines. runsText and blockText walk the same tree but build the joined text instead. The two
 * walks must stay in step: a new kind of run or segment, or another choice of text, has to go into
 * both, or the count no longer fits the text.
 */
#include "ui/board/list/BoardRowHeightEstimator.h"

#include "store/board/BoardExtrasStrip.h"
#include "store/board/BoardRows.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// The item's own text, then its body on new lines. A pickable item takes its body from optionBody,
// any other from its inner runs. An empty body adds no newline, so it costs no extra line.
// Recursion goes through runsText, which comes back here for nested lists.
QString itemText(const ListItem &item)
{
    const QList<ListRun> body = isPickable(item) ? optionBody(item).body : item.inner;
    if (body.isEmpty())
        return item.text;
    return item.text + QLatin1Char('\n') + BoardRowHeightEstimator::runsText(body);
}

QString runText(const ListRun &run)
{
    return std::visit(
        [](const auto &r) -> QString {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ListRunText>) {
                return r.text;
            } else if constexpr (std::is_same_v<T, ListRunList>) {
                QStringList items;
                for (const ListItem &item : r.items)
                    items.append(itemText(item));
                return items.join(QLatin1Char('\n'));
            } else if constexpr (std::is_same_v<T, ListRunSection>) {
                return r.runs.isEmpty() ? r.title
                                        : r.title + QLatin1Char('\n') + BoardRowHeightEstimator::runsText(r.runs);
            } else if constexpr (std::is_same_v<T, ListRunCopy>) {
                return r.text;
            } else if constexpr (std::is_same_v<T, ListRunRun>) {
                return r.command;
            } else {
                // A kind of run not named above lands here and must have a caption and a path to
                // compile. The path counts only when the caption is empty.
                return r.caption.isEmpty() ? r.path : r.caption;
            }
        },
        run.value);
}

QString estimatedResultText(const ExtraResult &result)
{
    // The title stands in only when there is no text at all; a text that is present but empty
    // still wins.
    return result.text ? *result.text : result.title;
}

// Wrapped lines of texts joined by "\n", counted piece by piece without joining them.
struct LineCounter
{
    qint64 perLine = 1;

    [[nodiscard]] qint64 text(const QString &t) const { return ChatRowHeightEstimator::textLines(t, perLine); }

    [[nodiscard]] qint64 runs(const QList<ListRun> &runs) const
    {
        if (runs.isEmpty())
            return 1; // the empty text
        qint64 n = 0;
        for (const ListRun &run : runs)
            n += this->run(run);
        return n;
    }

    // Counts what itemText would build, the item's text and its body apart. The early return
    // spares plain options the call to optionBody.
    [[nodiscard]] qint64 item(const ListItem &item) const
    {
        // An option's body comes from its inner runs: without any there is none.
        if (item.inner.isEmpty())
            return text(item.text);
        const QList<ListRun> body = isPickable(item) ? optionBody(item).body : item.inner;
        return text(item.text) + (body.isEmpty() ? 0 : runs(body));
    }

    [[nodiscard]] qint64 run(const ListRun &run) const
    {
        return std::visit(
            [&](const auto &r) -> qint64 {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, ListRunText>) {
                    return text(r.text);
                } else if constexpr (std::is_same_v<T, ListRunList>) {
                    // An empty list joins to an empty text, which still takes one line.
                    if (r.items.isEmpty())
                        return 1;
                    qint64 n = 0;
                    for (const ListItem &i : r.items)
                        n += item(i);
                    return n;
                } else if constexpr (std::is_same_v<T, ListRunSection>) {
                    return text(r.title) + (r.runs.isEmpty() ? 0 : runs(r.runs));
                } else if constexpr (std::is_same_v<T, ListRunCopy>) {
                    return text(r.text);
                } else if constexpr (std::is_same_v<T, ListRunRun>) {
                    return text(r.command);
                } else {
                    return text(r.caption.isEmpty() ? r.path : r.caption);
                }
            },
            run.value);
    }

    [[nodiscard]] qint64 block(const BoardBlock &block) const
    {
        // No segments join to an empty text, counted as one line as in runs.
        if (block.segments.isEmpty())
            return 1;
        qint64 n = 0;
        for (const SegmentView &segment : block.segments) {
            n += std::visit(
                [&](const auto &s) -> qint64 {
                    using T = std::decay_t<decltype(s)>;
                    if constexpr (std::is_same_v<T, SegmentMarkdown> || std::is_same_v<T, SegmentSection>)
                        return runs(s.runs);
                    else if constexpr (std::is_same_v<T, SegmentRun>)
                        return text(s.command);
                    else if constexpr (std::is_same_v<T, SegmentMedia>)
                        return text(s.caption.isEmpty() ? s.path : s.caption);
                    else
                        return text(s.text);
                },
                segment.value);
        }
        return n;
    }
};

} // namespace

QString BoardRowHeightEstimator::runsText(const QList<ListRun> &runs)
{
    QStringList texts;
    texts.reserve(runs.size());
    for (const ListRun &run : runs)
        texts.append(runText(run));
    return texts.join(QLatin1Char('\n'));
}

QString BoardRowHeightEstimator::blockText(const BoardBlock &block)
{
    QStringList texts;
    texts.reserve(block.segments.size());
    for (const SegmentView &segment : block.segments) {
        texts.append(std::visit(
            [](const auto &s) -> QString {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, SegmentMarkdown> || std::is_same_v<T, SegmentSection>)
                    return runsText(s.runs);
                else if constexpr (std::is_same_v<T, SegmentRun>)
                    return s.command;
                else if constexpr (std::is_same_v<T, SegmentMedia>)
                    return s.caption.isEmpty() ? s.path : s.caption;
                else
                    return s.text;
            },
            segment.value));
    }
    return texts.join(QLatin1Char('\n'));
}

double BoardRowHeightEstimator::estimate(const BoardListEntry &entry, double width, double bodySize)
{
    const double line = bodySize * 1.35;
    const qint64 perLine = std::max<qint64>(1, qint64(std::max(width, 1.0) / (bodySize * 0.55)));
    const auto lines = [&](const QString &text) { return double(ChatRowHeightEstimator::textLines(text, perLine)); };
    return std::visit(
        [&](const auto &e) -> double {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, BoardListTldr> || std::is_same_v<T, BoardListTidy>) {
                return line * lines(estimatedResultText(e.result)) + 12;
            } else if constexpr (std::is_same_v<T, BoardListExtrasStrip>) {
                // Counts the rows that BoardExtrasStrip builds from the same data, with one line
                // as the least.
                const qsizetype rows = BoardExtrasStrip::rows(e.extras, e.topThreads).size();
                return line * double(std::max<qsizetype>(1, rows)) + 12;
            } else if constexpr (std::is_same_v<T, BoardListTodos>) {
                return line * double(std::max<qsizetype>(1, e.todos.size())) + 12;
            } else if constexpr (std::is_same_v<T, BoardListThreads>) {
                // A thread without answers still takes one line: threads with 0 and 3 answers
                // count 1 + 3 = 4.
                qsizetype answers = 0;
                for (const BoardThread &thread : e.threads)
                    answers += std::max<qsizetype>(1, thread.answers.size());
                return line * double(std::max<qsizetype>(1, answers)) + 12;
            } else if constexpr (std::is_same_v<T, BoardListBlock>) {
                // Each thread of the block adds one line, however long it is. 5 text lines and 2
                // threads at a line height of 18.9 give 94.5 + 37.8 + 16 = 148.3.
                return line * double(LineCounter { perLine }.block(e.block)) + line * double(e.threads.size()) + 16;
            } else {
                // At most 10 earlier files count: 3 changed and 25 earlier give 13 lines. With
                // neither, just the added 12 remains.
                return line * double(e.changed.size() + std::min<qsizetype>(10, e.earlier.size())) + 12;
            }
        },
        entry.value);
}

} // namespace halvery
