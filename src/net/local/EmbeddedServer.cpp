/*
 * Recognises the local server's URL, finds and reads its token file, and pairs with it unattended.
 * pairIfNeeded() takes the token from the identity check rather than from readLocalToken(), trades
 * it for a pairing code and hands that to the target.
 */
#include "net/local/EmbeddedServer.h"

#include "net/local/EmbeddedServerIdentity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <pwd.h>
#include <unistd.h>

namespace halvery::EmbeddedServer {

QUrl url()
{
    return QUrl(QStringLiteral("http://localhost:%1").arg(kPort));
}

bool isEmbedded(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1"))
        return false;
    // port() is -1 when the URL names none, so localhost without a port does not match.
    return url.port() == kPort;
}

std::optional<QString> readLocalToken(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString token = QString::fromUtf8(file.readAll()).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

QString localTokenPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        QString home;
        // The user database comes first because QDir::homePath() follows $HOME, which may differ
        // from it.
        if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
            home = QString::fromLocal8Bit(entry->pw_dir);
        else
            home = QDir::homePath();
        dataHome = home + QStringLiteral("/.local/share");
    }
    return dataHome + QStringLiteral("/quorvane-beta/local-token");
}

QCoro::Task<bool> pairIfNeeded(PairingTarget &pairing, QUrl serverURL, EmbeddedServerIdentity &identity,
    PairingCodeRequest pairingCode, int attempts, qint64 intervalMs, Clock &clock)
{
    if (!isEmbedded(serverURL))
        co_return false;
    // A paired entry that reports needsPairing() still goes on to pair again.
    if (pairing.isPaired() && !pairing.needsPairing())
        co_return false;
    // The token is verified afresh in each round, so a server that starts late is still found.
    // With the defaults the waits add up to 30 * 1000 ms, about 30 seconds.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::optional<QString> token = co_await identity.verifiedLocalToken();
        if (token) {
            bool paired = false;
            try {
                const QString code = co_await pairingCode(serverURL, *token);
                co_await pairing.pair(code);
                paired = true;
            } catch (...) {
            }
            if (paired)
                co_return true;
        }
        co_await sleep(clock, intervalMs);
    }
    co_return false;
}

} // namespace halvery::EmbeddedServer
