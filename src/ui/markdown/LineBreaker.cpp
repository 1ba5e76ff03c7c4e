#include "ui/markdown/LineBreaker.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace halvery {

namespace {

// What the line breaker needs of one font, as layouts take it: the heights
// of its lines, its most negative right bearing, the right bearings of
// characters' own glyphs (all in 1/64 points, bearings as positive numbers,
// truncated as QFixed::fromReal truncates), and which characters it has
// itself (others take fallback fonts, with their own heights).
class FontFacts
{
public:
    explicit FontFacts(const QFont &font)
        : m_font(font)
        , m_metrics(font)
        , m_raw(QRawFont::fromFont(font))
    {
        ascent = qint32(std::lround(m_metrics.ascent() * 64.0));
        descent = qint32(std::lround(m_metrics.descent() * 64.0));
        overhang = -std::min(qint32(m_metrics.minRightBearing() * 64.0), 0);
        m_printable = m_raw.isValid();
        for (char16_t c = 0x20; c < 0x7f && m_printable; ++c)
            m_printable = m_raw.supportsCharacter(QChar(c));
        m_bearings.fill(kNotYet);
    }

    [[nodiscard]] const QFont &font() const { return m_font; }

    [[nodiscard]] bool has(char32_t c) const
    {
        return c < 0x80 ? m_printable : m_raw.isValid() && m_raw.supportsCharacter(uint(c));
    }

    [[nodiscard]] qint16 bearing(QChar c)
    {
        if (c.unicode() < m_bearings.size()) {
            qint16 &kept = m_bearings[c.unicode()];
            if (kept == kNotYet)
                kept = bearingOf(c);
            return kept;
        }
        return bearingOf(c);
    }

    qint32 ascent = 0;
    qint32 descent = 0;
    qint32 overhang = 0;

private:
    static constexpr qint16 kNotYet = -2;

