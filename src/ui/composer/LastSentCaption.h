#pragma once

// The texts of the last-sent line and when it redraws.

#include "store/composer/LastSentPreview.h"

#include <optional>

namespace halvery::LastSentCaption {

// The age of `atMs` at `nowMs` in words ("5 seconds ago", "3 minutes ago");
// under a minute the seconds are rounded down to 1, 5, 10, 15 or 30.
[[nodiscard]] QString relativeAge(double atMs, double nowMs);
// "Sending", "Queued", "<n> queued", "Last sent", "Last sent <age>" (joined)
// or "Last sent · <age>".
[[nodiscard]] QString label(const LastSentPreview &preview, double nowMs, bool joined);
// "m:ss", from an hour "h:mm:ss"; a negative span counts as 0.
[[nodiscard]] QString clock(double sinceMs, double nowMs);

struct Parts
{
    std::optional<QString> activity;
    QString tail;
    std::optional<QString> sendNow;
    bool isWorking = false;
    bool isQueued = false;
    // The line's text: activity and tail.
    [[nodiscard]] QString line() const { return activity.value_or(QString()) + tail; }
    // What a screen reader hears while the session works.
    [[nodiscard]] std::optional<QString> spoken() const;
};

// The caption. `working`: the session works and its turn is open; a
// compaction without its start time shows no clock.
[[nodiscard]] Parts parts(const LastSentPreview &preview, bool working, const WorkingActivity &activity, double nowMs,
    const std::optional<QString> &sendNowText);

// How long until the caption's look changes: while working, until the clock
// counted from `workingSince` passes its next whole second (the moment the
// chat's working line changes too), 1 s without a start time; 30 s for a
// prompt without a time, sending or queued; else until the age passes the
// next of 1, 5, 10, 15, 30 and 60 s, then each whole minute.
[[nodiscard]] qint64 redrawDelayMs(
    const LastSentPreview &preview, bool working, const std::optional<double> &workingSince, double nowMs);

} // namespace halvery::LastSentCaption
