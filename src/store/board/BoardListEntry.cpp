/*
 * Turns a board into the ordered entries of its list and decides when two entries hold the same
 * thing. One set of templates walks a block's segments, runs and items as a stream of texts and
 * marks, leaving out line numbers. Three sinks take that stream: a QString for the signature,
 * HashSink for the content hash and TokenSink for the content check. Because they share the walk,
 * a field added to it reaches the signature, the hash and the check together. The lookup at the
 * end maps a find anchor back to a block index.
 */
#include "store/board/BoardListEntry.h"

#include "store/board/BoardExtrasStrip.h"
#include "store/board/ThreadPlacement.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QVarLengthArray>

#include <array>

namespace halvery {

namespace {

// Separates fields, items and runs in the stream; two in a row separate segments.
constexpr QChar kUnit(0x1F);

// A block's content is walked as a stream of texts and marks (see
// BoardBlockContent::signature), into one of these sinks: the signature's
// string is made only when asked for; the content hash and the content check
// read the stream without copying a text.

// Hashes the stream as it goes.
struct HashSink
{
    // The running hash, which starts at the seed the caller gives.
    size_t h;
    // Each step shifts and adds the hash so far, so the order of the values counts and not just
    // which values occur.
    void mix(size_t value) { h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    HashSink &operator+=(const QString &text)
    {
        mix(qHash(QStringView(text), h));
        return *this;
    }
    HashSink &operator+=(QChar mark)
    {
        mix(mark.unicode());
        return *this;
    }
    HashSink &operator+=(char16_t mark) { return *this += QChar(mark); }
};

// Keeps the stream as views of the block's own texts.
struct TokenSink
{
    // The views own nothing, so the walked block must outlive the sink. Up to 96 tokens stay
    // inside the object before the array needs the heap.
    QVarLengthArray<QStringView, 96> tokens;
    TokenSink &operator+=(const QString &text)
    {
        tokens.append(QStringView(text));
        return *this;
    }
    TokenSink &operator+=(QChar mark)
    {
        // Every mark is below 0x80: a view of its place in this table.
        static const std::array<char16_t, 128> marks = [] {
            // The table is static because the tokens keep pointing into it after the call returns.
            std::array<char16_t, 128> out {};
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = char16_t(i);
            return out;
        }();
        Q_ASSERT(mark.unicode() < marks.size());
        // The mask keeps the index inside the table where Q_ASSERT is compiled out.
        tokens.append(QStringView(&marks[mark.unicode() & 0x7F], 1));
        return *this;
    }
    TokenSink &operator+=(char16_t mark) { return *this += QChar(mark); }
};

// Declared early because hashEntry() uses it ahead of its definition.
template <class Sink> void appendBlock(Sink &out, const BoardBlock &block);

// Items hold runs and runs hold items, so the walk is recursive and one side has to be declared
// first.
template <class Sink> void appendRuns(Sink &out, const QList<ListRun> &runs);

// Every field ends with a separator even when it is empty, so a missing field can't shift the ones
// after it. With | for the separator, an ordered item "1." with the text "Buy milk" and nothing
// else set gives "1.|o|l||-|||Buy milk|".
template <class Sink> void appendItem(Sink &out, const ListItem &item)
{
    out += item.marker;
    out += kUnit;
    out += item.isOrdered ? u'o' : u'u';
    out += kUnit;
    out += item.isLettered ? u'L' : u'l';
    out += kUnit;
    // A missing answer adds no token while an empty one adds an empty token, so the content check
    // tells them apart.
    if (item.answer)
        out += *item.answer;
    out += kUnit;
    out += item.isCheck ? u'x' : u'-';
    out += kUnit;
    if (item.hasGapBefore)
        out += u'g';
    out += kUnit;
    // Title and check state share one field, as in "Plan:x"; without a heading the field stays
    // empty.
    if (item.heading) {
        out += item.heading->title;
        out += u':';
        out += item.heading->isCheck ? u'x' : u'-';
    }
    out += kUnit;
    out += item.text;
    out += kUnit;
    appendRuns(out, item.inner);
}

// The leading letter names the kind of run, so a text run and a copy run with the same words give
// different streams.
template <class Sink> void appendRun(Sink &out, const ListRun &run)
{
    std::visit(
        [&](const auto &r) {
            using T = std::decay_t<decltype(r)>;
            // The gap mark follows the kind letter as a token of its own, before any text.
            const auto gap = [&] {
                if (r.hasGapBefore)
                    out += u'g';
            };
            if constexpr (std::is_same_v<T, ListRun::Text>) {
                out += u't';
                gap();
                out += r.text;
            } else if constexpr (std::is_same_v<T, ListRun::List>) {
                out += u'l';
                gap();
                // Separators go between items only, so a list of one item adds none here.
                for (qsizetype i = 0; i < r.items.size(); ++i) {
                    if (i > 0)
                        out += kUnit;
                    appendItem(out, r.items.at(i));
                }
            } else if constexpr (std::is_same_v<T, ListRun::Section>) {
                out += u's';
                gap();
                out += r.title;
                out += kUnit;
                appendRuns(out, r.runs);
            } else if constexpr (std::is_same_v<T, ListRun::Copy>) {
                out += u'c';
                gap();
                out += r.text;
            } else if constexpr (std::is_same_v<T, ListRun::Run>) {
                out += u'r';
                gap();
                out += r.command;
            } else {
                // The last branch takes every alternative not named above; a new kind of run must
                // have a path and a caption to compile here, or get its own branch.
                out += u'd';
                gap();
                out += r.path;
                out += kUnit;
                out += r.caption;
            }
        },
        run.value);
}

template <class Sink> void appendRuns(Sink &out, const QList<ListRun> &runs)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0)
            out += kUnit;
        appendRun(out, runs.at(i));
    }
}

