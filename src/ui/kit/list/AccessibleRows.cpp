/*
 * Presents the rows of a list widget, and the parts within a row, to screen readers as a tree of
 * accessible objects, although rows and parts have no QObject of their own. Qt calls the factory
 * for a registered class; the list object then creates row objects on request, and these create
 * part objects. Rows and parts hold identifiers, not data, and ask the AccessibleRows interface
 * anew at each read. The notification functions look up these same objects to report focus,
 * reordering, choices and the current row.
 */
#include "ui/kit/list/AccessibleRows.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAccessibleWidget>

#include <optional>

namespace halvery {

namespace {

// Maps a widget class name to the accessible name of its list. The function-local static is
// created on first use, so install() does not depend on the order in which globals are
// initialised.
QHash<QString, QString> &names()
{
    static QHash<QString, QString> byClass;
    return byClass;
}

// Where a list's rows lie: a scroll area's viewport, else the list itself.
QWidget *viewportOf(QWidget *list)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(list))
        return area->viewport();
    return list;
}

// Sets expandable in both cases, so a collapsed row is still reported as one that can open, and
// keeps expanded and collapsed opposite.
void setExpanded(QAccessible::State &state, bool expanded)
{
    state.expandable = true;
    state.expanded = expanded;
    state.collapsed = !expanded;
}

// One part of a row, found again by its identifier whenever it is read.
class PartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PartAccessible(QWidget *list, AccessibleRows *rows, QString rowID, QString identifier)
        : m_list(list)
        , m_rows(rows)
        , m_rowID(std::move(rowID))
        , m_identifier(std::move(identifier))
    {
    }
    // The common lookup behind validity, text, geometry, role, state and actions. It yields
    // nothing once the list is destroyed, the row is gone or the row no longer has this part. If
    // two parts of a row share an identifier, the first is used, so identifiers need to be unique
    // within a row.
    [[nodiscard]] std::optional<AccessibleRowPart> part() const
    {
        if (!m_list || !m_rows->hasAccessibleRow(m_rowID))
            return std::nullopt;
        for (const AccessibleRowPart &part : m_rows->accessibleRowParts(m_rowID)) {
            if (part.identifier == m_identifier)
                return part;
        }
        return std::nullopt;
    }
    bool isValid() const override { return part().has_value(); }
    // With no QObject to name, an event about a part has to be built from the interface itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<AccessibleRowPart> found = part();
        if (!found)
            return {};
        if (t == QAccessible::Name)
            return found->name;
        // Only an item reports its identifier as its value; other kinds leave the value empty.
        if (t == QAccessible::Value)
            return found->kind == AccessibleRowPart::Kind::item ? found->identifier : QString();
        if (t == QAccessible::Description)
            return found->hint;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const std::optional<AccessibleRowPart> found = part();
        if (!found || !m_list)
            return {};
        // The part's rectangle is in viewport coordinates. Only its corner is mapped to the
        // screen; the size carries over.
        return QRect(viewportOf(m_list)->mapToGlobal(found->rect.topLeft()), found->rect.size());
    }
    QAccessible::Role role() const override
    {
        const std::optional<AccessibleRowPart> found = part();
        // A role has to be returned even for a part that is gone, so it falls back to a list item;
        // state() reports such a part as invisible.
        switch (found ? found->kind : AccessibleRowPart::Kind::item) {
        case AccessibleRowPart::Kind::button:
            return QAccessible::Button;
        case AccessibleRowPart::Kind::choice:
            return QAccessible::RadioButton;
        case AccessibleRowPart::Kind::text:
            return QAccessible::StaticText;
        case AccessibleRowPart::Kind::image:
            return QAccessible::Graphic;
        case AccessibleRowPart::Kind::busy:
            return QAccessible::ProgressBar;
        case AccessibleRowPart::Kind::item:
            break;
        }
        return QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const std::optional<AccessibleRowPart> found = part();
        s.invisible = !found;
        if (!found)
            return s;
        switch (found->kind) {
        case AccessibleRowPart::Kind::item:
            s.selectable = true;
            s.selected = found->isSelected;
            break;
        case AccessibleRowPart::Kind::button:
            s.focusable = found->isEnabled;
            s.focused = found->isFocused;
            break;
        case AccessibleRowPart::Kind::choice:
            s.focusable = found->isEnabled;
            s.focused = found->isFocused;
            s.checkable = true;
            s.checked = found->isSelected;
            // Reading the state is the moment the reader learns the choice, so the value is
            // remembered here for takeChosenChange() to compare with. This is why the field is
            // mutable.
            m_toldChosen = found->isSelected;
            break;
        case AccessibleRowPart::Kind::text:
        case AccessibleRowPart::Kind::image:
            s.readOnly = true;
            break;
        case AccessibleRowPart::Kind::busy:
            s.readOnly = true;
            s.busy = true;
            break;
        }
        s.disabled = !found->isEnabled;
        // A part the list's keyboard ring rests on (a board element) is focused, whatever it is.
        if (found->isFocused) {
            s.focusable = true;
            s.focused = true;
        }
        if (found->isExpanded)
            setExpanded(s, *found->isExpanded);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the result travels as a void pointer, and with two base classes the
        // action interface lies at a different address than the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        const std::optional<AccessibleRowPart> found = part();
        // A part that is missing, disabled or without an action name offers no actions, and
        // doAction() relies on this list as its check.
        if (!found || !found->isEnabled || found->actionName.isEmpty())
            return {};
        // A choice is chosen by its toggle as by its press.
        if (found->kind == AccessibleRowPart::Kind::choice && found->actionName != toggleAction())
            return { found->actionName, toggleAction() };
        return { found->actionName };
    }
    void doAction(const QString &actionName) override
    {
        // The names are computed again at call time, so a late request for a part that has since
        // gone or been disabled does nothing. For a choice, press and toggle lead to the same
        // call.
        if (actionNames().contains(actionName))
            m_rows->accessibleRowPartAction(m_rowID, m_identifier);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    // For a choice the reader has read: whether it is chosen now, when that
    // differs from what the reader was last told (it is told now).
    [[nodiscard]] std::optional<bool> takeChosenChange()
    {
        if (!m_toldChosen) // not read as a choice: nothing to tell
            return std::nullopt;
        const std::optional<AccessibleRowPart> found = part();
        if (!found || found->kind != AccessibleRowPart::Kind::choice || *m_toldChosen == found->isSelected)
            return std::nullopt;
        // Recording the new value makes a change count once: told false and now chosen returns
        // true, and a second call returns nothing. The result can also hold false, so callers must
        // test whether there is a value, not the value itself.
        m_toldChosen = found->isSelected;
        return found->isSelected;
    }

private:
    QPointer<QWidget> m_list;
    // A plain pointer that does not notice deletion, so part() tests m_list first. The factory
    // passes the same object as list and as rows, which is what makes that test cover both.
    AccessibleRows *m_rows;
    QString m_rowID;
    QString m_identifier;
    // What the reader last read of a choice's state.
    mutable std::optional<bool> m_toldChosen;
};

