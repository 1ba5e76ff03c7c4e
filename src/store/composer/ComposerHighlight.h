#pragma once

// Which words of a draft the composer colours: a slash command the session
// knows, or an "@" mention of a known agent, session or file. Pure functions
// over plain text; the editor's highlighter applies the result to each block.
//
// Offsets are UTF-16 positions of the scanned text. Words are split at
// whitespace (line breaks included). A word's trailing dead-key marks (a dead
// key waiting for its second key) and trailing punctuation are not part of
// it; the marks are reported apart so that nothing recolours them.

#include "wire/session/CommandInfo.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringView>

namespace halvery {

struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    [[nodiscard]] qsizetype end() const { return start + length; }
    bool operator==(const TextSpan &) const = default;
};

// The names a mention may resolve to, for one session.
struct MentionVocabulary
{
    // Agent names of the session's folder, lower-cased.
    QSet<QString> agentNames;
    // For every session that may be mentioned, the first four characters of
    // its id, lower-cased.
    QSet<QString> sessionPrefixes;
    // Paths known to exist in the folder, each without one trailing "/".
    QSet<QString> paths;

    bool operator==(const MentionVocabulary &) const = default;
    [[nodiscard]] static const MentionVocabulary &empty();
};

// A session's commands by lower-cased name: true when one of that name is
// not built in (coloured anywhere), false when all are (coloured only at the
// start of the draft).
class CommandVocabulary
{
public:
    CommandVocabulary() = default;
    explicit CommandVocabulary(const QList<CommandInfo> &commands);
    [[nodiscard]] bool isHighlighted(QStringView token, bool atStart) const;
    bool operator==(const CommandVocabulary &) const = default;

private:
    QHash<QString, bool> m_anywhere;
};

struct ComposerHighlightRanges
{
    // Ascending, not overlapping.
    QList<TextSpan> highlights;
    // Trailing dead-key marks of "/" and "@" words, left as they are.
    QList<TextSpan> markRanges;
    bool operator==(const ComposerHighlightRanges &) const = default;
};

// Scans `text`. `startsDraft`: the text begins the draft, so a command at its
// very first character counts as at the start (a text scanned by blocks
// passes false for every block but the first).
[[nodiscard]] ComposerHighlightRanges composerHighlightRanges(
    QStringView text, const CommandVocabulary &commands, const MentionVocabulary &mentions, bool startsDraft = true);
[[nodiscard]] ComposerHighlightRanges composerHighlightRanges(
    const QString &text, const QList<CommandInfo> &commands, const MentionVocabulary &mentions);

// The word tests.
[[nodiscard]] bool isHighlightedCommand(QStringView token, bool atStart, const QList<CommandInfo> &commands);
[[nodiscard]] bool isKnownMention(QStringView token, const MentionVocabulary &mentions);
// The text after "session:": "<slug>-<4 hex>" or "<4 hex>", the slug of
// ASCII lower-case letters, digits and "-", the four digits (any case)
// beginning a candidate's id.
[[nodiscard]] bool isKnownSession(QStringView text, const QSet<QString> &prefixes);
// A path without one trailing "/".
[[nodiscard]] QString normalizedPath(QStringView path);

} // namespace halvery
