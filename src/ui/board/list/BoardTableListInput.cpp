// Pointer, keyboard and menu handling of the board list: hover, clicks on the
// rows' targets, the text selection, the passage menu, the Menu key, the Tab
// walk through the changed files' buttons and scrolling to keyboard focus.

#include "ui/board/list/BoardTableList.h"

#include "store/session/SessionState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/board/BoardLinkRoute.h"
#include "ui/board/flow/PassageMenuCatcher.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/kit/list/AccessibleRows.h"
#include "ui/pointer/AppTextSelection.h"

#include <QtCore/QLineF>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QToolTip>

#include <utility>

namespace halvery {

// ------------------------------------------------------------ pointer

void BoardTableList::mouseMoveEvent(QMouseEvent *event)
{
    // While a drag runs, the pointer feeds the row where the selection began, not the row beneath
    // it, so the point may lie outside that row's rectangle. Hover, cursor and tooltip wait until
    // the drag ends.
    if ((event->buttons() & Qt::LeftButton) && m_catcher->isDragging()) {
        const QString rowID = m_catcher->selectionRow();
        if (BoardListCellContent *c = cell(rowID);
            c && m_catcher->drag(c->selectableTexts(), event->position() - rowRect(rowID).topLeft()))
            viewport()->update();
        // Dragging past an edge scrolls.
        const double y = event->position().y();
        // The step grows with the distance past the edge: y = -12 scrolls up by 12, and y = 615 in
        // a viewport 600 high scrolls down by 15.
        if (y < 0)
            setOffset(offset() + y);
        else if (y > viewport()->height())
            setOffset(offset() + (y - viewport()->height()));
        return;
    }
    const int row = rowAtViewport(event->position());
    // Both a point beside the rows and a row without a live cell give a null cell and an empty id,
    // which the code below treats as hovering nothing.
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    const QString rowID = c ? m_entries.at(row).id() : QString();
    bool redraw = false;
    if (rowID != m_hoveredRowID) {
        // The row left behind may have lost its cell since, so it is looked up again by id. Its
        // answer is kept in redraw, because the new cell may report no change of its own.
        if (BoardListCellContent *left = m_hoveredRowID.isEmpty() ? nullptr : cell(m_hoveredRowID))
            redraw = left->hover(std::nullopt);
        m_hoveredRowID = rowID;
    }
    if (!c) {
        if (redraw)
            viewport()->update();
        viewport()->unsetCursor();
        return;
    }
    // Cells work in their own coordinates, with the row's top left corner as the origin.
    const QPointF local = event->position() - rowRect(m_entries.at(row).id()).topLeft();
    if (c->hover(local) || redraw)
        viewport()->update();
    const BoardListCellContent::Hit hit = c->hitTest(local);
    viewport()->setCursor(hit.action ? Qt::PointingHandCursor : hit.cursor);
    if (!hit.help.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), hit.help, viewport());
    else
        QToolTip::hideText();
}

