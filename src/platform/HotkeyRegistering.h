#pragma once

// One desktop-wide hot key: registered with the desktop so that it works
// whichever app is in front, calling a handler on the GUI thread at each
// press. Three forms: X11 key grabs on the root window (an X11 session), the
// desktop portal's global shortcuts (Wayland desktops that offer them), and
// an inert one for desktops with neither. `MemoryHotkeyRegistrar` stands in
// for them in tests.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

// The chord: a Qt key and Qt modifiers (Ctrl, Shift, Alt, Meta), and its
// text as the app shows it ("Ctrl+Shift+4"), which messages name.
struct HotkeyChord
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString display;
};

struct HotkeyRegistrationError
{
    enum class Kind { failed, taken, unavailable };
    Kind kind = Kind::failed;
    qint32 code = 0; // failed: the desktop's own code

    [[nodiscard]] QString message(const QString &chord) const;
    friend bool operator==(const HotkeyRegistrationError &, const HotkeyRegistrationError &) = default;
};

class HotkeyRegistering : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<HotkeyRegistrationError>)>;
    using QObject::QObject;

    // Registers the chord, first dropping any earlier registration (also when
    // the new one fails). `done` gets the outcome, none on success: at once,
    // or once the desktop has answered; never after unregister() or the
    // registrar's end. After a failure no handler is kept.
    virtual void registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done) = 0;
    virtual void unregister() = 0;
};

// For a desktop without global hot keys: every registration fails as
// `unavailable`.
class InertHotkeyRegistrar final : public HotkeyRegistering
{
    Q_OBJECT
public:
    using HotkeyRegistering::HotkeyRegistering;
    void registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done) override;
    void unregister() override { }
};

// In memory: registrations succeed unless `nextError` is set; press() runs
// the handler as a desktop press would.
class MemoryHotkeyRegistrar final : public HotkeyRegistering
{
    Q_OBJECT
public:
    using HotkeyRegistering::HotkeyRegistering;
    void registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done) override;
    void unregister() override;
    // Runs the registered handler; false when none is registered.
    bool press();

    std::optional<HotkeyChord> registered;
    std::optional<HotkeyRegistrationError> nextError;
    int registrations = 0;

private:
    std::function<void()> m_handler;
};

namespace HotkeyRegistrars {
// The form this desktop takes: X11 grabs when the app runs on X11, the
// portal under Wayland, else the inert one.
[[nodiscard]] std::unique_ptr<HotkeyRegistering> forDesktop(QObject *parent = nullptr);
} // namespace HotkeyRegistrars

} // namespace halvery
