#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// A one-line summary, written by a model, of a run of tool calls, a subagent
// or a script, with the number of calls in the run.
struct RunSummary
{
    QString text;
    qint64 callCount = 0;

    bool operator==(const RunSummary &) const = default;

    // The text trimmed at both ends, or nothing when it is blank: a blank
    // summary counts as no summary.
    [[nodiscard]] std::optional<QString> shownText() const
    {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::RunSummary)