// Sorts a left press into four cases, in this order: no cell, a button, the third click of a
// triple click, and a press in or beside text. The release handler acts on the Press recorded
// here.
void BoardTableList::mousePressEvent(QMouseEvent *event)
{
    VirtualRowList::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Recorded before the hit test, so that a press which lands on no cell still gives the release
    // its start point and modifiers.
    m_press = Press { event->position(), event->modifiers(), false };
    const int row = rowAtViewport(event->position());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c) {
        if (m_catcher->clear())
            viewport()->update();
        return;
    }
    const QString rowID = m_entries.at(row).id();
    const QPointF local = event->position() - rowRect(rowID).topLeft();
    const BoardListCellContent::Hit hit = c->hitTest(local);
    if (c->setPressed(local))
        viewport()->update();
    // A button keeps the selection; a press in a text starts one; elsewhere drops it.
    if (hit.press || (hit.action && !hit.plainClickOnly)) {
        // Returns before the selection code, so the selected text stays as it was; the release
        // then does not report it as newly finished either.
        m_press->onButton = true;
        return;
    }
    // The third click of a triple click selects the paragraph of the text and runs no action.
    if (TextSelection::continuesDoubleClick(
            std::exchange(m_doubleClick, std::nullopt), event->timestamp(), event->position())
        && m_catcher->selectParagraph(rowID, c->selectableTexts(), local)) {
        // Claiming follows success: a click that selects no paragraph falls through to the
        // ordinary press below.
        AppTextSelection::claim(this);
        // Two flags with two effects: isDouble makes isPlainClick() fail, and selectedParagraph
        // makes the release return before it looks for a target.
        m_press->isDouble = true;
        m_press->selectedParagraph = true;
        setFocus(Qt::MouseFocusReason);
        viewport()->update();
        return;
    }
    // A press in a text starts the app's one selection.
    if (m_catcher->press(rowID, c->selectableTexts(), local, event->modifiers() & Qt::ShiftModifier)) {
        AppTextSelection::claim(this);
        setFocus(Qt::MouseFocusReason);
    }
    viewport()->update();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so this
// handler has to record its own Press for the release that follows.
void BoardTableList::mouseDoubleClickEvent(QMouseEvent *event)
{
    VirtualRowList::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_press = Press { event->position(), event->modifiers(), true };
    // Kept for a possible third click, which arrives as an ordinary press. That press takes the
    // value out with std::exchange, so one double click can lead to one paragraph selection at
    // most.
    m_doubleClick = std::pair { event->timestamp(), event->position() };
    const int row = rowAtViewport(event->position());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c)
        return;
    const QString rowID = m_entries.at(row).id();
    if (m_catcher->selectWord(rowID, c->selectableTexts(), event->position() - rowRect(rowID).topLeft())) {
        AppTextSelection::claim(this);
        viewport()->update();
    }
}

// A missing press is never plain. The pointer may move 2 points in a straight line: from (10, 10)
// to (11, 11) is about 1.4 and passes, to (12, 11) is about 2.2 and fails.
bool BoardTableList::isPlainClick(const std::optional<Press> &press, QPointF release)
{
    constexpr auto kModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return press && !press->isDouble && !(press->modifiers & kModifiers) && QLineF(press->at, release).length() <= 2;
}

// Ends the press in a fixed order: pressed looks and the drag first, then the report of the
// selection, then at most one of a press handler, an action or a link.
void BoardTableList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taken out of the member, so a later release without its own press finds none.
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    // The pointer may be released over another row than the one pressed, so the pressed look is
    // cleared in every live cell.
    for (const auto &[id, live] : m_live)
        live->setPressed(std::nullopt);
    // A drag selected text: it is no click.
    const bool dragged = m_catcher->release();
    viewport()->update();
    // Runs before the early return for drags, since a drag is a usual way to finish a selection.
    if (!press || !press->onButton)
        m_finishedSelection.finished(m_catcher->selectedText());
    if (dragged || (press && press->selectedParagraph))
        return;
    const int row = rowAtViewport(event->position());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c)
        return;
    const QPointF local = event->position() - rowRect(m_entries.at(row).id()).topLeft();
    // The target is looked up anew at the release point; the hit found by the press is not stored.
    const BoardListCellContent::Hit hit = c->hitTest(local);
    if (hit.press) {
        hit.press(event->globalPosition().toPoint(), viewport());
        return;
    }
    if (hit.action) {
        // Such targets act whatever the modifiers and also on a double click; the plain click test
        // below is for the others, such as options.
        if (!hit.plainClickOnly) {
            hit.action();
            return;
        }
        // A drag, a modified or a double click over an option leaves its pick alone.
        if (!isPlainClick(press, event->position()))
            return;
        // In flowed text a click on a character belongs to the text, which toggles
        // the option at once; beside the characters the toggle runs after this
        // click's own handling.
        if (PassageMenuCatcher::place(c->selectableTexts(), local) == PassageMenuCatcher::Place::beside)
            m_catcher->toggleLater(hit.action);
        else
            hit.action();
        // A spot with an action never goes on to its link, even when the click was not plain
        // enough to run the action.
        return;
    }
    if (!hit.link || !m_environment || !m_environment->store)
        return;
    const QUrl url = *hit.link;
    Q_EMIT linkActivated(url);
    const BoardLinkOpened opened = openBoardLink(url, *m_environment->store, m_sessionID, BoardLinkScope::all,
        event->modifiers(), m_environment->sessionLinks, hit.linkWritten);
    // Only this result hands the address to ChatLinks; with other results nothing more happens
    // here.
    if (opened == BoardLinkOpened::system)
        ChatLinks::open(url, window());
}

