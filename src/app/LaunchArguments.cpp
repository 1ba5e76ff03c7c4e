/*
 * Turns a command line into either an immediate answer or a set of requests for the running app.
 * The strict pass, answerAlone, judges the options and can end the start with a status; parse is
 * lenient and drops what it does not recognise. A handed-over command line goes through the same
 * parse and apply as any other, with its launcher's token added in between.
 */
#include "app/LaunchArguments.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "store/app/AppController.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QLoggingCategory>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcLaunch, "io.corbelt.quorvane.launch")

// The options Qt's application objects take off the command line themselves
// (either with one dash or two): those that take the next argument, then
// those that stand alone.
const QStringList kQtOptionsWithValue = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "name",
    "style",
    "stylesheet",
    "visual",
    "ncols",
    "cmap",
    "qmljsdebugger",
};
const QStringList kQtOptionsAlone = { "reverse", "widgetcount", "nograb", "dograb", "sync", "testability" };

QString usage()
{
    return QStringLiteral("Usage: halvery [--demo] [link...]\n"
                          "Desktop client for coding-agent sessions.\n"
                          "\n"
                          "  --demo      show sample sessions without a server\n"
                          "  --help      show this help and exit\n"
                          "  --version   show the version and exit\n"
                          "  link        a halvery://session/<id> link to open\n"
                          "\n"
                          "One Halvery runs per user session: a second start hands its links to the\n"
                          "running one. Without a session server on this computer the app says\n"
                          "\"Offline.\"; --demo shows it without one. See halvery(1).\n");
}
} // namespace

std::optional<LaunchArguments::Answer> LaunchArguments::answerAlone(const QStringList &arguments)
{
    // The first deciding argument wins: "--help --bogus" ends with 0, "--bogus --help" with 2.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break; // what follows are links
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Answer { 0, usage(), {} };
        if (argument == QLatin1String("--version"))
            return Answer { 0, QStringLiteral("Halvery %1\n").arg(QStringLiteral(HALVERY_VERSION)), {} };
        // Plain words pass here whatever they hold; parse later keeps only the links among them.
        if (!argument.startsWith(u'-') || argument == QLatin1String("-") || argument == QLatin1String("--demo"))
            continue;
        // Reduces both spellings to a bare name: "-platform" and "--platform=xcb" each give
        // "platform", the second marked as joined.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool joined = equals >= 0;
        if (joined)
            name.truncate(equals);
        if (kQtOptionsWithValue.contains(name)) {
            // A separate value is skipped unread, so in "--title --help" the second word is a
            // title and prints no help. As the last argument, the option just ends the loop.
            if (!joined)
                ++i; // its value
            continue;
        }
        // These options take no value, so "--sync=1" falls through and is refused as unknown.
        if (kQtOptionsAlone.contains(name) && !joined)
            continue;
        return Answer { 2, {},
            QStringLiteral("halvery: unknown option '%1'\nTry 'halvery --help' for the options.\n").arg(argument) };
    }
    return std::nullopt;
}

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    LaunchArguments parsed;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            continue;
        if (argument == QLatin1String("--demo")) {
            parsed.demo = true;
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(QLatin1String("halvery"), Qt::CaseInsensitive) == 0)
            parsed.links.append(url);
    }
    return parsed;
}

// Returns a reference to the one shared function object, empty until assigned, so callers set it
// by assignment.
std::function<bool(const QUrl &)> &LaunchArguments::linkOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

void LaunchArguments::applyHandedOver(
    const QStringList &arguments, const StartupToken &startup, AppController &controller, AppWindows &windows)
{
    LaunchArguments launch = parse(arguments);
    // parse leaves the token empty, so it has to be filled in before apply passes it on.
    launch.startup = startup;
    launch.apply(controller, windows);
}

void LaunchArguments::apply(AppController &controller, AppWindows &windows) const
{
    // Only ever switches demo mode on: a second start without --demo leaves the running app's mode
    // alone.
    if (demo)
        controller.setDemo(true);
    windows.openMainWindowIfClosed();
    // A set opener replaces the controller's handling entirely; a link it refuses is not tried
    // there. One ignored link does not stop the rest.
    for (const QUrl &link : links) {
        // Links from outside reach only sessions and pairing offers.
        const bool opened = linkOpener() ? linkOpener()(link) : controller.openLink(link);
        if (!opened)
            qCInfo(lcLaunch) << "Ignored a link that names no session";
    }
    // The current window is looked up after the links, as opening one may have changed it.
    windows.bringForward(controller.windows().current(), startup);
}

} // namespace halvery
