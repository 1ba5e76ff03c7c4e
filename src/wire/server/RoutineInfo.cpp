/*
 * Pairs each RoutineInfo member with its JSON key, where only the next run, last run, error and
 * script may be absent; lastRun nests a whole RoutineRun record.
 */
#include "wire/server/RoutineInfo.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::RoutineInfo::wireFields()
{
    using namespace wire;
    using T = RoutineInfo;
    return std::make_tuple(req("id", &T::id), req("name", &T::name), req("folder", &T::folder), req("path", &T::path),
        req("schedule", &T::schedule), req("scheduleText", &T::scheduleText), req("enabled", &T::enabled),
        opt("nextRunAt", &T::nextRunAt), opt("lastRun", &T::lastRun), opt("error", &T::error),
        opt("script", &T::script));
}

HALVERY_WIRE_CODEC(halvery::RoutineInfo)
