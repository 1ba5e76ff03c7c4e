#pragma once

// One HTTP request and the head of its response, as the HTTP client builds
// and the transports (direct, relayed, unpaired) carry them.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace halvery {

class Cancellation;

using HTTPHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Header names compare case-insensitively.
[[nodiscard]] std::optional<QByteArray> headerValue(const HTTPHeaders &headers, const QByteArray &name);
// Replaces every field of that name with one field (keeps the name's spelling).
void setHeaderValue(HTTPHeaders &headers, const QByteArray &name, const QByteArray &value);

struct HTTPRequest
{
    QUrl url;
    QByteArray method = "GET";
    HTTPHeaders headers {};
    QByteArray body {};
    // Upper limit for this request; the transport's own limit may be shorter.
    qint64 timeoutMs = 60'000;
    // The largest reply body the caller reads; a larger one fails the call
    // with NetworkError::DataLengthExceedsMaximum (and is not held whole).
    qint64 maximumReplySize = kDefaultMaximumReplySize;
    // Set by a caller that may abandon the call: cancelling it ends the call
    // with NetworkError::Cancelled and stops its work on the wire.
    std::shared_ptr<Cancellation> cancellation {};

    // JSON replies: as large as the live socket's largest frame.
    static constexpr qint64 kDefaultMaximumReplySize = 16 * 1024 * 1024;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const { return headerValue(headers, name); }
    void setHeader(const QByteArray &name, const QByteArray &value) { setHeaderValue(headers, name, value); }
};

struct HTTPResponse
{
    // False for a reply that did not come as HTTP (the client then treats the
    // server as unreachable).
    bool isHTTP = true;
    int status = 0;
    QByteArray httpVersion = "HTTP/1.1";
    QUrl url;
    HTTPHeaders headers;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const { return headerValue(headers, name); }
};

} // namespace halvery
