#include "ui/markdown/TextLayoutStack.h"

#include "ui/markdown/LineBreaker.h"
#include "ui/theme/ColourEmojiFace.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace halvery {

namespace {
std::atomic<quint64> g_builds { 0 };
std::atomic<quint64> g_relines { 0 };

QFont fallbackFont()
{
    return QGuiApplication::font();
}

// The character formats of texts' runs. Runs repeat a few fonts and colours,
// across texts too (a table's cells, a reply's paragraphs): each distinct one is
// set up once per thread and shared, which also lets a layout index equal formats
// by their shared data.
class CharFormats
{
public:
    // Formats kept per thread: a look's fonts, weights and colours fit many times.
    static constexpr std::size_t kKept = 64;

    static CharFormats &forThisThread()
    {
        thread_local CharFormats formats;
        return formats;
    }

    const QTextCharFormat &of(const TextAttributes &a, const QFont &baseFont)
    {
        const QFont &font = a.font ? *a.font : baseFont;
        for (const Made &made : m_made) {
            if (made.font == font && made.foreground == a.foreground && made.background == a.background
                && made.underline == a.underline && made.strikethrough == a.strikethrough)
                return made.format;
        }
        if (m_made.size() >= kKept)
            m_made.clear();
        QTextCharFormat f;
        f.setFont(font, QTextCharFormat::FontPropertiesAll);
        if (a.foreground)
            f.setForeground(*a.foreground);
        if (a.background)
            f.setBackground(*a.background);
        if (a.underline)
            f.setFontUnderline(true);
        if (a.strikethrough)
            f.setFontStrikeOut(true);
        m_made.push_back(Made { font, a.foreground, a.background, a.underline, a.strikethrough, f });
        return m_made.back().format;
    }

    // The font a paragraph's layout is given: the base font as a run's format gives it
    // back, when that compares equal. A run in the base font then resolves against the
    // layout's own font and shares its loaded engine; otherwise the library makes a
    // new font and looks its engine up again for every item of every line laid out.
    const QFont &layoutFont(const QFont &baseFont)
    {
        for (const auto &[base, layout] : m_layoutFonts) {
            if (base == baseFont)
                return layout;
        }
        if (m_layoutFonts.size() >= kKept)
            m_layoutFonts.clear();
        QTextCharFormat f;
        f.setFont(baseFont, QTextCharFormat::FontPropertiesAll);
        const QFont given = f.font();
        m_layoutFonts.emplace_back(baseFont, given == baseFont ? given : baseFont);
        return m_layoutFonts.back().second;
    }

private:
    std::vector<std::pair<QFont, QFont>> m_layoutFonts;
    struct Made
    {
        QFont font;
        std::optional<QColor> foreground;
        std::optional<QColor> background;
        bool underline = false;
        bool strikethrough = false;
        QTextCharFormat format;
    };
    std::vector<Made> m_made;
};

// Room around what a device shows for glyphs reaching out of their lines' boxes.
constexpr double kGlyphReach = 48.0;

// The part of the painter's coordinates that drawing can reach: its clip, within what a
// window, image or pixmap shows (a tall text in a view draws only the lines the view can
// show). An empty rectangle: no bounds; none: nothing shows.
std::optional<QRectF> drawnArea(const QPainter &painter)
{
    QRectF area = painter.clipBoundingRect();
    const QPaintDevice *device = painter.device();
    if (!device)
        return area;
    const int type = device->devType();
    if (type != QInternal::Widget && type != QInternal::Image && type != QInternal::Pixmap)
        return area;
    bool invertible = false;
    const QTransform toPainter = painter.combinedTransform().inverted(&invertible);
    if (!invertible || device->width() <= 0 || device->height() <= 0)
        return area;
    const QRectF shown = toPainter.mapRect(QRectF(0, 0, device->width(), device->height()))
                             .adjusted(-kGlyphReach, -kGlyphReach, kGlyphReach, kGlyphReach);
    if (area.isEmpty())
        return shown;
    area = area.intersected(shown);
    if (area.isEmpty())
        return std::nullopt;
    return area;
}
} // namespace