// One row, known by its identifier and not by its index, so it stays the same object when rows are
// inserted or moved around it. It creates its part objects on request and deletes them with
// itself.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(QWidget *list, AccessibleRows *rows, QString rowID)
        : m_list(list)
        , m_rows(rows)
        , m_rowID(std::move(rowID))
    {
    }
    bool isValid() const override { return m_list && m_rows->hasAccessibleRow(m_rowID); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    ~RowAccessible() override
    {
        // registerAccessibleInterface() put the parts into Qt's cache, so they are released
        // through their ids and not with delete.
        for (const QAccessible::Id id : std::as_const(m_partIDs))
            QAccessible::deleteAccessibleInterface(id);
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int index) const override
    {
        if (!isValid())
            return nullptr;
        const QList<AccessibleRowPart> parts = m_rows->accessibleRowParts(m_rowID);
        if (index < 0 || index >= parts.size())
            return nullptr;
        const QString &identifier = parts.at(index).identifier;
        // Looked up by identifier, so a part that moves from index 1 to 2 keeps its object and
        // what it remembers having told the reader. If Qt no longer has an interface for the id, a
        // new one is registered below and replaces the entry.
        if (const auto known = m_partIDs.constFind(identifier); known != m_partIDs.cend()) {
            if (QAccessibleInterface *found = QAccessible::accessibleInterface(known.value()))
                return found;
        }
        auto *part = new PartAccessible(m_list.data(), m_rows, m_rowID, identifier);
        m_partIDs.insert(identifier, QAccessible::registerAccessibleInterface(part));
        return part;
    }
    int childCount() const override { return isValid() ? int(m_rows->accessibleRowParts(m_rowID).size()) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *part = dynamic_cast<const PartAccessible *>(child);
        if (!part || !isValid())
            return -1;
        const QList<AccessibleRowPart> parts = m_rows->accessibleRowParts(m_rowID);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Compares identifiers, since a part's index can change between calls.
            if (parts.at(i).identifier == part->identifier())
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Takes screen coordinates, as rect() does. Where parts overlap, the one with the lowest
        // index wins. The walk creates part objects that had not been requested before.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *part = child(i);
            if (part && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!m_list || !m_rows->hasAccessibleRow(m_rowID))
            return {};
        if (t == QAccessible::Name)
            return m_rows->accessibleRowName(m_rowID);
        if (t == QAccessible::Value)
            return m_rows->accessibleRowValue(m_rowID);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!m_list)
            return {};
        const QRect local = m_rows->accessibleRowRect(m_rowID);
        return QRect(viewportOf(m_list)->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        // Validity is tested first so that the interface is not asked about a row it no longer
        // has.
        return isValid() && m_rows->accessibleRowIsHeading(m_rowID) ? QAccessible::Heading : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A row with an empty name is reported as invisible even though it exists.
        s.invisible = !isValid() || m_rows->accessibleRowName(m_rowID).isEmpty();
        s.readOnly = true;
        if (const std::optional<bool> expanded = isValid() ? m_rows->accessibleRowExpanded(m_rowID) : std::nullopt)
            setExpanded(s, *expanded);
        // No value means the row takes no part in selection. False still marks it selectable and
        // focusable, just not selected.
        if (const std::optional<bool> current = isValid() ? m_rows->accessibleRowCurrent(m_rowID) : std::nullopt) {
            s.selectable = true;
            s.focusable = true;
            s.selected = *current;
            // The current row counts as focused only while its window is active, the same
            // condition currentChanged() uses before it sends a focus event.
            s.focused = *current && m_list->isActiveWindow();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        // Press is offered only for a row that opens, and doAction() checks against this list
        // before opening it.
        return isValid() && m_rows->accessibleRowOpens(m_rowID) ? QStringList { pressAction() } : QStringList {};
    }
    void doAction(const QString &actionName) override
    {
        if (actionNames().contains(actionName))
            m_rows->accessibleRowOpen(m_rowID);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    [[nodiscard]] const QString &rowID() const { return m_rowID; }
    // The parts the reader has asked for.
    [[nodiscard]] QList<PartAccessible *> readParts() const
    {
        // Goes through the ids already handed out and not through child(), so that collecting the
        // parts creates no new ones.
        QList<PartAccessible *> parts;
        for (const QAccessible::Id id : std::as_const(m_partIDs)) {
            if (auto *part = dynamic_cast<PartAccessible *>(QAccessible::accessibleInterface(id)))
                parts.append(part);
        }
        return parts;
    }

private:
    QPointer<QWidget> m_list;
    AccessibleRows *m_rows;
    QString m_rowID;
    // Entries stay until the row object is destroyed. A part that disappears and comes back under
    // the same identifier therefore gets its earlier object again.
    mutable QHash<QString, QAccessible::Id> m_partIDs;
};

// Defined here because it needs the complete RowAccessible type. It searches the list's children
// for the row with the same identifier, creating row objects on the way, and falls back to the
// list itself if that row is no longer listed.
QAccessibleInterface *PartAccessible::parent() const
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list.data());
    if (!list)
        return nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        if (const auto *shown = dynamic_cast<const RowAccessible *>(row); shown && shown->rowID() == m_rowID)
            return row;
    }
    return list;
}