// A right click opens the menu of what lies under the point (the passage menu
// of flowed text, with the selection held in the clicked text); elsewhere
// nothing opens. From the keyboard the menu opens where the keyboard points.
void BoardTableList::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's own position is not used for the keyboard; keyboardMenuPoint() works out the
    // place instead.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (openMenuFromKeyboard())
            event->accept();
        return;
    }
    if (openMenuAt(event->pos(), event->globalPos()))
        event->accept();
}

// Returns false, with nothing captured, when the point has no cell or its target has no menu.
bool BoardTableList::openMenuAt(QPointF point, QPoint global)
{
    const int row = rowAtViewport(point);
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c)
        return false;
    const QString rowID = m_entries.at(row).id();
    const QPointF local = point - rowRect(rowID).topLeft();
    const BoardListCellContent::Hit hit = c->hitTest(local);
    if (!hit.menu)
        return false;
    // The passage is captured before the menu opens, so the catcher already holds what was clicked
    // when the menu shows.
    m_catcher->capture(rowID, c->selectableTexts(), local);
    hit.menu(global, viewport());
    return true;
}

std::optional<QPointF> BoardTableList::keyboardMenuPoint() const
{
    const BoardKeyboardFocus *keys = m_environment ? m_environment->boardKeys : nullptr;
    const SessionState *state = m_environment ? m_environment->state : nullptr;
    // The board's keyboard focus comes before the text selection. The focused element is searched
    // for among the visible rows, as no row id comes with the target here.
    if (keys && state && keys->isFocused(*state) && keys->focusedTarget()) {
        for (const ChatVisibleRow &visible : visibleRows()) {
            const BoardListCellContent *c = cell(visible.id);
            const std::optional<QRectF> frame = c ? c->focusFrame(*keys->focusedTarget()) : std::nullopt;
            if (!frame)
                continue;
            // Across the middle of its first line.
            const QPointF at(frame->center().x(), frame->top() + std::min(frame->height() / 2, 10.0));
            // The depth is half the frame's height but at most 10: a frame 60 high is hit 10 below
            // its top, one 12 high at 6. Adding the row's corner turns this into viewport
            // coordinates.
            return rowRect(visible.id).topLeft() + at;
        }
        // A focused element that is out of view gives no point; the selection is not used in its
        // place, so the menu cannot open for something other than the focus.
        return std::nullopt;
    }
    const QString rowID = m_catcher->selectionRow();
    const BoardListCellContent *c = rowID.isEmpty() ? nullptr : cell(rowID);
    const std::optional<QRectF> line = c ? m_catcher->selectionLine(c->selectableTexts()) : std::nullopt;
    if (!line)
        return std::nullopt;
    return rowRect(rowID).topLeft() + QPointF(line->left() + std::min(line->width() / 2, 4.0), line->center().y());
}

// The point takes the same path as a right click, so this is also false when a place was found but
// offers no menu.
bool BoardTableList::openMenuFromKeyboard()
{
    const std::optional<QPointF> point = keyboardMenuPoint();
    return point && openMenuAt(*point, viewport()->mapToGlobal(point->toPoint()));
}

