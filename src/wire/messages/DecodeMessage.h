#pragma once

// Turns the bytes of one received frame (a text frame's UTF-8 bytes or a
// binary frame's bytes) into one server message.

#include "wire/messages/ServerToApp.h"

#include <QtCore/QLoggingCategory>

namespace halvery {

Q_DECLARE_LOGGING_CATEGORY(lcWireMessages)

// Decoded chats of at least this many rows get a quarter more room to grow.
inline constexpr qsizetype kChatRoomFrom = 1024;

// The message, or nothing when the frame cannot be decoded; the failure is
// logged as "Skipped undecodable message (<n> bytes): <description>".
[[nodiscard]] std::optional<ServerToApp> decodeMessage(const QByteArray &frame);

} // namespace halvery
