#pragma once

// How many rows each sidebar group of a window shows beyond its default
// page, and the sidebar's keyboard stop (none: no row has keyboard focus).

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SidebarPaging : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Extra pages shown per group key; absent means the default page.
    [[nodiscard]] int extraPages(const QString &group) const { return m_extraPages.value(group, 0); }
    void setExtraPages(const QString &group, int pages)
    {
        if (extraPages(group) == pages)
            return;
        if (pages <= 0)
            m_extraPages.remove(group);
        else
            m_extraPages.insert(group, pages);
        Q_EMIT changed();
    }
    [[nodiscard]] const std::optional<QString> &focusedStop() const { return m_focusedStop; }
    void setFocusedStop(const std::optional<QString> &stop)
    {
        if (m_focusedStop == stop)
            return;
        m_focusedStop = stop;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QHash<QString, int> m_extraPages;
    std::optional<QString> m_focusedStop;
};

} // namespace halvery
