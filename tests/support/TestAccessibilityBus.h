#pragma once

// What a desktop with a screen reader gives an application: a session bus of
// the test's own with the desktop's accessibility bus launcher on it
// (at-spi2-core's at-spi-bus-launcher, which starts the accessibility bus).
// An application on the xcb platform started with this session bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON turns its AT-SPI bridge on, so
// QAccessible::isActive() holds and accessibility events are sent as they
// are for a screen reader.

#include "support/Eventually.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace halvery::test {

class TestAccessibilityBus
{
public:
    TestAccessibilityBus() = default;
    TestAccessibilityBus(const TestAccessibilityBus &) = delete;
    TestAccessibilityBus &operator=(const TestAccessibilityBus &) = delete;
    ~TestAccessibilityBus()
    {
        // The launcher takes its accessibility bus down with it; the registry
        // daemon that bus started leaves with the session bus.
        for (QProcess *process : { &m_launcher, &m_session }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts both; false with `why` when one cannot start.
    bool start(QString *why)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString launcher = QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"),
            { QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core") });
        if (daemon.isEmpty() || launcher.isEmpty()) {
            *why
                = QStringLiteral("dbus-daemon or at-spi-bus-launcher is not installed (scripts/deps.sh installs them)");
            return false;
        }
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        const QString configPath = m_dir.filePath(QStringLiteral("session.conf"));
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write the bus configuration");
            return false;
        }
        // (Plain literals: moc reads this header with the test files that include it.)
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:tmpdir=%1</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        config.close();
        m_session.setProgram(daemon);
        m_session.setArguments({ QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
        m_session.setStandardErrorFile(QProcess::nullDevice());
        m_session.start();
        if (!m_session.waitForStarted(kEventuallyMs)) {
            *why = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        while (!m_session.canReadLine()) {
            if (!m_session.waitForReadyRead(kEventuallyMs)) {
                *why = QStringLiteral("dbus-daemon printed no address");
                return false;
            }
        }
        address = QString::fromUtf8(m_session.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_launcher.setProcessEnvironment(environment);
        m_launcher.setProgram(launcher);
        m_launcher.setArguments({ QStringLiteral("--launch-immediately") });
        m_launcher.setProcessChannelMode(QProcess::MergedChannels);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.start();
        if (!m_launcher.waitForStarted(kEventuallyMs)) {
            *why = QStringLiteral("at-spi-bus-launcher did not start");
            return false;
        }
        return true;
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_session;
    QProcess m_launcher;
};

} // namespace halvery::test
