#pragma once

// How long this machine's user has been idle (no keyboard, pointer or other
// input), in seconds. The live source asks the desktop over the session bus:
// GNOME's Mutter idle monitor, else the freedesktop screen saver's session
// idle time, else, on X11, the X server's screen-saver extension; the first
// that answers is kept. Without any it answers none, and nothing is
// reported. Answers arrive on the calling thread, never before read()
// returns for the live source.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class X11IdleReader;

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
    // `x11Display`: the X display whose screen-saver extension is the last
    // resort ("" for $DISPLAY), none off X11 (the default says which).
    explicit DesktopIdleTimeSource(
        QDBusConnection bus = QDBusConnection::sessionBus(), std::optional<QString> x11Display = defaultX11Display());
    ~DesktopIdleTimeSource() override;
    void read(QObject *context, std::function<void(std::optional<double>)> done) override;

    // The services asked, in order.
    enum class Service { mutter, screenSaver, x11, none };
    [[nodiscard]] Service known() const { return m_known; }
    // "" on an X11 desktop (the application's platform is xcb), else none.
    [[nodiscard]] static std::optional<QString> defaultX11Display();

private:
    void ask(Service service, QPointer<QObject> context, std::function<void(std::optional<double>)> done);
    void askX11(QPointer<QObject> context, std::function<void(std::optional<double>)> done);

    QDBusConnection m_bus;
    std::optional<QString> m_x11Display;
    std::unique_ptr<X11IdleReader> m_x11;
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
