#include "wire/messages/ServerToApp.h"

// Copying, moving and destroying messages. Comparing them is in
// ServerToAppCompare.cpp, the JSON forms in ServerToAppCodec.cpp and the
// cases' files: each part compiles on its own.

#include <memory>

namespace halvery {

ServerToApp::ServerToApp() = default;
ServerToApp::ServerToApp(const ServerToApp &other) = default;
ServerToApp::ServerToApp(ServerToApp &&other) noexcept = default;
ServerToApp::~ServerToApp() = default;

// Assignment rebuilds the variant: the defaulted one compiles, for every
// case, a switch over every other case it may replace.
ServerToApp &ServerToApp::operator=(const ServerToApp &other)
{
    if (this != &other)
        *this = ServerToApp(other);
    return *this;
}

ServerToApp &ServerToApp::operator=(ServerToApp &&other) noexcept
{
    if (this != &other) {
        std::destroy_at(&value);
        std::construct_at(&value, std::move(other.value));
    }
    return *this;
}

} // namespace halvery