    [[nodiscard]] qint16 bearingOf(QChar c) const
    {
        const qint32 b = -std::min(qint32(m_metrics.rightBearing(c) * 64.0), 0);
        return b > std::numeric_limits<qint16>::max() ? LineBreaker::kUnknown : qint16(b);
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    bool m_printable = false;
    std::array<qint16, 0x250> m_bearings {}; // Latin scripts' characters
};

// The facts of the fonts of formats over layouts' base fonts, kept per
// thread for the few fonts and formats a look has.
struct KnownFormat
{
    QTextCharFormat format;
    QFont base;
    FontFacts *facts = nullptr;
};
thread_local std::vector<KnownFormat> g_knownFormats;
thread_local std::vector<std::unique_ptr<FontFacts>> g_knownFonts;

// Lets the kept facts go when there are many: between paragraphs only, as a
// paragraph being read holds the facts of its fonts.
void forgetFontsIfMany()
{
    if (g_knownFormats.size() >= 128) {
        g_knownFormats.clear();
        g_knownFonts.clear();
    }
}

FontFacts &factsOf(const QTextCharFormat &format, const QFont &baseFont)
{
    for (const KnownFormat &k : g_knownFormats) {
        if (k.format == format && k.base == baseFont)
            return *k.facts;
    }
    const QFont font = format.font().resolve(baseFont);
    FontFacts *facts = nullptr;
    for (const auto &f : g_knownFonts) {
        if (f->font() == font) {
            facts = f.get();
            break;
        }
    }
    if (!facts) {
        g_knownFonts.push_back(std::make_unique<FontFacts>(font));
        facts = g_knownFonts.back().get();
    }
    g_knownFormats.push_back(KnownFormat { format, baseFont, facts });
    return *facts;
}

// Per character of a paragraph: where a word may end before it, whether it
// is a breakable space, whether a new shaping item may start at it, and
// whether it is a tab (an item of its own).
constexpr quint8 kWordEnd = 1;
constexpr quint8 kSpace = 2;
constexpr quint8 kItemEdge = 4;
constexpr quint8 kTab = 8;

// Paragraphs longer than this may be split into several items anywhere.
constexpr int kLongestParagraph = 4000;

// The flags of a paragraph's characters, or false when it holds what the
// breaker does not follow: control characters, separators, objects, soft
// hyphens, right-to-left text, tabs but one right after the first word,
// scripts past Latin (their items take other fonts, some break by
// dictionary), marks that a line may end inside, spaced or justified
// letters, and trailing spaces (they count while they fit).
bool flagsOf(const QString &text, const QTextLayout &layout, std::vector<quint8> &at)
{
    const int n = int(text.size());
    const QTextOption &option = layout.textOption();
    if (n == 0 || n > kLongestParagraph || option.flags() != QTextOption::Flags()
        || option.textDirection() == Qt::RightToLeft || (option.alignment() & Qt::AlignJustify)
        || layout.font().capitalization() != QFont::MixedCase)
        return false;
    at.assign(std::size_t(n) + 1, 0);
    bool tabs = (option.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft
        && std::all_of(option.tabs().cbegin(), option.tabs().cend(),
            [](const QTextOption::Tab &tab) { return tab.type == QTextOption::LeftTab; });
    bool joins = false; // the character before is a space or a format character
    for (int i = 0; i < n;) {
        char32_t c = text.at(i).unicode();
        int units = 1;
        if (c < 0x80) {
            // A tab right after the first word (a list item's marker) stands
            // at the same place at every width; others are not followed.
            if (c == u'\t' && tabs && i > 0 && !(at[std::size_t(i - 1)] & kSpace)
                && std::none_of(at.begin() + 1, at.begin() + i, [](quint8 f) { return f & kWordEnd; })) {
                tabs = false;
                at[std::size_t(i)] |= kTab | kWordEnd | kItemEdge;
                at[std::size_t(i) + 1] |= kWordEnd | kItemEdge;
                if (i + 1 < n && QChar::isSpace(text.at(i + 1).unicode()))
                    return false;
                joins = true;
                ++i;
                continue;
            }
            if (c < 0x20 || c == 0x7f)
                return false;
            if (c == u' ')
                at[std::size_t(i)] |= kSpace | kWordEnd;
            joins = c == u' ';
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (c == 0xad || c == 0x2028 || c == 0x2029 || c == 0xfffc)
            return false;
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Surrogate)
            return false;
        switch (QChar::direction(c)) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return false;
        }
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited && script != QChar::Script_Latin)
            return false;
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        if (joins && (mark || category == QChar::Other_Format))
            return false;
        const bool space = QChar::isSpace(c);
        if (space && QChar::decompositionTag(c) != QChar::NoBreak)
            at[std::size_t(i)] |= kSpace | kWordEnd;
        joins = space || category == QChar::Other_Format;
        i += units;
    }
    if (at[std::size_t(n - 1)] & kSpace)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype b = finder.toNextBoundary(); b > 0 && b <= n; b = finder.toNextBoundary())
        at[std::size_t(b)] |= kWordEnd;
    at[std::size_t(n)] |= kWordEnd;
    for (const QTextLayout::FormatRange &range : layout.formats()) {
        for (const int edge : { range.start, range.start + range.length }) {
            if (edge > 0 && edge < n)
                at[std::size_t(edge)] |= kItemEdge;
        }
        const QTextCharFormat &format = range.format;
        if (format.verticalAlignment() != QTextCharFormat::AlignNormal
            || (format.hasProperty(QTextFormat::FontCapitalization)
                && format.fontCapitalization() != QFont::MixedCase)
            || (format.hasProperty(QTextFormat::FontLetterSpacing) && format.fontLetterSpacing() != 0
                && format.fontLetterSpacing() != 100)
            || (format.hasProperty(QTextFormat::FontWordSpacing) && format.fontWordSpacing() != 0))
            return false;
    }
    return true;
}

// Where Qt puts a position of a line, in 1/64 points; none when the
// position is not a cursor position.
std::optional<qint32> xAt(const QTextLine &line, int position)
{
    int at = position;
    const double x = line.cursorToX(&at);
    if (at != position)
        return std::nullopt;
    return qint32(std::lround(x * 64.0));
}

