#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// A slash command that a session offers. Identified by `name`.
struct CommandInfo
{
    QString name; // without the leading "/"; may carry a namespace before a colon
    QString description;
    QString argumentHint;
    std::optional<bool> builtin; // absent when the server does not say

    bool operator==(const CommandInfo &) const = default;

    // Commands whose name begins with "__" or whose description begins with
    // "(removed)" are not offered.
    [[nodiscard]] bool isHidden() const
    {
        return name.startsWith(QLatin1String("__")) || description.startsWith(QLatin1String("(removed)"));
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::CommandInfo)
