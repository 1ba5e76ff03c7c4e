// The sidebar list's pointer, keyboard, context menu and drag handling.

#include "ui/sidebar/SidebarListView.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/app/SidebarOrderRules.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SessionBatchActions.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarKeys.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"
#include "net/text/HiddenMarks.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/routines/RoutineMenuItems.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/FolderMenuItems.h"
#include "ui/sidebar/SessionMenuActions.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <QCoro/QCoroTask>

namespace halvery {

using namespace SidebarRowPainter;

namespace {

// Height in viewport pixels of the strips at the top and bottom where a drag scrolls the list. In
// a 600 pixel viewport, y 23 scrolls up and y 577 scrolls down, while 24 and 576 do not.
constexpr int kAutoscrollEdge = 24;

// Packs a dragged row into five newline-separated fields: view address in decimal, entry id, kind
// as a number, item id, scope. decodeDrag reads them back by position, so the order and the count
// have to change in both functions together.
QByteArray encodeDrag(const SidebarListRow &row, const SidebarDragItem &item, const void *view)
{
    // Only this view accepts the drag: its address travels with the row.
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(quintptr(view))
        .arg(row.entryID)
        .arg(int(item.kind))
        .arg(item.id)
        .arg(item.scope)
        .toUtf8();
}

// The fields of encodeDrag's text after parsing. dropTarget compares them with the row under the
// pointer, and the drag and drop handlers take the moved item from here.
struct DecodedDrag
{
    // Compared as a number with the receiving view's address and not turned back into a pointer.
    // Text that is no number parses to 0, which matches no view.
    quintptr view = 0;
    QString entryID;
    SidebarDragItem item;
};

// Parses the text written by encodeDrag. It gives nothing for missing mime data, another format or
// a wrong field count, so callers can pass whatever is dragged over the list.
std::optional<DecodedDrag> decodeDrag(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(SidebarListView::kMimeType))
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(mime->data(SidebarListView::kMimeType)).split(u'\n');
    // An id or scope that itself holds a newline would yield more than five parts, and such a drag
    // is refused here instead of being read with shifted fields.
    if (parts.size() != 5)
        return std::nullopt;
    DecodedDrag d;
    d.view = parts[0].toULongLong();
    d.entryID = parts[1];
    // The text "0" reads as a folder and any other text as a session, so the numeric value of
    // Kind::folder is part of the format.
    d.item.kind = parts[2] == QLatin1String("0") ? SidebarDragItem::Kind::folder : SidebarDragItem::Kind::session;
    d.item.id = parts[3];
    d.item.scope = parts[4];
    return d;
}

// Picks the tooltip in two steps: a control with its own help decides first, and for the remaining
// controls the row's kind does. An empty result means no tooltip, which viewportEvent turns into
// hiding the current one. The text argument is non-null for session rows.
QString tooltipOf(const SidebarListRow &row, Control control, const RowState &state, const SessionRowText *text)
{
    switch (control) {
    case Control::hoverButton: {
        // Dereferences the session unchecked, so this relies on hit() reporting the hover button
        // on session rows alone. The same holds for group() under the two folder controls below.
        const bool archived = row.session()->archivedAt.has_value();
        if (state.isReadOnly)
            return archived ? QStringLiteral("Offline: reconnect to the server to unarchive")
                            : QStringLiteral("Offline: reconnect to the server to archive");
        return ButtonHelpText::help(archived ? ButtonHelp::rowUnarchive : ButtonHelp::rowArchive);
    }
    case Control::archivedToggle: {
        const SidebarGroup *g = row.group();
        return ButtonHelpText::archivedSessionsIn(HiddenMarks::revealed(g->cwd), state.isArchivedOpen);
    }
    case Control::newSession:
        return QStringLiteral("New session in ") + HiddenMarks::revealed(row.group()->cwd);
    case Control::showMore:
        return ButtonHelpText::help(ButtonHelp::foldLineShowMore);
    case Control::hide:
        return ButtonHelpText::help(ButtonHelp::foldLineHide);
    default:
        break;
    }
    switch (row.kind) {
    case SidebarListRow::Kind::serverHeader:
        return SidebarRowPainter::lightText(row.light);
    case SidebarListRow::Kind::folderHeader:
        return ButtonHelpText::help(ButtonHelp::sidebarSectionFold);
    case SidebarListRow::Kind::routinesLine:
    case SidebarListRow::Kind::archivedLine:
        return ButtonHelpText::help(ButtonHelp::foldLine);
    case SidebarListRow::Kind::routine:
        return control == Control::chevron ? ButtonHelpText::help(ButtonHelp::routineFold) : QString();
    case SidebarListRow::Kind::session:
        return text ? text->tooltip : QString();
    default:
        return {};
    }
}

} // namespace