// The glyphs a paragraph's layout gives its characters, item by item: per
// character the place of its cluster's first glyph in its item, and whether
// that glyph is the character's own (one character, the glyph its font maps
// it to; not a ligature's). Worked out from the glyph runs of each item and
// the glyphs the item's font maps its characters to: a glyph that is not a
// character's own stands for the characters up to the next one whose own
// glyph comes next. Unknown (`known` false) when that does not add up.
struct GlyphMap
{
    bool known = false;
    std::vector<qint32> place; // per character
    std::vector<bool> own; // per character
    std::vector<std::pair<int, std::vector<quint32>>> items; // start, glyphs
    // Per item, where each glyph stands (1/64 points) and on which line.
    std::vector<std::vector<std::pair<qint32, qint32>>> positions;
    std::vector<int> itemOf; // per character
};

GlyphMap glyphMapOf(const QTextLayout &layout, const QString &text, const std::vector<quint8> &flags)
{
    GlyphMap map;
    const int n = int(text.size());
    // The items, and the glyphs of each, line by line: a line's glyph runs
    // are its pieces of items in order (one font each), tabs left out.
    std::vector<int> starts;
    for (int i = 0; i < n; ++i) {
        if (i == 0 || (flags[std::size_t(i)] & kItemEdge))
            starts.push_back(i);
    }
    std::vector<std::vector<quint32>> glyphs(starts.size());
    std::vector<std::vector<std::pair<qint32, qint32>>> positions(starts.size());
    std::vector<QRawFont> fonts(starts.size());
    for (int k = 0; k < layout.lineCount(); ++k) {
        const QTextLine line = layout.lineAt(k);
        const int from = line.textStart();
        const int to = from + line.textLength();
        // The spaces ending a line are left out of its glyph runs; each has
        // a glyph of its own in its item, placed here without a position.
        int words = to;
        while (words > from && (flags[std::size_t(words - 1)] & kSpace))
            --words;
        const QList<QGlyphRun> runs = words > from ? line.glyphRuns(from, words - from) : QList<QGlyphRun>();
        qsizetype r = 0;
        for (std::size_t item = 0; item < starts.size(); ++item) {
            const int itemEnd = item + 1 < starts.size() ? starts[item + 1] : n;
            if (itemEnd <= from || starts[item] >= words || (flags[std::size_t(starts[item])] & kTab))
                continue;
            if (r >= runs.size())
                return map;
            const QGlyphRun &run = runs.at(r++);
            if (fonts[item].isValid() && !(run.rawFont() == fonts[item]))
                return map;
            fonts[item] = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            if (at.size() != indexes.size())
                return map;
            glyphs[item].insert(glyphs[item].end(), indexes.cbegin(), indexes.cend());
            for (const QPointF &point : at)
                positions[item].emplace_back(qint32(std::lround(point.x() * 64.0)), k);
        }
        if (r != runs.size())
            return map;
        for (int i = words; i < to; ++i) {
            const auto item = std::size_t(std::upper_bound(starts.cbegin(), starts.cend(), i) - starts.cbegin() - 1);
            if (!fonts[item].isValid())
                return map;
            const QList<quint32> space = fonts[item].glyphIndexesForString(QString(text.at(i)));
            if (space.size() != 1)
                return map;
            glyphs[item].push_back(space.first());
            positions[item].emplace_back(0, -1);
        }
    }
    map.place.assign(std::size_t(n), 0);
    map.own.assign(std::size_t(n), false);
    map.itemOf.assign(std::size_t(n), 0);
    for (std::size_t item = 0; item < starts.size(); ++item) {
        const int start = starts[item];
        const int end = item + 1 < starts.size() ? starts[item + 1] : n;
        std::fill(map.itemOf.begin() + start, map.itemOf.begin() + end, int(item));
        if (flags[std::size_t(start)] & kTab) {
            glyphs[item].assign(1, 0); // a tab is an item of one glyph
            map.items.emplace_back(start, std::move(glyphs[item]));
            map.positions.emplace_back(); // a tab's place is asked of its line
            continue;
        }
        const std::vector<quint32> &laid = glyphs[item];
        if (!fonts[item].isValid())
            return map;
        const QList<quint32> own = fonts[item].glyphIndexesForString(text.mid(start, end - start));
        if (own.size() != end - start)
            return map;
        std::size_t g = 0;
        for (int i = start; i < end;) {
            if (g >= laid.size())
                return map;
            map.place[std::size_t(i)] = qint32(g);
            if (laid[g] == own[i - start] && !QChar::isSurrogate(text.at(i).unicode())) {
                map.own[std::size_t(i)] = true;
                ++i;
            } else {
                ++i;
                while (i < end && (g + 1 >= laid.size() || laid[g + 1] != own[i - start])) {
                    map.place[std::size_t(i)] = qint32(g);
                    ++i;
                }
            }
            ++g;
        }
        if (g != laid.size())
            return map;
        map.items.emplace_back(start, std::move(glyphs[item]));
        map.positions.push_back(std::move(positions[item]));
    }
    map.known = true;
    return map;
}