// The root of the tree, attached to the real widget. It follows the same scheme as a row: objects
// are created on request, found again by identifier, and deleted through their ids.
class ListAccessible final : public QAccessibleWidget
{
public:
    ListAccessible(QWidget *list, AccessibleRows *rows, const QString &name)
        : QAccessibleWidget(list, QAccessible::List, name)
        , m_rows(rows)
    {
    }
    ~ListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(m_rows->accessibleRowIDs().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QStringList ids = m_rows->accessibleRowIDs();
        if (index < 0 || index >= ids.size())
            return nullptr;
        auto it = m_ids.constFind(ids[index]);
        if (it != m_ids.cend()) {
            // The stored id may outlive its interface, so a failed lookup falls through to
            // creating the row again.
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(it.value()))
                return known;
        }
        auto *row = new RowAccessible(widget(), m_rows, ids[index]);
        m_ids.insert(ids[index], QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        // A row that has left the list gives -1, as does an object that is not a row.
        return row ? int(m_rows->accessibleRowIDs().indexOf(row->rowID())) : -1;
    }
    // The rows the reader has asked for, in view or not.
    [[nodiscard]] QList<RowAccessible *> readRows() const
    {
        // Like readParts(), this visits only rows that were already created, so its cost follows
        // what the reader has touched and not the length of the list.
        QList<RowAccessible *> rows;
        for (const QAccessible::Id id : std::as_const(m_ids)) {
            if (auto *row = dynamic_cast<RowAccessible *>(QAccessible::accessibleInterface(id)))
                rows.append(row);
        }
        return rows;
    }

private:
    AccessibleRows *m_rows;
    mutable QHash<QString, QAccessible::Id> m_ids;
};

} // namespace

