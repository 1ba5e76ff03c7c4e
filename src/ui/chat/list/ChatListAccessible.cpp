/*
 * Presents the chat list to assistive technology as a list whose children are the rows currently
 * visible. Qt calls the installed factory for a widget, the list's interface builds a row
 * interface when a child is asked for, and each row looks its cell up by id on every query. Row
 * interfaces are registered with QAccessible and remembered by row id, so the same row keeps the
 * same object while its index changes with scrolling.
 */
#include "ui/chat/list/ChatListAccessible.h"

#include "ui/chat/list/ChatListView.h"
#include "ui/chat/list/ChatRowCell.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

namespace halvery {

class ChatListViewAccessible;

namespace {

// Holds a guarded list pointer and a row id instead of a cell pointer, since this object can
// outlive both the cell and the list. Each query checks them again, and without a cell it reports
// itself invalid and invisible.
class RowAccessible final : public QAccessibleInterface
{
public:
    RowAccessible(ChatListView *list, QString rowID)
        : m_list(list)
        , m_rowID(std::move(rowID))
    {
    }
    bool isValid() const override { return m_list && m_list->cell(m_rowID); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const ChatRowCell *c = m_list ? m_list->cell(m_rowID) : nullptr;
        if (!c || t != QAccessible::Name)
            return {};
        return c->accessibleText();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!m_list)
            return {};
        // The row's fractional rectangle is widened to whole pixels, so a top of 10.4 and a height
        // of 20.2 become 10 to 31. It is then mapped from viewport to screen coordinates, as
        // accessibility clients expect.
        const QRect local = m_list->rowRect(m_rowID).toAlignedRect();
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const ChatRowCell *c = m_list ? m_list->cell(m_rowID) : nullptr;
        // A row without text to read is marked invisible, yet it still counts as a child, so
        // indexes stay in step with visibleRows().
        s.invisible = !c || c->accessibleText().isEmpty();
        s.readOnly = true;
        return s;
    }
    [[nodiscard]] const QString &rowID() const { return m_rowID; }

private:
    QPointer<ChatListView> m_list;
    QString m_rowID;
};

} // namespace

class ChatListViewAccessible final : public QAccessibleWidget
{
public:
    explicit ChatListViewAccessible(ChatListView *list)
        : QAccessibleWidget(list, QAccessible::List, QStringLiteral("Chat"))
    {
    }
    ~ChatListViewAccessible() override
    {
        // Registered interfaces belong to QAccessible's cache and have no QObject whose end would
        // remove them, so they are deleted here by id.
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    ChatListView *list() const { return static_cast<ChatListView *>(widget()); }

    QStringList rows() const
    {
        QStringList ids;
        for (const ChatVisibleRow &row : list()->visibleRows())
            ids << row.id;
        return ids;
    }
    int childCount() const override { return int(rows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QStringList ids = rows();
        if (index < 0 || index >= ids.size())
            return nullptr;
        auto it = m_ids.constFind(ids[index]);
        if (it != m_ids.cend()) {
            // The id may no longer be known to the cache; a new interface is then registered and
            // replaces the stored id.
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(it.value()))
                return known;
        }
        auto *row = new RowAccessible(list(), ids[index]);
        m_ids.insert(ids[index], QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An interface of another type gives -1, as does a row that is no longer visible.
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row ? int(rows().indexOf(row->rowID())) : -1;
    }

private:
    mutable QHash<QString, QAccessible::Id> m_ids;
};

QAccessibleInterface *ChatListAccessible::factory(const QString &className, QObject *object)
{
    // Returning null for other classes lets Qt go on to other factories. The class name is
    // compared as text, so it has to follow any renaming of the class or its namespace.
    if (className == u"halvery::ChatListView" && object && object->isWidgetType())
        return new ChatListViewAccessible(static_cast<ChatListView *>(object));
    return nullptr;
}

void ChatListAccessible::install()
{
    // The static initialiser runs once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&ChatListAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace halvery
