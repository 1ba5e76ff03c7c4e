#pragma once

// The vocabulary every launch picker shares (the new-session sheet, a
// folder's options, the server's launch defaults): the model aliases and
// the family of a model id, the permission modes offered and their labels,
// and the name a model id is shown under ("Opus 4.5").

#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery::LaunchChoices {

// "opus", "sonnet", "haiku", "fable", in this order: the one alias list of
// the app (the composer's model menu and the session header read it too).
[[nodiscard]] const QStringList &knownModels();
// The id lower-cased and cut at every code point that is neither a letter
// nor a number, empty pieces dropped: "opus-4-5[1m]" -> opus, 4, 5, 1m.
[[nodiscard]] QStringList modelParts(const QString &modelID);
// The family of a model id: the id itself when it is an alias (case
// included); else the first alias, in alias order, among the id's parts;
// else the id unchanged.
[[nodiscard]] QString pickerModel(const QString &modelID);

// Every mode but unknown, in declaration order.
[[nodiscard]] const QList<PermissionMode> &permissionModes();
// "Default", "Accept edits", "Bypass permissions", "Plan", "Don't ask",
// "Auto", "Unknown".
[[nodiscard]] QString permissionLabel(PermissionMode mode);
// The label of the picker row that stands for no choice: "Default", or
// "Default (<name>)" of the mode that then applies, the default mode named
// "Ask before edits".
[[nodiscard]] QString defaultPermissionLabel(std::optional<PermissionMode> applies);

// The version after the family part: up to two consecutive parts of at
// most two digits each, joined by "." ("x-opus-4-5-20250101" -> "4.5").
[[nodiscard]] std::optional<QString> version(const QString &modelID, const QString &family);
// "Opus 4.5": the capitalised family and the id's version, else the version
// of the first session model of that family that has one. An id of no
// known family comes back unchanged.
[[nodiscard]] QString modelDisplayName(const QString &modelID, const QStringList &sessionModels);
// An alias capitalised ("Opus"); any other text unchanged.
[[nodiscard]] QString modelText(const QString &model);

} // namespace halvery::LaunchChoices
