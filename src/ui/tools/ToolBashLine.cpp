/*
 * Builds, measures and places the Bash header and per-call details of a tool row. set() copies the
 * row into the parts, then layOutHeader() and layOutDetails() give the heights that cardInput()
 * passes to the card layout. foldLineHeight() runs the same sequence on a temporary object, so a
 * change to one path's widths or spacing must be matched in the other.
 */
#include "ui/tools/ToolBashLine.h"

#include "ui/tools/BashToolText.h"

#include <QtGui/QFontMetricsF>

#include <cmath>

namespace halvery {

namespace {
constexpr double kHeaderSpacing = 8;
constexpr double kDetailsSpacing = 8;

// The general header's height: one line of the row's font, at least the card icon.
double lineHeight(const QFont &font)
{
    return std::max(ChatCard::kIconWidth, std::ceil(QFontMetricsF(font).height()));
}
} // namespace

bool ToolBashLine::applies(const ToolRow &row)
{
    return row.isBash() && !ToolRow::isBoardWrite(row.item.text);
}

void ToolBashLine::set(const ToolRow &row, const QFont &font, const std::optional<QString> &sessionFolder)
{
    const ChatItem &item = row.item;
    header.command = BashToolText::command(item.tool ? item.tool->input : QString(), item.text);
    header.sessionFolder = sessionFolder;
    header.isError = row.isError();
    header.isRunning = row.isRunning();
    // A single call gets no suffix; three calls give "3x".
    header.countSuffix = row.callCount() >= 2 ? std::optional(QString::number(row.callCount()) + u'x') : std::nullopt;
    header.findKey = QStringLiteral("c:") + item.id + QStringLiteral(":line");
    header.isMoved = BashToolText::isMovedToBackground(item);
    header.startedAt.reset();
    // The start time is that of the first call still without a result, in row order. It stays
    // empty once the command has moved to the background or when all calls have results.
    if (!header.isMoved) {
        for (const ChatItem &call : row.calls()) {
            if (call.tool && !call.tool->result) {
                header.startedAt = call.at;
                break;
            }
        }
    }
    header.font = font;

    // Old parts are dropped before the early return, so a row that closes keeps no details. This
    // also ends the life of pointers obtained from call().
    calls.clear();
    if (!row.showsDetails())
        return;
    for (const ChatItem &call : row.calls()) {
        if (!call.tool)
            continue;
        // Parts are held by pointer, so their addresses stay the same while the vector grows.
        auto part = std::make_unique<Call>();
        part->itemID = call.id;
        BashToolDetails &d = part->details;
        d.command = BashToolText::command(call.tool->input, call.text);
        d.result = call.tool->result;
        d.isError = call.tool->isError.value_or(false);
        d.inputCutAt = call.tool->inputCutAt;
        d.resultCutAt = call.tool->resultCutAt;
        d.showsAllLines = row.showsAllLines(call.id);
        calls.push_back(std::move(part));
    }
}

double ToolBashLine::layOutHeader(double width, const BashViewStyle &style)
{
    // The width is kept at 1 or more, since subtracting icons and buttons in a narrow row can
    // leave nothing or a negative number.
    const double height = header.layOut(std::max(1.0, width), style);
    return std::max(lineHeight(header.font.value_or(style.font(TextStyle::callout))), height);
}

double ToolBashLine::layOutDetails(QPointF origin, double width, const BashViewStyle &style)
{
    double y = origin.y();
    bool any = false;
    // The gap goes before each part except the first, so heights of 40 and 60 give 40 + 8 + 60 =
    // 108 with no trailing space. A part is laid out before it is placed.
    for (const auto &call : calls) {
        if (any)
            y += kDetailsSpacing;
        any = true;
        const double h = call->details.layOut(width, style);
        call->origin = QPointF(origin.x(), y);
        call->details.place(call->origin);
        y += h;
    }
    return y - origin.y();
}

ToolBashLine::Call *ToolBashLine::call(const QString &itemID) const
{
    for (const auto &c : calls) {
        if (c->itemID == itemID)
            return c.get();
    }
    return nullptr;
}

ChatCardLayout::Input ToolBashLine::cardInput(
    const ToolRow &row, double width, double headerHeight, double contentHeight)
{
    ChatCardLayout::Input input;
    input.style = row.isInFold ? ChatCardLayout::Style::foldLine : ChatCardLayout::Style::card;
    input.width = width;
    // A line in a fold takes its open state from isExpanded(), a standalone card from
    // showsDetails(); the single-line form is reserved for cards.
    input.isExpanded = row.isInFold ? row.isExpanded() : row.showsDetails();
    input.isSingleLine = !row.isInFold && row.isSingleLine();
    input.showsChevron = row.hasToggle();
    input.hasTap = row.hasToggle();
    input.headerHeight = headerHeight;
    input.contentHeight = contentHeight;
    return input;
}

std::optional<double> ToolBashLine::foldLineHeight(
    const ToolRow &row, double width, const QFont &font, const BashViewStyle &style)
{
    if (!applies(row)) {
        // Opened details or images need their own measuring, so no height is offered; a closed
        // line has the bare header height and no content.
        if (row.showsDetails() || row.imagesCall())
            return std::nullopt;
        return ChatCardLayout::make(cardInput(row, width, lineHeight(font), 0)).height;
    }
    ToolBashLine line;
    line.set(row, font, std::nullopt);
    // The header's height does not depend on its width (one line, cut at the tail, and
    // the running line), so the trailing buttons' room need not be known here.
    const ChatCardLayout::Style cardStyle
        = row.isInFold ? ChatCardLayout::Style::foldLine : ChatCardLayout::Style::card;
    // The icon and the gap after it are taken off the header width, while the details below use
    // the card's full content width.
    const double headerHeight = line.layOutHeader(
        ChatCardLayout::headerWidth(cardStyle, width) - ChatCard::kIconWidth - kHeaderSpacing, style);
    const double contentHeight = line.layOutDetails({}, ChatCardLayout::contentWidth(cardStyle, width), style);
    return ChatCardLayout::make(cardInput(row, width, headerHeight, contentHeight)).height;
}

} // namespace halvery
