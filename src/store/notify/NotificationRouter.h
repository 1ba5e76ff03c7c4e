#pragma once

// Answers the notification centre for the whole app: whether a notification
// is shown now (not while its session is on screen, not when a push repeats
// one already delivered) and where a click goes (its session or routine in
// a window). The app controller installs the handlers; a click that comes
// before they exist, or whose server cannot be resolved yet, is held and
// delivered when the handler is assigned. Main thread only.

#include "platform/WaitingNotificationCenter.h"
#include "store/app/RoutineKey.h"
#include "store/session/SessionKey.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace halvery {

// Pushes that name an event already shown.
namespace RelayPushUserInfo {
// True when `identifier`, or the text under "notificationId", is among the
// delivered identifiers.
[[nodiscard]] bool isAlreadyDelivered(
    const QString &identifier, const QVariantMap &userInfo, const QStringList &deliveredIdentifiers);
} // namespace RelayPushUserInfo

class NotificationRouter final : public QObject, public WaitingNotificationDelegate
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens a sealed push payload into the user info it carries; none when
    // the notification carries none or it cannot be opened.
    using PayloadOpener = std::function<QCoro::Task<std::optional<QVariantMap>>(QVariantMap userInfo)>;

    std::function<std::optional<QString>()> firstEntryID;
    std::function<std::optional<QString>(const QString &serverID)> serverEntryID;
    std::function<bool(const SessionKey &)> isSessionOnScreen;
    PayloadOpener openPayload;

    // Assigning a handler delivers a held click at once.
    void setOpenSession(std::function<void(const SessionKey &)> handler);
    void setOpenRoutine(std::function<void(const RoutineKey &)> handler);
    [[nodiscard]] bool hasOpenSession() const { return bool(m_openSession); }

    // The entry of "entryId", else of "serverId" through `serverEntryID`.
    [[nodiscard]] std::optional<QString> resolveEntry(
        const std::optional<QString> &entryID, const std::optional<QString> &serverID) const;

    // A click on a session's notification: opens it on `entry` (else the
    // first entry), or holds it, replacing any held session click. A click
    // held before the servers were known keeps its server id, so the server
    // it names is found once they are.
    void handleTap(const QString &sessionId, const std::optional<QString> &entry,
        const std::optional<QString> &serverID = std::nullopt);
    void handleRoutineTap(const QString &routineId, const std::optional<QString> &entry);
    [[nodiscard]] bool hasPendingSession() const { return m_pendingSession.has_value(); }
    [[nodiscard]] bool hasPendingRoutine() const { return m_pendingRoutine.has_value(); }

    // Whether to show a notification whose user info is already opened.
    [[nodiscard]] bool shouldPresent(const QVariantMap &userInfo) const;

    // WaitingNotificationDelegate
    QCoro::Task<bool> willPresent(QString identifier, QVariantMap userInfo, bool isRemote,
        QStringList deliveredIdentifiers) override;
    void didReceive(const QVariantMap &userInfo) override;

private:
    struct PendingTap
    {
        QString id;
        std::optional<QString> entry;
        std::optional<QString> serverID;
    };
    void flushPendingSession();
    void flushPendingRoutine();
    [[nodiscard]] std::optional<QString> entryOrFirst(const PendingTap &tap) const;

    std::function<void(const SessionKey &)> m_openSession;
    std::function<void(const RoutineKey &)> m_openRoutine;
    std::optional<PendingTap> m_pendingSession;
    std::optional<PendingTap> m_pendingRoutine;
};

} // namespace halvery
