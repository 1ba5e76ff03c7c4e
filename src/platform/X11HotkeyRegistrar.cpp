/*
 * Turns one key chord into X key grabs on the root window and runs a handler for each matching
 * press. The constructor opens the connection; if that fails m_connection stays null, and
 * registration then reports unavailable. registerHotkey() drops the previous grab, finds the
 * keycode, grabs it under several lock-key masks and reports the outcome through done. From then
 * on readEvents() compares presses with m_keycode and m_modifiers and posts the handler to the
 * event loop.
 */
#include "platform/X11HotkeyRegistrar.h"

#include <QtCore/QByteArray>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace halvery {

namespace {

constexpr quint8 kBadAccess = 10;
constexpr quint32 kNumLockKeysym = 0xff7f;

// The modifier bit Num Lock sets on this display (Mod2 on most).
quint16 numLockMask(xcb_connection_t *connection, xcb_key_symbols_t *symbols)
{
    // This stands when no key carries the Num Lock keysym, when the server sends no mapping, or
    // when no modifier row holds the key.
    quint16 mask = XCB_MOD_MASK_2;
    xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(symbols, kNumLockKeysym);
    if (!numLock)
        return mask;
    xcb_get_modifier_mapping_reply_t *reply
        = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply) {
        // The reply is one flat table of eight rows with perModifier codes each. With 4 codes per
        // row, row 4 covers entries 16 to 19, and a match there gives 1 << 4 = 16, which is
        // XCB_MOD_MASK_2.
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                // A zero code is an unfilled slot of the row; the numLock list itself ends with
                // XCB_NO_SYMBOL.
                for (const xcb_keycode_t *n = numLock; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        mask = quint16(1u << modifier);
                }
            }
        }
        std::free(reply);
    }
    std::free(numLock);
    return mask;
}

} // namespace

X11HotkeyRegistrar::X11HotkeyRegistrar(const QString &display, QObject *parent)
    : HotkeyRegistering(parent)
{
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    // xcb_connect returns an object even when it fails, so the error needs its own test and the
    // object still has to be released with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A display name ending in ".1" gives screenNumber 1, so the iterator moves one step.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // Set only once the screen is found, so a non-null m_connection also means that m_root is
    // valid.
    m_connection = connection;
    m_root = screens.data->root;
    m_symbols = xcb_key_symbols_alloc(connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotkeyRegistrar::readEvents);
}

X11HotkeyRegistrar::~X11HotkeyRegistrar()
{
    if (!m_connection)
        return;
    // The notifier must go before xcb_disconnect closes the descriptor it watches; as a child
    // object it would otherwise outlive this body.
    delete m_notifier;
    ungrab();
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

quint32 X11HotkeyRegistrar::keysym(int key)
{
    // Latin-1 keys share their codes with their keysyms (Qt names letters by
    // their capitals, which X maps to the same key).
    if (key >= 0x20 && key <= 0xff)
        return quint32(key);
    switch (key) {
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Print:
        return 0xff61;
    default:
        break;
    }
    // Function keys are consecutive in both numberings: F5 gives 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + quint32(key - Qt::Key_F1);
    // registerHotkey() turns 0 into a failed error with code -1.
    return 0;
}

// Alt and Meta map to fixed bits, while Num Lock's bit is looked up on the display. Control with
// Alt gives 4 | 8 = 12.
quint16 X11HotkeyRegistrar::modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

void X11HotkeyRegistrar::registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done)
{
    // The old hot key goes first, so a failed registration leaves none in place.
    unregister();
    const auto fail = [&done](HotkeyRegistrationError error) {
        if (done)
            done(error);
    };
    if (!m_connection)
        return fail({ HotkeyRegistrationError::Kind::unavailable });
    const quint32 sym = keysym(chord.key);
    xcb_keycode_t *codes = sym ? xcb_key_symbols_get_keycode(m_symbols, sym) : nullptr;
    const xcb_keycode_t keycode = codes ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    if (keycode == XCB_NO_SYMBOL)
        return fail({ HotkeyRegistrationError::Kind::failed, -1 });

    const quint16 modifiers = modifierMask(chord.modifiers);
    const quint16 numLock = numLockMask(m_connection, m_symbols);
    QList<xcb_void_cookie_t> cookies;
    QList<quint16> masks;
    // A grab matches the modifier state exactly, so each lock state needs its own. For Control
    // with Alt (12), Caps Lock (2) and Num Lock (16) the masks are 12, 14, 28 and 30. A mask that
    // comes out twice is grabbed once.
    for (const quint16 extra : { quint16(0), quint16(XCB_MOD_MASK_LOCK), numLock, quint16(XCB_MOD_MASK_LOCK | numLock) }) {
        const quint16 mask = modifiers | extra;
        if (masks.contains(mask))
            continue;
        masks.append(mask);
        cookies.append(xcb_grab_key_checked(
            m_connection, 1, m_root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::optional<HotkeyRegistrationError> error;
    // Set before the answers are read, because ungrab() needs the keycode to undo a partial
    // success.
    m_keycode = keycode;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        // Every answer is read even after an error, so that m_grabbed lists each mask that was
        // granted; only the first error is kept for the report.
        xcb_generic_error_t *reply = xcb_request_check(m_connection, cookies[i]);
        if (!reply) {
            m_grabbed.append(masks[i]);
            continue;
        }
        if (!error) {
            error = reply->error_code == kBadAccess
                ? HotkeyRegistrationError { HotkeyRegistrationError::Kind::taken }
                : HotkeyRegistrationError { HotkeyRegistrationError::Kind::failed, qint32(reply->error_code) };
        }
        std::free(reply);
    }
    // All masks or none: a hot key that worked only with Caps Lock off would be worse than a
    // reported failure.
    if (error) {
        ungrab();
        return fail(*error);
    }
    m_modifiers = modifiers;
    m_handler = std::move(handler);
    // Events read while waiting for the grabs' answers wait in the queue.
    QTimer::singleShot(0, this, &X11HotkeyRegistrar::readEvents);
    if (done)
        done(std::nullopt);
}

void X11HotkeyRegistrar::unregister()
{
    // A posted press looks at m_handler only when it runs, so after a plain unregister it finds
    // nothing to call.
    m_handler = nullptr;
    ungrab();
}

void X11HotkeyRegistrar::ungrab()
{
    if (!m_connection)
        return;
    for (const quint16 mask : std::as_const(m_grabbed))
        xcb_ungrab_key(m_connection, m_keycode, m_root, mask);
    m_grabbed.clear();
    // xcb buffers requests; without the flush the key could stay grabbed until something else is
    // sent.
    xcb_flush(m_connection);
}

void X11HotkeyRegistrar::readEvents()
{
    if (!m_connection)
        return;
    int presses = 0;
    // Reads until the queue is empty, since xcb may take several events off the socket at once and
    // the notifier would not fire again for those.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks an event sent by another client, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // Drops the lock bits before the comparison: a state of 30 (Control, Alt, Caps Lock,
            // Num Lock) becomes 12.
            const quint16 held = press->state & quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
            if (!m_grabbed.isEmpty() && press->detail == m_keycode && held == m_modifiers)
                ++presses;
        }
        std::free(event);
    }
    // The handler runs outside the reading loop, once per press.
    for (int i = 0; i < presses; ++i) {
        // Passing this as the context drops the call if the registrar is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (m_handler)
                m_handler();
        });
    }
}

} // namespace halvery
