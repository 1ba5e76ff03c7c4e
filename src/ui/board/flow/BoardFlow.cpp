/*
 * Turns the runs of a block into drawing pieces and remembers the last results. A call to `pieces`
 * looks for a memo entry made from the same runs, then makes the rows and looks by those, and
 * builds only when both looks fail. Building walks the rows in order, gathers those that render to
 * a single text, and joins them into one flowed text whenever a row must stand alone or the rows
 * end. The memo, the theme keys of the last style and the build counter are process-wide and
 * unlocked, so they rely on the single thread.
 */
#include "ui/board/flow/BoardFlow.h"

#include "store/find/FindIndex.h"
#include "net/text/HiddenMarks.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/flow/PickRowLayout.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/ChatMarkdownTheme.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// The looks a flowed row can have. The themes differ only in base font, tone and strong font; the
// rest comes from the style unchanged.
struct Themes
{
    ChatMarkdownTheme body;
    ChatMarkdownTheme title;
    ChatMarkdownTheme checkTitle;

    explicit Themes(const BoardFlowStyle &style)
    {
        const auto make = [&style](const QFont &font, MarkdownTextTone tone, const std::optional<QFont> &strong) {
            ChatMarkdownTheme theme;
            theme.baseFont = font;
            theme.look = ChatMarkdownLook::board;
            theme.tone = tone;
            theme.breaksCodePaths = false;
            theme.strongBaseFont = strong;
            theme.linkColorOverride = style.linkColor;
            theme.codeFamily = style.codeFamily;
            theme.colors = style.colors;
            return theme;
        };
        body = make(style.baseFont, MarkdownTextTone::standard, style.strongBaseFont);
        title = make(style.titleFont, MarkdownTextTone::secondary, style.titleFont);
        checkTitle = make(style.titleFont, MarkdownTextTone::green, style.titleFont);
    }

    [[nodiscard]] QString keys() const
    {
        // The control character between the keys keeps their borders apart: without it "ab" + "c"
        // and "a" + "bc" would give the same key.
        return body.cacheKey() + QChar(0x1F) + title.cacheKey() + QChar(0x1F) + checkTitle.cacheKey();
    }
};

struct Rendered
{
    // Neither null nor empty when `renderedRow` returns it, which `makeFlow` relies on when it
    // dereferences the text.
    AttributedTextPtr text;
    QString suffix;
};

// A row on its way into a flowed text, with the layout numbers that `applyRowStyles` later writes
// into its paragraphs.
struct FlowEntry
{
    BoardRow row;
    AttributedTextPtr text;
    QString findKey;
    double headIndent = 0;
    // A positive inset from the right; it goes into the paragraph style as a negative value.
    double tailIndent = 0;
    double gap = 0;
    // Shared by an option's item row and its body rows, which is how `makeFlow` finds the range of
    // the whole option.
    std::optional<int> optionIndex;
    bool startsOption = false;
};

// The input that decides a piece list. Depth and changed lines have no field of their own, because
// they take effect through the rows.
struct PiecesKey
{
    QList<BoardRow> rows;
    BlockThreads threads;
    QString themeKeys;
    BoardTypography typography;
    bool isEditing = false;
    std::optional<QString> pendingPassage;

    // The cheap fields first: keys that differ mostly differ in a passage or a style,
    // and the rows of equal keys are compared once.
    bool operator==(const PiecesKey &other) const
    {
        return isEditing == other.isEditing && pendingPassage == other.pendingPassage && themeKeys == other.themeKeys
            && typography == other.typography && threads == other.threads && rows == other.rows;
    }
};

struct MemoEntry
{
    PiecesKey key;
    QList<BoardFlowPiece> pieces;
    // What the key's rows were made from: the same runs (shared, so compared at
    // once) give the same rows, and a render of an unchanged board is matched
    // on these without making its rows again.
    QList<ListRun> runs;
    QSet<qint64> changedLines;
    qint64 depth = 0;

    // Tells whether the entry can answer without calling `boardRows`. The runs and changed lines
    // come last, so a mismatch in a cheaper field ends the compare early.
    [[nodiscard]] bool madeFrom(const QList<ListRun> &r, const QSet<qint64> &c, qint64 d, const BlockThreads &threads,
        const QString &themeKeys, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage) const
    {
        return depth == d && key.isEditing == style.isEditing && key.threads == threads
            && key.typography == style.typography && key.pendingPassage == pendingPassage && key.themeKeys == themeKeys
            && runs == r && changedLines == c;
    }
};

