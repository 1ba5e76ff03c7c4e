#pragma once

// The "@" mention at the composer's caret: finding the token, ranking the
// agents and sessions it may name, the popup's entries and the text that
// replaces the token on acceptance. Pure functions. Positions and carets
// count characters (grapheme clusters); an absent caret, or one beyond the
// end, stands for the end of the draft.

#include "store/composer/ComposerSuggestion.h"
#include "store/composer/DraftCharacters.h"
#include "wire/server/FolderEntry.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct MentionToken
{
    // From the "@" to the token's end: the closing quote of a quoted token
    // (included), else the end of the word the caret stands in.
    CharacterRange range;
    // The text between the "@" (or the opening quote) and the caret.
    QString query;
    // "@" followed by a double quote: the mention may hold spaces.
    bool isQuoted = false;

    bool operator==(const MentionToken &) const = default;

    static constexpr qsizetype kSessionIDPrefix = 4;
    static constexpr qsizetype kMaxSlug = 40;

    // The text an accepted entry puts in place of the token:
    //   command  "/<name> "            folder  "<path> "
    //   file     "@<path> ", "@\"<path>\" " when the path holds whitespace,
    //            "@<path>" (no space) for a directory without whitespace
    //   agent    "@agent-<name> "
    //   session  "@session:<slug>-<first 4 of the id, lower case> "
    [[nodiscard]] static QString insertText(const ComposerSuggestion &entry);
    // A title folded (case, diacritics) to a-z, 0-9 and single hyphens
    // between them, at most 40 characters with no hyphen at the end;
    // "session" when nothing is left. "Tidy the Ünïcode parser!" gives
    // "tidy-the-unicode-parser".
    [[nodiscard]] static QString sessionSlug(const QString &title);
};

// The token at the caret: the quoted form ("@\"...", the quote on the caret's
// line, the "@" at the start of the text or after whitespace) first, else the
// bare form (a word beginning with "@" whose next character is not a quote).
[[nodiscard]] std::optional<MentionToken> mentionToken(const QString &draft, std::optional<qint64> caret);

// The range acceptance replaces: the token's range, plus one following space
// when the insertion ends with a space (so no space is doubled).
[[nodiscard]] CharacterRange replacedRange(const MentionToken &token, const QString &insertion, const QString &draft);

// What accepting an entry makes of the draft: the token at the caret replaced
// by the entry's insert text (or the text appended when there is no token),
// and the caret just after the inserted text.
struct MentionAcceptance
{
    QString text;
    qint64 caret = 0;
    bool operator==(const MentionAcceptance &) const = default;
};
[[nodiscard]] MentionAcceptance acceptMention(
    const ComposerSuggestion &entry, const QString &draft, std::optional<qint64> caret);

namespace MentionMatching {

inline constexpr qsizetype kPerGroup = 5;

// The first five candidates having a name that begins with the query, then
// those having one that contains it, ignoring case, each in the given order;
// an empty query keeps the first five. `names` gives a candidate's names.
template <class T, class Names>
[[nodiscard]] QList<T> ranked(const QList<T> &candidates, const QString &query, Names names)
{
    if (query.isEmpty())
        return candidates.mid(0, kPerGroup);
    const QString q = query.toLower();
    QList<T> prefix;
    QList<T> contains;
    for (const T &candidate : candidates) {
        bool isPrefix = false;
        bool isContained = false;
        for (const QString &name : names(candidate)) {
            const QString lower = name.toLower();
            if (lower.startsWith(q)) {
                isPrefix = true;
                break;
            }
            isContained = isContained || lower.contains(q);
        }
        if (isPrefix)
            prefix.append(candidate);
        else if (isContained)
            contains.append(candidate);
        if (prefix.size() >= kPerGroup)
            break;
    }
    prefix.append(contains);
    return prefix.mid(0, kPerGroup);
}

// Agents ranked by name.
[[nodiscard]] QList<AgentEntry> matchingAgents(const QList<AgentEntry> &agents, const QString &query);
// Sessions ranked by title and by the title's slug.
[[nodiscard]] QList<SessionMention> matchingSessions(const QList<SessionMention> &sessions, const QString &query);

// Every session of the store but the current one (any folder; those not
// ended first), then the folder's past sessions that are none of the store's
// sessions (by id or agent session id) nor the current one.
[[nodiscard]] QList<SessionMention> sessionMentions(const QList<SessionInfo> &sessions, const QList<PastSession> &past,
    const QString &folder, const QString &currentID);

// The popup's entries, at most 15: up to five files (in the given order),
// the agents ranked by the query less a leading "agent-", the sessions ranked
// by the query less a leading "session:" (both ignoring case). Files come
// first when the query holds "/" or "."; else agents, sessions, files.
[[nodiscard]] QList<ComposerSuggestion> suggestions(const MentionToken &token, const QList<FolderFile> &files,
    const QList<AgentEntry> &agents, const QList<SessionMention> &sessions);

} // namespace MentionMatching

} // namespace halvery