struct TextLayoutStack::Paragraph
{
    int start = 0; // offset of the paragraph's first character in the text
    int length = 0; // characters, without the closing "\n"
    ParagraphStyle style;
    QTextLayout layout;
    double top = 0;
    double bottom = 0; // bottom of its last line
    // A paragraph in one run of the layout's own font, with at most a colour, is given
    // no formats (setting them up is a good part of a short text's cost): it is drawn
    // with a pen of that colour, as the library draws a format's foreground.
    std::optional<QColor> foreground;
};

quint64 TextLayoutStack::buildCount()
{
    return g_builds.load();
}

quint64 TextLayoutStack::relineCount()
{
    return g_relines.load();
}

TextLayoutStack::~TextLayoutStack() = default;

TextLayoutStack::TextLayoutStack(AttributedTextPtr text, std::optional<double> width, std::optional<double> fromEnd)
    : m_text(std::move(text))
    , m_width(width ? std::max(0.0, *width) : kUnboundedWidth)
    , m_wraps(width.has_value())
{
    g_builds.fetch_add(1, std::memory_order_relaxed);
    if (!m_text || m_text->isEmpty())
        return;
    const QString &all = m_text->text();
    const QList<AttributedText::Run> &runs = m_text->runs();
    CharFormats &charFormats = CharFormats::forThisThread();
    int start = 0;
    int runIndex = 0;
    const int total = int(all.size());
    while (start <= total) {
        qsizetype nl = all.indexOf(u'\n', start);
        const int end = nl < 0 ? total : int(nl);
        if (start == total && nl < 0 && start > 0 && all.at(total - 1) != u'\n')
            break;
        auto p = std::make_shared<Paragraph>();
        p->start = start;
        p->length = end - start;
        const int styleIndex = std::min(start, total - 1);
        while (runIndex + 1 < runs.size() && runs[runIndex + 1].start <= styleIndex)
            ++runIndex;
        const TextAttributes &first = runs[runIndex].attributes;
        p->style = first.paragraph.value_or(ParagraphStyle {});
        const QFont baseFont = first.font.value_or(fallbackFont());

        p->layout.setText(all.mid(start, end - start));
        p->layout.setFont(charFormats.layoutFont(baseFont));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setAlignment(p->style.alignment);
        if (!p->style.tabStops.isEmpty()) {
            // Stops are given from the paragraph's edge; the library counts
            // them from where the line begins. A tab stands on the first line
            // (after a list marker), so they count from its indent.
            QList<QTextOption::Tab> tabs;
            for (double t : p->style.tabStops) {
                if (t > p->style.firstLineHeadIndent)
                    tabs << QTextOption::Tab(t - p->style.firstLineHeadIndent, QTextOption::LeftTab);
            }
            option.setTabs(tabs);
        }
        if (p->style.defaultTabInterval > 0)
            option.setTabStopDistance(p->style.defaultTabInterval);
        p->layout.setTextOption(option);
        // Keeps the shaped glyphs after the layout, for drawing and for
        // laying out again at another width.
        p->layout.setCacheEnabled(true);

        QList<QTextLayout::FormatRange> formats;
        for (int r = runIndex; r < runs.size() && runs[r].start < end; ++r) {
            const AttributedText::Run &run = runs[r];
            const int lo = std::max(run.start, start);
            const int hi = std::min(run.start + run.length, end);
            if (lo >= hi)
                continue;
            formats << QTextLayout::FormatRange { lo - start, hi - lo, charFormats.of(run.attributes, baseFont) };
        }
        // Symbols that read as text (☑ beside ☐) draw in a text face.
        ColourEmojiFace::addTextPresentation(p->layout.text(), p->layout.font(), formats);
        const TextAttributes &only = runs[runIndex].attributes;
        if (formats.size() == 1 && formats.first().start == 0 && formats.first().length == p->length && !only.background
            && !only.underline && !only.strikethrough && formats.first().format.font() == p->layout.font()) {
            p->foreground = only.foreground;
        } else {
            p->layout.setFormats(formats);
        }
        m_paragraphs << p;
        if (nl < 0)
            break;
        start = end + 1;
    }
    if (fromEnd)
        layOutFromEnd(*fromEnd);
    else
        layOut(false);
}

