/*
 * Shows a tool result as a title, a box with the content and optional lines below it. set() picks
 * one of three content forms from the layout and fills the matching element, layOut() turns that
 * state into rectangles, and paint(), copyCorner() and the scrolling calls read them, so the order
 * is set, layOut, then the rest. Markdown and line-based results scroll through m_scroller, which
 * decides where their element stands; plain text and listings go to m_capped, which is laid out on
 * its own. A null rectangle means that the part is absent and is not painted.
 */
#include "ui/tools/ToolResultView.h"

#include "net/text/HiddenMarks.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/ToolDetailBox.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {

constexpr double kResultTitleSpacing = 2;
constexpr double kResultSpacing = 4;
constexpr double kNumberColumn = 40;
constexpr double kNumberGap = 8;

using Layout = ToolResultText::Layout;

TextAttributes resultAttributes(const QFont &font, const QColor &color)
{
    TextAttributes a;
    a.font = font;
    a.foreground = color;
    return a;
}

// The grouped lines (or paths) as one text: file headings in semibold, rows as a line
// number right-aligned in a 40-point column, then the row's text.
AttributedText groupedText(
    const QList<ToolResultText::GroupedLine> &lines, const ChatCellEnvironment &env, const QFont &font)
{
    const QColor label = ChatCellStyle::color(env, SystemColor::label);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor number = ChatCellStyle::color(env, PaletteColor::syntaxLineNumber);
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double column = std::max(kNumberColumn, 0.0);
    ParagraphStyle rowStyle;
    rowStyle.tabStops = { column + kNumberGap };
    // The same 48 as the tab stop, so wrapped lines of a row align under its text, not under the
    // number.
    rowStyle.headIndent = column + kNumberGap;
    ParagraphStyle pathStyle;
    pathStyle.spacingBefore = 2;
    AttributedText text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.append(QStringLiteral("\n"), resultAttributes(font, label));
        const int start = text.length();
        if (const auto *path = std::get_if<ToolResultText::GroupedLine::Path>(&lines[i].value)) {
            text.append(path->path, resultAttributes(bold, label));
            text.setParagraphStyle(start, text.length() - start, pathStyle);
            continue;
        }
        const auto &row = std::get<ToolResultText::GrepRow>(lines[i].value);
        const QString digits = row.lineNumber ? QString::number(*row.lineNumber) + u':' : QString();
        // Right-aligned: spaces before the number fill the column (the font is monospaced).
        const double space = std::max(1.0, metrics.horizontalAdvance(u' '));
        // With spaces 6 wide and "12:" 18 wide, (40 - 18) / 6 is 3.67 and gives 3 spaces. A number
        // wider than the column gives a negative quotient, hence the lower bound 0.
        const int pad = std::max(0, int(std::floor((column - metrics.horizontalAdvance(digits)) / space)));
        text.append(QString(pad, u' ') + digits + u'\t', resultAttributes(font, number));
        text.append(row.text, resultAttributes(font, row.isContext ? secondary : label));
        text.setParagraphStyle(start, text.length() - start, rowStyle);
    }
    return text;
}

} // namespace

// Counts in the units in which set() cuts: headings and rows together for a grouped result, paths
// for a path list, text lines otherwise. The cut there and the count here have to change together,
// or the button would name a wrong number.
qsizetype ToolResultView::hiddenLineCount(const ToolCall &tool, const QString &result, bool showsAllLines)
{
    if (showsAllLines)
        return 0;
    const Layout layout = ToolResultText::layout(tool);
    if (const auto *markdown = std::get_if<Layout::Markdown>(&layout.value))
        return BashToolText::visibleLines(markdown->text, kCollapsedLines).hidden;
    if (const auto *grouped = std::get_if<Layout::Grouped>(&layout.value))
        return std::max<qsizetype>(0, ToolResultText::groupedLines(grouped->groups).size() - kCollapsedLines);
    if (const auto *paths = std::get_if<Layout::Paths>(&layout.value))
        return std::max<qsizetype>(0, paths->paths.size() - kCollapsedLines);
    return BashToolText::visibleLines(result, kCollapsedLines).hidden;
}

QString ToolResultView::cutMarkerText(qint64 cutAt)
{
    return QStringLiteral("Cut at ") + ToolResultText::groupedDigits(cutAt) + QStringLiteral(" characters");
}

QString ToolResultView::showMoreTitle(qsizetype hidden)
{
    return QStringLiteral("Show %1 more lines").arg(hidden);
}

