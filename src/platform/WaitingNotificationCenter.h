#pragma once

// Where waiting-session notifications are shown. The waiting notifiers talk
// to a WaitingNotificationCenter only: the live centre speaks the desktop's
// notification service (org.freedesktop.Notifications) on the D-Bus
// connection it is given; the in-memory centre keeps its posts in a list
// and treats that list as what is delivered.
//
// User info of a wait notification: "sessionId" (text), "waitingSince"
// (number, ms since 1970), "entryId" (text), "serverId" (text, only when
// known). A value of another type reads as absent. Main thread only.

#include "net/Clock.h"
#include "platform/AppIdentity.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

#include <QCoro/QCoroTask>

#include <optional>

class QDBusServiceWatcher;

namespace halvery {

enum class NotificationAuthorization { granted, denied, undetermined };
[[nodiscard]] QString authorizationName(NotificationAuthorization authorization);

// One delivered notification that concerns a waiting session.
struct DeliveredWaitNotification
{
    QString identifier;
    std::optional<QString> sessionId;
    std::optional<double> waitingSince;
    // Only on notifications others posted (remote pushes); never written here.
    std::optional<QString> batchId;
    // Milliseconds since 1970.
    double deliveredAt = 0;
    std::optional<QString> entryId;
    std::optional<QString> serverId;
    bool operator==(const DeliveredWaitNotification &) const = default;
};

namespace WaitUserInfo {
inline const QString kSessionId = QStringLiteral("sessionId");
inline const QString kWaitingSince = QStringLiteral("waitingSince");
inline const QString kEntryId = QStringLiteral("entryId");
inline const QString kServerId = QStringLiteral("serverId");
inline const QString kBatchId = QStringLiteral("batchId");
inline const QString kRoutineId = QStringLiteral("routineId");
inline const QString kNotificationId = QStringLiteral("notificationId");

// The text under `key`; none when absent or not text.
[[nodiscard]] std::optional<QString> text(const QVariantMap &userInfo, const QString &key);
// The number under `key`; none when absent or not a number.
[[nodiscard]] std::optional<double> number(const QVariantMap &userInfo, const QString &key);
// What a post writes.
[[nodiscard]] QVariantMap make(const QString &sessionId, double waitingSince, const QString &entryId,
    const std::optional<QString> &serverId);
// A wait notification when it carries "sessionId" or "batchId" as text.
[[nodiscard]] std::optional<DeliveredWaitNotification> delivered(
    const QString &identifier, const QVariantMap &userInfo, double deliveredAt);
} // namespace WaitUserInfo

// Who answers for the app when a notification is about to show and when
// the user clicks one (notification routing).
class WaitingNotificationDelegate
{
public:
    virtual ~WaitingNotificationDelegate() = default;
    // Whether a notification is shown now; `isRemote` for one a server
    // pushed, `deliveredIdentifiers` the ones already delivered.
    virtual QCoro::Task<bool> willPresent(QString identifier, QVariantMap userInfo, bool isRemote,
        QStringList deliveredIdentifiers)
        = 0;
    // A click on a delivered notification, with its user info as delivered.
    virtual void didReceive(const QVariantMap &userInfo) = 0;
};

class WaitingNotificationCenter
{
public:
    virtual ~WaitingNotificationCenter() = default;

    // Whether the app may show notifications, asking when that is still open.
    virtual QCoro::Task<NotificationAuthorization> ensureAuthorization() = 0;
    // Shows one notification at once; true when the system took it.
    virtual QCoro::Task<bool> post(QString identifier, QString title, QString body, QString sessionId,
        double waitingSince, QString entryId, std::optional<QString> serverId, bool sound)
        = 0;
    // The wait notifications delivered now, oldest first.
    virtual QCoro::Task<QList<DeliveredWaitNotification>> deliveredWaits() = 0;
    // Withdraws delivered notifications by identifier.
    virtual void removeDelivered(const QStringList &identifiers) = 0;
    // Shows a notification that only shows that notifications reach the user: no
    // session, no click, never among the delivered waits. True when the system took it.
    virtual QCoro::Task<bool> postTest(QString title, QString body, bool sound) = 0;

