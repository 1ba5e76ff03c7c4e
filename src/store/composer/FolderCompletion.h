#pragma once

// Completion of the "--folder" value on the first line of a "/new-session"
// draft: the value at the caret, the recent folders that match it, and the
// completed draft. Pure functions. Positions and carets count characters
// (grapheme clusters); an absent caret, or one beyond the end, stands for the
// end of the draft.

#include "store/composer/DraftCharacters.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QList>

#include <optional>

namespace halvery {

struct FolderToken
{
    // What a completion replaces: the value, with its quotes when quoted (an
    // unclosed quote runs to the end of the line).
    CharacterRange range;
    // The value's text from its first character (after a quote) to the caret.
    QString query;

    bool operator==(const FolderToken &) const = default;
};

// The "--folder" value holding the caret, when the draft starts with
// "/new-session" followed by a blank and only "--name" and "--folder"
// options (each followed by a value) come before it on the first line. An
// empty value at the end of the line holds any caret after the blank that
// follows "--folder".
[[nodiscard]] std::optional<FolderToken> folderToken(const QString &draft, std::optional<qint64> caret);

// The folders to offer: none without a token; every folder for an empty
// query; for a query starting with "/" or "~" the folders whose path (in its
// "~" form for "~") starts with it, ignoring case; otherwise those whose name
// starts with the query, then those whose name or path contains it ignoring
// case and diacritics. At most 8 once something is typed; order kept.
[[nodiscard]] QList<FolderEntry> folderMatches(
    const QString &draft, std::optional<qint64> caret, const QList<FolderEntry> &folders);

// The folder's path and one space, the path in double quotes when it holds whitespace.
[[nodiscard]] QString folderInsertion(const FolderEntry &folder);

// The draft with the token (and one space after it) replaced by the
// insertion; without a token the insertion is appended.
[[nodiscard]] QString folderCompletionText(
    const FolderEntry &folder, const QString &draft, std::optional<qint64> caret);
// Where the caret goes after folderCompletionText: just after the insertion.
[[nodiscard]] qint64 folderCompletionCaret(
    const FolderEntry &folder, const QString &draft, std::optional<qint64> caret);

} // namespace halvery
