#pragma once

// The app icon's badge count. The live badge announces the count through the
// launcher-entry signal that desktop docks and task bars understand; the
// summing badge shows the sum of counts stored by key (one per server) over
// a base badge; a part badge writes one key of a summing badge.

#include "platform/AppIdentity.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <memory>
#include <optional>

namespace halvery {

class AppIconBadge
{
public:
    virtual ~AppIconBadge() = default;
    virtual void setCount(qint64 count) = 0;
};

// com.canonical.Unity.LauncherEntry "Update" on the session bus.
class SystemAppIconBadge final : public AppIconBadge
{
public:
    // `desktopFile` names the app's .desktop file (appDesktopFile());
    // the signal goes out on `bus`.
    explicit SystemAppIconBadge(QString desktopFile = appDesktopFile(),
        QDBusConnection bus = QDBusConnection::sessionBus());
    void setCount(qint64 count) override;

private:
    QString m_desktopFile;
    QDBusConnection m_bus;
    std::optional<qint64> m_shown;
};

class MemoryAppIconBadge final : public AppIconBadge
{
public:
    void setCount(qint64 value) override
    {
        count = value;
        ++updates;
    }
    qint64 count = 0;
    int updates = 0;
};

class SummingAppIconBadge
{
public:
    explicit SummingAppIconBadge(std::shared_ptr<AppIconBadge> base)
        : m_base(std::move(base))
    {
    }
    // Stores the key's count (0 removes it) and shows the sum.
    void setCount(const QString &key, qint64 count);
    [[nodiscard]] qint64 total() const;
    [[nodiscard]] const QHash<QString, qint64> &counts() const { return m_counts; }

private:
    std::shared_ptr<AppIconBadge> m_base;
    QHash<QString, qint64> m_counts;
};

// One key's share of a summing badge; holds it weakly.
class PartBadge final : public AppIconBadge
{
public:
    PartBadge(std::weak_ptr<SummingAppIconBadge> sum, QString key)
        : m_sum(std::move(sum))
        , m_key(std::move(key))
    {
    }
    void setCount(qint64 count) override
    {
        if (const auto sum = m_sum.lock())
            sum->setCount(m_key, count);
    }

private:
    std::weak_ptr<SummingAppIconBadge> m_sum;
    QString m_key;
};

} // namespace halvery