QString ToolResultView::fileCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

void ToolResultView::set(const ToolCall &written, bool isError, bool showsAllLines, const ChatCellEnvironment &env)
{
    // The result as it shows: each character that would make it read
    // otherwise is a mark, whichever way it is laid out.
    ToolCall tool = written;
    // Works on a copy, so the caller's call stays as it was, and everything below, the layout and
    // its cache key included, sees the marked text.
    if (tool.result)
        tool.result = HiddenMarks::revealedProse(*tool.result);
    const QString result = tool.result.value_or(QString());
    const Layout layout = ToolResultText::layout(tool);
    m_isError = isError;
    m_hidden = hiddenLineCount(tool, result, showsAllLines);
    m_countLine.clear();
    m_cutMarker = tool.resultCutAt ? cutMarkerText(*tool.resultCutAt) : QString();
    // isError is separate from the call's own flag, so it can meet a result that was parsed; such
    // a result keeps the title "Result".
    m_title = std::holds_alternative<Layout::Plain>(layout.value) && isError ? QStringLiteral("Error")
                                                                             : QStringLiteral("Result");
    m_titleFont = ChatCellStyle::font(env, TextStyle::caption2);
    m_captionFont = ChatCellStyle::codeFont(env, TextStyle::caption);
    m_contentFont = ChatCellStyle::codeFont(env, TextStyle::footnote);
    m_buttonFont = ChatCellStyle::font(env, TextStyle::caption);
    m_markdownFont = ChatCellStyle::font(env, TextStyle::body);
    // Clears what an earlier set() left, so only the element of the new kind holds content.
    m_lineCount = 0;
    m_lines = ChatTextElement();
    m_markdown = ChatMarkdownElement();
    m_capped = CappedResultText();
    const QColor label = ChatCellStyle::color(env, SystemColor::label);

    if (const auto *markdown = std::get_if<Layout::Markdown>(&layout.value)) {
        m_kind = Kind::markdown;
        const QString shown
            = showsAllLines ? markdown->text : BashToolText::visibleLines(markdown->text, kCollapsedLines).text;
        m_lineCount = ToolResultText::lineCount(shown);
        const ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
        // Agent-written text: its links reach only the chat list's link action.
        m_markdown.setRendering(
            ChatMarkdownCache::shared().rendering(shown, theme), {}, theme.colors, theme.baseSize());
        return;
    }
    if (const auto *grouped = std::get_if<Layout::Grouped>(&layout.value)) {
        m_kind = Kind::lines;
        QList<ToolResultText::GroupedLine> lines = ToolResultText::groupedLines(grouped->groups);
        // Cuts before the text is built, headings included, so a hidden row costs no formatting.
        if (!showsAllLines && lines.size() > kCollapsedLines)
            lines.resize(kCollapsedLines);
        m_lineCount = lines.size();
        m_lines.setText(makeShared(groupedText(lines, env, m_captionFont)));
        return;
    }
    if (const auto *paths = std::get_if<Layout::Paths>(&layout.value)) {
        m_kind = Kind::lines;
        m_countLine = fileCountText(paths->paths.size());
        const QStringList shown = showsAllLines ? paths->paths : paths->paths.mid(0, kCollapsedLines);
        QStringList abbreviated;
        abbreviated.reserve(shown.size());
        for (const QString &path : shown)
            abbreviated.append(ToolText::abbreviatingHome(path));
        m_lineCount = abbreviated.size();
        m_lines.setText(makeShared(AttributedText(abbreviated.join(u'\n'), resultAttributes(m_captionFont, label))));
        return;
    }
    // Plain text and listings arrive here. m_lineCount stays 0, as layOut() does not give the
    // scroller any content for this kind.
    m_kind = Kind::text;
    const QString shown = showsAllLines ? result : BashToolText::visibleLines(result, kCollapsedLines).text;
    const qint64 lines = showsAllLines ? ToolResultText::lineCount(result) : 0;
    if (std::holds_alternative<Layout::Listing>(layout.value)) {
        const std::optional<QString> path = ToolDetailText::filePath(tool.input);
        // Collapsed and expanded views pass different texts once lines are hidden, and so have
        // separate cached listings. The font is added here because the listing carries colours
        // only.
        AttributedText listing = ToolText::withFont(ToolResultText::listing(shown, path), m_contentFont, label);
        if (env.isDark) {
            // The listing's line numbers carry the light look's colour; give them the dark one.
            const QColor light = AppPalette::color(PaletteColor::syntaxLineNumber, false);
            const QColor dark = AppPalette::color(PaletteColor::syntaxLineNumber, true);
            // The cached listing is kept by text and language and knows no look, so the swap is
            // made on this copy, and only where the colour equals the light one exactly.
            listing.modify(0, listing.length(), [&](TextAttributes &a) {
                if (a.foreground == light)
                    a.foreground = dark;
            });
        }
        m_capped.setText(listing, lines);
    } else {
        const QColor color = isError ? ChatCellStyle::color(env, PaletteColor::red) : label;
        m_capped.setText(AttributedText(shown, resultAttributes(m_contentFont, color)), lines);
    }
}

