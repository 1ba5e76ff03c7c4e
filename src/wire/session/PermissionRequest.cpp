/*
 * Maps the full permission request and its short form to JSON. Both share requestId, toolName and
 * title, so these keys must keep the same spelling in both lists; decisionReason is the only
 * optional one.
 */
#include "wire/session/PermissionRequest.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::PermissionRequest::wireFields()
{
    using namespace wire;
    using T = PermissionRequest;
    return std::make_tuple(req("id", &T::id), req("requestId", &T::requestId), req("toolName", &T::toolName),
        req("title", &T::title), req("input", &T::input), opt("decisionReason", &T::decisionReason), req("at", &T::at));
}

auto halvery::PendingPermissionInfo::wireFields()
{
    using namespace wire;
    using T = PendingPermissionInfo;
    return std::make_tuple(req("requestId", &T::requestId), req("toolName", &T::toolName), req("title", &T::title));
}

HALVERY_WIRE_CODEC(halvery::PermissionRequest)
HALVERY_WIRE_CODEC(halvery::PendingPermissionInfo)
