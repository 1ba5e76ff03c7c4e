#pragma once

#include "wire/server/RoutineRun.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// A routine: a session run that the server starts on a schedule or on
// request, defined in a file on the server's machine. Identified by `id`.
struct RoutineInfo
{
    QString id;
    QString name;
    QString folder; // the project folder the routine's sessions run in
    QString path; // the file that defines the routine
    QString schedule;
    QString scheduleText; // the schedule in words
    bool enabled = false;
    std::optional<double> nextRunAt; // ms since 1970; a past time means due now
    std::optional<RoutineRun> lastRun;
    std::optional<QString> error; // a routine with an error is not offered for running
    std::optional<QString> script; // the gate command run before a session starts

    bool operator==(const RoutineInfo &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::RoutineInfo)
