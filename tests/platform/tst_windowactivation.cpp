// Window activation on X11, on a virtual display (Xvfb) whose root window a
// client of the test's own watches as a window manager and a launcher do:
// the activation request names the window, an application as its source and
// the time of the start; the start feedback ends with the "remove" message
// of the startup-notification protocol; a window on another desktop is
// moved to the current one first, also under openbox itself. Start tokens
// from outside are read only when they are plain.

#include "support/TestMain.h"
#include "support/TestOpenbox.h"
#include "support/TestXDisplay.h"

#include "platform/WindowActivation.h"
#include "platform/X11WindowActivation.h"

#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace halvery;
using namespace halvery::test;

namespace {

// A client on the display that hears what is sent to the root window.
class RootWatcher
{
public:
    explicit RootWatcher(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~RootWatcher() { xcb_disconnect(m_connection); }
    // A window of this client's own, as the app's would be.
    [[nodiscard]] xcb_window_t makeWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(m_connection);
        return window;
    }
    // Sets a CARDINAL property, as a window manager does (`window` 0: root).
    void setCardinal(xcb_window_t window, const char *name, quint32 value)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window ? window : m_root, atom->atom,
            XCB_ATOM_CARDINAL, 32, 1, &value);
        free(atom);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // A 32-bit property of `window` (0: root) of the given type; none where unset.
    [[nodiscard]] std::optional<quint32> property(
        xcb_window_t window, const char *name, xcb_atom_t type = XCB_ATOM_CARDINAL) const
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window ? window : m_root, atom->atom, type, 0, 1), nullptr);
        free(atom);
        std::optional<quint32> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }
    // A pager's request to root about `window` (0: root itself; format 32,
    // the first two data words).
    void askRoot(xcb_window_t window, const char *name, quint32 first, quint32 second = 0)
    {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window ? window : m_root;
        event.type = atom->atom;
        event.data.data32[0] = first;
        event.data.data32[1] = second;
        free(atom);
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }
    void map(xcb_window_t window)
    {
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
    }
    void unmap(xcb_window_t window)
    {
        xcb_unmap_window(m_connection, window);
        xcb_flush(m_connection);
    }
    [[nodiscard]] bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    [[nodiscard]] QByteArray atomName(xcb_atom_t atom) const
    {
        xcb_get_atom_name_reply_t *reply
            = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        const QByteArray name
            = reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
        free(reply);
        return name;
    }
    // The client messages that reached the root window until `done` holds.
    QList<xcb_client_message_event_t> messagesUntil(
        const std::function<bool(const QList<xcb_client_message_event_t> &)> &done)
    {
        (void)QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                        m_messages.append(*reinterpret_cast<xcb_client_message_event_t *>(event));
                    free(event);
                }
                return done(m_messages);
            },
            kEventuallyMs);
        return m_messages;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    QList<xcb_client_message_event_t> m_messages;
};

} // namespace

class WindowActivationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void activationAndStartFeedbackReachTheRootWindow_data()
    {
        QTest::addColumn<QString>("startupId");
        QTest::addColumn<quint32>("time");
        QTest::newRow("a launcher's start") << "launcher-1234-host-halvery-0_TIME98765" << quint32(98765);
        // Long enough for several pieces, with what the protocol escapes.
        QTest::newRow("a long id with quotes") << "my\"launcher\\with-a-long-name/halvery-42_TIME7" << quint32(7);
        QTest::newRow("a start without a launcher") << "" << quint32(0);
    }
    void activationAndStartFeedbackReachTheRootWindow()
    {
        QFETCH(QString, startupId);
        QFETCH(quint32, time);
        TestXDisplay display;
        QString why;
        if (!display.start(&why))
            QSKIP(qPrintable(why));
        RootWatcher watcher(display.name);
        QVERIFY(watcher.isConnected());

        const xcb_window_t window = watcher.makeWindow();
        X11WindowActivation activation(display.name);
        const StartupToken startup { startupId, {} };
        QCOMPARE(startup.timestamp(), time);
        QVERIFY(activation.activateWindowId(window, startup));
        activation.completeStartup(startup);

        const QByteArray expected = X11WindowActivation::removeMessage(startupId);
        const auto assembled = [&](const QList<xcb_client_message_event_t> &messages) {
            QByteArray text;
            for (const xcb_client_message_event_t &m : messages) {
                const QByteArray type = watcher.atomName(m.type);
                if (type == "_NET_STARTUP_INFO_BEGIN")
                    text = QByteArray(reinterpret_cast<const char *>(m.data.data8), 20);
                else if (type == "_NET_STARTUP_INFO")
                    text += QByteArray(reinterpret_cast<const char *>(m.data.data8), 20);
            }
            return text.left(text.indexOf('\0') + 1);
        };
        const QList<xcb_client_message_event_t> messages = watcher.messagesUntil(
            [&](const auto &seen) { return !seen.isEmpty() && (startupId.isEmpty() || assembled(seen) == expected); });

        QVERIFY(!messages.isEmpty());
        const xcb_client_message_event_t &request = messages.first();
        QCOMPARE(watcher.atomName(request.type), QByteArray("_NET_ACTIVE_WINDOW"));
        QCOMPARE(request.format, quint8(32));
        QCOMPARE(request.window, window);
        QCOMPARE(request.data.data32[0], quint32(1)); // an application asks
        QCOMPARE(request.data.data32[1], time);
        if (startupId.isEmpty()) {
            QCOMPARE(messages.size(), 1); // no feedback to end
            return;
        }
        QCOMPARE(assembled(messages), expected);
        QVERIFY(expected.startsWith("remove: ID=\""));
    }

    // A window manager that keeps a window on its own desktop answers the
    // activation request with the attention hint alone (openbox): the window
    // is moved to the user's desktop first, unless it is there or on all.
    void theWindowComesToTheCurrentDesktopFirst_data()
    {
        QTest::addColumn<qint64>("current"); // root's; -1 none (no desktops)
        QTest::addColumn<qint64>("own"); // the window's; -1 none
        QTest::addColumn<qint64>("movedTo"); // -1: not moved
        QTest::newRow("on another desktop") << qint64(2) << qint64(0) << qint64(2);
        QTest::newRow("on no desktop yet") << qint64(1) << qint64(-1) << qint64(1);
        QTest::newRow("on the current desktop") << qint64(2) << qint64(2) << qint64(-1);
        QTest::newRow("on every desktop") << qint64(2) << qint64(0xFFFFFFFF) << qint64(-1);
        QTest::newRow("a window manager without desktops") << qint64(-1) << qint64(0) << qint64(-1);
    }
    void theWindowComesToTheCurrentDesktopFirst()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, own);
        QFETCH(qint64, movedTo);
        TestXDisplay display;
        QString why;
        if (!display.start(&why))
            QSKIP(qPrintable(why));
        RootWatcher watcher(display.name);
        QVERIFY(watcher.isConnected());
        const xcb_window_t window = watcher.makeWindow();
        if (current >= 0)
            watcher.setCardinal(0, "_NET_CURRENT_DESKTOP", quint32(current));
        if (own >= 0)
            watcher.setCardinal(window, "_NET_WM_DESKTOP", quint32(own));

        X11WindowActivation activation(display.name);
        QVERIFY(activation.activateWindowId(window, StartupToken { QStringLiteral("launcher-1_TIME5"), {} }));
        const QList<xcb_client_message_event_t> messages = watcher.messagesUntil([&](const auto &seen) {
            return std::any_of(seen.begin(), seen.end(),
                [&](const auto &m) { return watcher.atomName(m.type) == "_NET_ACTIVE_WINDOW"; });
        });
        QVERIFY(!messages.isEmpty());
        QCOMPARE(watcher.atomName(messages.last().type), QByteArray("_NET_ACTIVE_WINDOW"));
        if (movedTo < 0) {
            QCOMPARE(messages.size(), 1);
            return;
        }
        QCOMPARE(messages.size(), 2);
        const xcb_client_message_event_t &move = messages.first();
        QCOMPARE(watcher.atomName(move.type), QByteArray("_NET_WM_DESKTOP"));
        QCOMPARE(move.format, quint8(32));
        QCOMPARE(move.window, window);
        QCOMPARE(move.data.data32[0], quint32(movedTo));
        QCOMPARE(move.data.data32[1], quint32(1)); // an application asks
    }

    // Under openbox itself: the window on another desktop comes to the one
    // the user is on, and the user stays there (before, openbox only set
    // the attention hint and the user saw an empty desktop).
    void openboxBringsTheWindowToTheUsersDesktop()
    {
        TestXDisplay display;
        QString why;
        if (!display.start(&why))
            QSKIP(qPrintable(why));
        TestOpenbox openbox;
        if (!openbox.start(display.name, &why))
            QSKIP(qPrintable(why));
        RootWatcher watcher(display.name);
        QVERIFY(watcher.isConnected());
        const auto becomes = [&watcher](xcb_window_t window, const char *name, quint32 value) {
            return QTest::qWaitFor([&] { return watcher.property(window, name) == value; }, kEventuallyMs);
        };
        QVERIFY(QTest::qWaitFor(
            [&] { return watcher.property(0, "_NET_NUMBER_OF_DESKTOPS").value_or(0) >= 2; }, kEventuallyMs));

        // openbox manages the windows mapped from now on (TestOpenbox).
        const xcb_window_t window = watcher.makeWindow();
        watcher.map(window);
        QVERIFY(becomes(window, "_NET_WM_DESKTOP", 0));
        // The user goes to the second desktop, as a pager asks.
        watcher.askRoot(0, "_NET_CURRENT_DESKTOP", 1);
        QVERIFY(becomes(0, "_NET_CURRENT_DESKTOP", 1));

        X11WindowActivation activation(display.name);
        QVERIFY(activation.activateWindowId(window, StartupToken { QStringLiteral("launcher-1_TIME5"), {} }));
        QVERIFY(becomes(window, "_NET_WM_DESKTOP", 1));
        QCOMPARE(watcher.property(0, "_NET_CURRENT_DESKTOP"), std::optional<quint32>(1));
    }

    // What another process hands over is taken only when it is plain text.
    void startTokensFromOutside_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a startup id") << "kde-launcher-42_TIME1234" << true;
        QTest::newRow("a line break") << "id\n remove: ID=other" << false;
        QTest::newRow("too long") << QString(StartupToken::kMaximumLength + 1, u'a') << false;
        QTest::newRow("beyond ASCII") << QStringLiteral("id-\u00e9") << false;
    }
    void startTokensFromOutside()
    {
        QFETCH(QString, token);
        QFETCH(bool, kept);
        QCOMPARE(StartupToken::checked(token), kept ? token : QString());
    }
};

HALVERY_TEST(WindowActivationTest);
#include "tst_windowactivation.moc"
