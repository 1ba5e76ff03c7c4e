#pragma once

// The live connection factory: for one server entry it builds the socket
// client (through the room's relay channel when the entry has a relay route
// and its channel is registered, else directly), the HTTP client, the
// snapshot cache of the entry's folder, the store over them and the server's
// pairing model (which finds the server's client through the live hubs), and
// answers the ServerConnection that holds them. Nothing is started here.
// The socket reaches the store wrapped in a RecordingMessageSource.
//
// Tokens go only where the local server's identity gate allows: both the
// socket and the HTTP client ask it before every attempt.

#include "net/ServerEntry.h"
#include "store/hub/ConnectionFactory.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace halvery {

class Clock;
class EmbeddedServerIdentity;
class Preferences;
class RelayChannels;
class SecretStore;

struct LiveConnectionServices
{
    SecretStore *secrets = nullptr; // device tokens
    Preferences *preferences = nullptr; // the stores' preferences
    RelayChannels *relayChannels = nullptr; // none: every entry is dialled directly
    Clock *clock = nullptr; // none: the system clock
    EmbeddedServerIdentity *identity = nullptr; // none: the shared one
    // The snapshot folder of an entry; none: the app's folders.
    std::function<QString(const QString &entryID, bool isFirst)> snapshotDirectory;
    qint64 pingIntervalMs = 20'000;
    qint64 requestTimeoutMs = 15'000;
    qint64 compactTimeoutMs = 300'000;
    qint64 noticeDisplayDurationMs = 8'000;
};

namespace LiveConnectionFactory {

// One server's stack.
[[nodiscard]] std::unique_ptr<ServerConnection> make(
    const ServerEntry &entry, WindowRegistry &windows, bool isFirst, const LiveConnectionServices &services);

// The factory the hub is given.
[[nodiscard]] ConnectionFactory factory(LiveConnectionServices services);

// Registers the channel of every relay entry whose room has a stored key, so
// the (synchronous) factory finds them: await it before the hub is built or
// rebuilt. Rooms without a key are skipped.
QCoro::Task<void> prepareRelayChannels(QList<ServerEntry> entries, RelayChannels &channels);

} // namespace LiveConnectionFactory

} // namespace halvery
