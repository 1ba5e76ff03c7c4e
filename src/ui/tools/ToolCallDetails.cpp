/*
 * Shows one call of a tool row: an optional board header, the input as a diff, titled blocks or
 * key lines, a cut note and the result. set() builds the parts, layOut() gives them rectangles and
 * heights, and paint() and inputCorner() read that geometry, so they must run in this order after
 * a change. paint() and texts() walk the text parts in the same sequence, because a selection is
 * addressed by its position in that sequence.
 */
#include "ui/tools/ToolCallDetails.h"

#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/tools/ToolDetailBox.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolInputLines.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {

// kSpacing separates the board header, input and result; kInputSpacing separates parts within the
// input, and kTitleSpacing a title from its body.
constexpr double kSpacing = 8;
constexpr double kInputSpacing = 4;
constexpr double kTitleSpacing = 2;

TextAttributes attributes(const QFont &font, const QColor &color)
{
    TextAttributes a;
    a.font = font;
    a.foreground = color;
    return a;
}

// Whether a result is worth a result view: some text that is not only white space, or a
// result the server cut.
bool showsResult(const ToolCall &call)
{
    return call.result && (!call.result->trimmed().isEmpty() || call.resultCutAt);
}

} // namespace

void ToolCallDetails::set(const ToolRow &row, const ChatItem &call,
    const std::optional<ToolRow::BoardCallHeader> &board, const ChatCellEnvironment &env)
{
    // Parts from an earlier call are cleared first, since each branch below fills only its own and
    // the later passes draw whatever is present.
    m_itemID = call.id;
    m_board = board;
    m_blocks.clear();
    m_diff.reset();
    m_prompt.reset();
    m_hasLines = false;
    m_lines = ChatTextElement();
    m_result.reset();
    m_calloutFont = ChatCellStyle::font(env, TextStyle::callout);
    m_smallFont = ChatCellStyle::font(env, TextStyle::caption2);
    // The fold limit grows with the text scale, so larger text does not reduce the share of the
    // prompt that stays visible.
    m_promptFold = kPromptFoldedHeight * ChatRowParts::textScale(env);
    // The call must carry a tool; it is dereferenced without a test.
    const ToolCall &tool = *call.tool;
    const bool isError = tool.isError.value_or(false);
    const QColor label = ChatCellStyle::color(env, SystemColor::label);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QFont code = ChatCellStyle::codeFont(env, TextStyle::caption);
    // An empty note is the sign for an input that was not cut; layOut() reserves no line for it.
    m_cutNote = tool.inputCutAt ? ToolResultView::cutMarkerText(*tool.inputCutAt) : QString();

    const std::optional<QList<ToolResultText::InputLine>> lines = ToolResultText::inputLines(tool.input);
    const std::optional<QList<EditDiff::Change>> changes = EditDiff::changes(tool);
    // The choice runs from most to least specific: a drawable diff first, then blocks, then key
    // lines. A diff that cannot be drawn falls through to the other two forms.
    if (changes && EditDiffView::canDraw(*changes)) {
        // An edit shows as its diff; its "show all" is the call's full-result state.
        m_inputKind = InputKind::diff;
        m_diff = std::make_unique<EditDiffView>();
        m_diff->setAppearance(env.typography, env.isDark, env.accent);
        m_diff->setChanges(*changes, ToolDetailText::filePath(tool.input), EditDiffView::kToolRowLimit);
        m_diff->setShowsAll(row.showsAllLines(call.id));
    } else if (ToolResultText::codeInputTools().contains(tool.name) || !lines || lines->isEmpty()) {
        // Taken for the tools listed in codeInputTools(), and also as the fallback when the input
        // yields no key lines, so the lines branch below can rely on a non-empty list.
        m_inputKind = InputKind::blocks;
        const QColor textColor = isError ? ChatCellStyle::color(env, PaletteColor::red) : label;
        for (const ToolDetailText::Block &source : ToolDetailText::inputBlocks(tool)) {
            // An empty block is left out whole, so no title stands over nothing.
            if (source.text.isEmpty())
                continue;
            Block block;
            block.title = source.title;
            block.isMarkdown = source.isMarkdown;
            if (source.isMarkdown) {
                block.markdown = std::make_unique<ChatMarkdownElement>();
                const ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
                // Agent-written text: its links reach only the chat list's link action.
                block.markdown->setRendering(ChatMarkdownCache::shared().rendering(source.text.text(), theme), {},
                    theme.colors, theme.baseSize());
            } else {
                block.text.setText(
                    ToolText::withFont(source.text, code, textColor), ToolResultText::lineCount(source.text.text()));
            }
            m_blocks.push_back(std::move(block));
        }
    } else {
        m_inputKind = InputKind::lines;
        QList<ToolResultText::InputLine> shown = *lines;
        if (const std::optional<QString> prompt = ToolRow::agentPrompt(tool)) {
            m_prompt.emplace();
            m_prompt->text.setText(
                makeShared(AttributedText(*prompt, attributes(ChatCellStyle::font(env, TextStyle::callout), label))));
            // The prompt has its own box, so its key line is removed to avoid showing it twice. If
            // it was the only line, m_hasLines stays false and no empty box is laid out.
            shown.removeIf([](const ToolResultText::InputLine &l) { return l.key == QLatin1String("prompt"); });
        }
        if (!shown.isEmpty()) {
            m_hasLines = true;
            m_lines.setText(makeShared(ToolInputLines::text(shown, code, secondary, label)));
        }
    }
    if (showsResult(tool)) {
        m_result = std::make_unique<ToolResultView>();
        m_result->set(tool, isError, row.showsAllLines(call.id), env);
    }
}

