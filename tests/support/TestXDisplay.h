/*
 * Starts an Xvfb process, waits for the display number it prints and keeps the process for the
 * object's lifetime, so the name is usable only after a successful start and while the object
 * lives.
 */
#pragma once

// A virtual X display of its own (Xvfb, started on a free display number).

#include "support/Eventually.h"

#include <QtCore/QProcess>
#include <QtCore/QSize>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

namespace halvery::test {

class TestXDisplay
{
public:
    ~TestXDisplay()
    {
        // The process is killed and waited for here, before QProcess itself is destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // A screen of `size` (the default fits no main window: for what needs no room).
    bool start(QString *why, QSize size = QSize(320, 240))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            *why = QStringLiteral("Xvfb is not installed (scripts/deps.sh installs it)");
            return false;
        }
        m_process.setProgram(xvfb);
        m_process.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()) });
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(kEventuallyMs)) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        // With -displayfd 1 the server picks a free display and writes its number to standard
        // output. Output may come in pieces, so a whole line is awaited.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kEventuallyMs)) {
                *why = QStringLiteral("Xvfb printed no display");
                return false;
            }
        }
        // A printed line of "99" gives the name ":99".
        name = u':' + QString::fromLatin1(m_process.readLine()).trimmed();
        return true;
    }
    QString name;

private:
    QProcess m_process;
};

} // namespace halvery::test
