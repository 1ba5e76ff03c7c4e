#include "wire/messages/AppToServer.h"

// Comparing messages, compiled apart from their other value operations.

namespace halvery {

bool AppToServer::operator==(const AppToServer &other) const = default;

} // namespace halvery