// The theme keys of the last style asked for: making them formats fonts and a
// colour three times over, which would cost a memo hit more than its compares.
// The key reads only these fields of a style, and compares them exactly.
struct StyleKeys
{
    QFont baseFont;
    QFont titleFont;
    std::optional<QFont> strongBaseFont;
    QColor linkColor;
    QString codeFamily;
    QString appearance;
    QString keys;

    [[nodiscard]] bool madeFrom(const BoardFlowStyle &style) const
    {
        // Empty keys mark the slot as never filled, so a default style cannot match it before the
        // first real one is stored.
        return !keys.isEmpty() && linkColor == style.linkColor && baseFont == style.baseFont
            && titleFont == style.titleFont && strongBaseFont == style.strongBaseFont && codeFamily == style.codeFamily
            && appearance == style.colors.appearance;
    }
};

// Main thread only, like every caller of the flow builder.
QString themeKeys(const BoardFlowStyle &style)
{
    // There is one slot only: callers that alternate between two styles make the keys anew on each
    // change.
    static StyleKeys last;
    if (!last.madeFrom(style)) {
        last = StyleKeys { style.baseFont, style.titleFont, style.strongBaseFont, style.linkColor, style.codeFamily,
            style.colors.appearance, Themes(style).keys() };
    }
    return last.keys;
}

// Main thread only, like every caller of the flow builder.
QList<MemoEntry> &memo()
{
    static QList<MemoEntry> entries;
    return entries;
}

quint64 g_builds = 0;

// Renders a row's Markdown, or gives nothing when the row cannot join a flowed text: another kind
// of row, a result of several segments, a segment that is not text, or an empty text. The same row
// may be rendered several times during one build, which leans on the shared rendering cache.
std::optional<Rendered> renderedRow(const BoardRow &row, const Themes &themes)
{
    QString source;
    const ChatMarkdownTheme *theme = nullptr;
    if (const auto *paragraph = row.as<BoardRow::Paragraph>()) {
        source = paragraph->text;
        theme = &themes.body;
    } else if (const auto *item = row.as<BoardRow::Item>()) {
        source = item->text;
        theme = &themes.body;
    } else if (const auto *heading = row.as<BoardRow::PickTitle>()) {
        source = heading->title;
        theme = heading->isCheck ? &themes.checkTitle : &themes.title;
    } else {
        return std::nullopt;
    }
    // A board's text comes from the agent: each character that would make it
    // read otherwise shows as a mark (emoji stay whole), as in the board's
    // other texts.
    source = HiddenMarks::revealedProse(source);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(source, *theme);
    if (rendering.segments.size() != 1)
        return std::nullopt;
    const ChatMarkdownSegment::Text *text = rendering.segments.first().text();
    if (!text || !text->text || text->text->isEmpty())
        return std::nullopt;
    const QStringList suffixes = BoardMarkdown::segmentSuffixes(rendering);
    // The suffix tells segments of one line apart in find keys; "0" stands in when the rendering
    // lists none.
    return Rendered { text->text, suffixes.isEmpty() ? QStringLiteral("0") : suffixes.first() };
}

// The source line for a row's find key. A pick title without a line gives 0.
qint64 findLine(const BoardRow &row)
{
    if (const auto *paragraph = row.as<BoardRow::Paragraph>())
        return paragraph->line;
    if (const auto *item = row.as<BoardRow::Item>())
        return item->line;
    if (const auto *heading = row.as<BoardRow::PickTitle>())
        return heading->line.value_or(0);
    return row.lines().lower;
}

// The source text to compare with the pending passage. Pick titles give none. Two empty optionals
// compare equal, so callers make sure there is a passage before they compare.
std::optional<QString> rowText(const BoardRow &row)
{
    if (const auto *paragraph = row.as<BoardRow::Paragraph>())
        return paragraph->text;
    if (const auto *item = row.as<BoardRow::Item>())
        return item->text;
    return std::nullopt;
}

// Whether an option's whole body can join the text. A pickable item inside the body rules it out,
// since an entry carries just one option index. An empty body passes.
bool bodyCanFlow(const QList<BoardRow> &bodyRows, const Themes &themes)
{
    for (const BoardRow &row : bodyRows) {
        if (const auto *item = row.as<BoardRow::Item>(); item && isPickable(*item))
            return false;
        if (!renderedRow(row, themes))
            return false;
    }
    return true;
}