void BoardTableList::updateMenuKeys()
{
    const BoardKeyboardFocus *keys = m_environment ? m_environment->boardKeys : nullptr;
    const SessionState *state = m_environment ? m_environment->state : nullptr;
    // Either condition is enough, so losing the widget focus does not switch the shortcuts off
    // while the board's ring is still on this session.
    const bool takes = hasFocus() || (keys && state && keys->isFocused(*state));
    for (QShortcut *shortcut : std::as_const(m_menuKeys))
        shortcut->setEnabled(takes);
}

void BoardTableList::copySelection() const
{
    // Without a selection the clipboard keeps its content.
    if (m_catcher->hasSelection())
        QGuiApplication::clipboard()->setText(m_catcher->selectedText());
}

bool BoardTableList::holdsFocusedPart() const
{
    // A remembered part is not enough: its row must still have a cell that lists it, or the list
    // would claim a focus that nothing shows.
    return hasFocus() && !m_tabRow.isEmpty() && tabPartOf(m_tabRow).has_value();
}

void BoardTableList::keyPressEvent(QKeyEvent *event)
{
    const bool isPress
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out before the test for no
    // modifiers. Without a live Tab part the key goes on to the base class.
    if (isPress && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !m_tabRow.isEmpty()
        && tabPartOf(m_tabRow)) {
        accessibleRowPartAction(m_tabRow, m_tabPart);
        viewport()->update();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) && m_catcher->hasSelection()) {
        copySelection();
        event->accept();
        return;
    }
    // clear() stands last in the condition because it changes state: other keys must not drop the
    // selection, and Escape with nothing to clear passes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_catcher->clear()) {
        viewport()->update();
        event->accept();
        return;
    }
    VirtualRowList::keyPressEvent(event);
}

void BoardTableList::focusInEvent(QFocusEvent *event)
{
    VirtualRowList::focusInEvent(event);
    // Tab comes in at the first button, Shift+Tab at the last.
    const bool forward = event->reason() == Qt::TabFocusReason;
    // Focus that arrives for other reasons, such as a mouse click or a closing menu, leaves the
    // remembered part as it is.
    if (forward || event->reason() == Qt::BacktabFocusReason) {
        const QList<std::pair<QString, QString>> stops = tabStops();
        if (!stops.isEmpty()) {
            const auto &[rowID, identifier] = forward ? stops.first() : stops.last();
            setTabPart(rowID, identifier);
        }
    }
    updateMenuKeys();
    viewport()->update();
}

void BoardTableList::focusOutEvent(QFocusEvent *event)
{
    VirtualRowList::focusOutEvent(event);
    // A menu or another window takes the focus for a while; anything else ends the walk.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        // Kept through a menu or a window switch, so the same button has the ring again when the
        // focus returns.
        m_tabRow.clear();
        m_tabPart.clear();
    }
    updateMenuKeys();
    viewport()->update();
}

bool BoardTableList::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return VirtualRowList::focusNextPrevChild(next);
    const QList<std::pair<QString, QString>> stops = tabStops();
    const qsizetype at = stops.indexOf(std::pair { m_tabRow, m_tabPart });
    // With three stops and none held, at is -1: Tab goes to 0 and Shift+Tab to 2. From 2, Tab
    // gives 3, and from 0, Shift+Tab gives -1; both are out of range and leave the list.
    const qsizetype target = next ? at + 1 : (at < 0 ? stops.size() - 1 : at - 1);
    if (target >= 0 && target < stops.size()) {
        setTabPart(stops.at(target).first, stops.at(target).second);
        return true;
    }
    // Forgotten before the focus moves on, so no button keeps a ring after the walk has left the
    // list.
    m_tabRow.clear();
    m_tabPart.clear();
    viewport()->update();
    return VirtualRowList::focusNextPrevChild(next);
}

