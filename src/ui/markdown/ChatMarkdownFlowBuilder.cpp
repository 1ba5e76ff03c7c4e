#include "ui/markdown/ChatMarkdownFlowBuilder.h"

#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/markdown/ChatMarkdownInlineWalker.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>

namespace halvery {

using K = MarkdownNode::Kind;

static QString withoutFinalNewline(QString text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

static int lastLineStart(const QString &text)
{
    const qsizetype nl = text.lastIndexOf(u'\n');
    return nl < 0 ? 0 : int(nl) + 1;
}

double ChatMarkdownFlowBuilder::lineSpacing() const
{
    const double s = m_theme->baseSize();
    return m_theme->look == ChatMarkdownLook::board ? s * 0.45 : s * 0.2;
}

ParagraphStyle ChatMarkdownFlowBuilder::flowParagraphStyle() const
{
    const double s = m_theme->baseSize();
    ParagraphStyle p;
    p.lineSpacing = lineSpacing();
    p.spacingAfter = m_theme->look == ChatMarkdownLook::board ? s * 0.8 : s * 0.75;
    return p;
}

void ChatMarkdownFlowBuilder::applyParagraphSpacing(AttributedText &text) const
{
    if (text.isEmpty())
        return;
    ParagraphStyle line;
    line.lineSpacing = lineSpacing();
    text.setParagraphStyle(line);
    const int start = lastLineStart(text.text());
    if (start < text.length())
        text.setParagraphStyle(start, text.length() - start, flowParagraphStyle());
}

AttributedText ChatMarkdownFlowBuilder::mono(const QString &text) const
{
    TextAttributes a;
    a.font = m_theme->inlineCodeFont(m_theme->baseFont);
    a.foreground = m_textColor;
    a.paragraph = flowParagraphStyle();
    return AttributedText(text, a);
}

std::optional<AttributedText> ChatMarkdownFlowBuilder::block(const MarkdownNode &node, bool isFirstInFlow) const
{
    switch (node.kind()) {
    case K::paragraph: {
        AttributedText text = ChatMarkdownInlineWalker(*m_theme, m_theme->baseFont, m_textColor).renderChildren(node);
        applyParagraphSpacing(text);
        return text;
    }
    case K::heading:
        return headingText(node, isFirstInFlow);
    case K::list: {
        if (m_nesting >= kMaxNesting)
            return flat(node);
        AttributedText out;
        renderList(out, node, node.isOrderedList(), node.isOrderedList() ? node.listStart() : 1, 0);
        return out;
    }
    case K::blockQuote:
        return m_nesting >= kMaxNesting ? flat(node) : renderQuote(node, 1);
    case K::thematicBreak: {
        TextAttributes a;
        a.font = m_theme->baseFont;
        a.foreground = m_theme->colors.chipBorder;
        a.paragraph = flowParagraphStyle();
        return AttributedText(QString(14, QChar(0x2500)), a);
    }
    case K::htmlBlock:
        return mono(node.literal());
    case K::codeBlock:
        return mono(withoutFinalNewline(node.literal()));
    case K::table:
        return mono(node.commonMark());
    default: {
        AttributedText text = ChatMarkdownInlineWalker(*m_theme, m_theme->baseFont, m_textColor).renderChildren(node);
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    }
}

AttributedText ChatMarkdownFlowBuilder::headingText(const MarkdownNode &node, bool isFirstInFlow) const
{
    const int level = node.headingLevel();
    AttributedText text
        = ChatMarkdownInlineWalker(*m_theme, m_theme->headingFont(level), m_textColor).renderChildren(node);
    ParagraphStyle p;
    p.lineSpacing = lineSpacing();
    p.spacingBefore = isFirstInFlow ? 0.0 : m_theme->headingSpacingBefore(level);
    p.spacingAfter = m_theme->headingSpacingAfter(level);
    text.setParagraphStyle(p);
    return text;
}

AttributedText ChatMarkdownFlowBuilder::flat(const MarkdownNode &node) const
{
    TextAttributes a;
    a.font = m_theme->baseFont;
    a.foreground = m_textColor;
    a.paragraph = flowParagraphStyle();
    return AttributedText(node.plainText(), a);
}

AttributedText ChatMarkdownFlowBuilder::renderQuote(const MarkdownNode &node, int depth) const
{
    ChatMarkdownFlowBuilder secondary(*m_theme, m_theme->colors.secondaryLabel);
    secondary.m_nesting = m_nesting + 1;
    AttributedText result;
    bool first = true;
    for (const MarkdownNode &child : node.children()) {
        std::optional<AttributedText> rendered;
        if (child.kind() == K::blockQuote)
            rendered
                = secondary.m_nesting >= kMaxNesting ? secondary.flat(child) : secondary.renderQuote(child, depth + 1);
        else
            rendered = secondary.block(child, first);
        if (!rendered || rendered->isEmpty())
            continue;
        if (!first)
            result.append(QStringLiteral("\n"));
        result.append(*rendered);
        first = false;
    }
    result.modify(0, result.length(), [depth](TextAttributes &a) {
        if (a.quoteDepth == 0)
            a.quoteDepth = depth;
    });
    indent(result, 12, flowParagraphStyle());
    return result;
}

void ChatMarkdownFlowBuilder::indent(AttributedText &text, double amount, const ParagraphStyle &fallback)
{
    text.modify(0, text.length(), [&](TextAttributes &a) {
        ParagraphStyle p = a.paragraph.value_or(fallback);
        p.firstLineHeadIndent += amount;
        p.headIndent += amount;
        for (double &tab : p.tabStops)
            tab += amount;
        p.spacingBefore = 0;
        a.paragraph = p;
    });
}

ParagraphStyle ChatMarkdownFlowBuilder::listItemStyle(double firstLineIndent, double markerColumn) const
{
    const double t = m_theme->look == ChatMarkdownLook::board ? 0.8 : 0.75;
    ParagraphStyle p;
    p.lineSpacing = lineSpacing();
    p.spacingAfter = m_theme->listItemSpacing();
    p.firstLineHeadIndent = firstLineIndent;
    p.headIndent = markerColumn;
    p.tabStops = { markerColumn };
    p.defaultTabInterval = std::max(markerColumn, m_theme->baseSize() * t);
    return p;
}

void ChatMarkdownFlowBuilder::renderList(
    AttributedText &out, const MarkdownNode &list, bool ordered, int startIndex, int depth) const
{
    QList<MarkdownNode> items;
    for (const MarkdownNode &child : list.children())
        if (child.kind() == K::item)
            items << child;
    TextAttributes markerAttributes;
    markerAttributes.font = m_theme->baseFont;
    markerAttributes.foreground = m_textColor;
    // Markers repeat from list to list: their widths are measured once per
    // font and thread.
    thread_local QFont measuredFont;
    thread_local QHash<QString, double> markerWidths;
    if (markerWidths.isEmpty() || !(measuredFont == m_theme->baseFont)) {
        measuredFont = m_theme->baseFont;
        markerWidths.clear();
    }
    const auto widthOf = [&](const QString &marker) {
        auto it = markerWidths.constFind(marker);
        if (it == markerWidths.cend()) {
            if (markerWidths.size() > 1024)
                markerWidths.clear();
            it = markerWidths.insert(marker, QFontMetricsF(m_theme->baseFont).horizontalAdvance(marker));
        }
        return *it;
    };
    QList<AttributedText> markers;
    double widest = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString marker;
        if (items[i].isTaskItem())
            marker = items[i].isTaskChecked() ? QString(QChar(0x2611)) : QString(QChar(0x2610));
        else if (ordered)
            marker = QString::number(qint64(startIndex) + i) + u'.';
        else
            marker = depth % 2 == 0 ? QString(QChar(0x2022)) : QString(QChar(0x25E6));
        widest = std::max(widest, widthOf(marker));
        markers << AttributedText(marker, markerAttributes);
    }
    const double s = m_theme->baseSize();
    const double t = m_theme->look == ChatMarkdownLook::board ? 0.8 : 0.75;
    const double firstLineIndent = s * t * depth;
    const double markerColumn = firstLineIndent + widest + 0.4 * t * s;
    const ParagraphStyle style = listItemStyle(firstLineIndent, markerColumn);
    ChatMarkdownFlowBuilder inner = *this;
    inner.m_nesting = m_nesting + 1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(QStringLiteral("\n"));
        inner.renderListItem(out, items[i], markers[i], style, depth);
    }
}

void ChatMarkdownFlowBuilder::renderListItem(AttributedText &out, const MarkdownNode &item,
    const AttributedText &marker, const ParagraphStyle &style, int depth) const
{
    const int start = out.length();
    out.append(marker);
    TextAttributes tab;
    tab.font = m_theme->baseFont;
    out.append(QStringLiteral("\t"), tab);
    out.setParagraphStyle(start, out.length() - start, style);

    const ChatMarkdownInlineWalker walker(*m_theme, m_theme->baseFont, m_textColor);
    AttributedText body;
    QList<MarkdownNode> nested;
    for (const MarkdownNode &child : item.children()) {
        AttributedText rendered;
        switch (child.kind()) {
        case K::list:
            if (m_nesting < kMaxNesting) {
                nested << child;
                continue;
            }
            rendered = flat(child);
            break;
        case K::paragraph:
            rendered = walker.renderChildren(child);
            break;
        case K::codeBlock: {
            TextAttributes a;
            a.font = m_theme->inlineCodeFont(m_theme->baseFont);
            a.foreground = m_textColor;
            rendered = AttributedText(withoutFinalNewline(child.literal()), a);
            break;
        }
        default:
            rendered = walker.renderChildren(child);
            break;
        }
        if (rendered.isEmpty())
            continue;
        if (!body.isEmpty())
            body.append(QStringLiteral("\n"));
        body.append(rendered);
    }
    if (!body.isEmpty()) {
        body.setParagraphStyle(style);
        out.append(body);
    }
    // Nested lists follow all of the item's own text.
    for (const MarkdownNode &list : std::as_const(nested)) {
        out.append(QStringLiteral("\n"));
        renderList(out, list, list.isOrderedList(), list.isOrderedList() ? list.listStart() : 1, depth + 1);
    }
}

ChatMarkdownTable ChatMarkdownFlowBuilder::table(const MarkdownNode &node) const
{
    ChatMarkdownTable out;
    for (MarkdownNode::TableAlignment a : node.tableAlignments()) {
        switch (a) {
        case MarkdownNode::TableAlignment::center:
            out.alignments << ChatMarkdownTable::Alignment::center;
            break;
        case MarkdownNode::TableAlignment::right:
            out.alignments << ChatMarkdownTable::Alignment::trailing;
            break;
        default:
            out.alignments << ChatMarkdownTable::Alignment::leading;
            break;
        }
    }
    const double s = m_theme->baseSize();
    QFont headerFont;
    if (m_theme->look == ChatMarkdownLook::board)
        headerFont = m_theme->strongFontAt(s, m_theme->baseFont);
    else
        headerFont = ChatMarkdownTheme::bold(m_theme->baseFont);
    const QColor color = m_theme->textColor();
    const ChatMarkdownInlineWalker headerWalker(*m_theme, headerFont, color);
    const ChatMarkdownInlineWalker cellWalker(*m_theme, m_theme->baseFont, color);
    for (const MarkdownNode &row : node.children()) {
        if (row.kind() != K::tableRow)
            continue;
        const bool header = row.isTableHeaderRow();
        QList<AttributedTextPtr> cells;
        for (const MarkdownNode &cell : row.children())
            cells << makeShared(header ? headerWalker.renderChildren(cell) : cellWalker.renderChildren(cell));
        if (header)
            out.header = cells;
        else
            out.rows << cells;
    }
    return out;
}

AttributedText ChatMarkdownFlowBuilder::highlighted(
    const QString &code, const std::optional<QString> &language, const ChatMarkdownTheme &theme)
{
    const auto lang = SyntaxHighlighter::language(language);
    const SyntaxHighlighter::Highlighted colored = SyntaxHighlighter::highlight(code, lang);
    ParagraphStyle style;
    style.lineSpacing = theme.codeLineSpacing();
    style.clips = true;
    const QFont font = ChatMarkdownTheme::codeFont(theme.codeFamily, 0.9 * theme.baseSize(), QFont::Normal);
    TextAttributes plain;
    plain.font = font;
    plain.foreground = theme.textColor();
    plain.paragraph = style;
    AttributedText out;
    int cursor = 0;
    for (const SyntaxHighlighter::Span &span : colored.spans) {
        if (span.start > cursor)
            out.append(code.mid(cursor, span.start - cursor), plain);
        TextAttributes a = plain;
        if (span.foreground)
            a.foreground = *span.foreground;
        if (span.background)
            a.background = *span.background;
        out.append(code.mid(span.start, span.length), a);
        cursor = span.start + span.length;
    }
    if (cursor < code.size())
        out.append(code.mid(cursor), plain);
    return out;
}

// ---- block walker

QList<ChatMarkdownSegment> ChatMarkdownBlockWalker::walk(const MarkdownNode &document)
{
    const ChatMarkdownFlowBuilder builder(m_theme, m_theme.textColor());
    for (const MarkdownNode &child : document.children()) {
        switch (child.kind()) {
        case K::codeBlock:
            flushFlow();
            appendCode(child);
            break;
        case K::table:
            flushFlow();
            m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Table { builder.table(child) }, 0 };
            break;
        case K::thematicBreak:
            flushFlow();
            m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Rule {}, 0 };
            break;
        default: {
            std::optional<AttributedText> text = builder.block(child, m_flow.isEmpty());
            if (!text)
                break;
            if (!m_flow.isEmpty()) {
                TextAttributes mark;
                mark.copyParagraphBreak = true;
                m_flow.append(QStringLiteral("\n"), mark);
            }
            m_flow.append(*text);
            break;
        }
        }
    }
    flushFlow();
    return m_segments;
}

