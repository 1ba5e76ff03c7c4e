#pragma once

// Sample records for the store tests.

#include "net/generated/SessionInfo.h"

namespace halvery::test {

inline SessionInfo sampleInfo(const QString &id, double updatedAt = 1'700'000'000'000.0)
{
    SessionInfo info;
    info.id = id;
    info.sessionId = QStringLiteral("agent-") + id;
    info.cwd = QStringLiteral("/home/u/proj");
    info.title = QStringLiteral("Session ") + id;
    info.status = SessionStatus::idle;
    info.model = QStringLiteral("opus");
    info.permissionMode = PermissionMode::default_;
    info.createdAt = updatedAt - 5000;
    info.updatedAt = updatedAt;
    info.effort = EffortLevel::high;
    info.costUsd = 0.25;
    return info;
}

} // namespace halvery::test