// Where a position of a paragraph stands in line `k` (1/64 points): where
// the glyph of the character at it stands, when that character starts a
// glyph of its own line; else, or when the glyphs are not known, where the
// line puts it.
std::optional<qint32> positionAt(const GlyphMap &glyphs, const QTextLine &line, int k, int position)
{
    if (glyphs.known && position < int(glyphs.itemOf.size())) {
        const auto item = std::size_t(glyphs.itemOf[std::size_t(position)]);
        const auto place = std::size_t(glyphs.place[std::size_t(position)]);
        const bool starts = position == glyphs.items[item].first
            || glyphs.place[std::size_t(position - 1)] != glyphs.place[std::size_t(position)];
        if (starts && place < glyphs.positions[item].size() && glyphs.positions[item][place].second == k)
            return glyphs.positions[item][place].first;
    }
    return xAt(line, position);
}

// The bearing a line takes when the word [start, end) does not fit at its
// end (see LineBreaker): that of the glyph before the word (before its last
// piece, for a word over several shaping items), which a layout looks up by
// the place of the character before it in that character's item, among the
// glyphs of the word's own item (none there: the word's own bearing). Known
// when that glyph is a character's own.
qint16 bearingBefore(const QString &text, const std::vector<quint8> &flags, const std::vector<quint8> &fontAt,
    const std::vector<FontFacts *> &fonts, const GlyphMap &glyphs, int start, int end)
{
    if (start == 0 || !glyphs.known)
        return LineBreaker::kUnknown;
    for (int c = end - 1; c > start; --c) {
        if (flags[std::size_t(c)] & kItemEdge) {
            start = c;
            break;
        }
    }
    const auto bearingOf = [&](int at) {
        return glyphs.own[std::size_t(at)] ? fonts[fontAt[std::size_t(at)]]->bearing(text.at(at))
                                          : LineBreaker::kUnknown;
    };
    if (!(flags[std::size_t(start)] & kItemEdge))
        return bearingOf(start - 1);
    const auto item = std::find_if(glyphs.items.cbegin(), glyphs.items.cend(),
        [start](const auto &i) { return i.first == start; });
    if (item == glyphs.items.cend())
        return LineBreaker::kUnknown;
    const std::size_t place = std::size_t(glyphs.place[std::size_t(start - 1)]);
    if (place >= item->second.size())
        return LineBreaker::kOwnBearing;
    const int itemEnd = std::next(item) == glyphs.items.cend() ? int(text.size()) : std::next(item)->first;
    for (int at = start; at < itemEnd; ++at) {
        if (std::size_t(glyphs.place[std::size_t(at)]) == place)
            return bearingOf(at);
    }
    return LineBreaker::kUnknown;
}

// Qt's largest line width, in points (QFIXED_MAX).
constexpr double kFixedMax = double(std::numeric_limits<int>::max() / 256);

// The width a line of a paragraph is given at a layout width, in 1/64
// points, as TextLayoutStack gives it (QFixed::fromReal truncates).
qint32 lineWidth(qint64 halfPoints, double indent, double tailIndent)
{
    const double layoutWidth = halfPoints < 0 ? 1'000'000.0 : std::max(0.0, double(halfPoints) * 0.5);
    const double width = std::min(std::max(1.0, layoutWidth + tailIndent - indent), kFixedMax);
    return qint32(width * 64.0);
}