// Works from top to bottom with y as the running edge and returns the height from the origin.
// Needs the fonts and content that set() stored, and must run again after each set() or change of
// width.
double ToolResultView::layOut(QPointF origin, double width)
{
    const QFontMetricsF titleMetrics(m_titleFont);
    double y = origin.y();
    m_titleRect = QRectF(origin.x(), y, width, std::ceil(titleMetrics.height()));
    y = m_titleRect.bottom() + kResultTitleSpacing;
    const QRectF inner = QRectF(origin.x(), y, width, 0) - ToolDetailBox::insets();
    const double innerWidth = std::max(1.0, inner.width());
    const QPointF contentTop(inner.left(), y + ToolDetailBox::kVerticalInset);
    double contentHeight = 0;
    switch (m_kind) {
    case Kind::markdown: {
        m_markdown.origin = contentTop;
        const double h = m_markdown.layOut(innerWidth);
        m_scroller.setContent(m_lineCount, h, m_markdownFont);
        contentHeight = m_scroller.height();
        break;
    }
    case Kind::lines: {
        const double h = m_lines.layOut(innerWidth);
        m_scroller.setContent(m_lineCount, h, m_captionFont);
        contentHeight = m_scroller.height();
        break;
    }
    case Kind::text:
        // Starts from a fresh scroller, because placeScrolledContent() and paint() ask it whatever
        // the kind is and would act on what an earlier kind left.
        m_scroller = CappedResultScroller();
        m_capped.moveTo(contentTop);
        contentHeight = m_capped.layOut(innerWidth);
        break;
    }
    m_content = QRectF(contentTop, QSizeF(innerWidth, contentHeight));
    // m_content and the scroller must be up to date before placeScrolledContent() reads them.
    m_scroller.frame = m_content;
    placeScrolledContent();
    double boxBottom = m_content.bottom();
    // Reset first, since a view that had hidden lines before may have none now, and paint() draws
    // each of these rectangles that is not null.
    m_divider = QRectF();
    m_more = QRectF();
    if (m_hidden > 0) {
        // From the content's bottom to the button the distance is 4 + 1 + 4 = 9, with the divider
        // in the middle.
        boxBottom += kResultSpacing;
        m_divider = QRectF(inner.left(), boxBottom, innerWidth, 1);
        boxBottom += 1 + kResultSpacing;
        const QFontMetricsF metrics(m_buttonFont);
        m_more = QRectF(inner.left(), boxBottom, std::ceil(metrics.horizontalAdvance(showMoreTitle(m_hidden))) + 2,
            std::ceil(metrics.height()));
        boxBottom = m_more.bottom();
    }
    // The box is measured only now because it grows with the divider and button; y is still its
    // top edge here.
    m_box = QRectF(origin.x(), y, width, boxBottom + ToolDetailBox::kVerticalInset - y);
    y = m_box.bottom();
    m_countRect = QRectF();
    if (!m_countLine.isEmpty()) {
        y += kResultSpacing;
        m_countRect = QRectF(origin.x(), y, width, std::ceil(titleMetrics.height()));
        y = m_countRect.bottom();
    }
    m_cutRect = QRectF();
    if (!m_cutMarker.isEmpty()) {
        y += kResultSpacing;
        m_cutRect = QRectF(origin.x(), y, width, std::ceil(titleMetrics.height()));
        y = m_cutRect.bottom();
    }
    m_height = y - origin.y();
    return m_height;
}

// Moves the content without a new layout: to the scroller's position when it scrolls, else to the
// top of the content rectangle. The text kind is left alone, as layOut() has already placed
// m_capped.
void ToolResultView::placeScrolledContent()
{
    const QPointF top(m_content.left(), m_scroller.scrolls() ? m_scroller.contentTop() : m_content.top());
    if (m_kind == Kind::markdown)
        m_markdown.moveTo(top);
    else if (m_kind == Kind::lines)
        m_lines.origin = top;
}

