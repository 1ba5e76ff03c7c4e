#pragma once

// Tells every server how to reach this device by push: the token, the push
// environment of the build, the topic (the app id) and the install id. A
// token is handed once per connection object and token; a connection
// rebuilt under a known entry id is a new object and is handed it again.
// It also decides when to ask the user for notification permission and
// registers with the push transport. Main thread only.

#include "net/DeviceToken.h"
#include "store/notify/PushTransport.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class AppStore;
class Preferences;
class ServerConnection;
class ServerHub;
struct SessionInfo;

namespace PushInstallID {
[[nodiscard]] QString account(const QString &appID);
struct Loaded
{
    QString id;
    bool saved = true; // false: a new id whose save failed (logged)
};
// The stored id, else a new upper-case UUID, saved.
QCoro::Task<Loaded> load(KeychainTokenStore store, QString appID);
} // namespace PushInstallID

namespace PushPermissionPolicy {
[[nodiscard]] bool hasLiveSession(const QList<SessionInfo> &sessions);
} // namespace PushPermissionPolicy

class PushRegistration final : public QObject
{
    Q_OBJECT
public:
    // `rules`: where the notification rules are kept.
    PushRegistration(PushTransport &transport, KeychainTokenStore tokens, QString appID, Preferences *rules,
        QObject *parent = nullptr);

    void attach(ServerHub *hub);
    // Runs the permission logic once (at launch).
    void start();
    // The device token, as the transport delivers it.
    void receiveToken(const QByteArray &token);

    [[nodiscard]] const std::optional<QString> &tokenHex() const { return m_tokenHex; }
    [[nodiscard]] bool hasRequestedRemoteRegistration() const { return m_hasRequestedRemoteRegistration; }
    [[nodiscard]] int asks() const { return m_asks; }

private:
    QCoro::Task<void> registerToken(QString token);
    void observe();
    void scheduleObserve();
    [[nodiscard]] bool rulesOn() const;
    QCoro::Task<void> evaluate(bool userTurnedOn);

    PushTransport &m_transport;
    KeychainTokenStore m_tokens;
    QString m_appID;
    Preferences *m_rules;
    QPointer<ServerHub> m_hub;
    std::optional<QString> m_tokenHex;
    std::optional<QString> m_registeredToken;
    // By connection object: a rebuilt connection is handed the token again.
    QList<QPointer<ServerConnection>> m_registered;
    std::optional<QString> m_installID; // kept for the run when its save failed
    std::optional<bool> m_observedCanNotify;
    bool m_hasLiveSession = false;
    bool m_isAsking = false;
    bool m_hasRequestedRemoteRegistration = false;
    bool m_observePending = false;
    int m_asks = 0;
    QList<QMetaObject::Connection> m_watches;
    QList<QPointer<AppStore>> m_watchedStores;
};

} // namespace halvery
