#pragma once

// What the command line (or a second process handing over its command line)
// asks of the app: demo mode and links to open. Only `halvery:` links are
// taken; anything else is ignored.

#include "platform/WindowActivation.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace halvery {

class AppController;
class AppWindows;

struct LaunchArguments
{
    bool demo = false;
    QList<QUrl> links;
    // What the launcher gave the start (not an argument).
    StartupToken startup;

    // What the command line answers by itself, before any window, hand-over
    // or display: --help and --version print and end with 0, an unknown
    // option says so on stderr and ends with 2. Qt's own options pass.
    struct Answer
    {
        int status = 0;
        QString out;
        QString err;
    };
    [[nodiscard]] static std::optional<Answer> answerAlone(const QStringList &arguments);

    // The arguments after the program's name.
    [[nodiscard]] static LaunchArguments parse(const QStringList &arguments);
    // Carries them out in the running app and brings a window forward for
    // the start that carried `startup`.
    void apply(AppController &controller, AppWindows &windows) const;
    // What a second start handed over (SingleInstance): its arguments,
    // carried out for the start its launcher's token names.
    static void applyHandedOver(
        const QStringList &arguments, const StartupToken &startup, AppController &controller, AppWindows &windows);

    // Opens one link from outside (set by the app's features; the
    // controller's session links when unset). False: the link was ignored.
    static std::function<bool(const QUrl &)> &linkOpener();
};

} // namespace halvery
