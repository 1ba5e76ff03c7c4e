/*
 * Asks a running file manager over the session bus to select the file, and otherwise opens the
 * folder around it through QDesktopServices. Callers go through shared(), which looks at the plain
 * global set by setShared() on every call, so a substitute must outlive its time in place.
 */
#include "ui/kit/FileManagerReveal.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtGui/QDesktopServices>

namespace halvery {

namespace {

FileManagerReveal *g_substitute = nullptr;

} // namespace

FileManagerReveal &FileManagerReveal::shared()
{
    static LiveFileManagerReveal live;
    return g_substitute ? *g_substitute : live;
}

void FileManagerReveal::setShared(FileManagerReveal *reveal)
{
    g_substitute = reveal;
}

void LiveFileManagerReveal::show(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        // Without a session bus, or when nobody owns the name right now, control falls through to
        // opening the folder.
        if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
            call << QStringList { QUrl::fromLocalFile(info.absoluteFilePath()).toString() } << QString();
            // Sent without waiting for an answer, so the caller is not held up by a slow file
            // manager.
            bus.asyncCall(call);
            return;
        }
    }
    // The folder that holds (or would hold) the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace halvery
