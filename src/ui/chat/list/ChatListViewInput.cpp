// Pointer, wheel, keyboard and selection handling of the chat list, and its off-screen
// preparation.

#include "ui/chat/list/ChatListView.h"

#include "net/WorkerPool.h"
#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/kit/Clipboard.h"
#include "ui/pointer/AppTextSelection.h"

#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvery {

namespace {

// Pixels per wheel line, also used by the arrow keys. With wheelScrollLines() at 3, one notch
// moves 3 * 20 = 60 pixels, and an arrow key moves 2 * 20 = 40.
constexpr double kLineStep = 20;

// Qt reports the end of a finger drag and the end of its momentum with the same ScrollEnd, so
// inMomentum carries the difference from one event to the next. Begin, Update, End gives began,
// changed, ended; Begin, Update, Momentum, End gives began, changed, momentum, momentumEnded.
ChatScrollChain::Phase chainPhase(const QWheelEvent *event, bool &inMomentum)
{
    switch (event->phase()) {
    case Qt::ScrollBegin:
        inMomentum = false;
        return ChatScrollChain::Phase::began;
    case Qt::ScrollUpdate:
        return ChatScrollChain::Phase::changed;
    case Qt::ScrollMomentum:
        inMomentum = true;
        return ChatScrollChain::Phase::momentum;
    case Qt::ScrollEnd:
        // Reading and clearing the flag in one step lets a further ScrollEnd without momentum
        // count as a plain end.
        if (std::exchange(inMomentum, false))
            return ChatScrollChain::Phase::momentumEnded;
        return ChatScrollChain::Phase::ended;
    case Qt::NoScrollPhase:
    default:
        return ChatScrollChain::Phase::plain;
    }
}

// The pool is built on the first call and shared by all chat lists. Two low-priority threads of
// its own keep row preparation from filling Qt's global pool or competing with the interface
// thread.
QThreadPool &preparationPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setThreadPriority(QThread::LowPriority);
        return keptPool(p);
    }();
    return *pool;
}

} // namespace

// ------------------------------------------------------------------ wheel

void ChatListView::wheelEvent(QWheelEvent *event)
{
    bool precise = !event->pixelDelta().isNull();
    // Pixel deltas are used as they are. Without them angleDelta counts 120 units per notch, so
    // dividing gives notches, which the block below turns into pixels: 240 becomes 2 notches, or
    // 120 pixels at 3 lines.
    double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    double dx = precise ? event->pixelDelta().x() : event->angleDelta().x() / 120.0;
    if (!precise) {
        dy *= QApplication::wheelScrollLines() * kLineStep;
        dx *= QApplication::wheelScrollLines() * kLineStep;
    }
    // This runs before any early return, because chainPhase must see sideways events too for
    // m_inMomentum to stay right.
    const ChatScrollChain::Phase phase = chainPhase(event, m_inMomentum);
    event->accept();
    const Hit hit = hitAt(event->position());
    // Shift turns a plain wheel sideways over a wide code block or table, as in the
    // standalone code view; elsewhere the chat scrolls as without it.
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0 && dy != 0 && hit.cell
        && hit.cell->scrollSideways(hit.local, 0))
        std::swap(dx, dy);
    // After the Shift swap the vertical delta sits in dx, so the event takes this branch. Equal
    // deltas count as vertical; that includes 0 and 0, so a phase event without movement still
    // reaches the scroll chain below.
    if (std::abs(dy) < std::abs(dx)) {
        // Sideways: a wide code block or table under the pointer scrolls on its own.
        if (hit.cell && hit.cell->scrollSideways(hit.local, dx))
            redraw(rowRect(hit.cell->rowID()).toAlignedRect());
        return;
    }

    std::optional<ChatRowCell::InnerBox> box;
    if (hit.cell)
        box = hit.cell->innerBoxAt(hit.local);
    if (box) {
        // Whether the inner box has room left in the direction of dy, judged from its present
        // offset and its largest one. The chain needs this to choose between box and chat.
        const bool canMove = ChatScrollChain::boxCanMove(dy, box->offset, box->largest);
        // The chain names who gets the movement: the box scrolls and the chat stays, the event is
        // swallowed with nothing moving, or the code falls through to scroll the chat.
        switch (m_scrollChain.route(phase, dy, canMove)) {
        case ChatScrollChain::Route::box:
            hit.cell->scrollInnerBox(box->index, dy);
            redraw(rowRect(hit.cell->rowID()).toAlignedRect());
            return;
        case ChatScrollChain::Route::consume:
            return;
        case ChatScrollChain::Route::chat:
            break;
        }
    } else if (phase == ChatScrollChain::Phase::began) {
        // A new gesture that starts outside any inner box must not inherit the latch of an earlier
        // one.
        m_scrollChain.latch.reset();
    }
    // Tested after the routing, so that the chain has already seen a phase event that carries no
    // movement.
    if (dy == 0)
        return;
    markWheelScroll();
    // A positive dy pulls the content down, which means a smaller offset: at offset 300, a dy of
    // 60 leads to 240.
    setOffset(m_offset - dy);
}

