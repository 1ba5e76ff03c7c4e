#pragma once

// Runs the local session server as a login item. With systemd, a user unit
// ("io.corbelt.quorvane.beta.server.service" under the user's systemd folder)
// that is enabled and started; without systemd, an XDG autostart entry plus a
// start of the server right away. Every command runs asynchronously through a
// ProcessRunner with an argument list. Its state is read from the systemd
// user manager over the session bus, else from the autostart entry.

#include "net/local/ProcessRunner.h"
#include "platform/LoginItemState.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <optional>

namespace halvery {

class EmbeddedServerLoginItem
{
public:
    struct Paths
    {
        QString serverProgram; // the session server program shipped with the app
        QString systemdUserDir; // where user units live ($XDG_CONFIG_HOME/systemd/user)
        QString autostartDir; // $XDG_CONFIG_HOME/autostart
    };

    static constexpr const char *kLabel = "io.corbelt.quorvane.beta.server";

    explicit EmbeddedServerLoginItem(ProcessRunner &runner, Paths paths = defaultPaths());

    // The server program next to the app's executable, and the user's
    // configuration folders.
    [[nodiscard]] static Paths defaultPaths();
    // kLabel + ".service"
    [[nodiscard]] static QString unitName();
    // systemctl --user restart <unit>
    [[nodiscard]] static QStringList restartCommand();

    // Registers the login item unless it is registered or the user turned it
    // off (a masked unit, a hidden autostart entry). Its file is written off
    // the GUI thread (DiskWriter), before any command that reads it runs; a
    // file that cannot be written is told where the app shows its errors,
    // and the other failures are logged.
    QCoro::Task<void> registerIfNeeded();
    // Restarts the server; when that fails, disables and enables the unit
    // again. Failures are logged, never reported.
    QCoro::Task<void> restart();

    // Whether a systemd user manager answers (asked once, then remembered).
    QCoro::Task<bool> hasSystemd();

    // The login item's state. With a systemd manager on the bus: the unit
    // file state, "enabled" or "enabled-runtime" reading as enabled and any
    // other state, or no unit, as not registered. Without one (nobody owns
    // its name on the bus): the autostart entry, enabled when it exists and
    // is not hidden. Never fails.
    QCoro::Task<LoginItemState> state();
    // The bus where the systemd user manager is asked (default: the session bus).
    void setBus(const QDBusConnection &bus) { m_bus = bus; }
    // Whether an autostart entry's text turns the entry off (Hidden=true in
    // its [Desktop Entry] group).
    [[nodiscard]] static bool isHiddenEntry(const QString &text);

    [[nodiscard]] QString unitFilePath() const;
    [[nodiscard]] QString unitFileText() const;
    [[nodiscard]] QString autostartFilePath() const;
    [[nodiscard]] QString autostartFileText() const;

private:
    QCoro::Task<ProcessResult> systemctl(QStringList arguments);
    QCoro::Task<void> registerUnit();
    QCoro::Task<void> registerAutostart();

    ProcessRunner &m_runner;
    Paths m_paths;
    std::optional<bool> m_hasSystemd;
    QDBusConnection m_bus = QDBusConnection::sessionBus();
};

} // namespace halvery
