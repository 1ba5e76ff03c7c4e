#pragma once

// The state of a live connection as the store sees it.

#include <exception>

namespace halvery {

struct ConnectionState
{
    enum class Kind {
        Offline, // no connection; `error` says why the last one ended (none after stop())
        Connecting, // an attempt is under way (token gate, handshake, first frame)
        Online, // at least one frame has arrived on the current connection
    };

    Kind kind = Kind::Offline;
    std::exception_ptr error;

    static ConnectionState offline(std::exception_ptr why = {}) { return { Kind::Offline, std::move(why) }; }
    static ConnectionState connecting() { return { Kind::Connecting, {} }; }
    static ConnectionState online() { return { Kind::Online, {} }; }

    [[nodiscard]] bool isOffline() const { return kind == Kind::Offline; }
    [[nodiscard]] bool isOnline() const { return kind == Kind::Online; }

    // Equality ignores the error: all offline states are equal.
    bool operator==(const ConnectionState &other) const { return kind == other.kind; }
};

} // namespace halvery