void ChatListView::userScrollingChanged(bool scrolling)
{
    // Only the list the coordinator currently holds may report to it; a view that has been
    // replaced there stays silent.
    if (m_coordinator && m_coordinator->list() == this)
        m_coordinator->userScrolling(scrolling);
}

// ------------------------------------------------------------------ pointer

ChatListView::Hit ChatListView::hitAt(QPointF point) const
{
    Hit hit;
    // A miss is returned as the default Hit, whose cell is null. Callers therefore test cell
    // before they use local.
    if (m_entries.isEmpty() || reservedBand().contains(point.toPoint()))
        return hit;
    // From viewport to content coordinates. With an inset of 10 and an offset of 200, a point at y
    // 50 lies at 240 in the content; if its row starts at 230, local.y() becomes 10.
    const double y = point.y() - insetTop() + m_offset;
    if (y < 0 || y >= m_heights.total())
        return hit;
    hit.row = m_heights.rowAt(y);
    if (hit.row < 0)
        return hit;
    hit.cell = liveCell(m_entries.at(hit.row).id());
    hit.local = QPointF(point.x(), y - m_heights.top(hit.row));
    return hit;
}

// Moves the hover state from the previous row to the one under the point. The old cell is cleared
// before the new one is set, and a row is repainted just when its look changed.
void ChatListView::updateHover(QPointF point)
{
    const Hit hit = hitAt(point);
    const QString row = hit.cell ? hit.cell->rowID() : QString();
    const ChatRowCell::Hit cellHit = hit.cell ? hit.cell->hitTest(hit.local) : ChatRowCell::Hit {};
    if (row != m_hoverRow) {
        if (ChatRowCell *old = cell(m_hoverRow)) {
            const bool hadButton = std::exchange(old->hoveredButton, -1) >= 0;
            // setPointer stands first in the condition so that it runs even when hadButton alone
            // would already ask for the repaint.
            if (old->setPointer(std::nullopt) || hadButton)
                redraw(rowRect(m_hoverRow).toAlignedRect());
        }
        m_hoverRow = row;
    }
    if (hit.cell) {
        // The pointer may show buttons (a reply's actions, copy corners), so the hit test
        // follows it.
        bool changed = hit.cell->setPointer(hit.local);
        const ChatRowCell::Hit after = changed ? hit.cell->hitTest(hit.local) : cellHit;
        if (hit.cell->hoveredButton != after.button) {
            hit.cell->hoveredButton = after.button;
            changed = true;
        }
        if (changed)
            redraw(rowRect(row).toAlignedRect());
        viewport()->setCursor(after.cursor);
        return;
    }
    // Reached without a cell, so cellHit is the default Hit and this puts back its cursor.
    viewport()->setCursor(cellHit.cursor);
}

