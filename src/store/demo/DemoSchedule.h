#pragma once

// The times a routine's schedule names, for the demo's routines: the sample
// times move with the rest of the fixtures to the demo's today, which puts
// them anywhere in the day; the demo sets them to what the schedule says.
// Schedules of the form "M H * * *" (every day) and "M H * * D" (one day of
// the week) are understood, in local time.

#include <QtCore/QString>

#include <optional>

namespace halvery::DemoSchedule {

struct Around
{
    double lastMs = 0; // the latest scheduled time at or before now
    double nextMs = 0; // the first scheduled time after now
};

// None for a schedule of another form.
[[nodiscard]] std::optional<Around> around(const QString &schedule, double nowMs);

} // namespace halvery::DemoSchedule
