#include "ui/kit/list/AccessibleRows.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAccessibleWidget>

namespace halvery {

namespace {

QHash<QString, QString> &names()
{
    static QHash<QString, QString> byClass;
    return byClass;
}

class RowAccessible final : public QAccessibleInterface
{
public:
    RowAccessible(QAbstractScrollArea *list, AccessibleRows *rows, QString rowID)
        : m_list(list)
        , m_rows(rows)
        , m_rowID(std::move(rowID))
    {
    }
    bool isValid() const override { return m_list && m_rows->hasAccessibleRow(m_rowID); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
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
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !isValid() || m_rows->accessibleRowName(m_rowID).isEmpty();
        s.readOnly = true;
        return s;
    }
    [[nodiscard]] const QString &rowID() const { return m_rowID; }

private:
    QPointer<QAbstractScrollArea> m_list;
    AccessibleRows *m_rows;
    QString m_rowID;
};

class ListAccessible final : public QAccessibleWidget
{
public:
    ListAccessible(QAbstractScrollArea *list, AccessibleRows *rows, const QString &name)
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
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(it.value()))
                return known;
        }
        auto *row = new RowAccessible(static_cast<QAbstractScrollArea *>(widget()), m_rows, ids[index]);
        m_ids.insert(ids[index], QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row ? int(m_rows->accessibleRowIDs().indexOf(row->rowID())) : -1;
    }

private:
    AccessibleRows *m_rows;
    mutable QHash<QString, QAccessible::Id> m_ids;
};

} // namespace

QAccessibleInterface *AccessibleRowList::factory(const QString &className, QObject *object)
{
    const auto name = names().constFind(className);
    if (name == names().cend() || !object || !object->isWidgetType())
        return nullptr;
    auto *list = qobject_cast<QAbstractScrollArea *>(object);
    auto *rows = dynamic_cast<AccessibleRows *>(object);
    if (!list || !rows)
        return nullptr;
    return new ListAccessible(list, rows, name.value());
}

void AccessibleRowList::install(const char *className, const QString &name)
{
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleRowList::factory);
        return true;
    }();
    Q_UNUSED(installed);
    names().insert(QString::fromLatin1(className), name);
}

} // namespace halvery
