/*
 * Registers one global hot key through a chain of asynchronous D-Bus calls: registerHotkey asks
 * for a session, sessionCreated binds the shortcut in it, and shortcutsBound arms the handler that
 * activated later runs. A portal request is answered twice, by a method reply handled in
 * callPortal and by a Response signal on a request path handled in a slot. m_generation marks
 * which registration a reply belongs to, and unregister raises it so that late replies are
 * ignored. Failures after the first call is sent end in finish, which closes the session and hands
 * the error to Done.
 */
#include "platform/PortalHotkeyRegistrar.h"

#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

#include <algorithm>

namespace halvery {

namespace {

constexpr auto kRequestInterface = "org.freedesktop.portal.Request";
constexpr auto kSessionInterface = "org.freedesktop.portal.Session";

// Reads a path that may come as a D-Bus object path or as a plain string, so that callers can
// store and compare both forms as text.
QString pathOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return qvariant_cast<QDBusObjectPath>(value).path();
    return value.toString();
}

// Errors that mean nobody answers for the portal or its interface become `unavailable`; others,
// such as a timeout, become `failed` and carry the Qt error type as their number.
HotkeyRegistrationError callError(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        return { HotkeyRegistrationError::Kind::unavailable };
    default:
        return { HotkeyRegistrationError::Kind::failed, qint32(error.type()) };
    }
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void PortalHotkeyRegistrar::registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

PortalHotkeyRegistrar::PortalHotkeyRegistrar(QDBusConnection bus, QObject *parent)
    : HotkeyRegistering(parent)
    , m_bus(std::move(bus))
{
    registerTypes();
    m_bus.connect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface), QStringLiteral("Activated"),
        this, SLOT(activated(QDBusMessage)));
}

PortalHotkeyRegistrar::~PortalHotkeyRegistrar()
{
    m_done = nullptr;
    unregister();
    m_bus.disconnect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
}