// Answers tooltip requests for painted rows, which have no widgets to carry tooltips of their own.
// The pointer position is mapped to a row, then to a control inside it, and tooltipOf supplies the
// text. Other events go to the base class.
bool SidebarListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // rowAt works in content coordinates, so the scroll offset is added to the viewport's y: y
        // 30 with the list scrolled by 200 looks up 230. The mouse, menu and drop handlers do the
        // same.
        const qsizetype i = rowAt(help->pos().y() + verticalScrollBar()->value());
        if (i < 0) {
            QToolTip::hideText();
            return true;
        }
        const SidebarListRow &row = rows().rows[i];
        const RowState st = stateOf(i);
        const Control c = hit(row, viewRect(i), help->pos(), st, m_metrics);
        const SessionRowText *text = row.kind == SidebarListRow::Kind::session ? &textOf(row) : nullptr;
        QString tip = tooltipOf(row, c, st, text);
        // A session's finished light sits where other rows have their chevron. Over that spot the
        // light's meaning replaces the session tooltip, whatever control hit() reported.
        if (row.kind == SidebarListRow::Kind::session && lightOf(row) == StatusLight::finished
            && controlRect(row, viewRect(i), Control::chevron, st, m_metrics).contains(help->pos()))
            tip = QStringLiteral("Finished");
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // True ends the handling here, even when no tip is shown, so the base class does not
        // process the tooltip request as well.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Keeps the hovered row by id and not by index, so the hover still names the same row after a
// rebuild has shifted the indexes.
void SidebarListView::setHovered(const std::optional<QString> &id, const QPoint &)
{
    // Mouse moves arrive many times within one row; without this return each of them would repaint
    // the viewport.
    if (m_hovered == id)
        return;
    m_hovered = id;
    viewport()->update();
}

void SidebarListView::setPointerFolder(const SidebarListRow *row)
{
    // Entering a row of a folder points at that folder; a server header at
    // none; leaving a row alone changes nothing.
    if (!row)
        return;
    // Stays empty for a server header and also for a row whose folder() has no value, so both
    // clear the pointer folder through the same event.
    std::optional<SidebarFolderKey> key;
    if (row->kind != SidebarListRow::Kind::serverHeader) {
        if (const auto folder = row->folder())
            key = SidebarFolderKey { row->entryID, *folder };
    }
    setPointerEvent(SidebarPointerEvent::entered(key));
}

void SidebarListView::setPointerEvent(const SidebarPointerEvent &event)
{
    // The shell is written only when the folder changes.
    m_shell.setSidebarPointerFolder(event.folderAfter(m_shell.sidebarPointerFolder()));
}

// Clears the row hover and reports the pointer as gone from the list, so the shell's pointer
// folder is settled by the same event rules as on entering a row.
void SidebarListView::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt, {});
    setPointerEvent(SidebarPointerEvent::leftList());
    QAbstractScrollArea::leaveEvent(event);
}

// Only records the press; the action waits for mouseReleaseEvent, because the same press may still
// become a drag in mouseMoveEvent. A press below or between rows leaves m_pressed empty, and the
// release then does nothing.
void SidebarListView::mousePressEvent(QMouseEvent *event)
{
    const qsizetype i = rowAt(event->position().y() + verticalScrollBar()->value());
    m_pressed = i >= 0 ? std::optional<qsizetype>(i) : std::nullopt;
    m_pressPos = event->position().toPoint();
    m_pressButton = event->button();
    // The right button does not take the focus, so opening a row's menu leaves the keyboard where
    // it was. The mouse reason also keeps focusInEvent from turning on the keyboard focus rings.
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        setFocus(Qt::MouseFocusReason);
    event->accept();
}

void SidebarListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const qsizetype i = rowAt(pos.y() + verticalScrollBar()->value());
    setHovered(i >= 0 ? std::optional<QString>(m_rows.rows[i].id) : std::nullopt, pos);
    if (i >= 0)
        setPointerFolder(&m_rows.rows[i]);
    // A drag needs the left button held and a long enough path from the press point, measured as
    // horizontal plus vertical distance. With a start distance of 10, a move of 6 across and 4
    // down is enough.
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const qsizetype from = *m_pressed;
        // Cleared before the drag starts, because startDrag blocks until the drop; a release that
        // arrives afterwards must not count as a click on the row.
        m_pressed.reset();
        startDrag(from);
    }
}