void TextLayoutStack::setWidth(std::optional<double> width)
{
    const double w = width ? std::max(0.0, *width) : kUnboundedWidth;
    if (w == m_width && width.has_value() == m_wraps)
        return;
    // An unwrapped text whose lines all fit the width keeps them: breaking it again
    // would give the same lines (a table cell measured unwrapped, then placed in a
    // column at least that wide).
    const bool keepsLines = !m_wraps && width.has_value() && unwrappedLinesFit(w);
    m_width = w;
    m_wraps = width.has_value();
    g_relines.fetch_add(1, std::memory_order_relaxed);
    if (!keepsLines)
        layOut(true);
}

bool TextLayoutStack::unwrappedLinesFit(double width) const
{
    for (const auto &p : m_paragraphs) {
        if (p->style.clips)
            continue;
        // The lines keep the width they were laid out at, which only alignment reads:
        // a line drawn from the left edge of a left-to-right paragraph is drawn the same.
        const Qt::Alignment h = p->style.alignment & Qt::AlignHorizontal_Mask;
        if ((h != 0 && h != Qt::AlignLeft && h != Qt::AlignLeading) || p->layout.text().isRightToLeft())
            return false;
        // The breaker also counts what the last glyph reaches past its advance and the
        // spaces after a word: half an em of room keeps clear of both.
        const QFont font = p->layout.font();
        const double room = 0.5 * (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF());
        const double lineEnd = p->style.tailIndent > 0 ? p->style.tailIndent : width + p->style.tailIndent;
        for (int i = 0; i < p->layout.lineCount(); ++i) {
            const double indent = i == 0 ? p->style.firstLineHeadIndent : p->style.headIndent;
            if (indent + p->layout.lineAt(i).naturalTextWidth() + room > lineEnd)
                return false;
        }
    }
    return true;
}

void TextLayoutStack::layOut(bool isRepeat)
{
    for (const auto &p : std::as_const(m_paragraphs))
        breakIntoLines(*p, isRepeat);
    placeLines(0, 0);
}

double TextLayoutStack::breakIntoLines(Paragraph &p, bool isRepeat)
{
    const bool wraps = m_wraps && !p.style.clips;
    const QTextOption::WrapMode mode = wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (p.layout.textOption().wrapMode() != mode) {
        QTextOption option = p.layout.textOption();
        option.setWrapMode(mode);
        p.layout.setTextOption(option);
    }
    const double lineWidth = wraps ? m_width : kUnboundedWidth;
    // Laying out again keeps the shaped glyphs: the lines are dropped and
    // the paragraph broken anew. A library that refuses lines without a
    // fresh layout gets one.
    bool fresh = !isRepeat;
    if (isRepeat) {
        p.layout.clearLayout();
        if (!p.layout.createLine().isValid())
            fresh = true;
        p.layout.clearLayout();
    }
    if (fresh)
        p.layout.beginLayout();
    double height = 0;
    for (bool firstLine = true;; firstLine = false) {
        QTextLine line = p.layout.createLine();
        if (!line.isValid())
            break;
        const double indent = firstLine ? p.style.firstLineHeadIndent : p.style.headIndent;
        const double lineEnd = !wraps ? lineWidth
            : p.style.tailIndent > 0  ? p.style.tailIndent
                                      : lineWidth + p.style.tailIndent;
        line.setLineWidth(std::max(1.0, lineEnd - indent));
        height += (firstLine ? 0.0 : p.style.lineSpacing) + line.height();
    }
    if (fresh)
        p.layout.endLayout();
    return height;
}

void TextLayoutStack::placeLines(qsizetype firstLaid, double unlaidHeight)
{
    double y = 0;
    double maxX = 0;
    for (qsizetype i = 0; i < m_paragraphs.size(); ++i) {
        Paragraph &p = *m_paragraphs[i];
        if (i > 0)
            y += p.style.spacingBefore;
        p.top = y;
        if (i < firstLaid) {
            y += unlaidHeight;
        } else {
            for (int k = 0; k < p.layout.lineCount(); ++k) {
                QTextLine line = p.layout.lineAt(k);
                const double indent = k == 0 ? p.style.firstLineHeadIndent : p.style.headIndent;
                if (k > 0)
                    y += p.style.lineSpacing;
                line.setPosition(QPointF(indent, y));
                y += line.height();
                maxX = std::max(maxX, indent + line.naturalTextWidth());
            }
        }
        p.bottom = y;
        y += p.style.spacingAfter;
    }
    m_firstLaid = firstLaid;
    m_usage = QSizeF(maxX, y);
}