QString PortalHotkeyRegistrar::trigger(const HotkeyChord &chord)
{
    QStringList parts;
    if (chord.modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (chord.modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (chord.modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (chord.modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    // Only printable ASCII keys are written: 0x34 adds "4", while a key outside 0x20 to 0x7e
    // leaves just the modifiers.
    if (chord.key >= 0x20 && chord.key <= 0x7e)
        parts << QString(QChar(chord.key));
    return parts.join(u'+');
}

// Works out the path the portal is expected to answer on before the call is sent. With the bus
// name :1.42 and the token halvery_create3 it is
// /org/freedesktop/portal/desktop/request/1_42/halvery_create3: the colon goes and dots become
// underscores, as an object path allows neither.
QString PortalHotkeyRegistrar::requestPath(const QString &token) const
{
    QString sender = m_bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return QString::fromLatin1(kPath) + QStringLiteral("/request/") + sender + u'/' + token;
}

bool PortalHotkeyRegistrar::listen(const QString &path, const char *slot)
{
    return m_bus.connect(QString(), path, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this, slot);
}

void PortalHotkeyRegistrar::stopListening(const QString &path, const char *slot)
{
    m_bus.disconnect(QString(), path, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this, slot);
}

void PortalHotkeyRegistrar::callPortal(
    const QDBusMessage &call, QString PortalHotkeyRegistrar::*request, const char *slot)
{
    // The number is kept from the time of sending. If unregister has run by the time the reply
    // comes, the two differ and the reply must not touch the newer registration's state.
    const quint64 generation = m_generation;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation, request, slot](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            if (generation != m_generation)
                return;
            const QDBusPendingReply<QDBusObjectPath> reply = *w;
            if (reply.isError())
                return finish(callError(reply.error()));
            // An older portal answers on a path of its own choosing. A request already answered has
            // nothing left to follow.
            QString &current = this->*request;
            const QString path = reply.value().path();
            if (!path.isEmpty() && !current.isEmpty() && path != current) {
                stopListening(current, slot);
                current = path;
                listen(current, slot);
            }
        });
}

void PortalHotkeyRegistrar::registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done)
{
    // Drops the previous registration first, so a registrar holds at most one hot key. This also
    // raises the generation: the first registration uses the token halvery_create1, and a later
    // one gets a request path of its own.
    unregister();
    // Without a bus, Done is called before this method returns; otherwise it waits for a reply or
    // a signal.
    if (!m_bus.isConnected()) {
        if (done)
            done(HotkeyRegistrationError { HotkeyRegistrationError::Kind::unavailable });
        return;
    }
    const quint64 generation = m_generation;
    m_chord = chord;
    m_pendingHandler = std::move(handler);
    m_done = std::move(done);
    const QString token = QStringLiteral("halvery_create%1").arg(generation);
    m_createRequest = requestPath(token);
    // Subscribing comes before the call, as the Response could otherwise arrive while nobody
    // listens.
    listen(m_createRequest, SLOT(sessionCreated(uint, QVariantMap, QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("CreateSession"));
    call << QVariantMap { { QStringLiteral("handle_token"), token },
        { QStringLiteral("session_handle_token"), QStringLiteral("halvery_session%1").arg(generation) } };
    callPortal(call, &PortalHotkeyRegistrar::m_createRequest, SLOT(sessionCreated(uint, QVariantMap, QDBusMessage)));
}

void PortalHotkeyRegistrar::sessionCreated(uint response, const QVariantMap &results, const QDBusMessage &message)
{
    // A Response for an abandoned request names another path and is dropped; the empty check
    // covers signals delivered after the request was answered.
    if (message.path() != m_createRequest || m_createRequest.isEmpty())
        return;
    stopListening(m_createRequest, SLOT(sessionCreated(uint, QVariantMap, QDBusMessage)));
    m_createRequest.clear();
    if (response != 0)
        return finish(HotkeyRegistrationError { HotkeyRegistrationError::Kind::failed, qint32(response) });
    m_session = pathOf(results.value(QStringLiteral("session_handle")));
    // The -1 sets a success without a session handle apart from the response codes the portal
    // sends.
    if (m_session.isEmpty())
        return finish(HotkeyRegistrationError { HotkeyRegistrationError::Kind::failed, -1 });

    const quint64 generation = m_generation;
    // The generation is the same as for the session; the prefix keeps the two tokens, and so the
    // two request paths, apart.
    const QString token = QStringLiteral("halvery_bind%1").arg(generation);
    m_bindRequest = requestPath(token);
    listen(m_bindRequest, SLOT(shortcutsBound(uint, QVariantMap, QDBusMessage)));
    const PortalShortcut shortcut { QString::fromLatin1(kShortcutID),
        { { QStringLiteral("description"), QStringLiteral("Take a picture of the front Halvery window") },
            { QStringLiteral("preferred_trigger"), trigger(m_chord) } } };
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(QList<PortalShortcut> { shortcut })
         << QString() << QVariantMap { { QStringLiteral("handle_token"), token } };
    callPortal(call, &PortalHotkeyRegistrar::m_bindRequest, SLOT(shortcutsBound(uint, QVariantMap, QDBusMessage)));
}

void PortalHotkeyRegistrar::shortcutsBound(uint response, const QVariantMap &results, const QDBusMessage &message)
{
    if (message.path() != m_bindRequest || m_bindRequest.isEmpty())
        return;
    stopListening(m_bindRequest, SLOT(shortcutsBound(uint, QVariantMap, QDBusMessage)));
    m_bindRequest.clear();
    if (response != 0)
        return finish(HotkeyRegistrationError { HotkeyRegistrationError::Kind::failed, qint32(response) });
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    QList<PortalShortcut> bound;
    // The list may still be in marshalled form, as Qt leaves nested types it does not unpack by
    // itself, or already be a typed list; both are read.
    if (value.canConvert<QDBusArgument>())
        bound = qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    else
        bound = value.value<QList<PortalShortcut>>();
    const bool ours = std::any_of(bound.cbegin(), bound.cend(),
        [](const PortalShortcut &s) { return s.id == QLatin1String(kShortcutID); });
    if (!ours)
        return finish(HotkeyRegistrationError { HotkeyRegistrationError::Kind::taken });
    // Only now can activated run the handler: until here m_handler is null and activations are
    // ignored.
    m_handler = std::move(m_pendingHandler);
    finish(std::nullopt);
}

void PortalHotkeyRegistrar::finish(std::optional<HotkeyRegistrationError> error)
{
    if (error) {
        m_handler = nullptr;
        m_pendingHandler = nullptr;
        closeSession();
    }
    // Done is moved out and the member cleared before the call, since the callback may start a new
    // registration, whose own Done must not be wiped afterwards.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(error);
}

void PortalHotkeyRegistrar::activated(const QDBusMessage &message)
{
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> args = message.arguments();
    if (!m_handler || m_session.isEmpty() || args.size() < 2)
        return;
    // The subscription is not limited to this session, so the session and the shortcut both have
    // to match.
    if (pathOf(args.at(0)) != m_session || args.at(1).toString() != QLatin1String(kShortcutID))
        return;
    // Runs a copy, as the handler may call unregister or registerHotkey, which would clear
    // m_handler while it is running.
    const std::function<void()> handler = m_handler;
    handler();
}

void PortalHotkeyRegistrar::unregister()
{
    // Raising the number cuts off replies still on their way; clearing the request paths below
    // does the same for signals.
    ++m_generation;
    m_handler = nullptr;
    m_pendingHandler = nullptr;
    m_done = nullptr;
    if (!m_createRequest.isEmpty()) {
        stopListening(m_createRequest, SLOT(sessionCreated(uint, QVariantMap, QDBusMessage)));
        m_createRequest.clear();
    }
    if (!m_bindRequest.isEmpty()) {
        stopListening(m_bindRequest, SLOT(shortcutsBound(uint, QVariantMap, QDBusMessage)));
        m_bindRequest.clear();
    }
    closeSession();
}

void PortalHotkeyRegistrar::closeSession()
{
    if (m_session.isEmpty())
        return;
    // The close call is sent without waiting for its result; on a lost connection only the path is
    // forgotten.
    if (m_bus.isConnected()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(QString::fromLatin1(kService), m_session,
            QString::fromLatin1(kSessionInterface), QStringLiteral("Close")));
    }
    m_session.clear();
}

} // namespace halvery
