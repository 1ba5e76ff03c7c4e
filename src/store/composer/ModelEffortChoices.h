#pragma once

// The values the options row offers for a session's model and reasoning
// effort, and their display names: the model aliases "opus", "sonnet",
// "haiku", "fable"; the effort levels low to max.

#include "net/text/MarkedText.h"
#include "store/session/SessionStateTypes.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::ModelEffortChoices {

// "opus", "sonnet", "haiku", "fable", in this order.
[[nodiscard]] const QStringList &modelAliases();
// low, medium, high, xhigh, max (never unknown).
[[nodiscard]] const QList<EffortLevel> &effortChoices();

// The model picker's value of a model id: the id itself when it is an
// alias; else the first alias that equals one of the lower-cased id's
// pieces between characters that are neither letters nor digits; else the
// id unchanged.
[[nodiscard]] QString pickerModel(const QString &modelID);
// An alias capitalised ("Opus"); any other value (a server's model) as it
// is, its hidden characters as marks.
[[nodiscard]] MarkedText modelTitle(const QString &value);
// The raw value: "low", …, "max"; none for unknown.
[[nodiscard]] std::optional<QString> effortText(std::optional<EffortLevel> effort);
// The raw value capitalised: "Low", …, "Xhigh", "Max"; "Unknown".
[[nodiscard]] QString effortTitle(EffortLevel effort);

// The model list of a session: the aliases, preceded by the current picker
// value when that is not one of them.
[[nodiscard]] QStringList modelChoices(const QString &currentPickerValue);

// "Set effort to Xhigh?" or "Switch to Haiku?".
[[nodiscard]] MarkedText confirmationTitle(const ModelEffortChange &change);

// The permission modes a session is offered: every mode in declaration
// order, with unknown only when it is the session's current mode.
[[nodiscard]] QList<PermissionMode> permissionModeChoices(const SessionInfo &session);
// "Default", "Accept edits", "Bypass permissions", "Plan", "Don't ask", "Auto", "Unknown".
[[nodiscard]] QString permissionModeTitle(PermissionMode mode);

} // namespace halvery::ModelEffortChoices