// Works like appendRun() one level up, with its own kind letters and no gap mark.
template <class Sink> void appendSegment(Sink &out, const SegmentView &segment)
{
    std::visit(
        [&](const auto &s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, SegmentView::Markdown>) {
                out += u'm';
                appendRuns(out, s.runs);
            } else if constexpr (std::is_same_v<T, SegmentView::Section>) {
                out += u's';
                out += s.title;
                out += kUnit;
                appendRuns(out, s.runs);
            } else if constexpr (std::is_same_v<T, SegmentView::Run>) {
                out += u'r';
                out += s.command;
            } else if constexpr (std::is_same_v<T, SegmentView::Media>) {
                out += u'd';
                out += s.path;
                out += kUnit;
                out += s.caption;
            } else {
                // Whatever alternative is left is written through its `text`.
                out += u'c';
                out += s.text;
            }
        },
        segment.value);
}

// Hashes what equality (with `positional`) or sameContent() (without) compares.
size_t hashEntry(const BoardListEntry &entry, size_t seed, bool positional)
{
    // The kind goes in first: a tldr (index 0) and a tidy entry (index 4) can hold equal results
    // and still start from different hashes.
    size_t h = ::qHash(static_cast<qint64>(entry.value.index()), seed);
    std::visit(
        [&](const auto &e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, BoardListTldr> || std::is_same_v<T, BoardListTidy>) {
                h = qHashMulti(h, wire::hashValue(e.result, seed));
            } else if constexpr (std::is_same_v<T, BoardListExtrasStrip>) {
                h = qHashMulti(h, wire::hashValue(e.extras, seed), wire::hashValue(e.topThreads, seed));
            } else if constexpr (std::is_same_v<T, BoardListTodos>) {
                h = qHashMulti(h, wire::hashValue(e.todos, seed));
            } else if constexpr (std::is_same_v<T, BoardListThreads>) {
                h = qHashMulti(h, wire::hashValue(e.threads, seed));
            } else if constexpr (std::is_same_v<T, BoardListFiles>) {
                h = qHashMulti(h, wire::hashValue(e.changed, seed), wire::hashValue(e.earlier, seed));
            } else if (positional) {
                // Uses the same fields as BoardListBlock's equality. `index` stays out here too,
                // since equal entries must hash alike.
                h = qHashMulti(
                    h, e.rowID, e.hasDivider, wire::hashValue(e.block, seed), wire::hashValue(e.threads, seed));
            } else {
                // The row id is left out and the block goes through the stream, so the same block
                // at another place or on other lines gives the same hash.
                HashSink content { seed };
                appendBlock(content, e.block);
                h = qHashMulti(h, e.hasDivider, content.h, wire::hashValue(e.threads, seed));
            }
        },
        entry.value);
    return h;
}

