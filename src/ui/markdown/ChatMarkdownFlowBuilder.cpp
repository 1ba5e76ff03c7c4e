/*
 * Turns a Markdown tree into segments. The block walker gives top-level code blocks, tables and
 * rules segments of their own and gathers the other blocks into one flow of attributed text,
 * closed before each such segment and at the end. The flow builder writes blocks through a sink,
 * leaves inline content to ChatMarkdownInlineWalker and recurses for quotes and lists. m_nesting
 * counts both kinds together; at kMaxNesting their content is written as plain text. Breaks
 * between blocks are placed first and taken back if the block shows nothing.
 */
#include "ui/markdown/ChatMarkdownFlowBuilder.h"

#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/markdown/ChatMarkdownInlineWalker.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QVarLengthArray>
#include <QtGui/QFontMetricsF>

namespace halvery {

using K = MarkdownNode::Kind;

// Removes one newline at most: "a\n\n" becomes "a\n", so a blank line that ends the code survives.
static QString withoutFinalNewline(QString text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Where the last line of the text from `start` on begins.
static int lastLineStart(const QString &text, int start = 0)
{
    // A newline before `start` does not count: in "a\nb" with start 2 the newline is at 1, so 2 is
    // returned. Without any newline lastIndexOf gives -1, which also leads to `start`.
    const qsizetype nl = text.lastIndexOf(u'\n');
    return nl < start ? start : int(nl) + 1;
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

void ChatMarkdownFlowBuilder::appendParagraph(MarkdownTextSink &out, const MarkdownNode &node) const
{
    // Written with the paragraph's spacing after it; the lines before its
    // last one (soft or hard breaks) then keep only the line spacing.
    const int start = out.length();
    ChatMarkdownInlineWalker(*m_theme, m_theme->baseFont, m_textColor)
        .withParagraph(flowParagraphStyle())
        .renderChildrenInto(out, node);
    const AttributedText &written = out.text();
    if (written.length() <= start)
        return;
    // For "a\nb" written at 0 the last line starts at 2: "a" and its newline get the plain line
    // style, "b" keeps the paragraph's spacing.
    const int last = lastLineStart(written.text(), start);
    if (last > start) {
        ParagraphStyle line;
        line.lineSpacing = lineSpacing();
        out.setParagraphStyle(start, last - start, line);
    }
}

void ChatMarkdownFlowBuilder::appendMono(MarkdownTextSink &out, const QString &text) const
{
    TextAttributes a;
    a.font = m_theme->inlineCodeFont(m_theme->baseFont);
    a.foreground = m_textColor;
    a.paragraph = flowParagraphStyle();
    out.append(text, a);
}

// The result tells the caller whether to keep the break it placed before the block. The default
// case finds it by comparing the sink's length; the kinds named here answer true.
bool ChatMarkdownFlowBuilder::appendBlock(MarkdownTextSink &out, const MarkdownNode &node, bool isFirstInFlow) const
{
    switch (node.kind()) {
    case K::paragraph:
        appendParagraph(out, node);
        return true;
    case K::heading:
        appendHeading(out, node, isFirstInFlow);
        return true;
    case K::list: {
        // Past the limit the list is written as flat text, which ends the recursion between lists
        // and quotes.
        if (m_nesting >= kMaxNesting) {
            appendFlat(out, node);
            return true;
        }
        const int start = out.length();
        renderList(out, node, node.isOrderedList(), node.isOrderedList() ? node.listStart() : 1, 0);
        // Items sit close together, but the list as a block keeps a paragraph's
        // distance from what follows it.
        const AttributedText &written = out.text();
        if (written.length() > start) {
            const int lastLine = std::max(start, int(written.text().lastIndexOf(u'\n')) + 1);
            // The style of the last character is taken over whole, so the line keeps its indents
            // and tab stops. The maximum never narrows a spacing that is already larger.
            ParagraphStyle last = written.attributesAt(written.length() - 1).paragraph.value_or(ParagraphStyle {});
            last.spacingAfter = std::max(last.spacingAfter, flowParagraphStyle().spacingAfter);
            out.setParagraphStyle(lastLine, written.length() - lastLine, last);
        }
        return true;
    }
    case K::blockQuote:
        if (m_nesting >= kMaxNesting)
            appendFlat(out, node);
        else
            appendQuote(out, node, 1);
        return true;
    // walk() handles top-level rules, code blocks and tables itself, so its blocks reach these
    // cases from inside a quote. A flow holds only text there: a rule becomes 14 line characters,
    // a table its Markdown source.
    case K::thematicBreak: {
        TextAttributes a;
        a.font = m_theme->baseFont;
        a.foreground = m_theme->colors.chipBorder;
        a.paragraph = flowParagraphStyle();
        out.append(QString(14, QChar(0x2500)), a);
        return true;
    }
    case K::htmlBlock:
        appendMono(out, node.literal());
        return true;
    case K::codeBlock:
        appendMono(out, withoutFinalNewline(node.literal()));
        return true;
    case K::table:
        appendMono(out, node.commonMark());
        return true;
    default: {
        const int start = out.length();
        ChatMarkdownInlineWalker(*m_theme, m_theme->baseFont, m_textColor).renderChildrenInto(out, node);
        return out.length() > start;
    }
    }
}

void ChatMarkdownFlowBuilder::appendHeading(MarkdownTextSink &out, const MarkdownNode &node, bool isFirstInFlow) const
{
    const int level = node.headingLevel();
    ParagraphStyle p;
    p.lineSpacing = lineSpacing();
    // The flag is counted per flow, not per document: a heading right after a code block also
    // opens a flow and gets no space above it.
    p.spacingBefore = isFirstInFlow ? 0.0 : m_theme->headingSpacingBefore(level);
    p.spacingAfter = m_theme->headingSpacingAfter(level);
    ChatMarkdownInlineWalker(*m_theme, m_theme->headingFont(level), m_textColor)
        .withParagraph(p)
        .renderChildrenInto(out, node);
}

void ChatMarkdownFlowBuilder::appendFlat(MarkdownTextSink &out, const MarkdownNode &node) const
{
    TextAttributes a;
    a.font = m_theme->baseFont;
    a.foreground = m_textColor;
    a.paragraph = flowParagraphStyle();
    out.append(node.plainText(), a);
}

void ChatMarkdownFlowBuilder::appendQuote(MarkdownTextSink &out, const MarkdownNode &node, int depth) const
{
    ChatMarkdownFlowBuilder secondary(*m_theme, m_theme->colors.secondaryLabel);
    // The quote counts as one level for all it holds, including lists, whose own levels are added
    // to it.
    secondary.m_nesting = m_nesting + 1;
    const int start = out.length();
    bool first = true;
    for (MarkdownNode child = node.firstChild(); !child.isNull(); child = child.next()) {
        // The line break before a child waits: a child that shows nothing takes it back.
        const qsizetype separator = first ? -1 : out.separate(QStringLiteral("\n"));
        const int childStart = out.length();
        bool shown = true;
        if (child.kind() != K::blockQuote)
            shown = secondary.appendBlock(out, child, first);
        else if (secondary.m_nesting >= kMaxNesting)
            secondary.appendFlat(out, child);
        else
            secondary.appendQuote(out, child, depth + 1);
        // `first` stays true until a child shows something, so leading empty children leave no
        // break and the first visible one starts the quote.
        if (!shown || out.length() == childStart) {
            if (separator >= 0)
                out.takeBack(separator);
            continue;
        }
        first = false;
    }
    // Quotes inside this one have already marked their text, so only text still at 0 takes this
    // depth: in a quote within a quote the inner text stays at 2 and the outer text gets 1.
    out.modify(start, [depth](TextAttributes &a) {
        if (a.quoteDepth == 0)
            a.quoteDepth = depth;
    });
    // Each enclosing quote indents the whole range again, so text two quotes deep ends up 24
    // further in.
    indent(out, start, 12, flowParagraphStyle());
}

// Shifts the first line, the wrapped lines and the tab stops by the same amount, so list text
// stays in line with its tab: a head indent and a stop at 20 both become 32 for an amount of 12.
// Characters without a paragraph style, such as plain line breaks, start from the fallback. Space
// before is dropped, including that of a heading.
void ChatMarkdownFlowBuilder::indent(MarkdownTextSink &text, int start, double amount, const ParagraphStyle &fallback)
{
    text.modify(start, [&](TextAttributes &a) {
        ParagraphStyle p = a.paragraph.value_or(fallback);
        p.firstLineHeadIndent += amount;
        p.headIndent += amount;
        for (double &tab : p.tabStops)
            tab += amount;
        p.spacingBefore = 0;
        a.paragraph = std::move(p);
    });
}

ParagraphStyle ChatMarkdownFlowBuilder::listItemStyle(double firstLineIndent, double markerColumn) const
{
    const double t = m_theme->look == ChatMarkdownLook::board ? 0.8 : 0.75;
    ParagraphStyle p;
    p.lineSpacing = lineSpacing();
    p.spacingAfter = m_theme->listItemSpacing();
    p.firstLineHeadIndent = firstLineIndent;
    // The head indent and the only tab stop share one column, so the text after the marker's tab
    // and its wrapped lines begin at the same place.
    p.headIndent = markerColumn;
    p.tabStops = { markerColumn };
    p.defaultTabInterval = std::max(markerColumn, m_theme->baseSize() * t);
    return p;
}

// Works in two passes: the first makes and measures every marker, the second writes the items. The
// style needs the widest marker before anything is written, so that "9." and "10." share one text
// column.
void ChatMarkdownFlowBuilder::renderList(
    MarkdownTextSink &out, const MarkdownNode &list, bool ordered, int startIndex, int depth) const
{
    QVarLengthArray<MarkdownNode, 16> items;
    for (MarkdownNode child = list.firstChild(); !child.isNull(); child = child.next())
        if (child.kind() == K::item)
            items.append(child);
    TextAttributes markerAttributes;
    markerAttributes.font = m_theme->baseFont;
    markerAttributes.foreground = m_textColor;
    // Markers repeat from list to list: their widths are measured once per
    // font and thread.
    thread_local QFont measuredFont;
    // Being per thread, the widths need no lock when texts are rendered on several threads. They
    // hold for measuredFont only and are dropped when the base font differs.
    thread_local QHash<QString, double> markerWidths;
    if (markerWidths.isEmpty() || !(measuredFont == m_theme->baseFont)) {
        measuredFont = m_theme->baseFont;
        markerWidths.clear();
    }
    const auto widthOf = [&](const QString &marker) {
        auto it = markerWidths.constFind(marker);
        if (it == markerWidths.cend()) {
            // Long ordered lists bring a new marker with each number, so the store is emptied once
            // it has grown past 1024. That invalidates `it`, which the insert below sets again.
            if (markerWidths.size() > 1024)
                markerWidths.clear();
            it = markerWidths.insert(marker, QFontMetricsF(m_theme->baseFont).horizontalAdvance(marker));
        }
        return *it;
    };
    QVarLengthArray<QString, 16> markers;
    double widest = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString marker;
        // A box wins over a number, but the item still uses its number up: a task item between two
        // others in an ordered list gives "1.", the box, "3.". The number is added in 64 bits, so
        // a start close to the int limit does not overflow.
        if (items[i].isTaskItem())
            marker = items[i].isTaskChecked() ? QString(QChar(0x2611)) : QString(QChar(0x2610));
        else if (ordered)
            marker = QString::number(qint64(startIndex) + i) + u'.';
        else
            marker = depth % 2 == 0 ? QString(QChar(0x2022)) : QString(QChar(0x25E6));
        widest = std::max(widest, widthOf(marker));
        markers.append(std::move(marker));
    }
    const double s = m_theme->baseSize();
    const double t = m_theme->look == ChatMarkdownLook::board ? 0.8 : 0.75;
    const double firstLineIndent = s * t * depth;
    // For a base size of 10, a factor of 0.75, depth 1 and a widest marker of 6, the marker starts
    // at 7.5 and the text at 7.5 + 6 + 3 = 16.5.
    const double markerColumn = firstLineIndent + widest + 0.4 * t * s;
    const ParagraphStyle style = listItemStyle(firstLineIndent, markerColumn);
    markerAttributes.paragraph = style;
    ChatMarkdownFlowBuilder inner = *this;
    // The copy carries the raised nesting into the items. `depth` is separate: it counts lists
    // only and sets the indent and the bullet, while m_nesting also counts quotes.
    inner.m_nesting = m_nesting + 1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(QStringLiteral("\n"), {});
        inner.renderListItem(out, items[i], markers[i], markerAttributes, style, depth);
    }
}

void ChatMarkdownFlowBuilder::renderListItem(MarkdownTextSink &out, const MarkdownNode &item, const QString &marker,
    const TextAttributes &markerAttributes, const ParagraphStyle &style, int depth) const
{
    // The item's marker and own text are written in the item's paragraph style.
    out.append(marker, markerAttributes);
    TextAttributes tab;
    tab.font = m_theme->baseFont;
    tab.paragraph = style;
    out.append(QStringLiteral("\t"), tab);

    const ChatMarkdownInlineWalker walker
        = ChatMarkdownInlineWalker(*m_theme, m_theme->baseFont, m_textColor).withParagraph(style);
    TextAttributes lineBreak;
    lineBreak.paragraph = style;
    const int bodyStart = out.length();
    QVarLengthArray<MarkdownNode, 4> nested;
    for (MarkdownNode child = item.firstChild(); !child.isNull(); child = child.next()) {
        if (child.kind() == K::list && m_nesting < kMaxNesting) {
            // Held back until the item's own text is done, so a paragraph that follows a nested
            // list in the source is shown before it. At the nesting limit the list is not held
            // back but written in place as plain text.
            nested.append(child);
            continue;
        }
        // The line break before a child waits: a child that shows nothing takes it back.
        const qsizetype separator = out.length() > bodyStart ? out.separate(QStringLiteral("\n"), lineBreak) : -1;
        const int childStart = out.length();
        switch (child.kind()) {
        case K::list: {
            TextAttributes a;
            a.font = m_theme->baseFont;
            a.foreground = m_textColor;
            a.paragraph = style;
            out.append(child.plainText(), a);
            break;
        }
        case K::codeBlock: {
            TextAttributes a;
            a.font = m_theme->inlineCodeFont(m_theme->baseFont);
            a.foreground = m_textColor;
            a.paragraph = style;
            out.append(withoutFinalNewline(child.literal()), a);
            break;
        }
        default:
            walker.renderChildrenInto(out, child);
            break;
        }
        if (out.length() == childStart && separator >= 0)
            out.takeBack(separator);
    }
    // Nested lists follow all of the item's own text.
    for (const MarkdownNode &list : std::as_const(nested)) {
        out.append(QStringLiteral("\n"), {});
        // m_nesting was already raised by the renderList() that made this builder; only the depth
        // has to grow here.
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
            // Every alignment other than center and right ends up leading.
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
    // Each walker starts from its own font, so inline formatting in a header cell builds on the
    // header font and not on the base font.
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
    // Walks the spans with a cursor and fills the gaps with plain text: for "int x" with one span
    // over "int", the span is written coloured and " x" follows plain. This relies on spans sorted
    // by start that do not overlap; the pieces then join to exactly `code`, and offsets into it
    // stay valid.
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
    MarkdownTextSink flow(m_flow);
    TextAttributes breakMark;
    breakMark.copyParagraphBreak = true;
    for (MarkdownNode child = document.firstChild(); !child.isNull(); child = child.next()) {
        switch (child.kind()) {
        case K::codeBlock:
            // The flow gathered so far has to become a segment first, or the text above the code
            // would land below it.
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
            // The paragraph break before a block waits: a block that shows nothing takes it back.
            const bool first = m_flow.isEmpty();
            const qsizetype separator = first ? -1 : flow.separate(QStringLiteral("\n"), breakMark);
            if (builder.appendBlock(flow, child, first))
                flow.write();
            else if (separator >= 0)
                flow.takeBack(separator);
            break;
        }
        }
    }
    flushFlow();
    // The segments and the code block count are not cleared here, so a walker serves one document;
    // ChatMarkdownCache::render() makes a new one for each walk.
    return m_segments;
}

void ChatMarkdownBlockWalker::flushFlow()
{
    if (m_flow.isEmpty())
        return;
    // On a board the last paragraph gives up its own spacing, which would otherwise add to the
    // distance the column puts between segments.
    if (m_theme.look == ChatMarkdownLook::board)
        removeSpacingAfterLastParagraph();
    m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Text { makeShared(std::move(m_flow)) }, 0 };
    // A moved-from object has no dependable content; a new one makes the next flow start empty.
    m_flow = AttributedText();
}

