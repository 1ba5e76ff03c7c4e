#pragma once

// A desktop keyring of the test's own: gnome-keyring-daemon's secret service
// on a private session bus, its keyrings in a temporary home, the login
// keyring created and unlocked with a test password. Processes started with
// environment() see only this bus and this home. Nothing outlives the object.

#include "support/TestNotificationService.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace halvery::test {

class TestKeyring
{
public:
    static constexpr const char *kPassword = "halvery-test-keyring";

    TestKeyring();
    ~TestKeyring();
    TestKeyring(const TestKeyring &) = delete;
    TestKeyring &operator=(const TestKeyring &) = delete;

    // Starts the bus and, unless `withDaemon` is false, the keyring daemon;
    // false with the reason when either cannot run here.
    bool start(bool withDaemon = true, QString *why = nullptr);
    // Ends the keyring daemon and starts a new one on the same home and bus,
    // as after a logout and login.
    bool restart(QString *why = nullptr);
    // Locks the default collection, as the desktop's lock screen does.
    bool lockDefaultCollection(QString *why = nullptr);

    // The environment of a process using this keyring: the private bus, the
    // temporary home and runtime folder, no display.
    [[nodiscard]] QProcessEnvironment environment() const;
    [[nodiscard]] QString homePath() const { return m_home.path(); }
    // Everything the daemon printed so far.
    [[nodiscard]] QByteArray daemonOutput();
    // Whether any file below the temporary home holds `bytes` as they are.
    [[nodiscard]] bool homeHolds(const QByteArray &bytes) const;

private:
    bool startDaemon(QString *why);
    void stopDaemon();

    TestDBusDaemon m_bus;
    QTemporaryDir m_home;
    QString m_program;
    std::unique_ptr<QProcess> m_daemon;
    QByteArray m_output;
};

} // namespace halvery::test
