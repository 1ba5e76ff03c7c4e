/*
 * Maps a server address to a keyring account and reads, writes and removes the token kept there.
 * The store's methods are coroutines that take their strings by value, so the arguments live in
 * the coroutine frame across the waits. mayCarryToken() is a separate test: tokenFor() does not
 * call it, so code that sends a token has to ask it first.
 */
#include "net/DeviceToken.h"

#include "net/NetLog.h"
#include "net/NetworkError.h"

#include <QtCore/QStringDecoder>
#include <QtNetwork/QHostAddress>

namespace halvery {

QString DeviceToken::account(const QUrl &url)
{
    if (!url.isValid())
        return url.toString(QUrl::FullyEncoded);
    // wss and https share an account, as do ws, http and no scheme, so both address forms of one
    // server find the same token. Other schemes stay as they are.
    QString scheme = url.scheme().toLower();
    if (scheme == u"wss" || scheme == u"https")
        scheme = QStringLiteral("https");
    else if (scheme.isEmpty() || scheme == u"ws" || scheme == u"http")
        scheme = QStringLiteral("http");
    QString account = scheme + QStringLiteral("://") + url.host().toLower();
    // A written port counts even when it is the scheme's default: https with 443 spelled out is
    // another account than https without it.
    if (url.port() != -1)
        account += u':' + QString::number(url.port());
    return account;
}

bool DeviceToken::mayCarryToken(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"wss")
        return true;
    if (scheme != u"http" && scheme != u"ws")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost")
        return true;
    // Literal addresses only; a name that merely resolves to loopback is refused over plain http.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Returned rather than thrown, so the caller picks where it surfaces; the message names the host
// alone, without path or query.
std::exception_ptr DeviceToken::insecureTokenError(const QUrl &url)
{
    return std::make_exception_ptr(NetworkError(NetworkError::SecureConnectionRequired,
        QStringLiteral("Not sending this device's token to %1 over plain http. Use an https address for this "
                       "server.")
            .arg(url.host())));
}

DeviceTokenEvents &DeviceTokenEvents::instance()
{
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static DeviceTokenEvents *events = new DeviceTokenEvents;
    return *events;
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::read(QString account) const
{
    SecretStore *secrets = m_secrets;
    const SecretStore::ReadResult result = co_await secrets->read(QString::fromLatin1(DeviceToken::kService), account);
    switch (result.status) {
    case SecretStore::ReadStatus::NotFound:
        co_return std::nullopt;
    case SecretStore::ReadStatus::Failed:
        qCWarning(lcNet, "Keyring read failed: %d", result.error);
        co_return std::nullopt;
    case SecretStore::ReadStatus::Found:
        break;
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to QString, so hasError() means something only
    // afterwards.
    QString token = decoder(result.data);
    if (decoder.hasError())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::tokenFor(QUrl serverURL) const
{
    const QString account = DeviceToken::account(serverURL);
    std::optional<QString> token = co_await read(account);
    // An empty stored token counts as none; read() itself passes it through.
    if (token && token->isEmpty())
        token.reset();
    co_return token;
}

QCoro::Task<void> KeychainTokenStore::write(QString token, QString account) const
{
    SecretStore *secrets = m_secrets;
    // A named value, not a braced temporary inside the co_await: GCC 12
    // destroys such temporaries twice.
    SecretItem item { QString::fromLatin1(DeviceToken::kService), account, token.toUtf8(),
        QString::fromLatin1(DeviceToken::kLabel) };
    co_await secrets->write(std::move(item));
}

QCoro::Task<void> KeychainTokenStore::remove(QString account) const
{
    SecretStore *secrets = m_secrets;
    const int status = co_await secrets->remove(QString::fromLatin1(DeviceToken::kService), account);
    // A failure is logged and not passed on to the caller.
    if (status != 0)
        qCWarning(lcNet, "Keyring delete failed: %d", status);
}

} // namespace halvery
