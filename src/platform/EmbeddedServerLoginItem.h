#pragma once

// Runs the local session server as a login item. With systemd, a user unit
// ("io.corbelt.quorvane.beta.server.service" under the user's systemd folder)
// that is enabled and started; without systemd, an XDG autostart entry plus a
// start of the server right away. Every command runs asynchronously through a
// ProcessRunner with an argument list.

#include "net/local/ProcessRunner.h"

#include <QtCore/QString>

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
    // off (a masked unit, a hidden autostart entry). Failures are logged.
    QCoro::Task<void> registerIfNeeded();
    // Restarts the server; when that fails, disables and enables the unit
    // again. Failures are logged, never reported.
    QCoro::Task<void> restart();

    // Whether a systemd user manager answers (asked once, then remembered).
    QCoro::Task<bool> hasSystemd();

    [[nodiscard]] QString unitFilePath() const;
    [[nodiscard]] QString unitFileText() const;
    [[nodiscard]] QString autostartFilePath() const;
    [[nodiscard]] QString autostartFileText() const;

private:
    QCoro::Task<ProcessResult> systemctl(QStringList arguments);
    QCoro::Task<void> registerUnit();
    void registerAutostart();

    ProcessRunner &m_runner;
    Paths m_paths;
    std::optional<bool> m_hasSystemd;
};

} // namespace halvery
