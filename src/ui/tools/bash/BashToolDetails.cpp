/*
 * Stacks a Bash call's command block, output block and cut notes into one element. layOut copies
 * the public fields into the two blocks and records the shown parts, top to bottom, in m_parts;
 * painting, placing and the button and text lists then walk that record, so a changed command or
 * result shows after the next layOut. Callers see one run of button indexes and one of text
 * indexes across both blocks, which syncHover turns back into each block's own.
 */
#include "ui/tools/bash/BashToolDetails.h"

#include "ui/tools/ToolResultText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace halvery {

namespace {
constexpr double kDetailsSpacing = 4;

// The height of a cut note's line, kept per thread while the font compares equal: every
// call of an opened run lays its details out, and a font made anew loads its engine to
// be measured.
double noteHeightIn(const QFont &font)
{
    // One entry per thread: a different font replaces it, so two fonts asked for in turn are
    // measured again each time.
    thread_local std::optional<std::pair<QFont, double>> kept;
    if (!kept || !(kept->first == font))
        kept.emplace(font, std::ceil(QFontMetricsF(font).height()));
    return kept->second;
}
} // namespace

QString BashToolDetails::cutText(qint64 at)
{
    return QStringLiteral("Cut at ") + ToolResultText::groupedDigits(at) + QStringLiteral(" characters");
}

double BashToolDetails::layOut(double width, const BashViewStyle &style)
{
    m_style = style;
    m_width = width;
    m_parts.clear();
    const double noteHeight = noteHeightIn(style.font(TextStyle::caption2));
    double y = 0;
    const auto place = [&](BashElement *element, const QString &note) {
        // The gap goes before every part but the first, so none trails at the end: a 40-point
        // command and a 13-point note put the note at 44 and give a height of 57. With no parts
        // the height is 0.
        if (!m_parts.isEmpty())
            y += kDetailsSpacing;
        const double h = element ? element->layOut(width, style) : noteHeight;
        m_parts.append(Part { element, note, QRectF(0, y, width, h) });
        y += h;
    };

    m_command.command = command;
    m_command.onCopy = onCopyCommand;
    m_hasCommand = !m_command.isEmpty();
    if (m_hasCommand)
        place(&m_command, {});
    if (inputCutAt)
        place(nullptr, cutText(*inputCutAt));
    // Cleared on every layout, or outputBlock() would go on returning the block of an earlier
    // result.
    m_hasOutput = false;
    if (result) {
        const BashToolText::ExitCode exit = BashToolText::exitCode(*result);
        // A successful call with empty output gets no block, even when an exit code was split off.
        if (!exit.output.isEmpty() || isError) {
            m_output.output = exit.output;
            m_output.exitCode = exit.code;
            m_output.isError = isError;
            m_output.onCopy = onCopyOutput;
            m_output.showsAllLines = showsAllLines;
            m_output.onShowAllLines = onShowAllLines;
            m_hasOutput = true;
            place(&m_output, {});
        }
    }
    if (resultCutAt)
        place(nullptr, cutText(*resultCutAt));
    m_height = y;
    return m_height;
}

void BashToolDetails::syncHover() const
{
    // Hover, focus and selection are the details' button and text indexes; hand each part
    // its own.
    int base = 0;
    int textBase = 0;
    for (const Part &part : m_parts) {
        if (!part.element)
            continue;
        const int count = int(part.element->buttons().size());
        // With one button in the command block and two in the output block, hovered index 2
        // becomes -1 for the first and 1 for the second. Notes have no buttons and take no
        // indexes.
        part.element->hoveredButton = hoveredButton >= base && hoveredButton < base + count ? hoveredButton - base : -1;
        part.element->focusedButton = focusedButton >= base && focusedButton < base + count ? focusedButton - base : -1;
        part.element->isHovered = isHovered;
        part.element->copiedButtons.clear();
        for (const int copied : copiedButtons) {
            if (copied >= base && copied < base + count)
                part.element->copiedButtons.append(copied - base);
        }
        base += count;
        // Not clamped, unlike the button indexes: a selection in another block arrives here as a
        // negative index or one past this block's texts.
        part.element->selectedText = selectedText - textBase;
        part.element->selectionStart = selectionStart;
        part.element->selectionLength = selectionLength;
        textBase += int(part.element->texts().size());
    }
}

QList<const ChatTextElement *> BashToolDetails::texts() const
{
    QList<const ChatTextElement *> out;
    for (const Part &part : m_parts) {
        if (part.element)
            out += part.element->texts();
    }
    return out;
}

void BashToolDetails::place(QPointF origin)
{
    for (const Part &part : m_parts) {
        if (part.element)
            part.element->place(origin + part.rect.topLeft());
    }
}

void BashToolDetails::paint(QPainter &painter, QPointF origin, double nowMs) const
{
    syncHover();
    const BashTextColors colors = m_style.colors();
    for (const Part &part : m_parts) {
        if (part.element) {
            part.element->paint(painter, origin + part.rect.topLeft(), nowMs);
            continue;
        }
        painter.save();
        painter.setFont(m_style.font(TextStyle::caption2));
        painter.setPen(colors.tertiary);
        painter.drawText(part.rect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, part.note);
        painter.restore();
    }
}

QList<BashElement::Button> BashToolDetails::buttons() const
{
    // Passes the current hover and copied state on first, since the blocks are asked for their
    // buttons right after.
    syncHover();
    QList<Button> out;
    for (const Part &part : m_parts) {
        if (!part.element)
            continue;
        for (Button b : part.element->buttons()) {
            // From the block's coordinates to those of the details; the order must stay that of
            // m_parts, which syncHover counts by.
            b.rect.translate(part.rect.topLeft());
            out.append(b);
        }
    }
    return out;
}

} // namespace halvery
