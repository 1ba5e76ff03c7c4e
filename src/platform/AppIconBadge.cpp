/*
 * Announces the app's count to docks over D-Bus, and adds up counts kept by key into one number
 * for a base badge. Each change of a key passes the new total down to the base.
 */
#include "platform/AppIconBadge.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace halvery {

SystemAppIconBadge::SystemAppIconBadge(QString desktopFile, QDBusConnection bus)
    : m_desktopFile(std::move(desktopFile))
    , m_bus(std::move(bus))
{
}

void SystemAppIconBadge::setCount(qint64 count)
{
    // m_shown starts empty, so a first count of 0 still differs from it; after that, 3 followed by
    // 3 stops here.
    if (m_shown == count)
        return;
    m_shown = count;
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/io/corbelt/quorvane/badge"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << QString(QStringLiteral("application://") + m_desktopFile) << properties;
    m_bus.send(signal);
}

void SummingAppIconBadge::setCount(const QString &key, qint64 count)
{
    // Only positive counts are stored: with keys at 2 and 3 the total is 5, and setting the first
    // to 0 leaves 3.
    if (count <= 0)
        m_counts.remove(key);
    else
        m_counts.insert(key, count);
    if (m_base)
        m_base->setCount(total());
}

qint64 SummingAppIconBadge::total() const
{
    qint64 sum = 0;
    for (const qint64 count : m_counts)
        sum += count;
    return sum;
}

} // namespace halvery
