/*
 * Lists the JSON keys of the server's greeting and defines its codec from them.
 */
#include "wire/messages/ServerHello.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ServerHello::wireFields()
{
    using namespace wire;
    using T = ServerHello;
    // Only the two versions are required; a greeting without "platform" makes isMac() true.
    return std::make_tuple(req("serverVersion", &T::serverVersion), req("sdkVersion", &T::sdkVersion),
        opt("waitingDelayMinutes", &T::waitingDelayMinutes), opt("serverId", &T::serverId),
        opt("hostName", &T::hostName), opt("platform", &T::platform), opt("unavailable", &T::unavailable));
}

HALVERY_WIRE_CODEC(halvery::ServerHello)
