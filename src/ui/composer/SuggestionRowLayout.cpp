/*
 * Turns parts and their pieces into rectangles, baselines and elided texts for one width, and
 * paints from that result. geometry() works in a fixed order: natural widths, the sharing of the
 * row by priority, the pieces inside each part, then a shift of the parts onto a common baseline.
 * paint() asks geometry() for the same width and draws what it holds, so labels are not wrapped
 * again. The last geometry and the Markdown renderings are caches filled from const methods, so
 * even const calls change the object and must not run at once on several threads.
 */
#include "ui/composer/SuggestionRowLayout.h"

#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextLineLimit.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <numeric>

namespace halvery {

namespace {

double symbolSide(const QFont &font)
{
    // The side of the symbol's square, in whole units: a font 20 high gives 17.
    return std::round(QFontMetricsF(font).height() * 0.85);
}

QColor inkColor(RowInk ink, bool isDark)
{
    switch (ink) {
    case RowInk::primary:
        return AppPalette::system(SystemColor::label, isDark);
    case RowInk::secondary:
        return AppPalette::system(SystemColor::secondaryLabel, isDark);
    case RowInk::tertiary:
        return AppPalette::system(SystemColor::tertiaryLabel, isDark);
    }
    return {};
}

// The text broken into at most `maxLines` lines of `width`, the last one
// elided when the text goes on.
QStringList wrapped(const QString &text, const QFont &font, double width, int maxLines, Qt::TextElideMode elide)
{
    const QFontMetricsF metrics(font);
    // The piece's own elide mode counts only here. A text that fits comes back unchanged, and an
    // empty one gives one empty line, so the result is not empty for a label.
    if (maxLines <= 1 || metrics.horizontalAdvance(text) <= width)
        return { metrics.elidedText(text, elide, width) };
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes the whole rest of the text, not just what the layout fitted
        // into it; otherwise elidedText would see nothing to cut and no ellipsis would tell that
        // the text goes on. With maxLines 2, the first line is kept as broken and the second runs
        // from its start to the end of the text, then is cut at the right.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

RowPiece RowPiece::symbol(const QString &name, const QFont &font, RowInk ink)
{
    RowPiece piece;
    piece.kind = Kind::symbol;
    piece.text = name;
    piece.font = font;
    piece.ink = ink;
    // The full width of a symbol counts toward the least width of its part, so a narrow row cuts
    // the text beside it and not the symbol.
    piece.shrinks = false;
    return piece;
}

RowPiece RowPiece::label(const QString &text, const QFont &font, RowInk ink, Qt::TextElideMode elide)
{
    RowPiece piece;
    piece.text = text;
    piece.font = font;
    piece.ink = ink;
    piece.elide = elide;
    return piece;
}

RowPiece RowPiece::markdown(const QString &source, const QFont &font, RowInk ink)
{
    RowPiece piece;
    piece.kind = Kind::markdown;
    piece.text = source;
    piece.font = font;
    piece.ink = ink;
    return piece;
}

SuggestionRowLayout::SuggestionRowLayout(QList<RowPart> parts)
    : m_parts(std::move(parts))
{
}

QString SuggestionRowLayout::shownMarkdown(const RowPiece &piece, bool isDark) const
{
    // Without a rendered text the Markdown source itself stands in, marks included.
    const AttributedTextPtr text = renderedMarkdown(piece, isDark);
    return text ? text->text() : piece.text;
}

AttributedTextPtr SuggestionRowLayout::renderedMarkdown(const RowPiece &piece, bool isDark) const
{
    // The colours are part of a rendering, so a change of appearance drops them all. Asking for
    // light and dark in turn would render anew each time.
    if (m_markdownIsDark != isDark) {
        m_markdown.clear();
        m_markdownIsDark = isDark;
    }
    const auto found = m_markdown.constFind(piece.text);
    if (found != m_markdown.cend())
        return *found;
    ChatMarkdownTheme theme;
    theme.baseFont = piece.font;
    theme.colors = isDark ? MarkdownColors::dark() : MarkdownColors::light();
    theme.colors.label = inkColor(piece.ink, isDark);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(piece.text, theme);
    AttributedTextPtr text;
    // Only the first text segment is shown; a row has no place for the others. With no text
    // segment the result is null, and it is stored as well, so the search is not repeated.
    for (const ChatMarkdownSegment &segment : rendering.segments) {
        if (const auto *t = segment.text()) {
            text = t->text;
            break;
        }
    }
    m_markdown.insert(piece.text, text);
    return text;
}

double SuggestionRowLayout::idealWidth(const RowPiece &piece, bool isDark) const
{
    switch (piece.kind) {
    case RowPiece::Kind::symbol:
        return symbolSide(piece.font);
    case RowPiece::Kind::text:
        // Rounded up so that a text given its natural width is not elided for a fraction: an
        // advance of 50.3 asks for 51.
        return std::ceil(QFontMetricsF(piece.font).horizontalAdvance(piece.text));
    case RowPiece::Kind::markdown:
        return MarkdownTextLayout::naturalSize(renderedMarkdown(piece, isDark)).width();
    }
    return 0;
}

const SuggestionRowLayout::Geometry &SuggestionRowLayout::geometry(double width, bool isDark) const
{
    // One geometry is kept. The returned reference points into this object, and a call with
    // another width or appearance overwrites what it shows.
    if (m_geometry && m_geometry->width == width && m_geometry->isDark == isDark)
        return *m_geometry;
    Geometry g;
    g.width = width;
    g.isDark = isDark;

    // Widths: natural and least of every piece and part.
    const qsizetype partCount = m_parts.size();
    QList<QList<double>> ideal(partCount);
    QList<double> partIdeal(partCount, 0);
    QList<double> partFixed(partCount, 0);
    QList<double> partMin(partCount, 0);
    for (qsizetype p = 0; p < partCount; ++p) {
        const RowPart &part = m_parts[p];
        // Gaps lie between pieces only: three pieces with a spacing of 4 need 8. An empty part
        // needs none, hence the floor at zero.
        const double gaps = part.spacing * double(std::max<qsizetype>(0, part.pieces.size() - 1));
        partIdeal[p] = gaps;
        partFixed[p] = gaps;
        for (const RowPiece &piece : part.pieces) {
            const double w = idealWidth(piece, isDark);
            ideal[p].append(w);
            partIdeal[p] += w;
            if (!piece.shrinks)
                partFixed[p] += w;
        }
        partMin[p] = std::max(part.minWidth, partFixed[p]);
    }

    // Parts by priority, highest first; each offered what the others' least widths leave.
    QList<qsizetype> order(partCount);
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so among parts of equal priority the leftmost is served first.
    std::stable_sort(order.begin(), order.end(),
        [this](qsizetype a, qsizetype b) { return m_parts[a].priority > m_parts[b].priority; });
    double remaining = width - kPartSpacing * double(std::max<qsizetype>(0, partCount - 1));
    double othersMin = std::accumulate(partMin.cbegin(), partMin.cend(), 0.0);
    QList<double> partWidth(partCount, 0);
    for (const qsizetype p : order) {
        // othersMin now covers just the parts still to be served. Take a width of 300, a title
        // with ideal 250 and minimum 20, and details with ideal 200 and minimum 120. The gap
        // leaves 292; the title is offered 292 - 120 and gets 172, and the details get the
        // remaining 120.
        othersMin -= partMin[p];
        const double offered = remaining - othersMin;
        // The minimum wins over both the ideal and the offer. A part with ideal 30 and minimum 120
        // still takes 120, and in a row narrower than all minimums together the parts run past its
        // right edge.
        partWidth[p] = std::max(partMin[p], std::min(partIdeal[p], offered));
        remaining -= partWidth[p];
    }

    // Pieces: widths inside their part, heights and baselines.
    struct PartBox
    {
        double height = 0;
        double baseline = -1;
    };
    QList<PartBox> boxes(partCount);
    double x = 0;
    for (qsizetype p = 0; p < partCount; ++p) {
        const RowPart &part = m_parts[p];
        // What the shrinking pieces may share once fixed pieces and gaps are paid for: a title of
        // 172 with a 16 wide symbol and a gap of 4 leaves 152 for its name.
        double shrinkRoom = partWidth[p] - partFixed[p];
        double px = x;
        const qsizetype first = g.placed.size();
        for (qsizetype i = 0; i < part.pieces.size(); ++i) {
            const RowPiece &piece = part.pieces[i];
            double w = ideal[p][i];
            if (piece.shrinks) {
                // Shrinking pieces are served from left to right, so the later ones are cut first,
                // down to nothing.
                w = std::max(0.0, std::min(w, shrinkRoom));
                shrinkRoom -= w;
            }
            Placed placed;
            placed.part = int(p);
            placed.piece = int(i);
            double h = 0;
            double baseline = -1;
            switch (piece.kind) {
            case RowPiece::Kind::symbol:
                h = w;
                placed.shown = piece.text;
                break;
            case RowPiece::Kind::text: {
                const QFontMetricsF metrics(piece.font);
                const QStringList lines = wrapped(piece.text, piece.font, w, piece.maxLines, piece.elide);
                placed.shown = lines.join(QLatin1Char('\n'));
                h = metrics.height() * double(lines.size());
                // The baseline of the first line, whatever the number of lines; paint() steps down
                // from it by the font's height. A value of -1 marks a piece without text.
                baseline = metrics.ascent();
                break;
            }
            case RowPiece::Kind::markdown: {
                const AttributedTextPtr text = renderedMarkdown(piece, isDark);
                // Without a rendering or without room, the piece keeps height 0, no baseline and a
                // null text, which paint() checks for.
                if (text && w > 0) {
                    placed.markdown = MarkdownTextLineLimit::fit(text, piece.maxLines, w).text;
                    h = MarkdownTextLayout::fittedSize(placed.markdown, w, true).height();
                    baseline = MarkdownTextLayout::firstBaseline(placed.markdown);
                }
                placed.shown = piece.text;
                break;
            }
            }
            placed.rect = QRectF(px, 0, w, h);
            placed.baseline = baseline;
            g.placed.append(placed);
            boxes[p].height = std::max(boxes[p].height, h);
            px += w + part.spacing;
        }
        // Pieces are centred in their part; its baseline is its first text's.
        for (qsizetype k = first; k < g.placed.size(); ++k) {
            Placed &placed = g.placed[k];
            // Centring waits until the tallest piece is known. In a part 18 high, a piece 14 high
            // moves down by 2, and its baseline goes from 11 to 13.
            const double top = (boxes[p].height - placed.rect.height()) / 2;
            placed.rect.moveTop(top);
            if (placed.baseline >= 0) {
                placed.baseline += top;
                if (boxes[p].baseline < 0)
                    boxes[p].baseline = placed.baseline;
            }
        }
        if (boxes[p].baseline < 0)
            boxes[p].baseline = boxes[p].height * 0.75;
        g.parts.append(QRectF(x, 0, partWidth[p], boxes[p].height));
        x += partWidth[p] + kPartSpacing;
    }

    // Parts aligned on their first baseline.
    double baseline = 0;
    // The lowest baseline is the common one, so parts only ever move down and nothing starts above
    // the content's top. Baselines of 14 and 11 give shifts of 0 and 3.
    for (const PartBox &box : boxes)
        baseline = std::max(baseline, box.baseline);
    for (Placed &placed : g.placed) {
        const double shift = baseline - boxes[placed.part].baseline;
        placed.rect.translate(0, shift);
        if (placed.baseline >= 0)
            placed.baseline += shift;
        // Measured after the shift, since a part 12 high that moved down by 3 ends at 15.
        g.height = std::max(g.height, placed.rect.bottom());
    }
    for (qsizetype p = 0; p < partCount; ++p) {
        g.parts[p].moveTop(baseline - boxes[p].baseline);
        g.height = std::max(g.height, g.parts[p].bottom());
    }
    m_geometry = std::move(g);
    return *m_geometry;
}

void SuggestionRowLayout::paint(QPainter &painter, QPointF origin, double width, bool isDark) const
{
    const Geometry &g = geometry(width, isDark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Placed &placed : g.placed) {
        // A piece squeezed to no width stays in the geometry but draws nothing.
        if (placed.rect.width() <= 0)
            continue;
        const RowPiece &piece = m_parts[placed.part].pieces[placed.piece];
        const QRectF rect = placed.rect.translated(origin);
        switch (piece.kind) {
        case RowPiece::Kind::symbol:
            Symbols::paint(painter, rect, piece.text, inkColor(piece.ink, isDark));
            break;
        case RowPiece::Kind::text: {
            painter.setFont(piece.font);
            const QFontMetricsF metrics(piece.font);
            // Undoes the join made in geometry(), one entry per shown line.
            const QStringList lines = placed.shown.split(QLatin1Char('\n'));
            double y = origin.y() + placed.baseline;
            for (const QString &line : lines) {
                qsizetype dim = std::min(piece.dimPrefix, line.size());
                // The prefix length was counted in the whole text. If the cut falls inside it, the
                // characters after the ellipsis are no longer the prefix, so dimming stops there:
                // with dimPrefix 5, "/a…xy" has only "/a" dimmed.
                const qsizetype ellipsis = line.indexOf(QChar(0x2026));
                if (ellipsis >= 0 && ellipsis < dim)
                    dim = ellipsis;
                double lx = rect.left();
                if (dim > 0) {
                    painter.setPen(inkColor(RowInk::secondary, isDark));
                    painter.drawText(QPointF(lx, y), line.left(dim));
                    lx += metrics.horizontalAdvance(line.left(dim));
                }
                painter.setPen(inkColor(piece.ink, isDark));
                painter.drawText(QPointF(lx, y), line.mid(dim));
                y += metrics.height();
            }
            break;
        }
        case RowPiece::Kind::markdown:
            if (placed.markdown)
                TextLayoutStack(placed.markdown, rect.width()).draw(&painter, rect.topLeft(), {});
            break;
        }
    }
    painter.restore();
}

} // namespace halvery