// Completes a click. Release and press have to agree on the row and the button, so sliding off a
// row before letting go cancels the click.
void SidebarListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const qsizetype i = *m_pressed;
    m_pressed.reset();
    const QPoint pos = event->position().toPoint();
    if (rowAt(pos.y() + verticalScrollBar()->value()) != i || event->button() != m_pressButton)
        return;
    const Control c = hit(m_rows.rows[i], viewRect(i), pos, stateOf(i), m_metrics);
    activate(i, c, event->modifiers(), event->button());
}

// Carries out a click. Controls with an action of their own come first and return; a click
// elsewhere on the row falls through to the action for its kind, which is folding unless the row
// is a session, a routine or a paging line.
void SidebarListView::activate(
    qsizetype index, Control control, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    // A copy, since the actions change stores, folds and shell state, and a rebuild of m_rows that
    // follows from this would leave a reference dangling.
    const SidebarListRow row = m_rows.rows[index];
    using K = SidebarListRow::Kind;
    switch (control) {
    case Control::hoverButton: {
        const SessionInfo s = *row.session();
        const auto entry
            = SessionMenuEntry::of(s.archivedAt ? SessionMenuEntry::Kind::unarchive : SessionMenuEntry::Kind::archive);
        // The same check that enables the menu entry guards the button, so a click on a read-only
        // store's row does nothing while the tooltip explains why.
        if (entry.isEnabled(s, row.store->isReadOnly()))
            SessionMenuActions::perform(entry, s, *row.store, m_shell);
        return;
    }
    case Control::archivedToggle: {
        const SidebarGroup *g = row.group();
        // The fold key is built from the folder path, for example "open:archived:/src" for /src,
        // and then scoped to the server entry, so equal paths on two servers fold separately.
        m_hub.sidebarFolds().toggle(
            SidebarCollapse::scoped(QStringLiteral("open:archived:") + g->cwd, row.entryID, row.isFirst));
        return;
    }
    case Control::newSession:
        newSessionIn(row);
        return;
    case Control::showMore:
        page(row, true);
        return;
    case Control::hide:
        page(row, false);
        return;
    default:
        break;
    }
    switch (row.kind) {
    case K::session:
        clickSession(row, modifiers, button);
        return;
    case K::routine:
        // A click drops the keyboard stop, so that stopIndex no longer returns the row the keys
        // had reached before the mouse was used.
        m_shell.sidebarPaging().setFocusedStop(std::nullopt);
        if (control == Control::chevron) {
            toggleFold(row);
            return;
        }
        if (control == Control::row && row.item.as<SidebarItem::Routine>()) {
            const auto *r = row.item.as<SidebarItem::Routine>();
            m_shell.selectRoutine(RoutineKey { row.entryID, r->routine->id });
        }
        return;
    // Show more and hide were dealt with above as controls; a click beside them on a paging row
    // has no effect.
    case K::paging:
        return;
    default:
        toggleFold(row);
        return;
    }
}

// Translates button and modifiers into a click kind and applies it to the row. Only a plain select
// moves on to the composer; toggling, extending and opening a window leave the focus alone, so a
// multi-selection can be continued.
void SidebarListView::clickSession(const SidebarListRow &row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    m_shell.sidebarPaging().setFocusedStop(std::nullopt);
    // A middle click stands for Alt-click: window managers take Alt+click.
    const SidebarClickKind kind
        = button == Qt::MiddleButton ? SidebarClickKind::openWindow : sidebarClickKind(modifiers);
    const SessionKey key { row.entryID, row.session()->id };
    // The visible order is taken before the click is applied, since a Shift click needs the rows
    // between two sessions as the user saw them.
    const QStringList order = SessionActions::sidebarVisibleSessionIDs(*row.store, m_shell);
    AppStore *store = row.store;
    clickSidebarRow(key, kind, *store, m_shell, order);
    if (kind == SidebarClickKind::select)
        SessionActions::focusComposer(key.session, *store);
}

// Rows without a fold key are left alone, which lets activate use this as its default for the
// remaining kinds.
void SidebarListView::toggleFold(const SidebarListRow &row)
{
    if (const auto key = row.foldKey())
        m_hub.sidebarFolds().toggle(*key);
}