// A line's height as QTextLine::height() gives it: ascent and descent,
// rounded up to a whole point.
double heightOf(qint32 ascent, qint32 descent)
{
    const qint64 sum = qint64(ascent) + descent;
    return double((sum + 63) & ~qint64(63)) / 64.0;
}

} // namespace

qint64 LineBreaker::bytes() const
{
    return qint64(sizeof(LineBreaker)) + qint64(m_paragraphs.capacity() * sizeof(Paragraph))
        + qint64(m_words.capacity() * sizeof(Word)) + qint64(m_heights.capacity() * sizeof(Height))
        + qint64(m_overhangs.capacity() * sizeof(qint32));
}

// The rule, as QTextLine's line breaking follows it in wrap mode
// WrapAtWordBoundaryOrAnywhere: a line takes its first word whatever its
// width (a first line with the spaces before it); every later word is
// tested with `base`, the advances from the line's start to the word's end
// (the spaces before it included): it fits when base + m fits the line
// (m: the most negative right bearing of the word's font); else its last
// glyph's right bearing is taken, and it fits when base + that does. The
// first word that does not fit ends the line; its spaces trail the line and
// count for nothing. The line's natural width is its words' advances plus
// the right bearing of the glyph before that word (of the last glyph at the
// end of the paragraph). A tab (after a list item's marker) is tested like
// a word without a bearing and trails the line when it does not fit. A line
// wider than the line width is laid out
// again breaking anywhere, which the breaker does not follow. Spaces wider
// than the line end it early: not followed either. A line's height comes
// from the fonts of its words and of the spaces between them.
bool LineBreaker::breakLines(const Paragraph &p, qint64 halfPoints, std::vector<Line> &out) const
{
    const bool wraps = halfPoints >= 0;
    const qint32 firstWidth = lineWidth(halfPoints, p.firstLineHeadIndent, p.tailIndent);
    const qint32 laterWidth = lineWidth(halfPoints, p.headIndent, p.tailIndent);
    const Word *words = m_words.data() + p.firstWord;
    const Height *heights = m_heights.data() + p.firstHeight;
    const qint32 *overhangs = m_overhangs.data() + p.firstFont;
    qint32 k = 0;
    qint32 start = 0;
    bool firstLine = true;
    while (k < p.words) {
        const qint32 width = firstLine ? firstWidth : laterWidth;
        qint32 ascent = heights[words[k].wordHeight].ascent;
        qint32 descent = heights[words[k].wordHeight].descent;
        qint32 taken = words[k].advance;
        if (firstLine) {
            if (wraps && words[k].spaces > width)
                return false;
            taken += words[k].spaces;
            if (words[k].spaceHeight != kNone) {
                ascent = std::max(ascent, heights[words[k].spaceHeight].ascent);
                descent = std::max(descent, heights[words[k].spaceHeight].descent);
            }
        }
        ++k;
        qint32 natural = 0;
        while (true) {
            if (k == p.words) {
                const qint16 bearing = words[k - 1].lastBearing;
                if (bearing == kUnknown)
                    return false;
                natural = taken + bearing;
                break;
            }
            const Word &w = words[k];
            bool fits = true;
            if (wraps) {
                if (w.spaces > width)
                    return false;
                const qint64 base = qint64(taken) + w.spaces + w.advance;
                if (base > width) {
                    fits = false;
                } else if (w.lastBearing == kUnknown || base + w.lastBearing > width) {
                    // Whether the bearing is taken at all decides.
                    const qint32 m = overhangs[w.lastFont];
                    if (m == kUnknown)
                        return false;
                    if (base + m > width) {
                        if (w.lastBearing == kUnknown)
                            return false;
                        fits = false;
                    }
                }
            }
            if (!fits) {
                if (w.tab) {
                    natural = taken;
                    ++k;
                    break;
                }
                const qint16 before = w.bearingBefore == kOwnBearing ? w.lastBearing : w.bearingBefore;
                if (before == kUnknown)
                    return false;
                natural = taken + before;
                break;
            }
            taken += w.spaces + w.advance;
            ascent = std::max(ascent, heights[w.wordHeight].ascent);
            descent = std::max(descent, heights[w.wordHeight].descent);
            if (w.spaceHeight != kNone) {
                ascent = std::max(ascent, heights[w.spaceHeight].ascent);
                descent = std::max(descent, heights[w.spaceHeight].descent);
            }
            ++k;
        }
        if (wraps && natural > width)
            return false;
        out.push_back(Line { start, natural, heightOf(ascent, descent) });
        start = k < p.words ? words[k].start : 0;
        firstLine = false;
    }
    return true;
}