// The number right after `prefix`: the longest run of digits, read in decimal.
std::optional<qint64> numberAfter(QStringView anchor, QStringView prefix)
{
    if (!anchor.startsWith(prefix))
        return std::nullopt;
    // For the prefix "find-b:l:", the anchor "find-b:l:42-x" gives 42: reading stops at the first
    // character that is no digit. A minus sign is no digit either, so the result is never
    // negative.
    const QStringView rest = anchor.mid(prefix.size());
    qsizetype n = 0;
    while (n < rest.size() && rest.at(n).isDigit())
        ++n;
    bool ok = false;
    const qint64 value = rest.left(n).toLongLong(&ok);
    // Covers both a prefix with no digits after it and a number too big for qint64.
    if (n == 0 || !ok)
        return std::nullopt;
    return value;
}

// Segments are set apart by two separators, where runs and items inside them use one.
template <class Sink> void appendBlock(Sink &out, const BoardBlock &block)
{
    for (qsizetype i = 0; i < block.segments.size(); ++i) {
        if (i > 0) {
            out += kUnit;
            out += kUnit;
        }
        appendSegment(out, block.segments.at(i));
    }
}

bool sameBlockContent(const BoardBlock &a, const BoardBlock &b)
{
    // Most blocks of an update stand where they stood: equal, lines and all.
    if (a == b)
        return true;
    // Reached when the blocks differ somewhere, perhaps only in line numbers, which the stream
    // leaves out.
    TokenSink left;
    appendBlock(left, a);
    TokenSink right;
    appendBlock(right, b);
    // The sizes must be compared first, because std::equal reads as many tokens from the right as
    // the left has. Comparing token by token also keeps "ab" + "c" apart from "a" + "bc".
    return left.tokens.size() == right.tokens.size()
        && std::equal(left.tokens.cbegin(), left.tokens.cend(), right.tokens.cbegin());
}

} // namespace

QString BoardBlockContent::signature(const BoardBlock &block)
{
    QString out;
    appendBlock(out, block);
    return out;
}

// The fixed names are unique because build() adds at most one entry of each of those kinds; blocks
// bring their own row id.
QString BoardListEntry::id() const
{
    return std::visit(
        [](const auto &e) -> QString {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, BoardListTldr>)
                return QStringLiteral("tldr");
            else if constexpr (std::is_same_v<T, BoardListExtrasStrip>)
                return QStringLiteral("extras");
            else if constexpr (std::is_same_v<T, BoardListTodos>)
                return QStringLiteral("todos");
            else if constexpr (std::is_same_v<T, BoardListThreads>)
                return QStringLiteral("threads");
            else if constexpr (std::is_same_v<T, BoardListTidy>)
                return QStringLiteral("tidy");
            else if constexpr (std::is_same_v<T, BoardListBlock>)
                return e.rowID;
            else
                return QStringLiteral("files");
        },
        value);
}

// The divider counts as content, so a block that moves from the first row to the second no longer
// matches its old entry.
bool BoardListEntry::sameContent(const BoardListEntry &other) const
{
    if (value.index() != other.value.index())
        return false;
    if (const auto *a = as<BoardListBlock>()) {
        const auto *b = other.as<BoardListBlock>();
        return a->hasDivider == b->hasDivider && a->threads == b->threads && sameBlockContent(a->block, b->block);
    }
    return value == other.value;
}