    // The app's delegate (none: every notification shows, clicks go nowhere).
    void setDelegate(WaitingNotificationDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] WaitingNotificationDelegate *delegate() const { return m_delegate; }

private:
    WaitingNotificationDelegate *m_delegate = nullptr;
};

// The desktop notification service on a D-Bus connection. The service keeps
// no list a client can read back, so the centre records what it posted
// (identifier → service id, user info, delivery time) until the service
// reports it closed by the user or the app, or a new service takes over the
// name. Authorization is the service's presence: granted while it answers
// GetServerInformation. A click (any action) on a recorded notification is
// handed to the delegate.
class SystemWaitingNotificationCenter final : public QObject, public WaitingNotificationCenter
{
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kAppName = QStringLiteral("Halvery");
    static inline const QString kDesktopEntry = appId();
    // The icon theme's name of the app's icon.
    static inline const QString kAppIcon = appId();
    static inline const QString kSoundName = QStringLiteral("message-new-instant");

    SystemWaitingNotificationCenter(QDBusConnection bus, Clock &clock, QObject *parent = nullptr);
    ~SystemWaitingNotificationCenter() override;
    // The process's centre on the session bus (made on first use, kept for
    // the whole process).
    static SystemWaitingNotificationCenter &shared();

    QCoro::Task<NotificationAuthorization> ensureAuthorization() override;
    QCoro::Task<bool> post(QString identifier, QString title, QString body, QString sessionId,
        double waitingSince, QString entryId, std::optional<QString> serverId, bool sound) override;
    QCoro::Task<QList<DeliveredWaitNotification>> deliveredWaits() override;
    void removeDelivered(const QStringList &identifiers) override;
    QCoro::Task<bool> postTest(QString title, QString body, bool sound) override;

    // The service's numeric id of a recorded notification (tests).
    [[nodiscard]] std::optional<quint32> serviceID(const QString &identifier) const;

    // "&", "<" and ">" as entities, for a service that reads body markup.
    [[nodiscard]] static QString escapeMarkup(const QString &text);

private Q_SLOTS:
    void onNotificationClosed(uint id, uint reason);
    void onActionInvoked(uint id, const QString &actionKey);

private:
    struct Record
    {
        QString identifier;
        quint32 serviceID = 0;
        QVariantMap userInfo;
        QString threadID;
        double deliveredAt = 0;
    };
    [[nodiscard]] qsizetype indexOfService(quint32 id) const;
    [[nodiscard]] qsizetype indexOfIdentifier(const QString &identifier) const;
    void forgetAll();
    // Logs that no notification service answers, once until one answers again.
    void reportAbsent(const QString &message);
    QCoro::Task<std::optional<QStringList>> capabilities();
    // The Notify call: the service's id, none when it refused or is absent.
    QCoro::Task<std::optional<quint32>> notify(
        quint32 replaces, QString title, QString body, QStringList actions, bool sound);

    QDBusConnection m_bus;
    Clock &m_clock;
    QDBusServiceWatcher *m_watcher = nullptr;
    // In posting order.
    QList<Record> m_records;
    std::optional<QStringList> m_capabilities;
    bool m_absenceReported = false;
};

// Keeps everything in memory: every post is delivered, in order.
class MemoryWaitingNotificationCenter final : public WaitingNotificationCenter
{
public:
    explicit MemoryWaitingNotificationCenter(Clock *clock = nullptr)
        : m_clock(clock ? clock : &Clock::system())
    {
    }

    struct Post
    {
        QString identifier;
        QString title;
        QString body;
        QString sessionId;
        double waitingSince = 0;
        QString entryId;
        std::optional<QString> serverId;
        bool sound = false;
        double postedAt = 0;
        bool operator==(const Post &) const = default;
    };

    QCoro::Task<NotificationAuthorization> ensureAuthorization() override;
    QCoro::Task<bool> post(QString identifier, QString title, QString body, QString sessionId,
        double waitingSince, QString entryId, std::optional<QString> serverId, bool sound) override;
    QCoro::Task<QList<DeliveredWaitNotification>> deliveredWaits() override;
    void removeDelivered(const QStringList &identifiers) override;
    QCoro::Task<bool> postTest(QString title, QString body, bool sound) override;

    // A click on the last post with this identifier: the delegate gets its
    // user info. False when nothing has that identifier.
    bool click(const QString &identifier);

    void setClock(Clock *clock) { m_clock = clock ? clock : &Clock::system(); }

    QList<Post> posts;
    // Test notifications (only title, body, sound and time are set).
    QList<Post> tests;
    // What ensureAuthorization() gives.
    NotificationAuthorization authorization = NotificationAuthorization::granted;
    // Calls of removeDelivered, in order (tests).
    QList<QStringList> removals;
    int deliveredCalls = 0;

private:
    Clock *m_clock;
};

} // namespace halvery