void ChatMarkdownBlockWalker::flushFlow()
{
    if (m_flow.isEmpty())
        return;
    if (m_theme.look == ChatMarkdownLook::board)
        removeSpacingAfterLastParagraph();
    m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Text { makeShared(std::move(m_flow)) }, 0 };
    m_flow = AttributedText();
}

void ChatMarkdownBlockWalker::removeSpacingAfterLastParagraph()
{
    const int start = lastLineStart(m_flow.text());
    if (m_flow.text().endsWith(u'\n'))
        return;
    ParagraphStyle p = m_flow.attributesAt(m_flow.length() - 1).paragraph.value_or(ParagraphStyle {});
    p.spacingAfter = 0;
    m_flow.setParagraphStyle(start, m_flow.length() - start, p);
}

void ChatMarkdownBlockWalker::appendCode(const MarkdownNode &node)
{
    const QString code = withoutFinalNewline(node.literal());
    std::optional<QString> language;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList words = node.fenceInfo().split(kSpaces, Qt::SkipEmptyParts);
    if (!words.isEmpty())
        language = words.first();
    ChatMarkdownCodeBlock block { m_codeBlockCount, language, code,
        makeShared(ChatMarkdownFlowBuilder::highlighted(code, language, m_theme)) };
    m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Code { std::move(block) }, 0 };
    m_codeBlockCount += 1;
}

} // namespace halvery