// Two entries "block-3" and "block-5" with the same divider, threads and block content get the
// same hash here, unlike in qHash().
size_t BoardListEntry::contentHash() const
{
    return hashEntry(*this, QHashSeed::globalSeed(), false);
}

size_t qHash(const BoardListEntry &entry, size_t seed)
{
    return hashEntry(entry, seed, true);
}

// The order of the appends is the order of the rows on screen. Parts with nothing to show get no
// entry, so an empty board gives an empty list.
QList<BoardListEntry> BoardListEntries::build(const BoardView &board, BoardListOptions options)
{
    const QList<BoardThread> threads = board.extras ? board.extras->threads : QList<BoardThread> {};
    const QList<BoardThread> top = ThreadPlacement::top(threads, board.blocks.size());
    QList<BoardListEntry> out;
    if (board.extras && board.extras->tldr)
        out.append({ BoardListTldr { *board.extras->tldr } });
    // Asks for the strip's rows first, so that a strip without rows adds no entry.
    if (options.usesExtrasStrip && !BoardExtrasStrip::rows(board.extras, top).isEmpty())
        out.append({ BoardListExtrasStrip { board.extras, top } });
    if (!board.todos.isEmpty())
        out.append({ BoardListTodos { board.todos } });
    if (!options.usesExtrasStrip) {
        if (!top.isEmpty())
            out.append({ BoardListThreads { top } });
        if (board.extras && board.extras->tidy)
            out.append({ BoardListTidy { *board.extras->tidy } });
    }
    const QMap<qint64, QList<BoardThread>> byBlock = ThreadPlacement::byBlock(threads);
    bool divider = false;
    for (qsizetype i = 0; i < board.blocks.size(); ++i) {
        const BoardBlock &block = board.blocks.at(i);
        const QList<BoardThread> anchored = byBlock.value(i);
        // An empty block is skipped unless threads are anchored to it, and the others keep their
        // index in the board: with block 1 skipped, the ids are "block-0" and "block-2". Numbering
        // the shown rows instead would change ids whenever an earlier block emptied.
        if (block.segments.isEmpty() && anchored.isEmpty())
            continue;
        out.append({ BoardListBlock { QStringLiteral("block-") + QString::number(i), i, divider, block, anchored } });
        // Set only after a block was added, so the first shown block has no divider even when
        // blocks before it were skipped.
        divider = true;
    }
    if (!board.changedFiles.isEmpty() || !board.earlierFiles.isEmpty())
        out.append({ BoardListFiles { board.changedFiles, board.earlierFiles } });
    return out;
}

std::optional<qint64> BoardListEntries::block(const QString &findAnchor, const QList<qint64> &blockLines)
{
    // Paragraphs, items, copy boxes and nested section titles name their board line.
    std::optional<qint64> line = numberAfter(findAnchor, u"find-b:l:");
    // Each further prefix is tried only when the earlier ones don't match; a known prefix with a
    // bad number is not read as another kind.
    if (!line && !findAnchor.startsWith(u"find-b:l:"))
        line = numberAfter(findAnchor, u"find-b:copy:");
    if (!line && !findAnchor.startsWith(u"find-b:l:") && !findAnchor.startsWith(u"find-b:copy:"))
        line = numberAfter(findAnchor, u"find-b:ns:");
    if (line) {
        for (qsizetype i = blockLines.size() - 1; i >= 0; --i) {
            if (blockLines.at(i) <= *line)
                return i;
        }
        return std::nullopt;
    }
    if (findAnchor.startsWith(u"find-b:l:") || findAnchor.startsWith(u"find-b:copy:")
        || findAnchor.startsWith(u"find-b:ns:"))
        return std::nullopt;
    // This anchor names the block index itself, so only the upper bound needs a check.
    if (const std::optional<qint64> index = numberAfter(findAnchor, u"find-b:s:"); index && *index < blockLines.size())
        return index;
    return std::nullopt;
}

} // namespace halvery
