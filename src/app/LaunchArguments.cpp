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
} // namespace

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    LaunchArguments parsed;
    for (const QString &argument : arguments) {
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

std::function<bool(const QUrl &)> &LaunchArguments::linkOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

void LaunchArguments::apply(AppController &controller, AppWindows &windows) const
{
    if (demo)
        controller.setDemo(true);
    windows.openMainWindowIfClosed();
    for (const QUrl &link : links) {
        // Links from outside reach only sessions and pairing offers.
        const bool opened = linkOpener() ? linkOpener()(link) : controller.openLink(link);
        if (!opened)
            qCInfo(lcLaunch) << "Ignored a link that names no session";
    }
    windows.bringForward(controller.windows().current(), startup);
}

} // namespace halvery