// A left press ends in one of several ways: it holds a button, selects a paragraph, starts or
// extends a text selection, or clears the selection when it meets no text. What it met is kept in
// the m_press fields, which mouseReleaseEvent compares with the place of release.
void ChatListView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Hit hit = hitAt(event->position());
    // The press state is emptied before anything is hit, so a release cannot act on a button or
    // link from an earlier press.
    m_pressRow.clear();
    m_pressButton = -1;
    m_pressLink.reset();
    if (!hit.cell) {
        clearSelection();
        return;
    }
    const ChatRowCell::Hit cellHit = hit.cell->hitTest(hit.local);
    m_pressRow = hit.cell->rowID();
    // The button case returns before the selection is touched, so pressing a button leaves
    // selected text selected.
    if (cellHit.button >= 0) {
        m_pressButton = cellHit.button;
        // A button looks held while the pointer stays on it.
        hit.cell->pressedButton = cellHit.button;
        redraw(rowRect(m_pressRow).toAlignedRect());
        return;
    }
    // The link is just remembered here. It opens on release, and then only if the press did not
    // turn into a drag.
    m_pressLink = cellHit.link;
    if (cellHit.element < 0) {
        clearSelection();
        return;
    }
    const ChatTextElement *element = hit.cell->texts().value(cellHit.element);
    // The third click of a triple click selects the paragraph of the text and runs no action.
    if (TextSelection::continuesDoubleClick(
            std::exchange(m_doubleClick, std::nullopt), event->timestamp(), event->position())) {
        // Where the point meets no character, the code goes on as for a single press. The stored
        // double click is used up either way.
        const std::optional<int> index = element->characterIndex(hit.local);
        if (index && element->text()) {
            // clearSelection resets m_selectionRow and m_selectionElement, so it has to come
            // before they are set.
            clearSelection();
            AppTextSelection::claim(this);
            m_selectionRow = m_pressRow;
            m_selectionElement = cellHit.element;
            const auto [start, length] = TextSelection::paragraphRange(element->text()->text(), *index);
            m_selection.set(start, length, element->text()->length());
            m_pressLink.reset();
            // Tells the coming release to report this selection and stop there, without going
            // through the drag and click handling.
            m_pressSelectedParagraph = true;
            updateSelectionText();
            redraw();
            return;
        }
    }
    // Shift extends only inside the text that already holds the selection; in another row or
    // element the press starts afresh.
    const bool extends = (event->modifiers() & Qt::ShiftModifier) && m_selectionRow == m_pressRow
        && m_selectionElement == cellHit.element;
    if (!extends && (m_selectionRow != m_pressRow || m_selectionElement != cellHit.element)) {
        clearSelection();
        m_selectionRow = m_pressRow;
        m_selectionElement = cellHit.element;
    }
    // A span over table cells belongs to one drag. Dropping it lets the new press select inside a
    // single text again.
    m_spanCursor.reset();
    // A press in a text starts the app's one selection.
    AppTextSelection::claim(this);
    m_selection.press(hit.local, element->cursorPosition(hit.local), extends);
    redraw();
}

void ChatListView::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressButton >= 0) {
        if (ChatRowCell *pressed = cell(m_pressRow)) {
            const Hit hit = hitAt(event->position());
            // Leaving the button clears only the cell's pressedButton. m_pressButton stays, so
            // returning to the button makes it look held again, and releasing there still
            // activates it.
            const bool onIt = hit.cell == pressed && pressed->hitTest(hit.local).button == m_pressButton;
            const int held = onIt ? m_pressButton : -1;
            if (pressed->pressedButton != held) {
                pressed->pressedButton = held;
                redraw(rowRect(m_pressRow).toAlignedRect());
            }
        }
    }
    if ((event->buttons() & Qt::LeftButton) && m_selection.isDragging()) {
        if (const ChatTextElement *element = selectionElement()) {
            // The point is taken relative to the row where the selection began, not the row under
            // the pointer, so local.y() may be negative or larger than the row's height.
            const QRectF rect = rowRect(m_selectionRow);
            const QPointF local(event->position().x(), event->position().y() - rect.top());
            // drag must come before dragAcrossTable, which asks wasDragged(). Its result is stored
            // first because dragAcrossTable has to run on every move, whether or not the cursor
            // inside the text changed.
            const bool moved = m_selection.drag(local, element->cursorPosition(local));
            if (dragAcrossTable(*cell(m_selectionRow), local) || moved)
                redraw();
        }
        // Dragging past an edge scrolls.
        const double y = event->position().y();
        // The scroll step is the distance past the edge: y at -15 lowers the offset by 15, and y
        // at 630 in a viewport 600 high raises it by 30.
        if (y < 0)
            setOffset(m_offset + y);
        else if (y > viewport()->height())
            setOffset(m_offset + (y - viewport()->height()));
        return;
    }
    updateHover(event->position());
}

void ChatListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The paragraph was selected on the press and its text is already computed, so the release
    // merely reports it.
    if (std::exchange(m_pressSelectedParagraph, false)) {
        m_finishedSelection.finished(m_selectionText);
        return;
    }
    const Hit hit = hitAt(event->position());
    const ChatRowCell::Hit cellHit = hit.cell ? hit.cell->hitTest(hit.local) : ChatRowCell::Hit {};
    const QString row = hit.cell ? hit.cell->rowID() : QString();
    if (m_pressButton >= 0) {
        // The pressed button is taken out before activate runs, so the press is over whatever the
        // action does.
        const int pressed = std::exchange(m_pressButton, -1);
        if (ChatRowCell *held = cell(m_pressRow); held && std::exchange(held->pressedButton, -1) >= 0)
            redraw(rowRect(m_pressRow).toAlignedRect());
        // The action needs the release on the same row and button as the press. The button list is
        // read afresh, so one that vanished or was disabled meanwhile is not activated.
        if (row == m_pressRow && cellHit.button == pressed) {
            const QList<ChatRowCell::Button> buttons = hit.cell->buttons();
            if (pressed < buttons.size() && buttons[pressed].isEnabled)
                hit.cell->activate(pressed);
            // A cell that changed its own layout (a local fold) is measured again.
            layoutCells();
            redraw();
        }
        return;
    }
    // The order matters: release() ends the drag, updateSelectionText() then derives the text from
    // the final range, and only after that is the text reported.
    const bool dragged = m_selection.release();
    updateSelectionText();
    m_finishedSelection.finished(m_selectionText);
    redraw();
    if (!dragged && m_pressLink && row == m_pressRow && cellHit.link == m_pressLink)
        openLink(*m_pressLink);
    else if (!dragged && !m_pressLink && hit.cell && row == m_pressRow && cellHit.element >= 0
        && m_selection.range().second == 0 && hit.cell->plainClick(hit.local)) {
        // A click on text that met no link and left nothing selected is offered to the cell
        // through plainClick. True means the cell used it and may have a new height, so the empty
        // selection is dropped and the rows are laid out again.
        clearSelection();
        layoutCells();
        redraw();
    }
    m_pressLink.reset();
}

// Qt sends this in place of the second press, so mousePressEvent does not run for it. The release
// that follows finds a selected word, and its test for an empty range keeps plainClick from
// running.
void ChatListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position());
    if (!hit.cell || event->button() != Qt::LeftButton)
        return;
    const ChatRowCell::Hit cellHit = hit.cell->hitTest(hit.local);
    if (cellHit.element < 0)
        return;
    const ChatTextElement *element = hit.cell->texts().value(cellHit.element);
    const std::optional<int> index = element->characterIndex(hit.local);
    if (!index || !element->text())
        return;
    clearSelection();
    AppTextSelection::claim(this);
    m_selectionRow = hit.cell->rowID();
    m_selectionElement = cellHit.element;
    const auto [start, length] = TextSelection::wordRange(element->text()->text(), *index);
    m_selection.set(start, length, element->text()->length());
    // Time and place are kept so that the next press can be recognised as the third click, which
    // widens the word to its paragraph.
    m_doubleClick = std::pair { event->timestamp(), event->position() };
    updateSelectionText();
    redraw();
}

