/*
 * Exposes the painted list to assistive technologies as a flat list of rows and controls.
 * elements() works out the ordered elements from the view's rows and keeps them in the view until
 * they are marked dirty. The list interface turns an index or a screen point into one of those
 * elements and creates its interface on demand, registered under a key in the view's
 * m_accessibleIDs. Each element interface holds just a row id and a control, and reads everything
 * else from the view when asked. Rebuilding the elements also deletes the interfaces whose keys
 * are gone.
 */
#include "ui/sidebar/SidebarListAccessible.h"

#include "store/app/AppStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "ui/routines/RoutineRow.h"
#include "ui/sidebar/SidebarListView.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QScrollBar>

namespace halvery {

using SidebarRowPainter::Control;

namespace {

// Row "s1" and a control of value 2 give "s1#2". child() and elements() must build the same key,
// or a live interface would be dropped or made twice.
QString elementKey(const SidebarListAccessible::Element &e)
{
    return e.rowID + u'#' + QString::number(int(e.control));
}

QString foldValue(bool isOpen)
{
    return isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed");
}

} // namespace

// One row or control of the list. It finds its row by id on every call, so
// it stays right across rebuilds and turns invalid once the row is gone.
class SidebarElementAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SidebarElementAccessible(SidebarListView *view, SidebarListAccessible::Element element)
        : m_view(view)
        , m_element(std::move(element))
    {
    }

    [[nodiscard]] const SidebarListAccessible::Element &element() const { return m_element; }

    // The view pointer clears itself when the view is destroyed, and the index is -1 once the row
    // has left, so either event makes the element invalid.
    bool isValid() const override { return m_view && index() >= 0; }
    // Elements are painted and not widgets, so no QObject stands behind them; the tree is linked
    // through parent() alone.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }

    // The row index is looked up afresh and used just within the call, because a rebuild may move
    // the row. A row that is gone gives empty text.
    QString text(QAccessible::Text t) const override
    {
        const qsizetype i = index();
        if (i < 0)
            return {};
        const SidebarListRow &row = m_view->m_rows.rows[i];
        const SidebarRowPainter::RowState st = m_view->stateOf(i);
        switch (t) {
        case QAccessible::Name:
            return name(row, st);
        case QAccessible::Value:
            return value(row, st);
        case QAccessible::Help:
            return help(row);
        case QAccessible::UserText:
            return identifier(row);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const qsizetype i = index();
        if (i < 0)
            return {};
        // viewRect() is in viewport coordinates, as is the control rectangle derived from it; the
        // mapping to the screen comes last.
        const QRectF rowRect = m_view->viewRect(i);
        QRectF r = rowRect;
        if (m_element.control != Control::row)
            r = SidebarRowPainter::controlRect(
                m_view->m_rows.rows[i], rowRect, m_element.control, m_view->stateOf(i), m_view->m_metrics);
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
    }

    QAccessible::Role role() const override
    {
        // Session rows are list items. Their archive buttons, all other rows and controls, and
        // elements whose row is gone report as buttons.
        if (m_element.control == Control::row && index() >= 0
            && m_view->m_rows.rows[index()].kind == SidebarListRow::Kind::session)
            return QAccessible::ListItem;
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const qsizetype i = index();
        if (i < 0) {
            s.invalid = true;
            return s;
        }
        const SidebarListRow &row = m_view->m_rows.rows[i];
        const SidebarRowPainter::RowState st = m_view->stateOf(i);
        const QRectF rowRect = m_view->viewRect(i);
        // A row partly in view still counts as on screen: in a viewport 400 high, a row from -10
        // to 20 is not offscreen, while one from -40 to -10 is.
        s.offscreen = rowRect.bottom() < 0 || rowRect.top() > m_view->viewport()->height();
        // Keyboard focus belongs to the row, so its controls never report focusable or focused
        // even while the row has focus.
        s.focusable = m_element.control == Control::row;
        s.focused = st.isFocused && m_element.control == Control::row;
        switch (m_element.control) {
        case Control::row:
            if (row.kind == SidebarListRow::Kind::session) {
                s.selectable = true;
                s.selected = st.isSelected;
            } else if (row.kind == SidebarListRow::Kind::routine) {
                // A routine row is selectable and not expandable; its fold state is told by its
                // chevron element through value().
                s.selectable = true;
                s.selected = st.isSelected;
            } else if (row.kind != SidebarListRow::Kind::paging) {
                // Server and folder headers and the fold lines come here. Expanded and collapsed
                // are set as opposites so that a closed row is not taken for one that can't fold.
                s.expandable = true;
                s.expanded = st.isOpen;
                s.collapsed = !st.isOpen;
            }
            break;
        case Control::hoverButton:
            // Read-only state disables the control here, and doAction() relies on this flag to
            // refuse the press.
            s.disabled = st.isReadOnly;
            s.invisible = !shows(st);
            break;
        case Control::newSession:
            s.disabled = st.isReadOnly;
            s.invisible = !shows(st);
            break;
        default:
            s.invisible = !shows(st);
            break;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must name the action base: with two base classes its part of the object lies at
        // another address than `this`, and a void pointer would lose that adjustment.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        const qsizetype i = index();
        // The state is worked out again at the moment of the press, so a control that has since
        // become hidden or disabled does nothing. An archive button is thus pressable while its
        // row is hovered and shows no number badge.
        if (action != pressAction() || i < 0 || state().disabled || state().invisible)
            return;
        // Goes the way of a plain left click with no modifier keys, with the index just found for
        // this element's row.
        m_view->activate(i, m_element.control, Qt::NoModifier, Qt::LeftButton);
    }

private:
    // Searches the rows by id on each call and gives -1 when the view or the row is gone. Callers
    // must check for that before they index the rows.
    [[nodiscard]] qsizetype index() const { return m_view ? m_view->m_rows.indexOf(m_element.rowID) : -1; }

    // Whether the control shows now: the archive button on a hovered row
    // without a number badge, the folder's buttons with its chrome (the
    // archived toggle only for an open folder holding archived sessions).
    [[nodiscard]] bool shows(const SidebarRowPainter::RowState &st) const
    {
        switch (m_element.control) {
        case Control::hoverButton:
            return st.isHovered && !st.numberBadge;
        case Control::archivedToggle:
            return st.showsChrome && st.hasArchived && st.isOpen;
        case Control::newSession:
            return st.showsChrome;
        default:
            return true;
        }
    }

    [[nodiscard]] QString name(const SidebarListRow &row, const SidebarRowPainter::RowState &st) const
    {
        using K = SidebarListRow::Kind;
        // Controls with a name of their own return from this switch; the row itself, and a chevron
        // outside a routine, go on to the naming by row kind below.
        switch (m_element.control) {
        case Control::hoverButton:
            // session() is used unchecked because elements() offers this control on session rows
            // alone. In the same way the archived toggle and New Session exist on folder headers
            // alone, where group() is set.
            return row.session()->archivedAt ? QStringLiteral("Unarchive session") : QStringLiteral("Archive session");
        case Control::archivedToggle:
            return (st.isArchivedOpen ? QStringLiteral("Hide Archived Sessions in ")
                                      : QStringLiteral("Show Archived Sessions in "))
                + SidebarLayout::shownFolderName(row.group()->cwd);
        case Control::newSession:
            return QStringLiteral("New Session in ") + SidebarLayout::shownFolderName(row.group()->cwd);
        case Control::chevron:
            if (row.kind == K::routine)
                return routineRow(row, st).foldLabel();
            break;
        case Control::showMore:
            return QStringLiteral("Show more");
        case Control::hide:
            return QStringLiteral("Hide");
        default:
            break;
        }
        switch (row.kind) {
        case K::serverHeader:
            return row.title;
        case K::folderHeader:
            return SidebarLayout::shownFolderName(row.group()->cwd);
        case K::session:
            return m_view->textOf(row).accessibilityText(m_view->lightOf(row), *row.session(), st.isPinned);
        case K::routinesLine:
            return QStringLiteral("Routines (") + QString::number(row.item.as<SidebarItem::RoutinesLine>()->count)
                + u')';
        case K::routine:
            return routineRow(row, st).accessibilityLabel();
        case K::archivedLine:
            return QStringLiteral("Archived");
        // A paging row has no element for the row itself, just its Show more and Hide controls,
        // which were named above.
        case K::paging:
            break;
        }
        return {};
    }

    [[nodiscard]] QString value(const SidebarListRow &row, const SidebarRowPainter::RowState &st) const
    {
        // A routine's fold state belongs to its fold button; its row is a button.
        if (row.kind == SidebarListRow::Kind::routine)
            return m_element.control == Control::chevron ? foldValue(st.isOpen) : QString();
        if (m_element.control != Control::row)
            return {};
        using K = SidebarListRow::Kind;
        switch (row.kind) {
        case K::serverHeader:
            return SidebarRowPainter::lightText(row.light);
        case K::folderHeader:
            // The dot of an unopened session is spoken just for a closed folder; an open one
            // reports plainly "expanded".
            if (!st.isOpen && st.showsUnopenedDot)
                return QStringLiteral("collapsed, new session");
            return foldValue(st.isOpen);
        case K::routinesLine:
        case K::archivedLine:
            return foldValue(st.isOpen);
        default:
            return {};
        }
    }

    [[nodiscard]] QString help(const SidebarListRow &row) const
    {
        switch (m_element.control) {
        case Control::showMore:
            // The item is read as paging without a check, which holds because elements() gives
            // Show more to paging rows alone.
            return row.item.as<SidebarItem::Paging>()->scope.kind == SidebarFoldScope::Kind::Routine
                ? QStringLiteral("Lists more of the routine's sessions")
                : QStringLiteral("Lists more archived sessions");
        case Control::hide:
            return QStringLiteral("Hides the listed sessions");
        case Control::row:
            if (row.kind == SidebarListRow::Kind::serverHeader || row.kind == SidebarListRow::Kind::folderHeader)
                return QStringLiteral("Shows or hides the sessions");
            return {};
        default:
            return {};
        }
    }

    [[nodiscard]] RoutineRow routineRow(const SidebarListRow &row, const SidebarRowPainter::RowState &st) const
    {
        const auto *r = row.item.as<SidebarItem::Routine>();
        // Built for the one call and then thrown away; the time falls back to 0 when the view has
        // no clock.
        return RoutineRow { r ? r->routine : nullptr, m_view->m_clock ? m_view->m_clock->nowMs() : 0, st.isOpen };
    }

    [[nodiscard]] QString identifier(const SidebarListRow &row) const
    {
        switch (m_element.control) {
        case Control::hoverButton:
            return QStringLiteral("sidebar.rowArchive");
        case Control::archivedToggle:
            return QStringLiteral("sidebar.archivedButton");
        case Control::showMore:
            return QStringLiteral("sidebar.showMore");
        case Control::hide:
            return QStringLiteral("sidebar.hide");
        case Control::chevron:
            return row.kind == SidebarListRow::Kind::routine ? routineRow(row, {}).foldIdentifier() : QString();
        case Control::row:
            if (row.kind == SidebarListRow::Kind::routine)
                return routineRow(row, {}).rowIdentifier();
            return row.kind == SidebarListRow::Kind::session ? QStringLiteral("sidebar.session") : QString();
        default:
            return {};
        }
    }

    QPointer<SidebarListView> m_view;
    SidebarListAccessible::Element m_element;
};

// The list: its children are the elements of its rows.
class SidebarListViewAccessible final : public QAccessibleWidget
{
public:
    explicit SidebarListViewAccessible(SidebarListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    [[nodiscard]] SidebarListView *view() const { return static_cast<SidebarListView *>(widget()); }

    // Counts through elements(), so a dirty list is rebuilt first and the count agrees with what
    // child() hands out next.
    int childCount() const override { return int(SidebarListAccessible::elements(*view()).size()); }

    QAccessibleInterface *child(int index) const override
    {
        SidebarListView *v = view();
        const QList<SidebarListAccessible::Element> &all = SidebarListAccessible::elements(*v);
        if (index < 0 || index >= all.size())
            return nullptr;
        const QString key = elementKey(all[index]);
        // An interface made earlier is handed out again, so an element keeps its identity between
        // calls. If the stored id no longer resolves, a new interface is made below and its id
        // replaces the old one.
        if (const auto it = v->m_accessibleIDs.constFind(key); it != v->m_accessibleIDs.cend()) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*it))
                return iface;
        }
        auto *iface = new SidebarElementAccessible(v, all[index]);
        // Registering hands the interface over to Qt's accessibility cache, which owns it from
        // here on. The id is kept so that elements() can have it deleted later.
        v->m_accessibleIDs.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Interfaces of another type, including null, are no children of this list and give -1.
        const auto *element = dynamic_cast<const SidebarElementAccessible *>(child);
        if (!element)
            return -1;
        return int(SidebarListAccessible::elements(*view()).indexOf(element->element()));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        SidebarListView *v = view();
        const QPoint pos = v->viewport()->mapFromGlobal(QPoint(x, y));
        // rowAt() takes a position in the whole content, so the scroll offset is added: viewport y
        // 20 scrolled by 300 asks for 320. The hit test below stays in viewport coordinates, like
        // viewRect().
        const qsizetype i = v->rowAt(pos.y() + v->verticalScrollBar()->value());
        if (i < 0)
            return nullptr;
        const SidebarListRow &row = v->m_rows.rows[i];
        const Control control = SidebarRowPainter::hit(row, v->viewRect(i), pos, v->stateOf(i), v->m_metrics);
        const QList<SidebarListAccessible::Element> &all = SidebarListAccessible::elements(*v);
        qsizetype at = all.indexOf(SidebarListAccessible::Element { row.id, control });
        // A control that elements() doesn't list for this row falls back to the row's own element.
        // A paging row has none, so a point beside its controls can give null.
        if (at < 0)
            at = all.indexOf(SidebarListAccessible::Element { row.id, Control::row });
        return at < 0 ? nullptr : child(int(at));
    }
};