// Indents, right insets and spacing per entry, paragraph by paragraph.
void applyRowStyles(const QList<FlowEntry> &entries, const QList<BoardFlowRange> &ranges, AttributedText &text)
{
    const QString &chars = text.text();
    const int total = text.length();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FlowEntry &entry = entries.at(i);
        const BoardFlowRange range = ranges.at(i);
        const bool last = i == entries.size() - 1;
        const int spanStart = range.location;
        // The span takes in the newline after the row, except for the last entry, which has none.
        // A row of 5 units at 0 spans 0 to 6, so its separator gets the same paragraph style.
        const int spanEnd = std::min(total, range.location + range.length + (last ? 0 : 1));
        if (spanEnd <= spanStart)
            continue;
        int paragraphStart = spanStart;
        while (paragraphStart > 0 && chars.at(paragraphStart - 1) != u'\n')
            --paragraphStart;
        bool first = true;
        while (paragraphStart < spanEnd) {
            const qsizetype newline = chars.indexOf(u'\n', paragraphStart);
            const int paragraphEnd = newline < 0 ? total : int(newline) + 1;
            const int lo = std::max(paragraphStart, spanStart);
            const int hi = std::min(paragraphEnd, spanEnd);
            if (hi <= lo)
                break;
            // The style at the paragraph's first unit stands for all of it. Indents from the
            // Markdown, such as those of nested content, are added to and not replaced.
            const std::optional<ParagraphStyle> existing = text.attributesAt(lo).paragraph;
            ParagraphStyle style;
            if (existing) {
                style = *existing;
                style.firstLineHeadIndent += entry.headIndent;
                style.headIndent += entry.headIndent;
                if (entry.tailIndent > 0)
                    style.tailIndent -= entry.tailIndent;
                // Space between rows comes from `spacingBefore` alone; any space left after a
                // paragraph would add to the next row's gap.
                style.spacingAfter = 0;
                // Only the first paragraph of a row gets the gap, so a row of two paragraphs is
                // not pushed apart inside.
                style.spacingBefore += first ? entry.gap : 0.0;
            } else {
                style.firstLineHeadIndent = entry.headIndent;
                style.headIndent = entry.headIndent;
                if (entry.tailIndent > 0)
                    style.tailIndent = -entry.tailIndent;
                style.spacingAfter = 0;
                style.spacingBefore = first ? entry.gap : 0.0;
            }
            text.setParagraphStyle(lo, hi - lo, style);
            first = false;
            paragraphStart = paragraphEnd;
        }
    }
}

// Joins the entries into one text in three steps: append and note the ranges, style the
// paragraphs, then merge ranges into options. Styling needs the finished text, because it looks
// for newlines on both sides of a row.
BoardFlowText makeFlow(const QList<FlowEntry> &entries)
{
    AttributedText text;
    QList<BoardFlowRange> ranges;
    ranges.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FlowEntry &entry = entries.at(i);
        if (i > 0) {
            TextAttributes separator;
            // The newline takes its flag from the row after it, as `gap` describes the space
            // before a row.
            separator.copyParagraphBreak = entry.row.gap == BoardRowGap::paragraph;
            text.append(QStringLiteral("\n"), separator);
        }
        const int start = text.length();
        text.append(*entry.text);
        // The separator belongs to no range: texts of 5 and 3 units get the ranges (0, 5) and (6,
        // 3).
        ranges << BoardFlowRange { start, entry.text->length() };
    }
    applyRowStyles(entries, ranges, text);

    // Maps keep the options sorted by index, the order in which they go into the flow.
    QMap<int, BoardRow> optionRows;
    QMap<int, BoardFlowRange> optionRanges;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FlowEntry &entry = entries.at(i);
        if (!entry.optionIndex)
            continue;
        const int k = *entry.optionIndex;
        if (entry.startsOption)
            optionRows.insert(k, entry.row);
        const BoardFlowRange range = ranges.at(i);
        auto found = optionRanges.find(k);
        if (found == optionRanges.end()) {
            optionRanges.insert(k, range);
        } else {
            // Widens the option's range to cover this row too: (0, 5) and (6, 3) become (0, 9),
            // with the separator between them now inside.
            const int lo = std::min(found->location, range.location);
            const int hi = std::max(found->location + found->length, range.location + range.length);
            *found = BoardFlowRange { lo, hi - lo };
        }
    }
    BoardFlowText flow;
    for (auto it = optionRows.cbegin(); it != optionRows.cend(); ++it) {
        if (optionRanges.contains(it.key()))
            flow.options << BoardFlowOption { it.value(), optionRanges.value(it.key()) };
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        flow.rows << BoardFlowRow { entries.at(i).row, ranges.at(i), entries.at(i).findKey };
    flow.text = makeShared(std::move(text));
    return flow;
}

