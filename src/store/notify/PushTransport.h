#pragma once

// The desktop's remote-notification service as push registration needs it:
// the permission status, asking the user, registering, and the token or
// failure that registering yields. Linux has no such service: its transport
// reports push unavailable, never asks and never yields a token.

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

namespace halvery {

class PushTransport : public QObject
{
    Q_OBJECT
public:
    enum class Status { unavailable, notDetermined, denied, authorized };

    using QObject::QObject;
    [[nodiscard]] virtual Status status() const = 0;
    // Asks the user for permission (alert and sound); true when granted.
    virtual QCoro::Task<bool> ask() = 0;
    // Registers for remote notifications; the answer comes as a signal.
    virtual void registerForRemote() = 0;

Q_SIGNALS:
    void tokenReceived(const QByteArray &token);
    void registrationFailed(const QString &message);
};

class LinuxPushTransport final : public PushTransport
{
    Q_OBJECT
public:
    using PushTransport::PushTransport;
    [[nodiscard]] Status status() const override { return Status::unavailable; }
    QCoro::Task<bool> ask() override { co_return false; }
    void registerForRemote() override { }
};

} // namespace halvery
