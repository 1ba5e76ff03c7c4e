#pragma once

// Turns the bytes of one received frame (a text frame's UTF-8 bytes or a
// binary frame's bytes) into one server message.

#include "wire/messages/ServerToApp.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>

namespace halvery {

Q_DECLARE_LOGGING_CATEGORY(lcWireMessages)

// Decoded chats of at least this many rows get room to grow: a quarter more,
// at most kChatRoomRows (a long chat's spare rows are held memory).
inline constexpr qsizetype kChatRoomFrom = 1024;
inline constexpr qsizetype kChatRoomRows = 1024;

// The capacity a chat of `rows` rows is held with.
[[nodiscard]] inline qsizetype chatCapacityFor(qsizetype rows)
{
    return rows >= kChatRoomFrom ? rows + std::min(rows / 4, kChatRoomRows) : rows;
}

// The message, or nothing when the frame cannot be decoded; the failure is
// logged as "Skipped undecodable message (<n> bytes): <description>".
[[nodiscard]] std::optional<ServerToApp> decodeMessage(const QByteArray &frame);

} // namespace halvery