// Returns false when no sideways-scrolling part of the Markdown lies under the point; the other
// kinds do not take the scroll at all.
bool ToolResultView::scrollSideways(QPointF point, double dx)
{
    if (m_kind != Kind::markdown)
        return false;
    const std::optional<ChatMarkdownElement::Scroller> s = m_markdown.scrollerAt(point);
    return s && m_markdown.scrollSideways(s->part, dx);
}

// A square at the right edge of the box from the last layOut(); CopyCorner::guide() sets its
// distance from the top, given the box height.
QRectF ToolResultView::copyCorner() const
{
    const double top = CopyCorner::guide(m_box.height(), std::nullopt, 0, 0);
    return QRectF(
        m_box.right() - CopyCorner::kButtonSize, m_box.top() + top, CopyCorner::kButtonSize, CopyCorner::kButtonSize);
}

// selectedText is an index into texts(), and start and length are positions within that one text.
void ToolResultView::paint(QPainter &painter, const ChatCellEnvironment &env, int selectedText, int start, int length,
    bool showsCorner, bool isCopied, bool cornerHovered, bool moreHovered) const
{
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor tertiary = ChatCellStyle::color(env, SystemColor::tertiaryLabel);
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    const auto line = [&](const QRectF &rect, const QString &text, const QFont &font, const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    painter.save();
    line(m_titleRect, m_title, m_titleFont, secondary);
    // This second save is there for the clip: the restore after the content lifts it, so the
    // thumb, divider, button and lower lines are not cut off.
    painter.save();
    ToolDetailBox::paint(painter, m_box, env.isDark, true);
    // The box is painted before the clip is set, so its edge stays whole. Intersecting keeps a
    // clip the caller has already put on the painter.
    if (m_scroller.scrolls())
        painter.setClipRect(m_scroller.frame, Qt::IntersectClip);
    const auto selection = [&](int index) {
        return index == selectedText ? std::pair { start, length } : std::pair { 0, 0 };
    };
    switch (m_kind) {
    case Kind::markdown: {
        ChatMarkdownElement::PaintState state;
        state.selectedText = selectedText;
        state.selectionStart = start;
        state.selectionLength = length;
        state.rowHover = false;
        m_markdown.paint(painter, colors, state);
        break;
    }
    case Kind::lines:
        m_lines.paint(painter, colors, selection(0));
        break;
    case Kind::text:
        m_capped.paint(painter, colors, selectedText, start, length);
        break;
    }
    painter.restore();
    m_scroller.paintThumb(painter, colors.chipBorder);
    if (!m_divider.isNull())
        painter.fillRect(m_divider, ChatCellStyle::color(env, SystemColor::separator));
    if (!m_more.isNull()) {
        QFont font = m_buttonFont;
        font.setUnderline(moreHovered);
        line(m_more, showMoreTitle(m_hidden), font,
            env.accent.isValid() ? env.accent : ChatCellStyle::color(env, PaletteColor::accentBlue));
    }
    if (!m_countRect.isNull())
        line(m_countRect, m_countLine, m_titleFont, tertiary);
    if (!m_cutRect.isNull())
        line(m_cutRect, m_cutMarker, m_titleFont, tertiary);
    // The checkmark of a finished copy shows even when the corner itself is not asked for.
    if (showsCorner || isCopied) {
        const QRectF corner = copyCorner().adjusted(8, 8, -8, -8);
        Symbols::paint(painter, corner, isCopied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
            cornerHovered ? colors.label : colors.secondaryLabel);
    }
    painter.restore();
}

// The order is what the selection index in paint() relies on. The pointers lead into this view's
// own elements, so they must not outlive it or be kept across set(), which replaces the contents.
QList<const ChatTextElement *> ToolResultView::texts() const
{
    switch (m_kind) {
    case Kind::markdown:
        return m_markdown.texts();
    case Kind::lines:
        return { &m_lines };
    case Kind::text:
        return m_capped.texts();
    }
    return {};
}

// Gives the displayed text, marks included and the lines behind the "Show more" button left out.
// An element without text still adds an empty part to the join.
QString ToolResultView::shownText() const
{
    QStringList parts;
    for (const ChatTextElement *t : texts())
        parts << (t->text() ? t->text()->text() : QString());
    return parts.join(u'\n');
}

} // namespace halvery