// Splits the rows into flowed texts and single rows, keeping their order. The rows must come from
// `boardRows`, and the themes must be made from the same style.
QList<BoardFlowPiece> buildPieces(const QList<BoardRow> &rows, const BlockThreads &threads, const BoardFlowStyle &style,
    const Themes &themes, const std::optional<QString> &pendingPassage)
{
    ++g_builds;
    QList<BoardFlowPiece> pieces;
    QList<FlowEntry> pending;
    // Counts the options that flowed. It is not reset by a flush, so indices stay unique across
    // all the pieces of one build.
    int k = 0;
    // An empty passage counts as none; otherwise it would match rows with empty text.
    const std::optional<QString> passage
        = pendingPassage && !pendingPassage->isEmpty() ? pendingPassage : std::optional<QString>();
    const BoardTypography &typography = style.typography;
    const auto flush = [&] {
        // Two single rows in a row must not leave an empty flowed text between them.
        if (pending.isEmpty())
            return;
        pieces << BoardFlowPiece { makeFlow(pending) };
        pending.clear();
    };
    const auto standAlone = [&](const BoardRow &row) {
        // The rows gathered so far come before this one, so they must go out first.
        flush();
        pieces << BoardFlowPiece { row };
    };
    const auto key = [](qint64 line, const QString &suffix) { return FindIndex::boardPassageBlock(line, suffix); };

    for (const BoardRow &row : rows) {
        const bool isText = row.as<BoardRow::Paragraph>() || row.as<BoardRow::Item>();
        // A row with threads under it gets a view of its own. The check comes before rendering, so
        // such rows cost no Markdown work here.
        if (isText && !ThreadPlacement::under(threads.block, row.lines(), threads.threads).isEmpty()) {
            standAlone(row);
            continue;
        }
        const std::optional<Rendered> rendered = renderedRow(row, themes);
        if (!rendered) {
            standAlone(row);
            continue;
        }
        const auto *item = row.as<BoardRow::Item>();
        if (item && isPickable(*item)) {
            const QList<ListRun> body = optionBody(*item).body;
            // Body rows are made at depth 0 without changed lines; the option's own column is
            // added to their indent below.
            const QList<BoardRow> bodyRows = boardRows(body, {}, 0);
            // One body row that cannot flow takes the whole option out, so an option is never
            // split between pieces.
            if (!body.isEmpty() && !bodyCanFlow(bodyRows, themes)) {
                standAlone(row);
                continue;
            }
            if (passage) {
                // The pending passage may be the option's text or that of a body row; either way
                // the whole option stands alone.
                bool touched = item->text == *passage;
                for (const BoardRow &b : bodyRows)
                    touched = touched || rowText(b) == passage;
                if (touched) {
                    standAlone(row);
                    continue;
                }
            }
            const double column = BoardFlow::textColumn(row, style);
            // Room kept free at the right of the option's first row, and more of it when the text
            // holds inline commands. Body rows keep none.
            double tail = PickRowLayout::kRowSpacing + 28 + 8;
            if (!BoardMarkdown::inlineCommands(item->text).isEmpty())
                tail += PickRowLayout::kRowSpacing + 26;
            pending << FlowEntry { row, rendered->text, key(item->line, rendered->suffix), column, tail,
                typography.spacing(row.gap), k, true };
            bool firstBody = true;
            for (const BoardRow &b : bodyRows) {
                const std::optional<Rendered> r = renderedRow(b, themes);
                if (!r)
                    continue;
                // The first body row sits at a fixed share of the body size below its option, 12
                // at size 15, whatever gap the row itself asks for.
                const double gap = firstBody ? BoardFlow::bodySize(style) * 0.8 : typography.spacing(b.gap);
                pending << FlowEntry { b, r->text, key(findLine(b), r->suffix),
                    column + BoardFlow::textColumn(b, style), 0, gap, k, false };
                firstBody = false;
            }
            ++k;
            continue;
        }
        if (passage && rowText(row) == passage) {
            standAlone(row);
            continue;
        }
        pending << FlowEntry { row, rendered->text, key(findLine(row), rendered->suffix),
            BoardFlow::textColumn(row, style), 0, typography.spacing(row.gap), std::nullopt, false };
    }
    // Without this last flush, the rows after the last single row would be lost.
    flush();
    return pieces;
}