void TextLayoutStack::layOutFromEnd(double points)
{
    // A paragraph may stay without a layout where the points it takes are whole however its
    // text breaks: one line (unwrapped or clipping, no forced line break; a line's height is
    // whole points) and whole spacings. The paragraphs laid out then start on the same
    // fraction of a point as in a whole layout, and the estimate of the others is off by
    // whole points only.
    const auto wholeAtAnyWidth = [this](const Paragraph &p, bool first) {
        const auto whole = [](double v) { return std::floor(v) == v; };
        return (!m_wraps || p.style.clips) && (first || whole(p.style.spacingBefore)) && whole(p.style.spacingAfter)
            && !p.layout.text().contains(QChar::LineSeparator);
    };
    qsizetype candidates = 0;
    while (candidates < m_paragraphs.size() && wholeAtAnyWidth(*m_paragraphs[candidates], candidates == 0))
        ++candidates;
    if (candidates == 0) {
        layOut(false);
        return;
    }
    // From the end, each paragraph broken into lines until the points are filled.
    qsizetype first = m_paragraphs.size();
    double filled = 0;
    while (first > 0 && (filled < points || first > candidates || first == m_paragraphs.size())) {
        Paragraph &p = *m_paragraphs[--first];
        filled += (first > 0 ? p.style.spacingBefore : 0.0) + breakIntoLines(p, false) + p.style.spacingAfter;
    }
    // The paragraphs above: one line each, as high as the first line laid out.
    const QTextLine model = first < m_paragraphs.size() && m_paragraphs[first]->layout.lineCount() > 0
        ? m_paragraphs[first]->layout.lineAt(0)
        : QTextLine();
    placeLines(first, model.isValid() ? std::ceil(model.height()) : 0.0);
}

double TextLayoutStack::lastLineBottom() const
{
    return m_paragraphs.isEmpty() ? 0.0 : m_paragraphs.last()->bottom;
}

double TextLayoutStack::firstBaseline() const
{
    for (const auto &p : m_paragraphs)
        if (p->layout.lineCount() > 0) {
            const QTextLine line = p->layout.lineAt(0);
            return line.y() + line.ascent();
        }
    return 0;
}

double TextLayoutStack::lastBaseline() const
{
    for (auto it = m_paragraphs.crbegin(); it != m_paragraphs.crend(); ++it)
        if ((*it)->layout.lineCount() > 0) {
            const QTextLine line = (*it)->layout.lineAt((*it)->layout.lineCount() - 1);
            return line.y() + line.ascent();
        }
    return 0;
}

int TextLayoutStack::lineCount() const
{
    int n = 0;
    for (const auto &p : m_paragraphs)
        n += p->layout.lineCount();
    return n;
}

double TextLayoutStack::widestWord() const
{
    if (!m_text)
        return 0;
    const QString &text = m_text->text();
    const QList<AttributedText::Run> &runs = m_text->runs();
    double widest = 0;
    qsizetype firstRun = 0;
    for (const auto &p : m_paragraphs) {
        const int end = p->start + p->length;
        while (firstRun < runs.size() && runs.at(firstRun).start + runs.at(firstRun).length <= p->start)
            ++firstRun;
        // Attribute runs and the paragraph overlap: a word ends at either's boundary.
        for (qsizetype r = firstRun; r < runs.size() && runs.at(r).start < end; ++r) {
            const AttributedText::Run &run = runs.at(r);
            const int from = std::max(run.start, p->start);
            const int to = std::min(run.start + run.length, end);
            for (int i = from; i < to;) {
                while (i < to && text.at(i).isSpace())
                    ++i;
                const int word = i;
                while (i < to && !text.at(i).isSpace())
                    ++i;
                if (i == word)
                    continue;
                const QTextLine line = p->layout.lineForTextPosition(word - p->start);
                if (line.isValid())
                    widest = std::max(widest, std::abs(line.cursorToX(i - p->start) - line.cursorToX(word - p->start)));
            }
        }
    }
    return widest;
}

