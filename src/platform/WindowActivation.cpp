/*
 * Reads and checks the launcher's start tokens and picks the way a window is activated on the
 * running platform. Tokens pass through checked() when read from the environment; activate() then
 * uses the one its platform knows.
 */
#include "platform/WindowActivation.h"

#include "platform/X11WindowActivation.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QWindow>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcActivation, "io.corbelt.quorvane.activation")
} // namespace

StartupToken StartupToken::fromEnvironment()
{
    return StartupToken { checked(qEnvironmentVariable("DESKTOP_STARTUP_ID")),
        checked(qEnvironmentVariable("XDG_ACTIVATION_TOKEN")) };
}

QString StartupToken::checked(const QString &token)
{
    if (token.size() > kMaximumLength) {
        qCWarning(lcActivation) << "A start token longer than" << kMaximumLength << "characters was ignored";
        return {};
    }
    // A space fails too, as it is 0x20. One bad character drops the whole token, since a shortened
    // one would name another start.
    for (const QChar c : token) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) {
            qCWarning(lcActivation) << "A start token with a character outside printable ASCII was ignored";
            return {};
        }
    }
    return token;
}

quint32 StartupToken::timestamp() const
{
    // The last match counts, as the text before it is free-form. "app_TIME1234" gives 1234;
    // "app_TIME12x" or a number above 32 bits gives 0.
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return 0;
    bool ok = false;
    const qulonglong time = QStringView(startupId).mid(at + 5).toULongLong(&ok);
    return ok && time <= 0xffffffffULL ? quint32(time) : 0;
}

std::unique_ptr<WindowActivation> WindowActivation::forPlatform(const QString &platformName)
{
    if (platformName == QLatin1String("xcb"))
        return std::make_unique<X11WindowActivation>();
    // A prefix match, so that variants such as "wayland-egl" are included.
    if (platformName.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandWindowActivation>();
    return std::make_unique<QtWindowActivation>();
}

void QtWindowActivation::activate(QWindow &window, const StartupToken &)
{
    window.requestActivate();
}

void WaylandWindowActivation::activate(QWindow &window, const StartupToken &token)
{
    // Qt's Wayland activation takes the token from the environment when it
    // asks the compositor, and clears it there; it is cleared here too,
    // so that no process the app starts later inherits it.
    if (!token.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.activationToken.toLatin1());
    // Must stay between setting and clearing the variable, because Qt reads it during this call.
    window.requestActivate();
    if (!token.activationToken.isEmpty())
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace halvery
