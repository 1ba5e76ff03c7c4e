/*
 * Holds the process-wide demo switch and wraps a connection factory that reads the switch at each
 * call, so a change affects connections made afterwards and not those already there.
 */
#include "store/demo/DemoMode.h"

#include "net/socket/MessageSource.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/demo/FixtureMode.h"
#include "store/hub/ServerConnection.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace halvery::DemoMode {

namespace {
bool g_active = false;
} // namespace

bool isActive()
{
    return g_active;
}

void setActive(bool active)
{
    g_active = active;
}

QString defaultsFilePath()
{
    return QFileInfo(Preferences::defaultFilePath()).absolutePath() + QStringLiteral("/quorvane-demo.json");
}

std::unique_ptr<Preferences> openEmptyDefaults(const QString &filePath)
{
    QFile::remove(filePath);
    return std::make_unique<Preferences>(filePath);
}

Preferences &defaults()
{
    // Being static, this empties the file once per process; later calls return the same object
    // with what was stored since.
    static const std::unique_ptr<Preferences> demo = openEmptyDefaults(defaultsFilePath());
    return *demo;
}

ConnectionFactory factory(ConnectionFactory real, std::optional<QString> directory, Preferences *defaults, Clock &clock)
{
    // The clock is captured by reference and must outlive the returned factory.
    return [real = std::move(real), directory = std::move(directory), defaults, &clock](
               const ServerEntry &entry, WindowRegistry &windows, bool isFirst) -> std::unique_ptr<ServerConnection> {
        if (!isActive() || !isFirst)
            return real(entry, windows, isFirst);
        const std::optional<QString> folder = directory ? directory : FixtureMode::bundledStoreDirectory();
        Preferences &prefs = defaults ? *defaults : DemoMode::defaults();
        // The stack serves only as a source of parts: they are released from it and it is
        // destroyed before they move into the new connection.
        std::unique_ptr<ServerConnection> stack = FixtureMode::makeStack(entry, windows, folder, prefs, clock);
        ServerConnection::Parts parts = stack->release();
        stack.reset();
        return std::make_unique<ServerConnection>(
            entry, std::move(parts.socket), std::move(parts.store), true, std::move(parts.keepAlive));
    };
}

} // namespace halvery::DemoMode
