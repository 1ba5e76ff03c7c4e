#pragma once

// Where waiting-session notifications are shown. The live center talks to
// the desktop's notification service (org.freedesktop.Notifications over the
// session bus); the in-memory one records what was posted, for tests.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace halvery {

struct WaitingNotification
{
    // Stable per waiting episode; posting the same id again replaces it.
    QString id;
    QString title;
    QString body;
    bool sound = true;
    // Which server and session it opens.
    QString entryID;
    QString sessionID;
    bool operator==(const WaitingNotification &) const = default;
};

class WaitingNotificationCenter
{
public:
    virtual ~WaitingNotificationCenter() = default;
    virtual void post(const WaitingNotification &notification) = 0;
    // Takes a posted notification away; an unknown id does nothing.
    virtual void withdraw(const QString &id) = 0;
};

// The desktop notification service. Sends nothing when there is no session
// bus or no service; never blocks the caller on the bus.
class SystemWaitingNotificationCenter final : public QObject, public WaitingNotificationCenter
{
    Q_OBJECT
public:
    explicit SystemWaitingNotificationCenter(QObject *parent = nullptr);
    ~SystemWaitingNotificationCenter() override;
    // The process-wide center the notifiers share.
    static SystemWaitingNotificationCenter &shared();

    void post(const WaitingNotification &notification) override;
    void withdraw(const QString &id) override;

private:
    // Our notification id to the service's numeric id, once it answered.
    QHash<QString, quint32> m_serviceIDs;
};

// Keeps everything in memory.
class MemoryWaitingNotificationCenter final : public WaitingNotificationCenter
{
public:
    void post(const WaitingNotification &notification) override
    {
        posted.append(notification);
        shown.insert(notification.id, notification);
    }
    void withdraw(const QString &id) override
    {
        if (shown.remove(id))
            withdrawn.append(id);
    }

    QList<WaitingNotification> posted;
    QHash<QString, WaitingNotification> shown;
    QStringList withdrawn;
};

} // namespace halvery
