#pragma once

// The hot key on X11: a connection of its own to the display grabs the key
// on the root window (with and without Caps Lock and Num Lock, which X counts
// as modifiers), and reads the presses through a socket notifier. The X
// server refuses a grab another client holds: that is `taken`.

#include "platform/HotkeyRegistering.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

namespace halvery {

class X11HotkeyRegistrar final : public HotkeyRegistering
{
    Q_OBJECT
public:
    // `display` empty: $DISPLAY.
    explicit X11HotkeyRegistrar(const QString &display = {}, QObject *parent = nullptr);
    ~X11HotkeyRegistrar() override;

    // The display answered.
    [[nodiscard]] bool isConnected() const { return m_connection != nullptr; }

    void registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done) override;
    void unregister() override;

    // The keysym of a Qt key (0 when there is none), and the X modifier mask
    // of Qt modifiers.
    [[nodiscard]] static quint32 keysym(int key);
    [[nodiscard]] static quint16 modifierMask(Qt::KeyboardModifiers modifiers);

private:
    void readEvents();
    void ungrab();

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_symbols = nullptr;
    quint32 m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    quint8 m_keycode = 0;
    quint16 m_modifiers = 0;
    QList<quint16> m_grabbed; // the masks grabbed for the key
    std::function<void()> m_handler;
};

} // namespace halvery
