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

    static auto wireFields()
    {
        using namespace wire;
        using T = ChatFile;
        return std::make_tuple(req("id", &T::id), req("name", &T::name), req("size", &T::size));
    }
};

} // namespace halvery
