#include "app/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "io.corbelt.quorvane.instance")
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_path(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

namespace {

// A folder (not a link) that this user owns and nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The user id of the process at the other end of a local socket, if known.
std::optional<uid_t> peerUser(const QLocalSocket &socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return std::nullopt;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isOwnUser(const QLocalSocket &socket)
{
    const std::optional<uid_t> uid = peerUser(socket);
    return uid && *uid == ::getuid();
}

} // namespace

QString SingleInstance::socketPathIn(const QString &runtimeFolder, const QString &cacheFolder)
{
    if (isPrivateFolder(runtimeFolder))
        return runtimeFolder + QStringLiteral("/halvery.socket");
    if (cacheFolder.isEmpty() || !QDir::isAbsolutePath(cacheFolder))
        return {};
    // A folder of our own under the cache, made for this user alone.
    const QString folder = cacheFolder + QStringLiteral("/halvery-run");
    QDir().mkpath(cacheFolder);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isPrivateFolder(folder))
        return {};
    return folder + QStringLiteral("/halvery.socket");
}

QString SingleInstance::defaultSocketPath()
{
    // Never Qt's runtime location: without XDG_RUNTIME_DIR it falls back to
    // a folder in the shared temporary folder that someone else may own.
    return socketPathIn(qEnvironmentVariable("XDG_RUNTIME_DIR"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

bool SingleInstance::handOver(const QStringList &arguments, const StartupToken &startup, int timeoutMs) const
{
    if (m_path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Links may carry secrets: they go to no one but this user.
    if (!isOwnUser(socket)) {
        qCWarning(lcInstance) << "The single-instance socket belongs to another user; nothing handed over";
        socket.abort();
        return false;
    }
    QJsonObject message { { QStringLiteral("arguments"),
        QJsonArray::fromStringList(arguments.mid(0, kMaximumArguments)) } };
    if (!startup.startupId.isEmpty())
        message.insert(QStringLiteral("startupId"), startup.startupId);
    if (!startup.activationToken.isEmpty())
        message.insert(QStringLiteral("activationToken"), startup.activationToken);
    const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
    const QByteArray handed = payload.left(kMaximumBytes);
    if (socket.write(handed) != handed.size()) {
        qCWarning(lcInstance).noquote() << "Could not hand the arguments over:" << socket.errorString();
        socket.abort();
        return false;
    }
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    // Not all of it went out (the running instance stopped reading or went
    // away): this instance does not count them as taken.
    if (socket.bytesToWrite() > 0 || socket.state() != QLocalSocket::ConnectedState) {
        qCWarning(lcInstance).noquote() << "Could not hand the arguments over:" << socket.errorString();
        socket.abort();
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_path.isEmpty()) {
        qCWarning(lcInstance) << "No private folder for the single-instance socket";
        return false;
    }
    // Somebody answers: another instance runs.
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left behind goes.
    QLocalServer::removeServer(m_path);
    // The socket is made straight in its folder, which nobody else may
    // enter, and then kept to this user alone. (Qt's access options make it
    // in a folder of their own and move it: a folder made and removed on
    // every start, on the way to the first window.)
    m_server = new QLocalServer(this);
    if (!m_server->listen(m_path)) {
        qCWarning(lcInstance).noquote() << "No single-instance socket:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    if (::chmod(QFile::encodeName(m_path).constData(), S_IRUSR | S_IWUSR) != 0)
        qCWarning(lcInstance) << "The single-instance socket could not be kept to this user";
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isOwnUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaximumBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (buffer->size() > kMaximumBytes)
                return;
            // A start that only looked whether an instance runs hands nothing.
            if (buffer->isEmpty())
                return;
            const QJsonDocument document = QJsonDocument::fromJson(*buffer);
            // An array alone: the arguments of a start that carried no token.
            if (!document.isArray() && !document.isObject()) {
                qCWarning(lcInstance) << "A hand-over that was not understood was ignored";
                return;
            }
            const QJsonObject handed = document.object();
            const QJsonArray list = document.isArray() ? document.array() : handed.value(u"arguments").toArray();
            QStringList arguments;
            for (const QJsonValue &value : list) {
                if (value.isString() && arguments.size() < kMaximumArguments)
                    arguments.append(value.toString());
            }
            const StartupToken startup { StartupToken::checked(handed.value(u"startupId").toString()),
                StartupToken::checked(handed.value(u"activationToken").toString()) };
            Q_EMIT argumentsReceived(arguments, startup);
        });
    }
}

} // namespace halvery
