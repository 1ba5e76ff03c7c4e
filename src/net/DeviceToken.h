#pragma once

// Device tokens: the bearer secret a server grants at pairing, kept in the
// secret store under a normalised form of the server's URL, and the
// process-wide signals about them.

#include "platform/SecretStore.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace halvery {

namespace DeviceToken {
// The secret store's service for device tokens.
inline constexpr const char *kService = "io.corbelt.quorvane.server";
inline constexpr const char *kLabel = "quorvane server pairing";
// The account of a server URL: "<scheme>://<host>[:<port>]" with wss/https
// written as https and ws/http (or no scheme) as http, lower-cased; the URL's
// text unchanged when it has no parts. A socket URL and the HTTP URL of one
// server give the same account.
[[nodiscard]] QString account(const QUrl &url);
// Whether a token may travel to this URL: over https or wss, or over plain
// http or ws only to this machine (localhost, 127.0.0.0/8, ::1). Elsewhere
// plain http would hand the token to anyone on the way.
[[nodiscard]] bool mayCarryToken(const QUrl &url);
// The error for a URL that may not carry the token (NetworkError
// SecureConnectionRequired), naming its host.
[[nodiscard]] std::exception_ptr insecureTokenError(const QUrl &url);
} // namespace DeviceToken

// Process-wide signals about device tokens (one instance, on the GUI thread).
class DeviceTokenEvents : public QObject
{
    Q_OBJECT
public:
    static DeviceTokenEvents &instance();

    // Posted by whoever changed a token: pairing by code, relay pairing,
    // removal of a server. Live sockets end their reconnect wait on it.
    void postDidChange() { Q_EMIT didChange(); }
    // A client learnt whether the server accepts this device (false after a
    // 401, true when a live socket came online). Pairing models listen.
    void reportAuthorization(const QUrl &serverUrl, bool authorized)
    {
        Q_EMIT authorizationReported(serverUrl, authorized);
    }

Q_SIGNALS:
    void didChange();
    void authorizationReported(const QUrl &serverUrl, bool authorized);

private:
    DeviceTokenEvents() = default;
};

// Reads and writes device tokens in a SecretStore. Holds no state; every read
// goes to the store. Tokens never appear in logs.
class KeychainTokenStore
{
public:
    explicit KeychainTokenStore(SecretStore &secrets)
        : m_secrets(&secrets)
    {
    }

    // The token stored for the account, or nullopt when there is none, it is
    // not UTF-8, or the store failed (then "Keyring read failed: <status>"
    // is logged). Never throws.
    QCoro::Task<std::optional<QString>> read(QString account) const;
    // The usable token of a server: the one stored under the server URL's
    // account, with an empty token counting as none.
    QCoro::Task<std::optional<QString>> tokenFor(QUrl serverURL) const;
    // Stores the token (replacing an older one). Throws KeychainError.
    // Does not post didChange: the caller does after a successful write.
    QCoro::Task<void> write(QString token, QString account) const;
    // Deletes the token; failures are logged, never thrown.
    QCoro::Task<void> remove(QString account) const;

private:
    SecretStore *m_secrets;
};

} // namespace halvery
