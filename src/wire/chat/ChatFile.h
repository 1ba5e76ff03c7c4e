#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// A file attached to a prompt: an upload held by the server.
struct ChatFile
{
    QString id;
    QString name;
    qint64 size = 0; // bytes

    bool operator==(const ChatFile &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ChatFile)