double ToolCallDetails::layOut(QPointF origin, double width)
{
    // `y` is the running bottom edge; each part is placed at it and then moves it down.
    double y = origin.y();
    const double x = origin.x();
    // Rectangles of optional parts are reset on each layout, because a null one later means "not
    // shown".
    m_boardRect = QRectF();
    if (m_board) {
        m_boardRect
            = QRectF(x, y, width, std::max(ChatCard::kIconWidth, std::ceil(QFontMetricsF(m_calloutFont).height())));
        y = m_boardRect.bottom() + kSpacing;
    }
    // Taken below the board header, so the input's copy button does not cover that header.
    const double inputTop = y;
    bool any = false;
    // Adds spacing only between parts: two of 20 and 30 points take 20 + 4 + 30 = 54. The flag
    // also records whether the input has any part at all.
    const auto gap = [&](double spacing) {
        if (any)
            y += spacing;
        any = true;
    };
    const double titleHeight = std::ceil(QFontMetricsF(m_smallFont).height());
    if (m_diff) {
        gap(kInputSpacing);
        m_diff->moveTo(QPointF(x, y));
        y += m_diff->layOut(width);
    }
    for (Block &block : m_blocks) {
        gap(kInputSpacing);
        block.titleRect = QRectF(x, y, width, titleHeight);
        y = block.titleRect.bottom() + kTitleSpacing;
        if (block.markdown) {
            block.markdown->origin = QPointF(x, y);
            y += block.markdown->layOut(width);
        } else {
            block.text.moveTo(QPointF(x, y));
            y += block.text.layOut(width);
        }
    }
    if (m_prompt) {
        gap(kInputSpacing);
        // A rectangle of no height is used just to get the inset left edge and width; its vertical
        // values are not read.
        const QRectF inner = QRectF(x, y, width, 0) - ToolDetailBox::insets();
        m_prompt->labelRect = QRectF(inner.left(), y + ToolDetailBox::kVerticalInset, inner.width(), titleHeight);
        m_prompt->text.origin = QPointF(inner.left(), m_prompt->labelRect.bottom() + kTitleSpacing);
        // The whole prompt is laid out even when folded, since its full height decides whether a
        // toggle is needed; paint() clips the excess.
        const double full = m_prompt->text.layOut(inner.width());
        // With a fold limit of 200, a prompt of 300 takes 200 folded and 300 unfolded, while one
        // of 150 takes 150 either way.
        const double h = m_promptUnfolded ? full : std::min(full, m_promptFold);
        double bottom = m_prompt->text.origin.y() + h;
        m_prompt->toggle = QRectF();
        // The test uses the full height rather than the shown one, so the toggle remains to fold
        // an opened prompt again.
        if (full > m_promptFold) {
            const QFontMetricsF metrics(m_smallFont);
            bottom += kInputSpacing;
            m_prompt->toggle = QRectF(inner.left(), bottom,
                std::ceil(metrics.horizontalAdvance(promptToggleTitle())) + 2, std::ceil(metrics.height()));
            bottom = m_prompt->toggle.bottom();
        }
        m_prompt->box = QRectF(x, y, width, bottom + ToolDetailBox::kVerticalInset - y);
        y = m_prompt->box.bottom();
    }
    if (m_hasLines) {
        gap(kInputSpacing);
        const QRectF inner = QRectF(x, y, width, 0) - ToolDetailBox::insets();
        m_lines.origin = QPointF(inner.left(), y + ToolDetailBox::kVerticalInset);
        // The inset can use up a narrow width, so at least one point is kept for the text.
        const double h = m_lines.layOut(std::max(1.0, inner.width()));
        m_linesBox = QRectF(x, y, width, h + 2 * ToolDetailBox::kVerticalInset);
        y = m_linesBox.bottom();
    }
    m_cutRect = QRectF();
    if (!m_cutNote.isEmpty()) {
        gap(kInputSpacing);
        m_cutRect = QRectF(x, y, width, titleHeight);
        y = m_cutRect.bottom();
    }
    // Computed after the cut note and before the result, so it spans exactly the input parts.
    // Without any, it is null and the copy button disappears.
    m_inputPart = any ? QRectF(x, inputTop, width, y - inputTop) : QRectF();
    if (m_result) {
        // When there was no input part this adds nothing, and the result starts right at `y`.
        gap(kSpacing);
        y += m_result->layOut(QPointF(x, y), width);
    }
    m_height = y - origin.y();
    return m_height;
}

