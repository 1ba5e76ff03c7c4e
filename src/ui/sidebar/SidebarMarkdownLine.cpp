#include "ui/sidebar/SidebarMarkdownLine.h"

#include "ui/markdown/ChatMarkdownInlineWalker.h"
#include "ui/markdown/MarkdownDocument.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QCache>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace halvery::SidebarMarkdownLine {

namespace {

struct Line
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    // Right-to-left text anywhere in the line: what shows at its start then
    // depends on the whole line, which is laid out whole.
    bool bidirectional = false;
    // The line shaped and laid out at its first paint, as far as a row of
    // that width shows it: a repaint only draws its glyphs.
    std::unique_ptr<QTextLayout> layout;
    qsizetype laidOut = 0; // characters in the layout
};

bool hasRightToLeft(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The characters a row of this width can show at most: no face at the
// caption's size draws a character narrower than two pixels, except the ones
// that draw nothing (a line of those is laid out whole when its start fits).
qsizetype shownAtMost(double width)
{
    return std::max<qsizetype>(64, qsizetype(std::ceil(std::max(0.0, width) / 2.0)) + 16);
}

void layOut(Line &line, const QFont &font, qsizetype length)
{
    // Not inside a character: the rest of a pair of surrogates, and the
    // marks on the last character, go with it.
    while (length < line.text.size()
        && (line.text.at(length).isLowSurrogate() || line.text.at(length).isMark()
            || line.text.at(length) == QChar(0x200D)))
        ++length;
    const bool whole = length >= line.text.size();
    line.layout = std::make_unique<QTextLayout>(whole ? line.text : line.text.left(length), font);
    QList<QTextLayout::FormatRange> formats;
    for (QTextLayout::FormatRange range : line.formats) {
        if (!whole) {
            if (range.start >= length)
                continue;
            range.length = std::min<int>(range.length, int(length) - range.start);
        }
        formats.append(range);
    }
    line.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    line.layout->setTextOption(option);
    line.layout->beginLayout();
    (void)line.layout->createLine();
    line.layout->endLayout();
    line.laidOut = whole ? line.text.size() : length;
}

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
    line->bidirectional = hasRightToLeft(line->text);
    cache.insert(key, line);
    return *line;
}

} // namespace

void paint(
    QPainter &painter, const QRectF &rect, const QString &markdown, const QFont &font, const QColor &ink, bool isDark)
{
    Line &line = cached(markdown, font, ink, isDark);
    // A long line (a reply's whole first paragraph) is shaped only as far as
    // the row shows it, and further when a wider row shows more.
    const qsizetype wanted
        = line.bidirectional ? line.text.size() : std::min(line.text.size(), shownAtMost(rect.width()));
    if (!line.layout || line.laidOut < wanted)
        layOut(line, font, wanted);
    const auto firstLine = [&line] { return line.layout->lineCount() > 0 ? line.layout->lineAt(0) : QTextLine(); };
    QTextLine textLine = firstLine();
    if (textLine.isValid() && textLine.naturalTextWidth() <= rect.width() && line.laidOut < line.text.size()) {
        // Its start fits, so the rest may show too (characters that draw
        // nothing): the whole line.
        layOut(line, font, line.text.size());
        textLine = firstLine();
    }
    if (!textLine.isValid())
        return;
    QTextLayout &layout = *line.layout;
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
