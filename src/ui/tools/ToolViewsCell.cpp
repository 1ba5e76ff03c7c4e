/*
 * Presents several tool rows as one chat row by joining their buttons and texts into two flat
 * index sequences, the derived cell's own parts first and then those of each view in m_views
 * order. buttons(), activate() and paintViews() each walk that same order, so a change to one must
 * be made in the others. The views share one m_transient and one m_pointer, kept here so that they
 * last when the views are built anew. A press that changes a row's flags is saved in the cell's
 * hashes before rebuild() runs.
 */
#include "ui/tools/ToolViewsCell.h"

#include "ui/kit/Clipboard.h"
#include "ui/tools/ToolCopyMenu.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace halvery {

ToolViewsCell::ToolViewsCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

// Defined here because the header only forward-declares ToolCopyMenu, and the unique_ptr needs the
// complete type to delete it.
ToolViewsCell::~ToolViewsCell() = default;

// The reference stays valid while more views are added, since the vector holds pointers, and ends
// with clearViews().
ToolRowView &ToolViewsCell::addView()
{
    m_views.push_back(std::make_unique<ToolRowView>());
    return *m_views.back();
}

ToolRowView *ToolViewsCell::view(const QString &itemID) const
{
    for (const auto &view : m_views) {
        if (view->row().item.id == itemID)
            return view.get();
    }
    return nullptr;
}

// An id that was never stored reads as false, so such a row starts closed and with its lines
// capped.
void ToolViewsCell::applyLocalFlags(ToolRow &row) const
{
    row.localIsExpanded = localOpen(row.item.id);
    row.localShowsAllLines = localAllLines(row.item.id);
}

void ToolViewsCell::rebuild()
{
    entryChanged();
    invalidateLayout();
}

// Forgets state tied to the previous entry's item ids. The views stay until clearViews(), and the
// menu is kept for the next press.
void ToolViewsCell::reused()
{
    m_transient.reset();
    m_pointer.reset();
    m_localOpen.clear();
    m_localAllLines.clear();
}

QList<ChatRowCell::Button> ToolViewsCell::buttons() const
{
    QList<Button> out = ownButtons();
    // Read once, so all targets are judged against the same moment.
    const double now = nowMs();
    for (const auto &view : m_views) {
        for (const ToolRowView::Target &target : view->targets())
            out << ToolRowView::shown(target, m_transient, now);
    }
    return out;
}

ChatRowCell::Hit ToolViewsCell::hitTest(QPointF point) const
{
    Hit hit = ChatRowCell::hitTest(point);
    // A scrolling box shows only part of its text.
    if (hit.element >= 0 && hit.button < 0) {
        for (const Box &box : boxes()) {
            const CappedResultScroller *s = m_views[size_t(box.view)]->scroller(box.itemID);
            const ChatTextElement *text = texts().value(hit.element);
            // Drops a hit on text that is scrolled out of its box. With a frame from y 100 to 150
            // and content from 80 to 280, a point at y 90 is inside the content but outside the
            // frame, so the answer is an empty Hit.
            if (s && text && text->contains(point) && !s->frame.contains(point)
                && QRectF(s->frame.left(), s->contentTop(), s->frame.width(), s->contentHeight()).contains(point))
                return Hit {};
        }
    }
    return hit;
}

void ToolViewsCell::activate(int button)
{
    const int own = int(ownButtons().size());
    if (button < own) {
        if (activateOwn(button))
            rebuild();
        return;
    }
    // Counts down through the views. With 2 own buttons and a first view of 3 targets, button 6
    // gives index 4, then 1 after the first view, so target 1 of the second view runs. An index
    // past the last target does nothing.
    int index = button - own;
    for (const auto &view : m_views) {
        const QList<ToolRowView::Target> &targets = view->targets();
        if (index >= targets.size()) {
            index -= int(targets.size());
            continue;
        }
        // A copy: the action may rebuild this cell's views.
        const ToolRowView::Target target = targets[index];
        if (target.action == ToolRowView::Action::copyMenu) {
            if (!m_menu)
                m_menu = std::make_unique<ToolCopyMenu>();
            // The callback captures the row by value, because the popup returns at once and the
            // view may be gone when an item is chosen.
            const ToolRow row = view->row();
            m_menu->setCalls(row.calls(), row.isBash(),
                [row](ToolCallCopy::Kind kind, const ChatItem &call) { return row.copyText(kind, call); });
            m_menu->menu()->popup(QCursor::pos());
            return;
        }
        if (view->run(target, m_transient, nowMs())) {
            // The flags must leave the view before rebuild(), which may replace it. The all-lines
            // flag is stored under each call's id, as one row can hold several calls.
            m_localOpen.insert(view->row().item.id, view->row().localIsExpanded);
            for (const ChatItem &call : view->row().calls())
                m_localAllLines.insert(call.id, view->row().localShowsAllLines);
            rebuild();
        }
        // Leaves the loop at once, since rebuild() may have changed the vector it iterates over.
        return;
    }
}

QList<const ChatTextElement *> ToolViewsCell::texts() const
{
    QList<const ChatTextElement *> out = ownTexts();
    for (const auto &view : m_views)
        out += view->texts();
    return out;
}

