#pragma once

// Errors of the network layer below the HTTP client: a transport or socket
// that failed (`NetworkError`, with the codes the clients act on) and the
// cancellation of a running call (`CancelledError`). `describeNetworkError`
// turns any error into one log line.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace halvery {

class NetworkError : public std::exception
{
public:
    // The codes are those of the URL loading system, so log lines read alike
    // across platforms.
    enum Code {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        // A reply's body does not decode by its content coding (or comes in
        // one the client did not ask for).
        CannotDecodeContentData = -1016,
        // A secret would have gone over an unencrypted connection.
        SecureConnectionRequired = -1022,
        // A reply is larger than the caller reads.
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
    };

    explicit NetworkError(Code code, QString description = {});
    // A call refused before it is sent: an id from a peer that cannot stand
    // as one path segment (empty, "." or "..").
    [[nodiscard]] static NetworkError invalidID(const QString &id);

    [[nodiscard]] Code code() const { return m_code; }
    // The description given, or the standard one for the code.
    [[nodiscard]] QString description() const;
    const char *what() const noexcept override;

    static QString standardDescription(Code code);

private:
    Code m_code;
    QString m_description;
    mutable QByteArray m_what;
};

// The running call was cancelled by its owner (not a failure to report).
class CancelledError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// One line for logs: "<domain> <code> (<description>)". Network errors use the
// domain "NetworkError"; other exceptions their own domain name and code 0.
[[nodiscard]] QString describeNetworkError(const std::exception_ptr &error);
[[nodiscard]] QString describeNetworkError(const std::exception &error);

// True when `error` holds a NetworkError with the given code.
[[nodiscard]] bool isNetworkError(const std::exception_ptr &error, NetworkError::Code code);

} // namespace halvery