QList<QRectF> TextLayoutStack::rangeRects(int start, int length) const
{
    QList<QRectF> out;
    if (!m_text || start < 0 || length < 0 || start + length > m_text->length())
        return out;
    const int end = start + length;
    // Paragraphs follow each other: the first one the range reaches is found by halving.
    const auto first = std::partition_point(
        m_paragraphs.cbegin(), m_paragraphs.cend(), [start](const auto &p) { return p->start + p->length < start; });
    for (auto it = first; it != m_paragraphs.cend() && (*it)->start <= end; ++it) {
        const auto &p = *it;
        for (int i = 0; i < p->layout.lineCount(); ++i) {
            const QTextLine line = p->layout.lineAt(i);
            const int ls = p->start + line.textStart();
            const int le = ls + line.textLength();
            const int lo = std::max(ls, start);
            const int hi = std::min(le, end);
            if (lo > hi || (lo == hi && length > 0))
                continue;
            const double x0 = line.cursorToX(lo - p->start);
            const double x1 = line.cursorToX(hi - p->start);
            const QRectF r(std::min(x0, x1), line.y(), std::abs(x1 - x0), line.height());
            if (r.height() > 0)
                out << r;
        }
    }
    return out;
}

const TextLayoutStack::Paragraph *TextLayoutStack::paragraphAtY(double y) const
{
    for (const auto &p : m_paragraphs) {
        if (p->layout.lineCount() == 0)
            continue;
        const QTextLine first = p->layout.lineAt(0);
        if (y >= first.y() && y <= p->bottom)
            return p.get();
    }
    return nullptr;
}

std::optional<int> TextLayoutStack::characterIndex(QPointF point) const
{
    if (!m_text || m_text->isEmpty())
        return std::nullopt;
    const Paragraph *p = paragraphAtY(point.y());
    if (!p)
        return std::nullopt;
    for (int i = 0; i < p->layout.lineCount(); ++i) {
        const QTextLine line = p->layout.lineAt(i);
        if (point.y() < line.y() || point.y() > line.y() + line.height())
            continue;
        const int n = line.textLength();
        int offset = 0;
        if (n <= 0 || point.x() <= line.cursorToX(line.textStart()))
            offset = 0;
        else if (point.x() >= line.x() + line.naturalTextWidth())
            offset = n - 1;
        else
            offset = std::clamp(line.xToCursor(point.x(), QTextLine::CursorOnCharacter) - line.textStart(), 0, n - 1);
        const int index = p->start + line.textStart() + offset;
        if (index >= 0 && index < m_text->length())
            return index;
        return std::nullopt;
    }
    return std::nullopt;
}

bool TextLayoutStack::glyphContains(QPointF point, int index) const
{
    for (const auto &p : m_paragraphs) {
        if (index < p->start || index >= p->start + p->length)
            continue;
        const int rel = index - p->start;
        const QTextLine line = p->layout.lineForTextPosition(rel);
        if (!line.isValid())
            return false;
        const double ly = point.y() - line.y();
        if (ly < 0 || ly > line.height())
            return false;
        const double x0 = line.cursorToX(rel);
        const double x1 = rel + 1 < line.textStart() + line.textLength() ? line.cursorToX(rel + 1)
                                                                         : line.x() + line.naturalTextWidth();
        return point.x() >= std::min(x0, x1) - 0.5 && point.x() <= std::max(x0, x1) + 0.5;
    }
    return false;
}

int TextLayoutStack::cursorPosition(QPointF point) const
{
    if (m_paragraphs.isEmpty())
        return 0;
    // Above the lines: the start of the first paragraph laid out.
    if (point.y() < 0 || (isPartial() && point.y() < m_paragraphs[m_firstLaid]->top))
        return m_paragraphs[m_firstLaid]->start;
    for (const auto &p : m_paragraphs) {
        for (int i = 0; i < p->layout.lineCount(); ++i) {
            const QTextLine line = p->layout.lineAt(i);
            const bool lastLineOfText = p == m_paragraphs.last() && i == p->layout.lineCount() - 1;
            // Spacing below a line belongs to that line.
            double nextTop = line.y() + line.height();
            if (i + 1 < p->layout.lineCount())
                nextTop = p->layout.lineAt(i + 1).y();
            else
                nextTop = p->bottom + p->style.spacingAfter;
            if (point.y() <= nextTop || lastLineOfText)
                return p->start + line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
        }
    }
    return m_text ? m_text->length() : 0;
}