bool LineBreaker::readWords(QTextLayout &layout, Paragraph &out)
{
    const QString text = layout.text();
    const int n = int(text.size());
    std::vector<quint8> flags;
    if (!flagsOf(text, layout, flags))
        return false;
    forgetFontsIfMany();

    // The fonts of the characters.
    const QFont baseFont = layout.font();
    std::vector<FontFacts *> fonts { &factsOf(QTextCharFormat(), baseFont) };
    std::vector<quint8> fontAt(std::size_t(n), 0); // per character, an index into `fonts`
    for (const QTextLayout::FormatRange &range : layout.formats()) {
        FontFacts *facts = &factsOf(range.format, baseFont);
        auto it = std::find(fonts.begin(), fonts.end(), facts);
        if (it == fonts.end()) {
            if (fonts.size() >= LineBreaker::kNone)
                return false;
            fonts.push_back(facts);
            it = fonts.end() - 1;
        }
        const auto index = quint8(it - fonts.begin());
        const int from = std::clamp(range.start, 0, n);
        const int to = std::clamp(range.start + range.length, from, n);
        std::fill(fontAt.begin() + from, fontAt.begin() + to, index);
    }
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n) {
            u = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (!fonts[fontAt[std::size_t(i)]]->has(u))
                return false;
            ++i;
            continue;
        }
        if (!fonts[fontAt[std::size_t(i)]]->has(u))
            return false;
    }
    for (const FontFacts *f : fonts)
        m_overhangs.push_back(f->overhang);
    // The heights of ranges of characters, each pair kept once.
    const auto heightOf = [&](int from, int to) -> std::optional<quint8> {
        qint32 ascent = 0;
        qint32 descent = 0;
        for (int i = from; i < to; ++i) {
            ascent = std::max(ascent, fonts[fontAt[std::size_t(i)]]->ascent);
            descent = std::max(descent, fonts[fontAt[std::size_t(i)]]->descent);
        }
        for (std::size_t h = std::size_t(out.firstHeight); h < m_heights.size(); ++h) {
            if (m_heights[h].ascent == ascent && m_heights[h].descent == descent)
                return quint8(h - std::size_t(out.firstHeight));
        }
        const std::size_t index = m_heights.size() - std::size_t(out.firstHeight);
        if (index >= LineBreaker::kNone)
            return std::nullopt;
        m_heights.push_back(LineBreaker::Height { ascent, descent });
        return quint8(index);
    };

    // The words, as the lines at hand place them: a word lies in one
    // line; the spaces before a line's first word trail the line before.
    const QTextOption wrapping = layout.textOption();
    QTextOption unwrapped = wrapping;
    unwrapped.setWrapMode(QTextOption::NoWrap); // places trailing spaces past the line's width too
    // The text holds nothing right-to-left (see flagsOf): said outright,
    // positions are found without scanning the text for its direction.
    unwrapped.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(unwrapped);
    const auto restore = qScopeGuard([&] { layout.setTextOption(wrapping); });
    const int lines = layout.lineCount();
    const GlyphMap glyphs = glyphMapOf(layout, text, flags);
    bool byGlyphs = glyphs.known;
    int i = 0;
    // The spaces that ended the line before, which go with the next word.
    qint32 pendingSpaces = 0;
    int pendingFrom = 0;
    for (int k = 0; k < lines; ++k) {
        const QTextLine line = layout.lineAt(k);
        const int lineStart = line.textStart();
        const int next = lineStart + line.textLength();
        if (lineStart != i || next > n || next <= lineStart)
            return false;
        std::optional<qint32> x = xAt(line, lineStart);
        if (!x)
            return false;
        // Glyph positions are read where the line puts its start and
        // its items' starts too, or not at all.
        const auto at = [&](int position) -> std::optional<qint32> {
            if (!byGlyphs)
                return xAt(line, position);
            const std::optional<qint32> placed = positionAt(glyphs, line, k, position);
            if (position < n && (flags[std::size_t(position)] & kItemEdge)) {
                const std::optional<qint32> laid = xAt(line, position);
                if (placed != laid)
                    byGlyphs = false;
                return laid;
            }
            return placed;
        };
        if (byGlyphs && positionAt(glyphs, line, k, lineStart) != x)
            byGlyphs = false;
        while (i < next) {
            const int spacesFrom = i;
            while (i < next && (flags[std::size_t(i)] & kSpace))
                ++i;
            if (i == next) {
                const std::optional<qint32> end = xAt(line, next);
                if (!end || k + 1 == lines)
                    return false;
                pendingSpaces = *end - *x;
                pendingFrom = spacesFrom;
                break;
            }
            if (i > spacesFrom && k > 0 && spacesFrom == lineStart)
                return false; // only a paragraph's first line starts with spaces
            const int wordStart = i;
            const bool tab = flags[std::size_t(i)] & kTab;
            ++i;
            while (!tab && !(flags[std::size_t(i)] & kWordEnd))
                ++i;
            if (i > next)
                return false; // a word broken across lines
            if (tab && (k > 0 || spacesFrom != wordStart))
                return false;
            const std::optional<qint32> atStart = wordStart > spacesFrom ? at(wordStart) : x;
            const std::optional<qint32> atEnd = at(i);
            if (!atStart || !atEnd)
                return false;
            LineBreaker::Word word;
            word.start = wordStart;
            word.advance = *atEnd - *atStart;
            int spacesStart = spacesFrom;
            if (wordStart == lineStart && k > 0) {
                word.spaces = pendingSpaces;
                spacesStart = pendingFrom;
            } else {
                word.spaces = *atStart - *x;
            }
            const std::optional<quint8> wordHeight = heightOf(wordStart, i);
            if (!wordHeight)
                return false;
            word.wordHeight = *wordHeight;
            if (spacesStart < wordStart) {
                const std::optional<quint8> spaceHeight = heightOf(spacesStart, wordStart);
                if (!spaceHeight)
                    return false;
                word.spaceHeight = *spaceHeight;
            }
            word.lastFont = fontAt[std::size_t(i - 1)];
            if (tab) {
                word.tab = true;
                word.lastBearing = 0;
                word.bearingBefore = 0;
            } else {
                if (glyphs.known && glyphs.own[std::size_t(i - 1)])
                    word.lastBearing = fonts[word.lastFont]->bearing(text.at(i - 1));
                word.bearingBefore = bearingBefore(text, flags, fontAt, fonts, glyphs, wordStart, i);
            }
            x = atEnd;
            pendingSpaces = 0;
            pendingFrom = i;
            m_words.push_back(word);
        }
    }
    if (i != n)
        return false;
    return true;
}

