// The desktop-wide hot key in each of its forms: X11 key grabs on a virtual
// display (Xvfb) with presses made through XTEST, the portal's global
// shortcuts against a stand-in portal on a private bus, and the inert form.

#include "support/TestMain.h"
#include "support/TestNotificationService.h"
#include "support/TestXDisplay.h"

#include "platform/HotkeyRegistering.h"
#include "platform/PortalHotkeyRegistrar.h"
#include "platform/X11HotkeyRegistrar.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace halvery;
using namespace halvery::test;

namespace {

// The key and modifiers are what gets registered, while the display text is what the error
// messages quote. pressChord sends this same chord by keysym, so a change here needs one there
// too.
const HotkeyChord kChord { Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Ctrl+Shift+4") };

using Outcome = std::optional<std::optional<HotkeyRegistrationError>>;

// Registers and waits for the answer.
Outcome registerAndWait(HotkeyRegistering &registrar, std::function<void()> handler)
{
    // Three states come back. An empty outer optional means no answer came in time, an outer
    // holding an empty inner means registered, and an inner value is the error. Success is
    // therefore tested as `outcome && !*outcome`, failure as `outcome && *outcome`.
    Outcome outcome;
    // The answer may come inside this call or later from the event loop; the wait below checks
    // before it starts turning the loop, so both work.
    registrar.registerHotkey(kChord, std::move(handler),
        [&outcome](std::optional<HotkeyRegistrationError> error) { outcome = error; });
    (void)QTest::qWaitFor([&] { return outcome.has_value(); }, kEventuallyMs);
    return outcome;
}

// Presses and releases Ctrl+Shift+4 through XTEST, as a keyboard would.
void pressChord(const QString &display)
{
    int screen = 0;
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), &screen);
    QVERIFY(!xcb_connection_has_error(c));
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    // Key codes depend on the server's keyboard map, so each keysym is looked up at run time. The
    // list is allocated by the library and must be freed; 0 stands for a keysym that no key
    // carries.
    const auto code = [symbols](quint32 sym) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    };
    const xcb_keycode_t keys[] = { code(0xffe3) /* Control_L */, code(0xffe1) /* Shift_L */, code(0x34) /* 4 */ };
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The modifiers go down first, so the server already holds Control and Shift when the 4
    // arrives, which is what makes the grab match.
    for (xcb_keycode_t k : keys)
        xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    // Released in reverse, indexes 2, 1, 0: the 4, then Shift, then Control. Nothing stays held
    // for the next press.
    for (int i = 2; i >= 0; --i)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, root, 0, 0, 0);
    // The reply is not needed, the round trip is: it flushes the queued key events and returns
    // once the server has handled them. Disconnecting straight away could drop them unsent.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
}

// The portal as far as the registrar uses it: sessions answer at once, the
// bind grants every shortcut unless `refuse` is set; `activate` sends the
// press of a bound shortcut.
class FakePortal final : public QDBusVirtualObject
{
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    QString introspect(const QString &) const override { return {}; }
    // Serves both the portal object and the session objects below it, told apart by interface.
    // True means the message was answered here; false leaves QtDBus to reply with an error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // A call on the session interface is taken as a close whatever its member, and the object
        // path says which session it was.
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session")) {
            closed.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QLatin1String(PortalHotkeyRegistrar::kInterface))
            return false;
        // Portal paths carry the caller's unique bus name without the colon and with dots as
        // underscores: ":1.42" becomes "1_42". With its own token added, a caller can work out the
        // request path and listen there before it calls.
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const auto requestPath = [&sender](const QString &token) -> QString {
            return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
        };
        if (message.member() == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            const QString request = requestPath(options.value(QStringLiteral("handle_token")).toString());
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/") + sender + u'/'
                + options.value(QStringLiteral("session_handle_token")).toString();
            // The method reply goes out ahead of the Response signal on the same connection, so
            // the caller receives them in that order.
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(request, 0, { { QStringLiteral("session_handle"), session } });
            return true;
        }
        if (message.member() == QLatin1String("BindShortcuts")) {
            const QList<QVariant> args = message.arguments();
            // Arguments are the session, the shortcuts, the parent window and the options, hence
            // indexes 1 and 3. Decoding the list depends on PortalHotkeyRegistrar::registerTypes()
            // having run.
            bound = qdbus_cast<QList<PortalShortcut>>(args.value(1));
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
            const QString request = requestPath(options.value(QStringLiteral("handle_token")).toString());
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            // A refusal still answers with code 0 and merely leaves the list empty, so the
            // registrar has to look at what was granted and not only at the code. `bound` keeps
            // what was asked for either way.
            const QList<PortalShortcut> granted = refuse ? QList<PortalShortcut>() : bound;
            respond(request, 0, { { QStringLiteral("shortcuts"), QVariant::fromValue(granted) } });
            return true;
        }
        return false;
    }
    // Sends for the session created last, even one since closed, and for whatever id is given,
    // bound or not. The tests use this to send presses the registrar must ignore.
    void activate(const QString &id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(PortalHotkeyRegistrar::kPath),
            QString::fromLatin1(PortalHotkeyRegistrar::kInterface), QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        m_bus.send(signal);
    }

    // Overwritten by each CreateSession and not cleared by a close.
    QString session;
    QList<PortalShortcut> bound;
    QStringList closed;
    bool refuse = false;

