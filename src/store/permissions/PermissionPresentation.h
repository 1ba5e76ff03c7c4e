#pragma once

// What a permission request's card is made of, read from the tool name and
// the tool's input (JSON text): which of the three layouts fits, the path it
// touches, the search pattern, the Bash command and description, the plan
// of a plan approval, and the input's top-level members in written order.
// Pure functions; each parses the input again (requests are few and small).
//
// Tool names compare exactly. Some rules trim the name first, some do not:
// a " Bash " request gets Bash's title but is not read as Bash input.

#include "wire/session/PermissionRequest.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

enum class PermissionPresentation {
    compact, // reads, searches, edits inside the session's folder
    full, // everything else
    plan, // a plan to approve
};

namespace PermissionPresentations {

[[nodiscard]] PermissionPresentation of(const PermissionRequest &request, const std::optional<QString> &sessionFolder);

// The accessibility identifier of a card of that layout.
[[nodiscard]] QString identifier(PermissionPresentation presentation);

// "file_path", "notebook_path" or "path" (first non-blank text), trimmed.
[[nodiscard]] std::optional<QString> inputPath(const QString &input);
// inputPath, else the session folder for Glob, Grep and Bash (trimmed name).
[[nodiscard]] std::optional<QString> rawPath(
    const PermissionRequest &request, const std::optional<QString> &sessionFolder);
// The "pattern" of Glob and Grep (trimmed name), trimmed, when not blank.
[[nodiscard]] std::optional<QString> pattern(const QString &toolName, const QString &input);
// The "description" of a Bash call (untrimmed name), trimmed, when not blank.
[[nodiscard]] std::optional<QString> bashDescription(const QString &toolName, const QString &input);
// The Bash command (untrimmed name, not trimmed), else the whole input.
[[nodiscard]] QString displayInput(const QString &toolName, const QString &input);
// The "plan" text, unchanged, when it is not blank.
[[nodiscard]] std::optional<QString> planText(const QString &input);

// One top-level member of the input: its key and its value as shown.
struct InputMember
{
    QString key;
    QString value;
    bool operator==(const InputMember &) const = default;
};
// The input's members by their place in the text (none for Bash, for
// input that is not a JSON object and for an empty object). A key is placed
// at its first occurrence as a two-space indented top-level key, else at its
// first quoted occurrence, else last; ties keep the parsed order.
[[nodiscard]] std::optional<QList<InputMember>> inputMembers(const QString &toolName, const QString &input);
// One JSON value as shown: strings as they are, true and false, integers
// exactly, "null", a list of strings one per line, anything else as compact
// JSON with sorted keys.
[[nodiscard]] QString fieldValue(const QJsonValue &value);

} // namespace PermissionPresentations

} // namespace halvery