bool ChatListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        const QString text = hit.cell ? hit.cell->hitTest(hit.local).help : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    if (event->type() == QEvent::Leave)
        updateHover(QPointF(-1, -1));
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatListView::contextMenuEvent(QContextMenuEvent *event)
{
    QPointF pos = viewport()->mapFrom(this, event->pos());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key: the row with the keyboard focus, else the selection's row.
        const QString rowID = !m_focusRow.isEmpty() ? m_focusRow : m_selectionRow;
        // The menu opens at the row's middle, at most 12 pixels below its top: a row 16 high gives
        // 8, one 100 high gives 12. Without a usable row the event's own position stays.
        if (const QRectF rect = rowRect(rowID); !rowID.isEmpty() && !rect.isEmpty())
            pos = QPointF(rect.center().x(), rect.top() + std::min(rect.height() / 2, 12.0));
    }
    const Hit hit = hitAt(pos);
    QMenu menu(this);
    if (hit.cell) {
        // The cell receives the selected text only if the selection lies in this very row;
        // otherwise it gets an empty string.
        const QString selected = hit.cell->rowID() == m_selectionRow ? m_selectionText : QString();
        // Built anew on every request, so enabled states are read now.
        const QList<CopyMenuItem> items = hit.cell->contextMenu(hit.local, selected);
        // Items from the cell replace the whole menu. The plain entries below are the fallback for
        // a cell that offers none, or for a point without a cell.
        if (!items.isEmpty()) {
            CopyMenus::populate(menu, items, m_environment && m_environment->isDark);
            menu.exec(viewport()->mapToGlobal(pos.toPoint()));
            return;
        }
        const ChatRowCell::Hit cellHit = hit.cell->hitTest(hit.local);
        if (cellHit.link) {
            // The action captures its own copy of the text, so it does not depend on cellHit.
            const QString link = cellHit.link->toString();
            menu.addAction(tr("Copy Link"), this, [link] { Clipboard::copyText(link); });
        }
    }
    QAction *copy = menu.addAction(tr("Copy"), this, &ChatListView::copySelection);
    copy->setEnabled(!m_selectionText.isEmpty());
    menu.exec(viewport()->mapToGlobal(pos.toPoint()));
}

void ChatListView::openLink(const QUrl &url)
{
    // A handler set in the environment takes precedence over the default way of opening links.
    if (m_environment && m_environment->openURL)
        m_environment->openURL(url);
    else
        ChatLinks::open(url, window());
}

// ------------------------------------------------------------------ selection

const ChatTextElement *ChatListView::selectionElement() const
{
    const ChatRowCell *c = cell(m_selectionRow);
    // QList::value returns null for an index out of range, so the cleared index -1, or a cell that
    // now has fewer texts, gives null and not a bad access.
    return c ? c->texts().value(m_selectionElement) : nullptr;
}

// Carries a drag that began in one table cell over to the others by setting m_spanCursor. The
// result says whether that cursor changed, and so whether a repaint is due.
bool ChatListView::dragAcrossTable(const ChatRowCell &cell, QPointF local)
{
    if (!m_selection.wasDragged())
        return false;
    const QList<ChatTextTable> tables = cell.textTables();
    const auto table = std::find_if(
        tables.cbegin(), tables.cend(), [this](const ChatTextTable &t) { return t.contains(m_selectionElement); });
    if (table == tables.cend())
        return false;
    // The cell nearest the pointer (between cells, over a rule, outside the table).
    const QList<const ChatTextElement *> texts = cell.texts();
    int over = -1;
    double nearest = 0;
    for (int i = table->first; i < table->first + table->count && i < texts.size(); ++i) {
        const QRectF r(texts[i]->origin, QSizeF(texts[i]->width(), texts[i]->height()));
        // The distance to the rectangle along each axis, 0 inside it. For a cell from x 100 to
        // 200, a pointer at 80 gives 20, at 150 gives 0 and at 230 gives 30.
        const double dx = std::max({ r.left() - local.x(), 0.0, local.x() - r.right() });
        const double dy = std::max({ r.top() - local.y(), 0.0, local.y() - r.bottom() });
        // The square is enough for comparing, so no root is taken. On a tie the earlier cell wins.
        const double distance = dx * dx + dy * dy;
        if (over < 0 || distance < nearest) {
            over = i;
            nearest = distance;
        }
    }
    // Inside its own cell the text selects by itself until the drag leaves it.
    if (over < 0 || (!m_spanCursor && over == m_selectionElement))
        return false;
    // Element index and character position together. Once a span exists, coming back into the
    // first cell updates it rather than ending it.
    const std::pair next { over, texts[over]->cursorPosition(local) };
    if (m_spanCursor == next)
        return false;
    m_spanCursor = next;
    return true;
}