private:
    void respond(const QString &path, uint code, const QVariantMap &results)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        m_bus.send(signal);
    }
    QDBusConnection m_bus;
};

} // namespace

// Tests that need a display or a bus start their own and skip when it cannot start, so no grab or
// portal session carries over between them.
class HotkeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesNameTheChord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Only this message shows the code, so -9 must appear in the text; the other two rows pass
        // 0, and their texts have no number.
        QTest::newRow("failed") << int(HotkeyRegistrationError::Kind::failed) << -9
                                << "Could not register Ctrl+Shift+4 (error -9).";
        QTest::newRow("taken") << int(HotkeyRegistrationError::Kind::taken) << 0
                               << "Another app uses Ctrl+Shift+4. Free it there, then turn this switch off and on.";
        QTest::newRow("unavailable") << int(HotkeyRegistrationError::Kind::unavailable) << 0
                                     << "This desktop does not let apps register a global hotkey.";
    }
    void messagesNameTheChord()
    {
        // The kind travels as a plain int, which QtTest stores without a metatype for the enum,
        // and is cast back below.
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE((HotkeyRegistrationError { HotkeyRegistrationError::Kind(kind), code }.message(kChord.display)),
            message);
    }

    void inertRegistrarSaysTheDesktopCannot()
    {
        InertHotkeyRegistrar inert;
        const Outcome outcome = registerAndWait(inert, [] { });
        QVERIFY(outcome && *outcome);
        QCOMPARE((*outcome)->kind, HotkeyRegistrationError::Kind::unavailable);
    }

    void x11GrabTakenPressedAndReleased()
    {
        TestXDisplay display;
        QString why;
        if (!display.start(&why))
            QSKIP(qPrintable(why));
        // Two registrars on one display compete for the chord as separate clients.
        X11HotkeyRegistrar first(display.name);
        X11HotkeyRegistrar second(display.name);
        QVERIFY(first.isConnected() && second.isConnected());
        int old = 0;
        int latest = 0;
        Outcome outcome = registerAndWait(first, [&old] { ++old; });
        QVERIFY(outcome && !*outcome);
        // Registering again replaces the grab: only the latest handler runs.
        outcome = registerAndWait(first, [&latest] { ++latest; });
        QVERIFY(outcome && !*outcome);
        // Another client cannot have the same chord.
        int stolen = 0;
        outcome = registerAndWait(second, [&stolen] { ++stolen; });
        QVERIFY(outcome && *outcome);
        QCOMPARE((*outcome)->kind, HotkeyRegistrationError::Kind::taken);

        pressChord(display.name);
        QTRY_COMPARE(latest, 1);
        // QTRY_COMPARE stops at the first moment the count is 1. The pause gives a second call, or
        // one to a wrong handler, time to show before the counts are checked again.
        QTest::qWait(100);
        QCOMPARE(latest, 1);
        QCOMPARE(old, 0);
        QCOMPARE(stolen, 0);

        // Released, the chord reaches no handler, and the other client may have it.
        first.unregister();
        pressChord(display.name);
        // A press that must not arrive cannot be polled for, so the test waits a fixed time and
        // then checks that the count has not moved.
        QTest::qWait(100);
        QCOMPARE(latest, 1);
        outcome = registerAndWait(second, [&stolen] { ++stolen; });
        QVERIFY(outcome && !*outcome);
        pressChord(display.name);
        // The handler of the refused attempt raises this same counter, so exactly 1 means only the
        // new registration ran.
        QTRY_COMPARE(stolen, 1);
        QCOMPARE(latest, 1);
    }

    void portalBindsAndActivates()
    {
        TestDBusDaemon bus;
        QString why;
        if (!bus.start(&why))
            QSKIP(qPrintable(why));
        PortalHotkeyRegistrar::registerTypes();
        QDBusConnection service = bus.connect(QStringLiteral("portal"));
        FakePortal portal(service);
        // SubPath also routes calls on paths below this one to the portal, which is how a
        // session's close reaches it. The object is in place before the service name is claimed,
        // so whoever finds the name finds the object.
        QVERIFY(service.registerVirtualObject(
            QString::fromLatin1(PortalHotkeyRegistrar::kPath), &portal, QDBusConnection::SubPath));
        QVERIFY(service.registerService(QString::fromLatin1(PortalHotkeyRegistrar::kService)));

        PortalHotkeyRegistrar registrar(bus.connect(QStringLiteral("app")));
        int presses = 0;
        const Outcome outcome = registerAndWait(registrar, [&presses] { ++presses; });
        QVERIFY(outcome && !*outcome);
        QCOMPARE(portal.bound.size(), 1);
        QCOMPARE(portal.bound.first().properties.value(QStringLiteral("preferred_trigger")).toString(),
            QStringLiteral("CTRL+SHIFT+4"));
        // An id that was not bound goes first. Signals from one connection arrive in order, so
        // once the real press counts, this one has already been delivered, and a total of 1 shows
        // it was ignored.
        portal.activate(QStringLiteral("other"));
        portal.activate(QString::fromLatin1(PortalHotkeyRegistrar::kShortcutID));
        QTRY_COMPARE(presses, 1);
        QTest::qWait(50);
        QCOMPARE(presses, 1);

        // Released: the session closes and presses reach nobody.
        const QString session = portal.session;
        registrar.unregister();
        // The close travels over the bus, so it is polled for and not expected as soon as
        // unregister() returns.
        QTRY_VERIFY(portal.closed.contains(session));
        // Still carries the closed session's handle and the right id, so only the release can keep
        // it from the handler.
        portal.activate(QString::fromLatin1(PortalHotkeyRegistrar::kShortcutID));
        QTest::qWait(50);
        QCOMPARE(presses, 1);

        // A bind that leaves the shortcut out: the chord went elsewhere.
        portal.refuse = true;
        const Outcome refused = registerAndWait(registrar, [&presses] { ++presses; });
        QVERIFY(refused && *refused);
        QCOMPARE((*refused)->kind, HotkeyRegistrationError::Kind::taken);
    }

    void portalMissingIsUnavailable()
    {
        TestDBusDaemon bus;
        QString why;
        if (!bus.start(&why))
            QSKIP(qPrintable(why));
        // The bus runs but nobody owns the portal's name on it. The registrar must still answer,
        // with an error, or registerAndWait comes back empty and the next check fails.
        PortalHotkeyRegistrar registrar(bus.connect(QStringLiteral("app")));
        const Outcome outcome = registerAndWait(registrar, [] { });
        QVERIFY(outcome && *outcome);
        QCOMPARE((*outcome)->kind, HotkeyRegistrationError::Kind::unavailable);
        QCOMPARE((*outcome)->message(kChord.display),
            QStringLiteral("This desktop does not let apps register a global hotkey."));
    }
};

HALVERY_TEST(HotkeysTest);
#include "tst_hotkeys.moc"
