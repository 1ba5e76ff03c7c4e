/*
 * Shows a single tool call as one row view inside a chat cell. A new entry is turned into a
 * ToolRow and handed to the view; layout then places the view in the column band, and painting
 * goes through the base class.
 */
#include "ui/tools/ToolRowCell.h"

#include "ui/chat/rows/ChatRowParts.h"

namespace halvery {

namespace {
constexpr double kPadding = 3;
} // namespace

ToolRowCell::ToolRowCell(QString reuseKind)
    : ToolViewsCell(std::move(reuseKind))
{
    // The other methods take the front of views(), so the view must exist before any of them runs.
    addView();
}

void ToolRowCell::entryChanged()
{
    ToolRow row;
    if (const auto *entryRow = entry().asRow(); entryRow && !entryRow->model.items.isEmpty()) {
        row.item = entryRow->model.items.first();
        row.sessionIsWorking = entryRow->context.isWorking;
        row.footer = entryRow->cost.footer;
        row.context = entryRow->context;
    } else if (const ChatItem *item = ChatRowParts::item(entry())) {
        row.item = *item;
    } else {
        // An entry without an item still gives the row an id, which the find anchor is built from.
        row.item.id = entry().id();
    }
    row.sessionID = sessionID();
    row.store = environment().store;
    applyLocalFlags(row);
    views().front()->set(std::move(row), environment());
}

double ToolRowCell::layOutContent(double width)
{
    const QRectF band = columnBand(width);
    // The padding counts above and below: a row 40 high makes a cell of 46.
    return views().front()->layOut(QPointF(band.left(), kPadding), band.width(), transient()) + 2 * kPadding;
}

void ToolRowCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    paintViews(painter, nowMs, selection);
}

ChatInnerOffsets ToolRowCell::findAnchors() const
{
    const ToolRowView &view = rowView();
    return { { view.findAnchor(), view.top() } };
}

QString ToolRowCell::accessibleText() const
{
    return rowView().accessibleText();
}

} // namespace halvery
