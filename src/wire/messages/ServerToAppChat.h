#pragma once

// The "chat" message read from a parsed document's object, for the message
// codec; the QJsonObject form is ServerToApp::decodeChat.

#include "wire/coding/JsonDom.h"
#include "wire/messages/ServerToApp.h"

namespace halvery::wire {

[[nodiscard]] ServerToApp decodeChatDom(const DomValue &object);

} // namespace halvery::wire
