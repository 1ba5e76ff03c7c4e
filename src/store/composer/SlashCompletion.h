#pragma once

// The slash word at the composer's caret: which of a session's commands match
// it, in which order, and what the draft and caret become when one is picked.
// Pure functions. Positions and carets count characters (grapheme clusters);
// an absent caret, or one beyond the end, stands for the end of the draft.

#include "store/composer/DraftCharacters.h"
#include "wire/session/CommandInfo.h"

#include <QtCore/QList>

#include <optional>

namespace halvery {

struct SlashToken
{
    // From the "/" to the first whitespace at or after the caret (or the end).
    CharacterRange range;
    // The text between the "/" and the caret (empty right after the "/").
    QString query;

    bool operator==(const SlashToken &) const = default;
};

// The word around the caret when it begins with "/" (after whitespace or at
// the start of the draft) and the caret stands after that "/"; none for a
// "/" inside a word ("a/b").
[[nodiscard]] std::optional<SlashToken> slashToken(const QString &draft, std::optional<qint64> caret);

// The commands matching the token's query, ignoring case: those whose name
// begins with it, then those containing it, each group sorted stably by the
// unchanged name (code point order, so "Review" precedes "compact"). Names
// beginning "__" and descriptions beginning "(removed)" never match. At most
// 8 once something is typed; a lone "/" lists every command.
[[nodiscard]] QList<CommandInfo> slashMatches(
    const QString &draft, std::optional<qint64> caret, const QList<CommandInfo> &commands);

// The draft with the slash word (and one following U+0020, so no space is
// doubled) replaced by "/<name> "; without a token the text is appended.
[[nodiscard]] QString slashCompletionText(
    const CommandInfo &command, const QString &draft, std::optional<qint64> caret);
// Where the caret goes after slashCompletionText: just after the space that
// follows the name.
[[nodiscard]] qint64 slashCompletionCaret(
    const CommandInfo &command, const QString &draft, std::optional<qint64> caret);

// A plug-in command's namespace and short name: "plugin:review" gives
// ("plugin", "review"), "a:b:c" gives ("a", "b:c"); "review", ":review" and
// "review:" have no namespace and keep the whole name.
struct CommandNameParts
{
    std::optional<QString> nameSpace;
    QString shortName;

    bool operator==(const CommandNameParts &) const = default;
};
[[nodiscard]] CommandNameParts splitCommandName(const QString &name);

} // namespace halvery