QList<std::pair<int, int>> ChatListView::spanRanges(const ChatRowCell &cell) const
{
    if (!m_spanCursor)
        return {};
    const QList<const ChatTextElement *> texts = cell.texts();
    // Pairs compare by element first, then by character, so a backward drag is put in order by one
    // swap. Anchor (5, 3) and cursor (2, 4) become text 2 from character 4 to its end, texts 3 and
    // 4 whole, and text 5 up to character 3.
    std::pair from { m_selectionElement, m_selection.anchor() };
    std::pair to = *m_spanCursor;
    if (to < from)
        std::swap(from, to);
    // There is one entry per text of the cell, so the list can be indexed like texts(). Texts
    // outside the span keep length 0.
    QList<std::pair<int, int>> ranges(texts.size(), std::pair { 0, 0 });
    for (int i = std::max(0, from.first); i <= to.first && i < texts.size(); ++i) {
        const int length = texts[i]->text() ? texts[i]->text()->length() : 0;
        // Positions are cut to the present length, as a text may have become shorter since the
        // press.
        const int start = i == from.first ? std::min(from.second, length) : 0;
        const int end = i == to.first ? std::min(to.second, length) : length;
        ranges[i] = { start, std::max(0, end - start) };
    }
    return ranges;
}

void ChatListView::updateSelectionText()
{
    // m_selectionText is what copying, the context menu and the finished-selection report read, so
    // it must be brought up to date after a change of the selection. A span over table cells is
    // assembled here; a selection in one text is handled below.
    if (const ChatRowCell *c = cell(m_selectionRow); c && m_spanCursor) {
        // Cells of a row joined by tabs, rows by line breaks.
        const QList<const ChatTextElement *> texts = c->texts();
        const QList<std::pair<int, int>> ranges = spanRanges(*c);
        const QList<ChatTextTable> tables = c->textTables();
        const auto table = std::find_if(
            tables.cbegin(), tables.cend(), [this](const ChatTextTable &t) { return t.contains(m_selectionElement); });
        const int first = std::min(m_selectionElement, m_spanCursor->first);
        const int last = std::max(m_selectionElement, m_spanCursor->first);
        m_selectionText.clear();
        int lastRow = -1;
        for (int i = first; table != tables.cend() && i <= last && i < texts.size(); ++i) {
            const auto [start, length] = ranges.value(i);
            // An end cell that the drag merely touched adds nothing. Empty cells in between are
            // kept, since their separators hold the columns in place.
            if (length <= 0 && (i == first || i == last))
                continue;
            // With a table starting at text 10 and 3 columns, text 12 gives row 0 and text 13
            // gives row 1, so a line break goes between them. lastRow stays -1 until a cell is
            // added, so the text never starts with a separator.
            const int row = (i - table->first) / table->columns;
            if (lastRow >= 0)
                m_selectionText += row != lastRow ? u'\n' : u'\t';
            if (texts[i]->text())
                m_selectionText += TextSelection::copyText(*texts[i]->text(), start, length);
            lastRow = row;
        }
        return;
    }
    const ChatTextElement *element = selectionElement();
    const auto [start, length] = m_selection.range();
    if (!element || !element->text() || length <= 0) {
        m_selectionText.clear();
        return;
    }
    m_selectionText = TextSelection::copyText(*element->text(), start, length);
}

