/*
 * Decides whether the desktop prefers dark, from the settings portal when it states a preference
 * and otherwise from the lightness of the application palette. The constructor subscribes to
 * portal changes and then reads the current values without blocking; replies and later signals go
 * through the same unwrapping and update the same state. A change of the dark preference is
 * announced only when the combined answer differs. The animation switch is kept apart as an
 * optional that stays empty until a bool has been read.
 */
#include "platform/DesktopColorScheme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QStyleHints>

Q_LOGGING_CATEGORY(lcColorScheme, "io.corbelt.quorvane.appearance")

namespace halvery {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// Read() wraps the value in one more variant than ReadOne(); unwrap all of them.
std::optional<uint> unwrapUInt(QVariant value)
{
    // Peels one variant layer per pass and stops at the first plain value; the bound of four keeps
    // the loop finite however deeply a reply is nested.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
            continue;
        }
        break;
    }
    bool ok = false;
    const uint result = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return result;
}

std::optional<bool> unwrapBool(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
            continue;
        }
        break;
    }
    // The type must be exactly bool, because toBool() would also convert numbers and strings: a 1
    // gives no value here, not true.
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

} // namespace

std::optional<bool> PortalColorScheme::darkFromPortalValue(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    // 0 and any other number mean no preference, which hands the choice back to the palette in
    // prefersDark().
    return std::nullopt;
}

PortalColorScheme::PortalColorScheme(QObject *parent)
    : DesktopColorScheme(parent)
    , m_paletteDark(paletteLooksDark())
{
    // Installed before the bus is checked, so theme changes still update the palette fallback when
    // there is no session bus.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing comes before the reads, so a setting changed while a read is under way still
    // arrives as a signal. The slot is found by its signature string, which must match the
    // argument types of onSettingChanged.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readAnimations();
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ReadOne"));
    message << kNamespace << kKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    // With this object as context the callback does not run after its destruction; the watcher is
    // also its child, and is released by deleteLater() because it is still emitting when the
    // callback runs.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const std::optional<uint> value = unwrapUInt(reply.arguments().constFirst()))
                setPortalPreference(darkFromPortalValue(*value));
            // Any reply with an argument ends the exchange, even one that holds no number; only an
            // error or an empty reply leads on to Read().
            return;
        }
        // Older portals only have Read().
        QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        read << kNamespace << kKey;
        auto *second = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read), this);
        connect(second, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w2) {
            w2->deleteLater();
            const QDBusMessage r = w2->reply();
            if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) {
                qCDebug(lcColorScheme) << "no settings portal; following the palette";
                return;
            }
            if (const std::optional<uint> value = unwrapUInt(r.arguments().constFirst()))
                setPortalPreference(darkFromPortalValue(*value));
        });
    });
}

bool PortalColorScheme::prefersDark() const
{
    // A stated preference wins even when it is false: portal light over a dark palette gives
    // false.
    return m_portal.value_or(m_paletteDark);
}

void PortalColorScheme::readAnimations()
{
    // The desktop's animation switch, through the same portal (absent: animations on).
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << kInterfaceNamespace << kAnimationsKey;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // A failed read leaves the switch as it was.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        if (const std::optional<bool> value = unwrapBool(reply.arguments().constFirst()); value != m_animations) {
            m_animations = value;
            Q_EMIT changed();
        }
    });
}

void PortalColorScheme::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace == kInterfaceNamespace && key == kAnimationsKey) {
        if (const std::optional<bool> v = unwrapBool(value.variant()); v != m_animations) {
            m_animations = v;
            Q_EMIT changed();
        }
        return;
    }
    if (nameSpace != kNamespace || key != kKey)
        return;
    // A value that is no number leaves the stored preference alone, while a 0 is a number and
    // clears it.
    if (const std::optional<uint> v = unwrapUInt(value.variant()))
        setPortalPreference(darkFromPortalValue(*v));
}

void PortalColorScheme::setPortalPreference(std::optional<bool> dark)
{
    // Compares the combined answer before and after, not the portal value: with a dark palette and
    // no preference yet, a portal value of 1 is stored but emits nothing.
    const bool before = prefersDark();
    m_portal = dark;
    if (prefersDark() != before)
        Q_EMIT changed();
}

bool PortalColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop's theme changed: re-read the palette's lightness for the fallback.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ThemeChange) {
        // The palette value is refreshed even while the portal decides, so it is current if the
        // preference is later cleared; in the meantime no signal goes out.
        const bool before = prefersDark();
        m_paletteDark = paletteLooksDark();
        if (prefersDark() != before)
            Q_EMIT changed();
    }
    // Returning false lets the event go on to the application, which this filter only observes.
    return false;
}

bool PortalColorScheme::paletteLooksDark()
{
    // The palette belongs to the GUI application, so a plain QCoreApplication, or none at all,
    // counts as light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // A window darker than its text means a dark theme: lightness 40 against 230 gives true, and
    // equal values give false.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace halvery
