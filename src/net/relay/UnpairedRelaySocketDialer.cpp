/*
 * Stands in for a real socket by answering from memory. The dialer hands out a connection that
 * turns resume() into a stored 401 response and lets receive(), send() and sendPing() end in
 * errors.
 */
#include "net/relay/UnpairedRelaySocketDialer.h"

#include "net/NetworkError.h"
#include "net/relay/RelayRoute.h"

namespace halvery {

std::shared_ptr<SocketConnection> UnpairedRelaySocketDialer::connection(const HTTPRequest &request)
{
    return std::make_shared<UnpairedRelaySocketConnection>(request.url);
}

UnpairedRelaySocketConnection::UnpairedRelaySocketConnection(QUrl url)
    : m_url(std::move(url))
{
}

void UnpairedRelaySocketConnection::resume()
{
    // A second resume(), or one after cancel(), leaves the state as it was.
    if (m_cancelled || m_response)
        return;
    HTTPResponse response;
    response.status = 401;
    response.httpVersion = "HTTP/1.1";
    response.url = m_url.isEmpty() ? RelayRoute::placeholderURL() : m_url;
    m_response = response;
}

QCoro::Task<SocketMessage> UnpairedRelaySocketConnection::receive()
{
    if (m_cancelled)
        throw NetworkError(NetworkError::Cancelled);
    // As a relayed socket whose channel the server refused as unknown.
    throw NetworkError(NetworkError::CannotConnectToHost);
    // Never reached, but the keyword makes the function a coroutine, so the error arrives through
    // the awaited task and not from the call itself.
    co_return SocketMessage {};
}

void UnpairedRelaySocketConnection::send(SocketMessage, SocketCompletion done)
{
    if (done)
        done(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
}

void UnpairedRelaySocketConnection::sendPing(SocketCompletion pong)
{
    if (pong)
        pong(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
}

void UnpairedRelaySocketConnection::cancel(int, QByteArray)
{
    // From here on receive() reports Cancelled instead of the refusal.
    m_cancelled = true;
}

} // namespace halvery