// Not a pure query: collecting the stops may scroll the list, because a row outside the laid-out
// range has no cell to ask for its parts.
QList<std::pair<QString, QString>> BoardTableList::tabStops()
{
    QList<std::pair<QString, QString>> stops;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (!m_entries.at(row).as<BoardListFiles>())
            continue;
        const QString id = m_entries.at(row).id();
        if (!cell(id)) {
            revealSpan(id, 0, rowHeight(row));
            // The scroll alone does not guarantee a cell at once, so the layout runs now, before
            // the lookup below. A row that still has none is skipped.
            layoutCells();
        }
        const BoardListCellContent *c = cell(id);
        if (!c)
            continue;
        for (const BoardAccessiblePart &part : c->accessibleParts()) {
            // Parts that are disabled or have no action are left out, so Tab does not stop where
            // Space and Return could do nothing.
            if (part.isTabStop && part.isEnabled && part.action)
                stops.append({ id, part.identifier });
        }
    }
    return stops;
}

std::optional<BoardAccessiblePart> BoardTableList::tabPartOf(const QString &rowID) const
{
    const BoardListCellContent *c = cell(rowID);
    // Answers for the row that holds the Tab focus and no other, since m_tabPart names a part
    // within that row.
    if (!c || rowID != m_tabRow)
        return std::nullopt;
    for (const BoardAccessiblePart &part : c->accessibleParts()) {
        if (part.identifier == m_tabPart)
            return part;
    }
    return std::nullopt;
}

void BoardTableList::setTabPart(const QString &rowID, const QString &identifier)
{
    // Both names are set first because tabPartOf() compares against them. If the part is not
    // found, the names stay and nothing scrolls.
    m_tabRow = rowID;
    m_tabPart = identifier;
    if (const std::optional<BoardAccessiblePart> part = tabPartOf(rowID))
        revealSpan(rowID, part->frame.top() - 4, part->frame.bottom() + 4);
    viewport()->update();
    AccessibleRowList::partFocused(this, rowID, identifier);
}

// ------------------------------------------------------------ keyboard focus in view

void BoardTableList::revealSpan(const QString &rowID, double top, double bottom)
{
    const std::optional<ChatVisibleRow> row = frame(rowID);
    const double height = containerHeight();
    if (!row || height <= 0)
        return;
    // top and bottom count from the row's own top edge; here they become positions in the list's
    // content.
    const double minY = row->minY + top;
    const double maxY = row->minY + bottom;
    double wanted = offset();
    // With 100 to 500 in view, a span from 550 to 600 moves the offset to 200 and one from 60 to
    // 90 moves it to 60. A span 400 high or more is aligned at its top.
    if (maxY - minY >= height || minY < wanted)
        wanted = minY;
    else if (maxY > wanted + height)
        wanted = maxY - height;
    else
        return;
    // Sent as a scroll target rather than set directly, so it is applied again while row heights
    // settle.
    scroll(BoardListScrollTarget::offset(wanted));
}

bool BoardTableList::revealFocus(const QString &rowID, const BoardFocusTarget &target)
{
    const BoardListCellContent *c = cell(rowID);
    const std::optional<ChatVisibleRow> row = frame(rowID);
    const std::optional<QRectF> ring = c ? c->focusFrame(target) : std::nullopt;
    // True later on means that the target was found, even if it was already in view and nothing
    // moved.
    if (!row || !ring)
        return false;
    // The ring stands a little outside the element's frame.
    if (row->maxY - row->minY <= containerHeight())
        revealSpan(rowID, 0, row->maxY - row->minY);
    else
        revealSpan(rowID, ring->top() - 4, ring->bottom() + 4);
    return true;
}

void BoardTableList::leaveEvent(QEvent *event)
{
    VirtualRowList::leaveEvent(event);
    // The cell is looked up before the id is cleared, as the id is the only link to it.
    BoardListCellContent *left = m_hoveredRowID.isEmpty() ? nullptr : cell(m_hoveredRowID);
    m_hoveredRowID.clear();
    if (left && left->hover(std::nullopt))
        viewport()->update();
}

} // namespace halvery
