#pragma once

// The command line of a Bash tool call, as its rows, the strip's script rows
// and copy texts show it.

#include <QtCore/QString>

namespace halvery::BashCommandLine {

// The non-empty string "command" of the call's JSON input; otherwise the
// item's summary without a leading "Bash: ". Input that is not a JSON object
// falls through to the summary.
[[nodiscard]] QString command(const QString &input, const QString &summary);

} // namespace halvery::BashCommandLine