void TextLayoutStack::draw(QPainter *painter, QPointF origin, const QList<Highlight> &highlights) const
{
    const std::optional<QRectF> area = drawnArea(*painter);
    if (!area)
        return;
    const QRectF clip = *area;
    for (const auto &p : m_paragraphs) {
        if (!clip.isEmpty() && (origin.y() + p->bottom < clip.top() || origin.y() + p->top > clip.bottom()))
            continue;
        QList<QTextLayout::FormatRange> selections;
        for (const Highlight &h : highlights) {
            const int lo = std::max(h.start, p->start);
            const int hi = std::min(h.start + h.length, p->start + p->length);
            if (lo >= hi)
                continue;
            QTextCharFormat f;
            f.setBackground(h.background);
            if (h.foreground)
                f.setForeground(*h.foreground);
            selections << QTextLayout::FormatRange { lo - p->start, hi - lo, f };
        }
        const QPen pen = painter->pen();
        if (p->foreground)
            painter->setPen(QPen(QBrush(*p->foreground), 0));
        // Lines outside the clip are left out too (a long code block meets a band).
        p->layout.draw(painter, origin, selections, clip.isEmpty() ? QRectF() : clip);
        if (p->foreground)
            painter->setPen(pen);
    }
}

std::shared_ptr<const LineBreaker> TextLayoutStack::lineBreaker() const
{
    if (!m_text || m_text->isEmpty() || isPartial())
        return nullptr;
    const qint64 laidAt = m_wraps ? qint64(std::lround(m_width * 2.0)) : -1;
    if (m_wraps && double(laidAt) * 0.5 != m_width)
        return nullptr;
    auto breaker = std::make_shared<LineBreaker>();
    for (const auto &pp : std::as_const(m_paragraphs)) {
        Paragraph &p = *pp;
        LineBreaker::Paragraph out;
        out.spacingBefore = p.style.spacingBefore;
        out.spacingAfter = p.style.spacingAfter;
        out.lineSpacing = p.style.lineSpacing;
        out.firstLineHeadIndent = p.style.firstLineHeadIndent;
        out.headIndent = p.style.headIndent;
        out.tailIndent = p.style.tailIndent;
        out.firstWord = qint32(breaker->m_words.size());
        out.firstHeight = qint32(breaker->m_heights.size());
        out.firstFont = qint32(breaker->m_overhangs.size());
        QTextLayout &layout = p.layout;
        // Lines that are the same at every width are kept as they are.
        if (p.style.clips || p.style.tailIndent > 0 || p.length == 0) {
            if (p.style.tailIndent > 0 && !p.style.clips && p.length > 0) {
                if (!m_wraps)
                    return nullptr;
                out.sameUnwrapped = false;
            }
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                const double indent = i == 0 ? p.style.firstLineHeadIndent : p.style.headIndent;
                out.fixed.push_back(LineBreaker::FixedLine { line.height(), indent + line.naturalTextWidth() });
            }
            breaker->m_paragraphs.push_back(std::move(out));
            continue;
        }
        if (!breaker->readWords(layout, out))
            return nullptr;
        out.words = qint32(breaker->m_words.size()) - out.firstWord;
        breaker->m_paragraphs.push_back(std::move(out));
    }
    // The breaker must lay the text out as it is laid out now, line by line.
    std::vector<LineBreaker::Line> broken;
    for (qsizetype i = 0; i < m_paragraphs.size(); ++i) {
        const LineBreaker::Paragraph &bp = breaker->m_paragraphs[std::size_t(i)];
        if (bp.words == 0)
            continue;
        const QTextLayout &layout = m_paragraphs[i]->layout;
        broken.clear();
        if (!breaker->breakLines(bp, laidAt, broken) || int(broken.size()) != layout.lineCount())
            return nullptr;
        for (int k = 0; k < layout.lineCount(); ++k) {
            const QTextLine line = layout.lineAt(k);
            if (broken[std::size_t(k)].start != line.textStart() || broken[std::size_t(k)].height != line.height()
                || broken[std::size_t(k)].natural != qint32(std::lround(line.naturalTextWidth() * 64.0)))
                return nullptr;
        }
    }
    const std::optional<LineBreaker::Measures> measures = breaker->measure(laidAt);
    if (!measures || measures->usage.width() != m_usage.width() || measures->usage.height() != m_usage.height()
        || measures->lastLineBottom != lastLineBottom())
        return nullptr;
    return breaker;
}

} // namespace halvery
