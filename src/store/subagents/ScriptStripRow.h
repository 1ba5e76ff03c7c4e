#pragma once

// One background script as the strip lists it.

#include "net/text/MarkedText.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// "ended": no longer running, and its outcome was never reported.
enum class ScriptState { running, done, failed, stopped, ended };

[[nodiscard]] QString rawValue(ScriptState state);
// None for any other text.
[[nodiscard]] std::optional<ScriptState> scriptState(const QString &raw);
[[nodiscard]] size_t qHash(ScriptState state, size_t seed = 0) noexcept;

struct ScriptStripRow
{
    QString taskId;
    MarkedText description;
    std::optional<QString> toolUseId; // the call that started it
    std::optional<double> startedAt; // ms since 1970
    ScriptState state = ScriptState::running;
    std::optional<qint64> exitCode;
    std::optional<double> endedAt;
    std::optional<QString> parentTaskId; // as the server reports it
    std::optional<QString> parentRowID; // the subagent row it is listed under; set only in the listed entries
    qint64 depth = 0; // 1 when listed under its subagent row
    std::optional<QString> command; // for scripts the Bash tool started
    bool hasOutput = false; // the server holds stored output (ended scripts of a live session)
    std::optional<MarkedText> summary; // Markdown, trimmed; none when blank

    bool operator==(const ScriptStripRow &) const = default;

    // "script:" + task id.
    [[nodiscard]] QString id() const { return QStringLiteral("script:") + taskId; }
};

} // namespace halvery
