#pragma once

// Sends one HTTP request and returns the raw reply. Implemented over
// QNetworkAccessManager (`DirectHTTPTransport`), through an encrypted relay
// channel (`RelayHTTPTransport`) and, for a relayed server this device holds
// no key for, by `UnpairedRelayTransport`.

#include "net/http/HTTPMessage.h"

#include <QCoro/QCoroTask>

namespace halvery {

struct HTTPReply
{
    QByteArray data;
    HTTPResponse response;
};

class HTTPTransport
{
public:
    virtual ~HTTPTransport() = default;

    // Performs the request and returns whatever came back: any status counts
    // as a reply. Throws NetworkError when no reply came (NetworkError::
    // Cancelled when the call was cancelled); a transport may throw errors of
    // its own kind too, which the client passes on unchanged.
    virtual QCoro::Task<HTTPReply> data(HTTPRequest request) = 0;
    // The owner is done with the transport: release its resources. Calls
    // already running may finish.
    virtual void invalidate() = 0;
};

} // namespace halvery