QAccessibleInterface *AccessibleRowList::factory(const QString &className, QObject *object)
{
    const auto name = names().constFind(className);
    // A null result tells Qt that this factory does not handle the object, so other factories get
    // their turn.
    if (name == names().cend() || !object || !object->isWidgetType())
        return nullptr;
    auto *list = static_cast<QWidget *>(object);
    // A cast from one base to another of the same object, which needs the run-time type. It gives
    // null for a registered class that does not implement AccessibleRows.
    auto *rows = dynamic_cast<AccessibleRows *>(object);
    return rows ? make(list, rows, name.value()) : nullptr;
}

QAccessibleInterface *AccessibleRowList::make(QWidget *list, AccessibleRows *rows, const QString &name)
{
    return list && rows ? new ListAccessible(list, rows, name) : nullptr;
}

namespace {
// The accessible row of a list's row id, when a reader asked for the list.
QAccessibleInterface *accessibleRow(QWidget *list, const QString &rowID)
{
    // The search below goes through child(), so it creates objects for rows up to the match. The
    // new row can then receive an event even if no reader has read it yet.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
    if (!shown)
        return nullptr;
    for (int i = 0; i < shown->childCount(); ++i) {
        QAccessibleInterface *row = shown->child(i);
        const auto *listed = dynamic_cast<const RowAccessible *>(row);
        if (listed && listed->rowID() == rowID)
            return row;
    }
    return nullptr;
}
} // namespace

void AccessibleRowList::partFocused(QWidget *list, const QString &rowID, const QString &identifier)
{
    // Without an active accessibility client the function stops before it builds row and part
    // objects.
    if (!QAccessible::isActive() || !list)
        return;
    QAccessibleInterface *row = accessibleRow(list, rowID);
    if (!row)
        return;
    // Sends at most one focus event, for the first part with this identifier. An unknown row or
    // part is passed over silently.
    for (int j = 0; j < row->childCount(); ++j) {
        QAccessibleInterface *part = row->child(j);
        const auto *named = dynamic_cast<const PartAccessible *>(part);
        if (named && named->identifier() == identifier) {
            QAccessibleEvent event(part, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
            return;
        }
    }
}

void AccessibleRowList::rowsChanged(QWidget *list)
{
    if (!QAccessible::isActive() || !list)
        return;
    // Sent for the list as a whole. Row objects are not discarded: those whose identifiers are
    // still listed are handed out again at their new index.
    QAccessibleEvent event(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void AccessibleRowList::choicesChanged(QWidget *list)
{
    if (!QAccessible::isActive() || !list)
        return;
    const auto *shown = dynamic_cast<const ListAccessible *>(QAccessible::queryAccessibleInterface(list));
    if (!shown)
        return;
    // Compares only parts a reader has already reached. Choosing B instead of A in a group where
    // both were read gives two events, one for the part cleared and one for the part set.
    for (const RowAccessible *row : shown->readRows()) {
        for (PartAccessible *part : row->readParts()) {
            // Tests whether a change was returned, so a choice that became unchosen is reported as
            // well.
            if (!part->takeChosenChange())
                continue;
            QAccessible::State changed;
            // In a state change event a set flag means that this flag changed, not that it is now
            // true. The new value comes from the part's state().
            changed.checked = true;
            QAccessibleStateChangeEvent event(part, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void AccessibleRowList::currentChanged(QWidget *list, const QString &rowID)
{
    if (!QAccessible::isActive() || !list || rowID.isEmpty())
        return;
    QAccessibleInterface *row = accessibleRow(list, rowID);
    if (!row)
        return;
    QAccessibleEvent selected(row, QAccessible::Selection);
    QAccessible::updateAccessibility(&selected);
    // The selection event goes out even in an inactive window, but focus is not claimed there.
    if (list->isActiveWindow()) {
        QAccessibleEvent focused(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void AccessibleRowList::install(const char *className, const QString &name)
{
    // The static initialiser runs once, so further calls add class names without installing the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleRowList::factory);
        return true;
    }();
    Q_UNUSED(installed);
    // Installing a class name a second time replaces its accessible name. List objects that
    // already exist keep the name they were created with.
    names().insert(QString::fromLatin1(className), name);
}

} // namespace halvery
