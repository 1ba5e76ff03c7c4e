#pragma once

// Builds one server's stack for the servers hub: the live factory, or the
// demo factory wrapped around it. `isFirst` is true for the first entry of
// the server list.

#include "net/ServerEntry.h"

#include <functional>
#include <memory>

namespace halvery {

class ServerConnection;
class WindowRegistry;

using ConnectionFactory =
    std::function<std::unique_ptr<ServerConnection>(const ServerEntry &entry, WindowRegistry &windows, bool isFirst)>;

} // namespace halvery