void ChatListView::clearSelection()
{
    // Read before the fields are emptied, so clearing when nothing was selected causes no repaint.
    const bool had = !m_selectionRow.isEmpty();
    m_selection = TextSelection {};
    m_spanCursor.reset();
    m_selectionRow.clear();
    m_selectionElement = -1;
    m_selectionText.clear();
    if (had)
        redraw();
}

void ChatListView::copySelection() const
{
    // With nothing selected the clipboard keeps what it holds.
    if (!m_selectionText.isEmpty())
        Clipboard::copyText(m_selectionText);
}

// ------------------------------------------------------------------ keyboard

void ChatListView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    // A page leaves 40 pixels of the old view visible, and is never shorter than 40: a height of
    // 600 moves by 560, a height of 70 by 40.
    const double page = std::max(40.0, containerHeight() - 40);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A focused button takes Return, Enter and Space. Without one, Space scrolls a page and
        // the other two go on to the base class.
        if (m_focusButton >= 0) {
            activateFocusedButton();
            return;
        }
        if (event->key() == Qt::Key_Space) {
            setOffset(m_offset + page);
            return;
        }
        break;
    case Qt::Key_Up:
        setOffset(m_offset - kLineStep * 2);
        return;
    case Qt::Key_Down:
        setOffset(m_offset + kLineStep * 2);
        return;
    case Qt::Key_PageUp:
        setOffset(m_offset - page);
        return;
    case Qt::Key_PageDown:
        setOffset(m_offset + page);
        return;
    case Qt::Key_Home:
        scroll(ChatListScrollTarget::top());
        return;
    case Qt::Key_End:
        scroll(ChatListScrollTarget::bottom());
        return;
    case Qt::Key_Escape:
        // Escape is used up only while there is a selection to clear; otherwise it is handed on.
        if (!m_selectionRow.isEmpty()) {
            clearSelection();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ChatListView::activateFocusedButton()
{
    ChatRowCell *c = cell(m_focusRow);
    if (!c)
        return;
    // The focused index may be older than the cell's present buttons, so both range and enabled
    // state are checked first. The layout follows because the action may have changed the row's
    // height.
    const QList<ChatRowCell::Button> buttons = c->buttons();
    if (m_focusButton < buttons.size() && buttons[m_focusButton].isEnabled)
        c->activate(m_focusButton);
    layoutCells();
    redraw();
}

bool ChatListView::focusNextPrevChild(bool next)
{
    // Tab moves among the buttons of the rows in view, then leaves the list.
    struct Stop
    {
        QString row;
        int button;
    };
    QList<Stop> stops;
    // The stops are collected anew on each Tab, so they follow scrolling and changed buttons. The
    // row >= 0 test in the loop covers a range without rows.
    const auto [first, last] = visibleRange(0);
    for (int row = first; row >= 0 && row <= last; ++row) {
        const ChatRowCell *c = cell(m_entries.at(row).id());
        if (!c)
            continue;
        const QList<ChatRowCell::Button> buttons = c->buttons();
        for (int b = 0; b < buttons.size(); ++b) {
            if (buttons[b].isEnabled)
                stops << Stop { c->rowID(), b };
        }
    }
    int at = -1;
    for (int i = 0; i < stops.size(); ++i) {
        if (stops[i].row == m_focusRow && stops[i].button == m_focusButton)
            at = i;
    }
    // With no current stop, at is -1: Tab goes to stop 0 and Shift+Tab to the last one. From stop
    // 0 Shift+Tab gives -1, and from the last of 3 stops Tab gives 3; both lie outside the list,
    // so the focus leaves below.
    const int target = next ? at + 1 : (at < 0 ? int(stops.size()) - 1 : at - 1);
    // The old mark is removed before the way out is chosen, so neither staying nor leaving lets
    // two buttons look focused.
    if (ChatRowCell *old = cell(m_focusRow))
        old->focusedButton = -1;
    if (!hasFocus() || target < 0 || target >= stops.size() || stops.isEmpty()) {
        m_focusRow.clear();
        m_focusButton = -1;
        redraw();
        return QAbstractScrollArea::focusNextPrevChild(next);
    }
    m_focusRow = stops[target].row;
    m_focusButton = stops[target].button;
    if (ChatRowCell *c = cell(m_focusRow))
        c->focusedButton = m_focusButton;
    redraw();
    announceFocusedButton();
    return true;
}

void ChatListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (ChatRowCell *c = cell(m_focusRow))
        c->focusedButton = -1;
    // Forgetting the button means that Tab starts again from the first or last stop when the focus
    // returns.
    m_focusRow.clear();
    m_focusButton = -1;
    redraw();
}