void SidebarListView::page(const SidebarListRow &row, bool showMore)
{
    const auto *p = row.item.as<SidebarItem::Paging>();
    if (!p)
        return;
    const SidebarLineRef line { row.entryID, p->scope,
        showMore ? SidebarLineRef::Kind::showMore : SidebarLineRef::Kind::hide };
    SidebarPaging::perform(
        line, m_shell.sidebarPaging(), m_hub.sidebarFolds(), row.isFirst, AppLook::current().animationsEnabled());
}

// Reached from the folder's button and from its context menu. It does nothing for a read-only
// store, for a row outside a folder, or while the new session view is already showing, so an open
// draft is not replaced.
void SidebarListView::newSessionIn(const SidebarListRow &row)
{
    if (!row.store || row.store->isReadOnly())
        return;
    const SidebarGroup *g = row.group();
    if (!g || m_shell.showsNewSession())
        return;
    m_shell.openNewSession(g->cwd, row.store->recentFolders());
    m_shell.setNewSessionServerID(row.entryID);
}

// ------------------------------------------------------------ context menus

void SidebarListView::contextMenuEvent(QContextMenuEvent *event)
{
    const qsizetype i = rowAt(event->pos().y() + verticalScrollBar()->value());
    if (i < 0)
        return;
    // Copied because menu.exec runs an event loop of its own, in which the rows can be rebuilt
    // while the menu is open.
    const SidebarListRow row = rows().rows[i];
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sidebar.rowMenu"));
    if (const SessionInfo *s = row.session()) {
        SessionMenuActions::fillRowMenu(menu, *s, *row.store, m_shell);
    } else if (const auto *r = row.item.as<SidebarItem::Routine>()) {
        RoutineMenuItems::fill(menu, *r->routine, *row.store, m_shell);
    } else if (const SidebarGroup *g = row.group()) {
        QPointer<SidebarListView> self(this);
        FolderMenuItems::fill(
            menu, g->cwd, g->canRemoveFromSidebar(),
            [self, row] {
                if (self)
                    self->newSessionIn(row);
            },
            *row.store, m_shell);
    } else if (row.kind == SidebarListRow::Kind::serverHeader) {
        // The server's page (address, pairing, relay) where the app mounts one.
        if (const auto &serverPage = ShellViewFactories::shared().serverPage) {
            QAction *open = menu.addAction(QStringLiteral("Open Server Page"));
            open->setObjectName(QStringLiteral("sidebar.serverPage"));
            // Guarded pointer: the window may be gone by the time the entry is triggered. The
            // factory and the entry id are captured by value for the same reason.
            QPointer<QWidget> window(this->window());
            const QString entryID = row.entryID;
            connect(open, &QAction::triggered, this, [serverPage, window, entryID] {
                if (window)
                    serverPage(window, entryID);
            });
        }
    } else if (const auto *a = row.item.as<SidebarItem::ArchivedLine>()) {
        QAction *remove = menu.addAction(QStringLiteral("Delete Archived…"));
        // This entry deletes nothing itself. Triggering it stores the folder as the delete scope
        // in the shell.
        remove->setEnabled(!row.store->isReadOnly());
        const QString cwd = a->group->cwd;
        connect(remove, &QAction::triggered, this,
            [this, cwd] { m_shell.setDeleteArchivedScope(DeleteArchivedScope::folder(cwd)); });
    }
    // A server header has no entries when no server page factory is set, and an empty menu is not
    // popped up.
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

// ------------------------------------------------------------ keys

std::optional<qsizetype> SidebarListView::stopIndex() const
{
    const auto stop = m_shell.sidebarPaging().focusedStop();
    if (stop) {
        const qsizetype i = m_rows.indexOf(*stop);
        if (i >= 0)
            return i;
    }
    if (const auto key = m_shell.selectedKey()) {
        if (const SidebarListSection *section = m_rows.section(key->server)) {
            // The selection names a session within a server, while row ids are scoped to their
            // section, so the id is rebuilt from the section before the lookup.
            const qsizetype i
                = m_rows.indexOf(SidebarListRows::scopedID(section->entryID, section->isFirst, key->session));
            if (i >= 0)
                return i;
        }
    }
    return std::nullopt;
}

// Hands a key to the shared sidebar key rules and returns whether they used it. Focus rings are
// switched on first, as the keyboard is now driving the list.
bool SidebarListView::pressKey(SidebarKey key)
{
    m_shell.setFocusRingsFromKeyboard(true);
    return SidebarKeys::pressSidebarKey(key, SidebarKeys::servers(m_hub.connections()), m_shell.sidebarTitleQuery(),
        m_hub.sidebarFolds(), m_shell.sidebarPaging(), m_shell, AppLook::current().animationsEnabled(),
        m_clock->nowMs());
}

// Dispatches the keys. A key that finds nothing to do is ignored instead of accepted, so that it
// can travel on to the parent widget.
void SidebarListView::keyPressEvent(QKeyEvent *event)
{
    // Keeps the four real modifiers and drops the keypad flag. Otherwise Enter or an arrow on the
    // number pad would fail the NoModifier tests below.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    AppStore *store = selectedStore();
    auto handled = [&](bool done) {
        if (done)
            event->accept();
        else
            event->ignore();
    };
    // The desktop's refresh key reloads the session list from the server.
    if (event->matches(QKeySequence::Refresh)) {
        if (!store)
            return handled(false);
        // The store is the context object, so the callback is not run if the store is destroyed
        // while the request is under way. Nothing waits for the result here.
        QCoro::connect(store->refreshSessions(), store, [] {});
        return handled(true);
    }
    switch (event->key()) {
    case Qt::Key_Escape: {
        // Escape is used up only if there is a selected session whose composer can take the focus;
        // otherwise it passes on with the list state unchanged.
        const bool leaves = store && m_shell.selectedKey();
        if (leaves) {
            m_shell.setIsSessionListFocused(false);
            m_shell.sidebarPaging().setFocusedStop(std::nullopt);
            SessionActions::focusComposer(m_shell.selectedKey()->session, *store);
        }
        return handled(leaves);
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (mods == Qt::ControlModifier && store)
            return handled(SessionActions::archiveOrDeleteSelectedSession(*store, m_shell));
        return handled(false);
    case Qt::Key_F2:
        if (mods == Qt::NoModifier && store)
            return handled(SessionActions::renameSelectedSession(*store, m_shell));
        return handled(false);
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods != Qt::NoModifier)
            return handled(false);
        return handled(pressKey(event->key() == Qt::Key_End ? SidebarKey::end : SidebarKey::home));
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        if (mods & Qt::AltModifier) {
            // Alt moves the selected session in the manual order.
            const auto key = m_shell.selectedKey();
            // The section points into m_rows, so nothing between here and its last use below may
            // rebuild the rows.
            const SidebarListSection *section = key ? rows().section(key->server) : nullptr;
            if (!section || section->store->isReadOnly())
                return handled(false);
            const auto info = section->store->session(key->session);
            if (!info)
                return handled(false);
            const SidebarDragItem item = SidebarDragItem::session(info->id, info->cwd);
            const QStringList siblings = section->layout->siblingIDs(item);
            const qsizetype at = siblings.indexOf(info->id);
            // No wrap-around at the ends. With siblings a, b, c, Alt+Down on b gives 1 + 1 = 2 and
            // moves it onto c, while Alt+Up on a gives -1 and is ignored.
            if (at < 0 || at + step < 0 || at + step >= siblings.size())
                return handled(false);
            const auto order
                = section->layout->reordered(item, SidebarDragItem::session(siblings[at + step], info->cwd));
            if (!order)
                return handled(false);
            section->store->setSidebarOrder(*order);
            return handled(true);
        }
        if (mods != Qt::NoModifier)
            return handled(false);
        return handled(pressKey(step > 0 ? SidebarKey::down : SidebarKey::up));
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Alt held, whatever else is: the folder-wide step; otherwise the plain one.
        const bool left = event->key() == Qt::Key_Left;
        if (mods & Qt::AltModifier)
            return handled(pressKey(left ? SidebarKey::optionLeft : SidebarKey::optionRight));
        return handled(pressKey(left ? SidebarKey::left : SidebarKey::right));
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The stop gets Return first. Only if pressKey reports it unused, or a modifier is held,
        // does the key go to the selected session's composer.
        if (mods == Qt::NoModifier && pressKey(SidebarKey::returnKey))
            return handled(true);
        // Return on the shown session goes on to its composer.
        if (const auto key = m_shell.selectedKey(); key && store) {
            m_shell.sidebarPaging().setFocusedStop(std::nullopt);
            SessionActions::focusComposer(key->session, *store);
            return handled(true);
        }
        return handled(false);
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void SidebarListView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_shell.setIsSessionListFocused(true);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_shell.setFocusRingsFromKeyboard(true);
}

void SidebarListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A popup such as the row menu borrows the focus and gives it back, so the list still counts
    // as focused while one is open.
    if (event->reason() != Qt::PopupFocusReason)
        m_shell.setIsSessionListFocused(false);
}

// ------------------------------------------------------------ drag reordering

QMimeData *SidebarListView::dragMimeData(const QString &rowID)
{
    const qsizetype i = rows().indexOf(rowID);
    if (i < 0)
        return nullptr;
    const SidebarListRow &row = m_rows.rows[i];
    const auto item = row.dragItem();
    if (!item)
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(kMimeType, encodeDrag(row, *item, this));
    return mime;
}

void SidebarListView::startDrag(qsizetype index)
{
    QMimeData *mime = dragMimeData(m_rows.rows[index].id);
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect r = viewRect(index).toAlignedRect();
    drag->setPixmap(viewport()->grab(r));
    // The hot spot is the press point relative to the row, so the picture stays under the pointer
    // where it was grabbed: a press at (40, 130) on a row starting at (0, 120) gives (40, 10).
    drag->setHotSpot(m_pressPos - r.topLeft());
    // Blocks until the drag ends. The drop mark is cleared afterwards for every outcome, including
    // a cancelled drag that reaches no drop handler.
    drag->exec(Qt::MoveAction);
    m_dropIndex.reset();
    viewport()->update();
}

// Finds the row a drag may land on. It must come from this view, and the row must be another
// draggable item of the same server, kind and scope; for sessions the scope is their folder path,
// which keeps them within their folder.
std::optional<qsizetype> SidebarListView::dropTarget(const QPoint &pos, const QMimeData *mime) const
{
    const auto drag = decodeDrag(mime);
    if (!drag || drag->view != quintptr(this))
        return std::nullopt;
    const qsizetype i = rowAt(pos.y() + verticalScrollBar()->value());
    if (i < 0)
        return std::nullopt;
    const SidebarListRow &row = m_rows.rows[i];
    const auto target = row.dragItem();
    if (!target || row.entryID != drag->entryID || target->kind != drag->item.kind || target->scope != drag->item.scope
        || target->id == drag->item.id)
        return std::nullopt;
    return i;
}

// Checks only where the drag came from, not the row under it. A drag refused on entry gets no move
// events, so the choice of row is left to dragMoveEvent.
void SidebarListView::dragEnterEvent(QDragEnterEvent *event)
{
    const auto drag = decodeDrag(event->mimeData());
    if (drag && drag->view == quintptr(this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SidebarListView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Autoscroll near the edges.
    if (pos.y() < kAutoscrollEdge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 8);
    else if (pos.y() > viewport()->height() - kAutoscrollEdge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 8);
    // Looked up after the scrolling above, so the target is the row now under the pointer.
    // Scrolling advances 8 per move event.
    const auto target = dropTarget(pos, event->mimeData());
    const auto drag = decodeDrag(event->mimeData());
    std::optional<qsizetype> old = m_dropIndex;
    m_dropIndex = target;
    if (target && drag) {
        const SidebarListRow &row = m_rows.rows[*target];
        const QStringList siblings = row.layout->siblingIDs(drag->item);
        // Decides which edge of the target gets the drop mark: an item moving down its sibling
        // order lands below the target, one moving up lands above it.
        m_dropBelow = SidebarOrderRules::movesDown(drag->item.id, row.dragItem()->id, siblings);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Repaints when the mark moves to another row, appears or vanishes, and not for each move
    // within the same row.
    if (old != m_dropIndex)
        viewport()->update();
}

void SidebarListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropIndex.reset();
    viewport()->update();
    QAbstractScrollArea::dragLeaveEvent(event);
}

// Determines the target again from the drop position instead of using m_dropIndex, then queues the
// new order. The item, the target and the layout are copied into the queued call, as the rows may
// be rebuilt before it runs.
void SidebarListView::dropEvent(QDropEvent *event)
{
    const auto target = dropTarget(event->position().toPoint(), event->mimeData());
    const auto drag = decodeDrag(event->mimeData());
    m_dropIndex.reset();
    viewport()->update();
    if (!target || !drag) {
        event->ignore();
        return;
    }
    const SidebarListRow row = m_rows.rows[*target];
    const SidebarDragItem onto = *row.dragItem();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Committed after the drag's own event handling has unwound.
    QPointer<AppStore> store(row.store);
    auto layout = row.layout;
    QMetaObject::invokeMethod(
        this,
        [store, layout, dragged = drag->item, onto] {
            if (!store || store->isReadOnly())
                return;
            if (const auto order = layout->reordered(dragged, onto))
                store->setSidebarOrder(*order);
        },
        Qt::QueuedConnection);
}

} // namespace halvery
