#pragma once

// Which server the new-session sheet works on: the one its opener or the
// sheet's picker names when it is still listed, else the last server a
// session was started on, else the first.

#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class ServerConnection;
class ServerHub;

namespace NewSessionServerChoice {

[[nodiscard]] std::optional<QString> initial(
    const std::optional<QString> &prefill, const std::optional<QString> &lastUsed, const QStringList &entries);

// The sheet's server: `picked` (the sheet's picker) when set, else
// `requested` (the opener's), through `initial` with the hub's last-used
// server. None only when the hub has no server.
[[nodiscard]] ServerConnection *pickedConnection(
    const ServerHub &hub, const std::optional<QString> &picked, const std::optional<QString> &requested);

} // namespace NewSessionServerChoice

} // namespace halvery
