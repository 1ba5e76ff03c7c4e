// The application tests run in folders of their own: configuration, data,
// runtime and cache folders are fresh temporary ones, so nothing of the
// user's settings, secrets or sockets is read or written.

#include "support/TestMain.h"
#include "ui/kit/LineEditFrameStyle.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME" }) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
    QApplication app(argc, argv);
    halvery::installLineEditFrameStyle();
    QApplication::setApplicationName(QStringLiteral("halvery-test"));
    return halvery::test::runAll(argc, argv);
}
