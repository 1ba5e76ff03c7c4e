#pragma once

// The names under which the configured servers are listed side by side: each
// one's display name, and for two or more of one name (a computer reached
// directly and through the relay, say) how each is reached, so they read apart:
// the relay, else the host, and the port as well where two share the host.

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace halvery {

class ServerConnection;

// One name per connection, in their order.
[[nodiscard]] QStringList distinctServerNames(const QList<ServerConnection *> &connections);

} // namespace halvery