// ------------------------------------------------------------------ preparation

void ChatListView::schedulePreparation()
{
    // Stops the previous run first, even if no new one follows. The worker holds its own reference
    // to the flag, so dropping the pointer here does not free it under the worker.
    if (m_preparationCancel)
        m_preparationCancel->store(true);
    m_preparationCancel.reset();
    if (!m_environment)
        return;
    ChatRowPreparationRequest request;
    const qint64 width = ChatRowHeightKey::keyWidth(contentWidth());
    ChatRowHeightCache &heights = ChatRowHeightCache::shared();
    for (const qsizetype i : std::as_const(m_expandedRows)) {
        const ChatListEntry &entry = m_entries.at(i);
        const auto *row = entry.asRow();
        // A row measured or prepared as it is now needs nothing more.
        const QString rowID = entry.id();
        // The key includes width and typography, so a change of either makes the rows count as
        // unmeasured again.
        if (heights.height({ m_sessionID, rowID, width, m_typographyKey }, entry))
            continue;
        ChatRowPreparationRow prepared;
        prepared.rowID = rowID;
        // A subagentRun row passes on at most its first item; for an empty list mid(0, 1) is empty
        // too.
        prepared.items
            = row->model.kind == ChatRowModel::Kind::subagentRun ? row->model.items.mid(0, 1) : row->model.items;
        prepared.expandedIDs = row->context.expandedIDs;
        prepared.fullResultIDs = row->context.fullResultIDs;
        prepared.hasFooter = row->cost.footer.has_value();
        if (row->model.kind == ChatRowModel::Kind::toolRun) {
            prepared.isRun = true;
            prepared.isWorking = row->context.isWorking;
            // The footer's line count is known here; its font is read on this thread.
            if (row->cost.footer)
                prepared.footerHeight
                    = ChatCardFooterText::height(ChatCardFooterText::lines(*row->cost.footer, true, 0));
        }
        request.rows << std::move(prepared);
    }
    if (request.rows.isEmpty())
        return;
    request.sessionID = m_sessionID;
    request.width = width;
    request.typographyKey = m_typographyKey;
    // Everything the worker needs from the environment is copied here, so the task does not read
    // the view's state from another thread.
    request.bodySize = m_environment->bodySize();
    request.codeFamily = m_environment->typography.codeFamily;
    request.isDark = m_environment->isDark;
    request.typography = m_environment->typography;
    // Each run gets a new flag. Setting the old one back to false would revive the run just
    // cancelled.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_preparationCancel = cancel;
    const quint64 generation = ++m_preparationGeneration;
    ++m_preparationCount;
    // The task may outlive the view. The guard is only tested in the queued call on the
    // application's thread, where widgets live.
    QPointer<ChatListView> guard(this);
    preparationPool().start([guard, cancel, generation, request = std::move(request)] {
        ChatRowPreparation::Heights heights = ChatRowPreparation::prepare(request, cancel);
        // A run cancelled while it worked posts nothing. A result already queued by then still
        // arrives, carrying its older generation number and session for storePreparedHeights to
        // tell it by.
        if (cancel->load() || heights.isEmpty())
            return;
        // The call is bound to qApp and not to the view, which may be gone by the time the worker
        // finishes.
        QMetaObject::invokeMethod(
            qApp,
            [guard, generation, heights = std::move(heights), sessionID = request.sessionID] {
                if (guard)
                    guard->storePreparedHeights(heights, sessionID, generation);
            },
            Qt::QueuedConnection);
    });
}

} // namespace halvery
