/*
 * Lays out a Markdown answer inside a board block: the shared cache renders the text into
 * segments, and each is stacked below the last as flowed text, a filled code box, a table in plain
 * text or a rule. Texts go through one helper that records a paint step, the shown text and a hit
 * area for links in the block's painted layout. The helper returns the height it used, which moves
 * the next segment down.
 */
#include "ui/board/cards/AnswerMarkdown.h"

#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/flow/BoardFlowView.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <memory>

namespace halvery::AnswerMarkdown {

namespace {

// Takes colours, link ink and code family from the board's flow style, but the font and tone from
// the caller; the strong font keeps the caller's point size.
ChatMarkdownTheme theme(const BoardBlockPaint &paint, const QFont &font, MarkdownTextTone tone)
{
    const BoardFlowStyle style = BoardFlowView::style(paint.env);
    ChatMarkdownTheme out;
    out.baseFont = font;
    out.look = ChatMarkdownLook::board;
    out.tone = tone;
    out.strongBaseFont = ChatMarkdownTheme::semibold(font, ChatMarkdownTheme::pointSize(font));
    out.linkColorOverride = style.linkColor;
    out.codeFamily = style.codeFamily;
    out.colors = style.colors;
    return out;
}

AttributedTextPtr plain(const QString &text, const QFont &font, const QColor &color)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foreground = color;
    return makeShared(AttributedText(text, attributes));
}

// One flowed text at `origin`: drawn with its quote bars, its links clickable.
double text(BoardBlockPaint &paint, QPointF origin, double width, const AttributedTextPtr &attributed,
    const MarkdownColors &colors)
{
    // A missing or empty text records nothing and takes no height; the spacing between segments is
    // still added by the caller.
    if (!attributed || attributed->isEmpty())
        return 0;
    // Shared by the paint step and the hit area, so the laid out text lives as long as either of
    // them does.
    auto stack = std::make_shared<TextLayoutStack>(attributed, width);
    const double height = std::ceil(stack->lastLineBottom());
    paint.layout.paintStep([stack, origin, bar = colors.chipBorder](QPainter &painter) {
        stack->draw(&painter, origin, {});
        const QList<QRectF> bars = MarkdownTextLayout::quoteBarRects(*stack);
        if (bars.isEmpty())
            return;
        // Saved and restored so that antialiasing does not carry over into the steps painted after
        // this one.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF &rect : bars) {
            QPainterPath path;
            // The bars are in the text's own coordinates and are moved to where it is drawn. Half
            // the width as radius rounds the ends fully: 1.5 for a bar 3 wide.
            path.addRoundedRect(rect.translated(origin), rect.width() / 2, rect.width() / 2);
            painter.fillPath(path, bar);
        }
        painter.restore();
    });
    paint.layout.shows(attributed->text());
    paint.layout.hitArea(QRectF(origin, QSizeF(width, height)), [stack, origin, attributed](QPointF point) {
        BoardElementHit hit;
        const QPointF local = point - origin;
        // An index alone is not enough: the point must lie on the glyph itself, so blank space
        // beside a link is not clickable. The empty hit returned then passes on to whatever lies
        // below.
        const std::optional<int> at = stack->characterIndex(local);
        if (!at || !stack->glyphContains(local, *at))
            return hit;
        if (const std::optional<QUrl> link = attributed->attributesAt(*at).link) {
            hit.link = link;
            hit.linkWritten = attributed->attributesAt(*at).linkWritten;
            // The help shows a local file as its path and other links as a readable address.
            hit.help = link->isLocalFile() ? link->toLocalFile() : link->toDisplayString();
            hit.cursor = Qt::PointingHandCursor;
        }
        return hit;
    });
    return height;
}

} // namespace

double layOut(BoardBlockPaint &paint, QPointF origin, double width, const QString &markdown, const QFont &font,
    MarkdownTextTone tone)
{
    // Whole points, and at least 1: 300.7 becomes 300, and 0.4 becomes 1.
    width = std::max(1.0, std::floor(width));
    const ChatMarkdownTheme look = theme(paint, font, tone);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(markdown, look);
    double y = origin.y();
    bool first = true;
    for (const ChatMarkdownSegment &segment : rendering.segments) {
        if (!first)
            y += kBlockSpacing;
        first = false;
        if (const auto *flowed = segment.text()) {
            y += text(paint, QPointF(origin.x(), y), width, flowed->text, look.colors);
        } else if (const auto *code = segment.code()) {
            // Code without highlighting falls back to one plain ink in the code font at 0.9 of the
            // text size, so 11.7 beside text of 13.
            const AttributedTextPtr shown = code->block.highlighted
                ? code->block.highlighted
                : plain(code->block.code,
                      ChatMarkdownTheme::codeFont(look.codeFamily, 0.9 * ChatMarkdownTheme::pointSize(font), QFont::Normal),
                      look.textColor());
            // The fill needs the height of the code, so it is inserted here afterwards and paints
            // beneath it. Empty code still gets a box two insets high.
            const std::size_t mark = paint.layout.mark();
            const double h = text(paint, QPointF(origin.x() + kCodeInset, y + kCodeInset),
                std::max(1.0, width - 2 * kCodeInset), shown, look.colors);
            const QRectF box(origin.x(), y, width, h + 2 * kCodeInset);
            paint.layout.insertStep(mark, [box, fill = look.colors.codeFill](QPainter &painter) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(box, 6, 6);
                painter.fillPath(path, fill);
                painter.restore();
            });
            y = box.bottom();
        } else if (const auto *table = segment.table()) {
            // A table is flowed as plain text in the answer's own font, without cells or grid
            // lines.
            y += text(paint, QPointF(origin.x(), y), width,
                plain(table->table.plainText(), font, look.textColor()), look.colors);
        } else {
            const QRectF rule(origin.x(), y + 4, width, 1);
            paint.layout.paintStep(
                [rule, ink = look.colors.separator](QPainter &painter) { painter.fillRect(rule, ink); });
            y += 9;
        }
    }
    return y - origin.y();
}

} // namespace halvery::AnswerMarkdown