void ChatMarkdownBlockWalker::removeSpacingAfterLastParagraph()
{
    const int start = lastLineStart(m_flow.text());
    // After a final newline the last line is empty and has no characters to carry a style.
    if (m_flow.text().endsWith(u'\n'))
        return;
    // Needs at least one character, which flushFlow() ensures by returning early for an empty
    // flow.
    ParagraphStyle p = m_flow.attributesAt(m_flow.length() - 1).paragraph.value_or(ParagraphStyle {});
    p.spacingAfter = 0;
    m_flow.setParagraphStyle(start, m_flow.length() - start, p);
}

void ChatMarkdownBlockWalker::appendCode(const MarkdownNode &node)
{
    const QString code = withoutFinalNewline(node.literal());
    std::optional<QString> language;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    // Only the first word of the fence info names the language: "cpp example" gives "cpp". Without
    // any word the language stays absent.
    const QStringList words = node.fenceInfo().split(kSpaces, Qt::SkipEmptyParts);
    if (!words.isEmpty())
        language = words.first();
    // The count numbers the blocks in document order. The last field, the code as written, starts
    // absent; ChatMarkdownCache::render() fills it where the shown code differs from the source.
    ChatMarkdownCodeBlock block { m_codeBlockCount, language, code,
        makeShared(ChatMarkdownFlowBuilder::highlighted(code, language, m_theme)), std::nullopt };
    m_segments << ChatMarkdownSegment { ChatMarkdownSegment::Code { std::move(block) }, 0 };
    m_codeBlockCount += 1;
}

} // namespace halvery