// Must fill the key just as `pieces` does, or `memoPosition` would miss entries that are there.
PiecesKey keyOf(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth, const BlockThreads &threads,
    const BoardFlowStyle &style, const std::optional<QString> &pendingPassage)
{
    return PiecesKey { boardRows(runs, changedLines, depth), threads, themeKeys(style), style.typography,
        style.isEditing, pendingPassage };
}

} // namespace

std::optional<QRectF> BoardFlowText::band(const QList<QRectF> &lineRects, double width)
{
    return BoardFlowGeometry::band(lineRects, width);
}

std::optional<BoardFlowRow> BoardFlowText::row(QPointF point, const QList<QList<QRectF>> &rowRects, double width) const
{
    // Rectangles and rows may differ in number, so only the indices both lists have are looked at.
    const qsizetype n = std::min(rowRects.size(), rows.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<QRectF> b = band(rowRects.at(i), width);
        // The edges count as inside, so a point on the line between two touching bands goes to the
        // earlier row.
        if (b && b->contains(point))
            return rows.at(i);
    }
    return std::nullopt;
}

namespace BoardFlow {

double bodySize(const BoardFlowStyle &style)
{
    return style.typography.bodySize();
}

// At body size 14 this gives 21 + 8 = 29.
double plainItemColumn(double s)
{
    return s * 1.5 + 8;
}

double textColumn(const BoardRow &row, const BoardFlowStyle &style)
{
    const double s = bodySize(style);
    // Each level of depth moves the text by 22/15 of the body size: at size 15 and depth 2 the
    // base is 44.
    const double base = s * 22.0 / 15.0 * double(row.depth);
    const auto *item = row.as<BoardRow::Item>();
    if (!item)
        return base;
    if (!isPickable(*item))
        return base + plainItemColumn(s);
    if (item->isCheck) {
        const qsizetype n = item->isOrdered || item->isLettered ? item->marker.size() : 1;
        // The marker's estimated width, but at least 32, plus 40 of fixed space. At size 15 a
        // marker of 2 characters needs 19 and gets 32, so 72 in all; one of 4 needs 38, so 78.
        return base + std::max(std::ceil(s * double(n) * 0.62), 32.0) + 8 + 16 + 8 + 8;
    }
    return base + PickRowLayout::kRowSpacing + 32 + 8;
}

QList<BoardFlowPiece> pieces(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth,
    const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage)
{
    const QString keys = themeKeys(style);
    QList<MemoEntry> &entries = memo();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).madeFrom(runs, changedLines, depth, threads, keys, style, pendingPassage)) {
            // Equal runs in another list: hold the caller's, so the next look
            // compares the shared lists at once instead of every run again.
            MemoEntry &hit = entries[i];
            hit.runs = runs;
            hit.changedLines = changedLines;
            if (i > 0)
                entries.move(i, 0);
            // After the move, `hit` refers to whichever entry now sits at that place, so the
            // result is read from the front.
            return entries.first().pieces;
        }
    }
    PiecesKey key { boardRows(runs, changedLines, depth), threads, keys, style.typography, style.isEditing,
        pendingPassage };
    // Second look, by the rows: runs that differ can still give equal rows, and then the built
    // pieces serve again.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).key == key) {
            MemoEntry &hit = entries[i];
            hit.runs = runs;
            hit.changedLines = changedLines;
            // Equal rows may come from another depth. It must be stored along with the runs, or
            // the first look would fail on the next call.
            hit.depth = depth;
            if (i > 0)
                entries.move(i, 0);
            return entries.first().pieces;
        }
    }
    // Building must come before the key is moved into the memo, because it reads the key's rows.
    // The themes are made only here, on a miss.
    QList<BoardFlowPiece> built = buildPieces(key.rows, threads, style, Themes(style), pendingPassage);
    entries.prepend(MemoEntry { std::move(key), built, runs, changedLines, depth });
    // Hits move to the front, so the entry dropped here is the one unused for longest.
    while (entries.size() > kMemoLimit)
        entries.removeLast();
    return built;
}

qsizetype memoCount()
{
    return memo().size();
}

qsizetype memoPosition(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth,
    const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage)
{
    // Makes the rows on each call and compares by key only, without the quick look by runs that
    // `pieces` takes first.
    const PiecesKey key = keyOf(runs, changedLines, depth, threads, style, pendingPassage);
    const QList<MemoEntry> &entries = memo();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).key == key)
            return i;
    }
    return -1;
}

quint64 buildCount()
{
    return g_builds;
}

} // namespace BoardFlow

} // namespace halvery