void ToolViewsCell::paintViews(QPainter &painter, double nowMs, const Selection &selection) const
{
    int base = int(ownTexts().size());
    int targetBase = int(ownButtons().size());
    for (const auto &view : m_views) {
        ToolRowView::PaintState state;
        state.nowMs = nowMs;
        // Selection and button indexes become relative to the view. With 1 own text and 2 in the
        // first view, selected element 2 is 1 there and -1 in the second view. A view that doesn't
        // own the index gets one outside its range.
        state.selectedText = selection.element - base;
        state.selectionStart = selection.start;
        state.selectionLength = selection.length;
        // With both a hovered and a focused button the higher index is taken; pointerTarget and
        // focusedTarget carry the two separately.
        state.hoveredTarget = std::max(hoveredButton, focusedButton) - targetBase;
        if (hoveredButton < 0 && focusedButton < 0)
            state.hoveredTarget = -1;
        state.pointerTarget = hoveredButton >= 0 ? hoveredButton - targetBase : -1;
        state.focusedTarget = focusedButton >= 0 ? focusedButton - targetBase : -1;
        state.pointer = m_pointer;
        state.transient = &m_transient;
        view->paint(painter, state);
        base += int(view->texts().size());
        targetBase += int(view->targets().size());
    }
}

// Lists the scrolling boxes by view, then by details. A position in this list is the index that
// innerBoxAt() hands out and scrollInnerBox() takes, so it holds only while the views stay the
// same.
QList<ToolViewsCell::Box> ToolViewsCell::boxes() const
{
    QList<Box> out;
    for (size_t i = 0; i < m_views.size(); ++i) {
        for (const auto &details : m_views[i]->details()) {
            if (details->result() && details->result()->scroller())
                out << Box { int(i), details->itemID() };
        }
    }
    return out;
}

int ToolViewsCell::viewAt(QPointF point) const
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        const ToolRowView &view = *m_views[i];
        // The bottom edge is excluded, so a point on the border of two touching rows belongs to
        // the lower one. The horizontal position is not looked at.
        if (point.y() >= view.top() && point.y() < view.top() + view.height())
            return int(i);
    }
    return -1;
}

std::optional<ChatRowCell::InnerBox> ToolViewsCell::innerBoxAt(QPointF point) const
{
    const QList<Box> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        const CappedResultScroller *s = m_views[size_t(all[i].view)]->scroller(all[i].itemID);
        // A box whose content fits has nothing to scroll and is passed over.
        if (s->frame.contains(point) && s->largestOffset() > 0)
            return InnerBox { i, s->offset(), s->largestOffset() };
    }
    return std::nullopt;
}

void ToolViewsCell::scrollInnerBox(int index, double dy)
{
    const QList<Box> all = boxes();
    if (index < 0 || index >= all.size())
        return;
    ToolRowView &view = *m_views[size_t(all[index].view)];
    CappedResultScroller *s = view.scroller(all[index].itemID);
    // A positive dy lowers the offset: from 30, a dy of 10 asks for 20. The value setOffset()
    // returns is what gets remembered, by item id, so it outlasts the view.
    m_transient.offsets.insert(all[index].itemID, s->setOffset(s->offset() - dy));
    view.placeScrolled(all[index].itemID);
}

bool ToolViewsCell::scrollSideways(QPointF point, double dx)
{
    const int at = viewAt(point);
    return at >= 0 && m_views[size_t(at)]->scrollSideways(point, dx);
}

bool ToolViewsCell::setPointer(std::optional<QPointF> point)
{
    // Copy corners show while the pointer is over their block: repaint when it enters or
    // leaves one.
    const auto blockAt = [this](const std::optional<QPointF> &at) -> QString {
        if (!at)
            return {};
        for (const auto &view : m_views) {
            if (const ToolBashLine *bash = view->bashLine()) {
                for (const auto &call : bash->calls) {
                    if (call->frame().contains(*at))
                        return QStringLiteral("bash:") + call->itemID;
                }
            }
            for (const auto &details : view->details()) {
                if (details->inputPart().contains(*at))
                    return QStringLiteral("input:") + details->itemID();
                if (details->result() && details->result()->box().contains(*at))
                    return QStringLiteral("output:") + details->itemID();
            }
        }
        return {};
    };
    // Compared before m_pointer is overwritten. The prefixes keep the input and output of one item
    // apart, so moving between them counts as a change while moving inside one does not.
    const bool changed = blockAt(point) != blockAt(m_pointer);
    m_pointer = point;
    return changed;
}

QList<CopyMenuItem> ToolViewsCell::contextMenu(QPointF point, const QString &selectedText) const
{
    const int at = viewAt(point);
    QList<CopyMenuItem> items = at >= 0 ? m_views[size_t(at)]->copyMenuItems() : QList<CopyMenuItem> {};
    // A row without copy items gives no menu, even when text is selected.
    if (items.isEmpty())
        return {};
    if (!selectedText.isEmpty())
        items.prepend(CopyMenuItem { CopyMenuItem::Kind::action, QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
            true, false, [selectedText] { Clipboard::copyText(selectedText); } });
    return items;
}

bool ToolViewsCell::animates() const
{
    if (ownAnimates())
        return true;
    for (const auto &view : m_views) {
        if (view->animates())
            return true;
    }
    const double now = nowMs();
    // A copy confirmation keeps the cell repainting until its time is over, so the check mark goes
    // away without further input.
    for (const CopyConfirmation &copy : m_transient.copies) {
        if (copy.isShown(now))
            return true;
    }
    return false;
}

} // namespace halvery
