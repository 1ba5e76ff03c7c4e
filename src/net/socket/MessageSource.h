#pragma once

// Where the store gets live events and sends live commands: the live socket
// client, the recording wrapper and the demo source implement it.

#include "net/AsyncStream.h"
#include "net/ConnectionState.h"

namespace halvery {

struct ServerToApp;
struct AppToServer;

class MessageSource
{
public:
    virtual ~MessageSource() = default;

    // Decoded inbound messages; the same stream for the source's whole life.
    [[nodiscard]] virtual AsyncStream<ServerToApp> &messages() = 0;
    // Connection state changes; the same stream for the source's whole life.
    [[nodiscard]] virtual AsyncStream<ConnectionState> &connection() = 0;
    // Sends one message if the source is online right now. Never queues for a
    // later connection and never throws: returns false when the message did
    // not go out (not online, or it could not be encoded), so the caller can
    // keep what the user typed.
    virtual bool send(const AppToServer &message) = 0;
    // Begins producing; a second call while running does nothing.
    virtual void start() = 0;
    // Stops producing without finishing the streams; start() continues on them.
    virtual void stop() = 0;
};

} // namespace halvery