QRectF ToolCallDetails::inputCorner() const
{
    // The position comes from the last layout, so a null input part means there is no corner to
    // hit or draw.
    if (m_inputPart.isNull())
        return {};
    const double top = CopyCorner::guide(m_inputPart.height(), std::nullopt, 0, 0);
    return QRectF(m_inputPart.right() - CopyCorner::kButtonSize, m_inputPart.top() + top, CopyCorner::kButtonSize,
        CopyCorner::kButtonSize);
}

void ToolCallDetails::paint(QPainter &painter, const ChatCellEnvironment &env, const PaintState &state) const
{
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor tertiary = ChatCellStyle::color(env, SystemColor::tertiaryLabel);
    // Counts the text elements passed so far, turning the overall selection position into a local
    // one. If a first block holds two texts, selectedText 3 reaches the second block as 3 - 2 = 1,
    // its second text.
    int index = 0;
    // Parts other than the selected one get an empty range.
    const auto selection = [&](int at) {
        return at == state.selectedText ? std::pair { state.selectionStart, state.selectionLength }
                                        : std::pair { 0, 0 };
    };
    // Sets the font and pen without restoring them; the save and restore around the body keep that
    // from leaking out.
    const auto line = [&](const QRectF &rect, const QString &text, const QFont &font, const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    painter.save();
    if (m_board) {
        const QColor tone = state.rowIsError ? ChatCellStyle::color(env, PaletteColor::errorText) : secondary;
        const QRectF icon(m_boardRect.left(), m_boardRect.center().y() - ChatCard::kIconWidth / 2, ChatCard::kIconWidth,
            ChatCard::kIconWidth);
        Symbols::paint(painter, icon, m_board->symbolName, tone);
        line(m_boardRect.adjusted(ChatCard::kIconWidth + 8, 0, 0, 0), m_board->toolName, m_calloutFont, tone);
    }
    if (m_diff) {
        m_diff->paint(painter, colors, state.diffMoreHovered);
        // The diff's texts are counted too, or the selection in the parts after it would shift.
        index += int(m_diff->texts().size());
    }
    for (const Block &block : m_blocks) {
        line(block.titleRect, block.title, m_smallFont, secondary);
        if (block.markdown) {
            ChatMarkdownElement::PaintState ps;
            ps.selectedText = state.selectedText - index;
            ps.selectionStart = state.selectionStart;
            ps.selectionLength = state.selectionLength;
            ps.rowHover = false;
            block.markdown->paint(painter, colors, ps);
            index += int(block.markdown->texts().size());
        } else {
            block.text.paint(painter, colors, state.selectedText - index, state.selectionStart, state.selectionLength);
            index += int(block.text.texts().size());
        }
    }
    if (m_prompt) {
        // The inner save limits the clip to the prompt text. The toggle lies below the fold and is
        // drawn after the restore, since the clip would cut it off.
        painter.save();
        ToolDetailBox::paint(painter, m_prompt->box, env.isDark, true);
        line(m_prompt->labelRect, QStringLiteral("Prompt"), m_smallFont, secondary);
        // Clipping is needed only for a prompt that is both long enough to fold and currently
        // folded; the clip ends m_promptFold below the top of the text.
        if (!m_prompt->toggle.isNull() && !m_promptUnfolded)
            painter.setClipRect(QRectF(m_prompt->box.left(), m_prompt->box.top(), m_prompt->box.width(),
                                    m_prompt->text.origin.y() + m_promptFold - m_prompt->box.top()),
                Qt::IntersectClip);
        m_prompt->text.paint(painter, colors, selection(index++));
        painter.restore();
        if (!m_prompt->toggle.isNull())
            line(m_prompt->toggle, promptToggleTitle(), m_smallFont,
                env.accent.isValid() ? env.accent : ChatCellStyle::color(env, PaletteColor::accentBlue));
    }
    if (m_hasLines) {
        ToolDetailBox::paint(painter, m_linesBox, env.isDark);
        m_lines.paint(painter, colors, selection(index++));
    }
    if (!m_cutRect.isNull())
        line(m_cutRect, m_cutNote, m_smallFont, tertiary);
    const bool overInput = state.pointer && m_inputPart.contains(*state.pointer);
    // The button appears while the pointer is over the input, and stays as a checkmark after a
    // copy even when the pointer has left. Its symbol is drawn 8 points inside the corner square.
    if (!m_inputPart.isNull() && (overInput || state.inputCopied)) {
        Symbols::paint(painter, inputCorner().adjusted(8, 8, -8, -8),
            state.inputCopied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
            state.inputCornerHovered ? colors.label : colors.secondaryLabel);
    }
    painter.restore();
    if (m_result) {
        const bool overResult = state.pointer && m_result->box().contains(*state.pointer);
        // By now the index equals the number of input texts, so the result receives a selection
        // position counted from its own first text.
        m_result->paint(painter, env, state.selectedText - index, state.selectionStart, state.selectionLength,
            overResult, state.outputCopied, state.outputCornerHovered, state.moreHovered);
    }
}

QList<const ChatTextElement *> ToolCallDetails::texts() const
{
    // The order must stay diff, blocks, prompt, lines, result, as in paint(). The pointers refer
    // to parts owned by this object, and set() replaces or destroys those parts.
    QList<const ChatTextElement *> out;
    if (m_diff)
        out += m_diff->texts();
    for (const Block &block : m_blocks)
        out += block.markdown ? block.markdown->texts() : block.text.texts();
    if (m_prompt)
        out << &m_prompt->text;
    if (m_hasLines)
        out << &m_lines;
    if (m_result)
        out += m_result->texts();
    return out;
}

QString ToolCallDetails::promptToggleTitle() const
{
    // layOut() measures the toggle with this title, so a change of the fold state needs a new
    // layout before painting.
    return m_promptUnfolded ? QStringLiteral("Show less") : QStringLiteral("Show more");
}

QStringList ToolCallDetails::blockTitles() const
{
    QStringList titles;
    for (const Block &block : m_blocks)
        titles << block.title;
    return titles;
}

QString ToolCallDetails::inputLinesText() const
{
    // The element may hold no text yet, so its pointer is tested before use.
    return m_hasLines && m_lines.text() ? m_lines.text()->text() : QString();
}

} // namespace halvery
