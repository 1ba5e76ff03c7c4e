#include "ui/sidebar/SidebarMarkdownLine.h"

#include "ui/markdown/ChatMarkdownInlineWalker.h"
#include "ui/markdown/MarkdownDocument.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QCache>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <memory>

namespace halvery::SidebarMarkdownLine {

namespace {

struct Line
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    // The line shaped and laid out once, at its first paint: a repaint only
    // draws its glyphs.
    std::unique_ptr<QTextLayout> layout;
};

// The first block that holds inline content, searched depth first.
std::optional<MarkdownNode> firstInlineBlock(const MarkdownNode &node)
{
    for (const MarkdownNode &child : node.children()) {
        if (child.kind() == MarkdownNode::Kind::paragraph || child.kind() == MarkdownNode::Kind::heading)
            return child;
        if (auto inner = firstInlineBlock(child))
            return inner;
    }
    return std::nullopt;
}

Line build(const QString &markdown, const QFont &font, const QColor &ink, bool isDark)
{
    ChatMarkdownTheme theme;
    theme.baseFont = font;
    theme.look = ChatMarkdownLook::board;
    theme.codeFamily = AppLook::current().typography().codeFamily;
    theme.colors = isDark ? MarkdownColors::dark() : MarkdownColors::light();
    const MarkdownDocument doc = MarkdownDocument::parse(markdown);
    Line line;
    const std::optional<MarkdownNode> block = firstInlineBlock(doc.root());
    if (!block) {
        line.text = markdown.simplified();
        return line;
    }
    const AttributedText rendered = ChatMarkdownInlineWalker(theme, font, ink).renderChildren(*block);
    line.text = rendered.text();
    for (const AttributedText::Run &run : rendered.runs()) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        if (run.attributes.font)
            range.format.setFont(*run.attributes.font);
        range.format.setForeground(run.attributes.foreground.value_or(ink));
        if (run.attributes.background)
            range.format.setBackground(*run.attributes.background);
        range.format.setFontStrikeOut(run.attributes.strikethrough);
        line.formats.append(range);
    }
    // One line: breaks become spaces.
    for (QChar &c : line.text) {
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

Line &cached(const QString &markdown, const QFont &font, const QColor &ink, bool isDark)
{
    static QCache<QString, Line> cache(1024);
    const QString key
        = markdown + QChar(0x1f) + font.key() + QChar(0x1f) + ink.name(QColor::HexArgb) + (isDark ? u'd' : u'l');
    if (Line *line = cache.object(key))
        return *line;
    auto *line = new Line(build(markdown, font, ink, isDark));
    cache.insert(key, line);
    return *line;
}

} // namespace

void paint(
    QPainter &painter, const QRectF &rect, const QString &markdown, const QFont &font, const QColor &ink, bool isDark)
{
    Line &line = cached(markdown, font, ink, isDark);
    if (!line.layout) {
        line.layout = std::make_unique<QTextLayout>(line.text, font);
        line.layout->setFormats(line.formats);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        line.layout->setTextOption(option);
        line.layout->beginLayout();
        (void)line.layout->createLine();
        line.layout->endLayout();
    }
    QTextLayout &layout = *line.layout;
    const QTextLine textLine = layout.lineCount() > 0 ? layout.lineAt(0) : QTextLine();
    if (!textLine.isValid())
        return;
    const double y = rect.center().y() - textLine.height() / 2;
    painter.save();
    painter.setPen(ink);
    if (textLine.naturalTextWidth() <= rect.width()) {
        painter.setClipRect(rect);
        layout.draw(&painter, QPointF(rect.left(), y));
    } else {
        // Cut at the end with "…".
        const QString ellipsis = QStringLiteral("…");
        const double room = std::max(0.0, rect.width() - QFontMetricsF(font).horizontalAdvance(ellipsis));
        const int cut = textLine.xToCursor(room, QTextLine::CursorOnCharacter);
        const double end = textLine.cursorToX(cut);
        painter.setClipRect(QRectF(rect.left(), rect.top(), std::min(room, end), rect.height()));
        layout.draw(&painter, QPointF(rect.left(), y));
        painter.setClipping(false);
        painter.setFont(font);
        painter.drawText(QRectF(rect.left() + end, rect.top(), rect.width() - end, rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, ellipsis);
    }
    painter.restore();
}

QString text(const QString &markdown, const QFont &font, const QColor &ink, bool isDark)
{
    return cached(markdown, font, ink, isDark).text;
}

} // namespace halvery::SidebarMarkdownLine
