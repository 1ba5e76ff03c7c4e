#include "wire/messages/ServerToApp.h"

// Comparing messages, compiled apart from their other value operations.

namespace halvery {

bool ServerToApp::operator==(const ServerToApp &other) const = default;

} // namespace halvery
