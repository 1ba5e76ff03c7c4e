#pragma once

// How long this machine's user has been idle (no keyboard, pointer or other
// input), in seconds. The live source asks the desktop over the session bus:
// GNOME's Mutter idle monitor, else the freedesktop screen saver's session
// idle time; the first that answers is kept. Without either it answers
// none, and nothing is reported. Answers arrive on the calling thread, never
// before read() returns for the live source.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <optional>

namespace halvery {

class IdleTimeSource
{
public:
    virtual ~IdleTimeSource() = default;
    // Calls `done` with the idle seconds, or none when no source answers;
    // not at all once `context` is gone.
    virtual void read(QObject *context, std::function<void(std::optional<double>)> done) = 0;
};

class DesktopIdleTimeSource final : public IdleTimeSource
{
public:
    explicit DesktopIdleTimeSource(QDBusConnection bus = QDBusConnection::sessionBus());
    void read(QObject *context, std::function<void(std::optional<double>)> done) override;

    // The services asked, in order.
    enum class Service { mutter, screenSaver, none };

private:
    void ask(Service service, QPointer<QObject> context, std::function<void(std::optional<double>)> done);

    QDBusConnection m_bus;
    Service m_known = Service::mutter; // the first to try
};

class MemoryIdleTimeSource final : public IdleTimeSource
{
public:
    void read(QObject *, std::function<void(std::optional<double>)> done) override
    {
        ++reads;
        done(idleSeconds);
    }
    std::optional<double> idleSeconds = 0.0;
    int reads = 0;
};

} // namespace halvery
