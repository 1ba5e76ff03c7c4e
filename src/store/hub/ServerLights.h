#pragma once

#include "store/hub/ServerLight.h"

namespace halvery {

class ServerConnection;

// The light of a configured server: its pairing model (none counts as not
// paired) and its store's live socket.
[[nodiscard]] ServerLight lightOf(const ServerConnection &connection);
[[nodiscard]] QString lightText(ServerLight light);

} // namespace halvery
