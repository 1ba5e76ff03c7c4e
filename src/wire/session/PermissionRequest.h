#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// A tool call that the agent may not run without asking; the server holds it
// until the user answers. One per open question.
struct PermissionRequest
{
    QString id; // the session that asks
    QString requestId; // the request's own identifier; answers and closings name it
    QString toolName {};
    QString title {};
    QString input {}; // the tool call's input, a JSON object written out as text
    std::optional<QString> decisionReason {};
    double at = 0; // ms since 1970

    bool operator==(const PermissionRequest &) const = default;

    static auto wireFields();
};

// The short form of the request a session waits on, carried by its summary.
struct PendingPermissionInfo
{
    QString requestId;
    QString toolName;
    QString title;

    bool operator==(const PendingPermissionInfo &) const = default;

    static auto wireFields();
};

// The user's answer to a permission request.
enum class PermissionBehavior { allow, deny };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<PermissionBehavior>
{
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<PermissionBehavior> { PermissionBehavior::allow, "allow" },
        EnumEntry<PermissionBehavior> { PermissionBehavior::deny, "deny" } };
};

} // namespace halvery::wire

HALVERY_WIRE_EXTERN(halvery::PermissionRequest)
HALVERY_WIRE_EXTERN(halvery::PendingPermissionInfo)