namespace SidebarListAccessible {

QList<Element> elements(SidebarListView &view)
{
    const SidebarListRows &rows = view.rows();
    // While the flag is clear the kept list is returned as it is, so whatever changes the rows
    // must set the flag again.
    if (!view.m_elementsDirty)
        return view.m_elements;
    view.m_elementsDirty = false;
    QList<Element> out;
    out.reserve(rows.rows.size());
    for (const SidebarListRow &row : rows.rows) {
        using K = SidebarListRow::Kind;
        switch (row.kind) {
        case K::paging:
            // With nothing remaining, Show more is left out entirely and Hide becomes the row's
            // single element.
            if (row.item.as<SidebarItem::Paging>()->remaining >= 1)
                out.append({ row.id, Control::showMore });
            out.append({ row.id, Control::hide });
            break;
        case K::folderHeader:
            // The folder's buttons are listed whether or not they show, and state() marks them
            // invisible. Hovering therefore doesn't shift the indexes of the children after them.
            out.append({ row.id, Control::row });
            out.append({ row.id, Control::archivedToggle });
            out.append({ row.id, Control::newSession });
            break;
        case K::routine:
            // The order of these appends is the order of the children: a routine's fold button
            // comes before its row.
            out.append({ row.id, Control::chevron });
            out.append({ row.id, Control::row });
            break;
        case K::session:
            out.append({ row.id, Control::row });
            // Sessions with ended status get no archive button at all, rather than a disabled one.
            if (row.session()->status != SessionStatus::ended)
                out.append({ row.id, Control::hoverButton });
            break;
        default:
            out.append({ row.id, Control::row });
            break;
        }
    }
    // Interfaces of elements that went away are released.
    QSet<QString> keys;
    for (const Element &e : out)
        keys.insert(elementKey(e));
    // erase() already returns the next entry, so the iterator is advanced by hand just for entries
    // that stay.
    for (auto it = view.m_accessibleIDs.begin(); it != view.m_accessibleIDs.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            it = view.m_accessibleIDs.erase(it);
        }
    }
    view.m_elements = out;
    return out;
}

void install()
{
    // The static initialiser runs once however often install() is called, which keeps the factory
    // from being added to Qt's list again.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            if (auto *view = qobject_cast<SidebarListView *>(object))
                return new SidebarListViewAccessible(view);
            // Null tells Qt that this factory doesn't handle the object, so it goes on to the
            // others.
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace SidebarListAccessible

} // namespace halvery