std::optional<LineBreaker::Measures> LineBreaker::measure(qint64 halfPoints) const
{
    thread_local std::vector<Line> lines;
    double y = 0;
    double maxX = 0;
    double lastBottom = 0;
    bool firstParagraph = true;
    for (const Paragraph &p : m_paragraphs) {
        if (!firstParagraph)
            y += p.spacingBefore;
        firstParagraph = false;
        if (p.words == 0) {
            if (halfPoints < 0 && !p.sameUnwrapped)
                return std::nullopt;
            for (std::size_t i = 0; i < p.fixed.size(); ++i) {
                if (i > 0)
                    y += p.lineSpacing;
                y += p.fixed[i].height;
                maxX = std::max(maxX, p.fixed[i].right);
            }
        } else {
            lines.clear();
            if (!breakLines(p, halfPoints, lines))
                return std::nullopt;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const double indent = i == 0 ? p.firstLineHeadIndent : p.headIndent;
                if (i > 0)
                    y += p.lineSpacing;
                y += lines[i].height;
                maxX = std::max(maxX, indent + double(lines[i].natural) / 64.0);
            }
        }
        lastBottom = y;
        y += p.spacingAfter;
    }
    return Measures { QSizeF(maxX, y), lastBottom };
}

} // namespace halvery
