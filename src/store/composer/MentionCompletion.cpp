/*
 * Finds the mention token in a draft, ranks the entries it may name, and writes the accepted one
 * back into the draft. Ranges and carets count the characters of DraftCharacters, while
 * hasWhitespace and sessionSlug walk UTF-16 units, so the two kinds of index must not be mixed.
 * Accepting an entry looks for the token afresh in the draft and caret it is given and takes none
 * from the caller. The functions share no state between calls.
 */
#include "store/composer/MentionCompletion.h"

#include "store/app/SessionRowTitle.h"
#include "store/composer/TextFold.h"

#include <QtCore/QSet>

#include <array>

namespace halvery {

namespace {

const QLatin1String kAgentPrefix("agent-");
const QLatin1String kSessionPrefix("session:");

bool hasWhitespace(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            if (QChar::isSpace(QChar::surrogateToUcs4(c, text.at(i + 1))))
                return true;
            ++i;
        } else if (c.isSpace()) {
            return true;
        }
    }
    return false;
}

// Lets a query typed in the inserted form still match: "agent-rev" is looked up among the agents
// as "rev", while the sessions are searched for the whole "agent-rev".
QString withoutPrefix(const QString &query, QLatin1String prefix)
{
    if (query.startsWith(prefix, Qt::CaseInsensitive))
        return query.mid(prefix.size());
    return query;
}

// In see @"my file" with the caret at 11, the quote is at 5 and the "@" at 4; the query is "my fi"
// and the range runs from 4 to 14, past the closing quote.
std::optional<MentionToken> quotedToken(const DraftCharacters &chars, qsizetype caret)
{
    qsizetype lineStart = caret;
    while (lineStart > 0 && !chars.isLineBreak(lineStart - 1))
        --lineStart;
    // Only the nearest quote to the left counts. Once the caret has passed the closing quote of
    // @"a b", the character before that quote is b, not "@", so there is no quoted token.
    qsizetype quote = caret - 1;
    while (quote >= lineStart && !chars.is(quote, u'"'))
        --quote;
    if (quote < lineStart)
        return std::nullopt;
    const qsizetype at = quote - 1;
    if (at < 0 || !chars.is(at, u'@') || (at > 0 && !chars.isWhitespace(at - 1)))
        return std::nullopt;
    qsizetype end = caret;
    while (end < chars.count() && !chars.isLineBreak(end) && !chars.is(end, u'"'))
        ++end;
    // Without a closing quote on the line, the range ends with the caret's word, so that accepting
    // an entry does not swallow the rest of the line.
    if (end < chars.count() && chars.is(end, u'"'))
        ++end;
    else
        end = chars.wordEnd(caret);
    return MentionToken { { at, end }, chars.mid(quote + 1, caret), true };
}

std::optional<MentionToken> mentionTokenIn(const DraftCharacters &chars, std::optional<qint64> caretArg)
{
    const qsizetype caret = chars.caret(caretArg);
    // The quoted form goes first because its query may hold spaces, at which the backward scan
    // below stops: in @"my fi it would see only "fi".
    if (std::optional<MentionToken> quoted = quotedToken(chars, caret))
        return quoted;
    if (caret == 0)
        return std::nullopt;
    qsizetype start = caret;
    while (start > 0 && !chars.isWhitespace(start - 1))
        --start;
    // Right after whitespace the word before the caret is empty, and an "@" that follows the caret
    // does not open a token.
    if (start == caret || !chars.is(start, u'@'))
        return std::nullopt;
    // Reached when the quoted form was refused, as in @"a"b with the caret at the end: such a word
    // is not read as a bare mention of "a"b either.
    if (caret - start >= 2 && chars.is(start + 1, u'"'))
        return std::nullopt;
    return MentionToken { { start, chars.wordEnd(caret) }, chars.mid(start + 1, caret), false };
}

CharacterRange replacedIn(const MentionToken &token, const QString &insertion, const DraftCharacters &chars)
{
    CharacterRange range = token.range;
    // In "@re go" the token covers 0 to 3; with "@readme " inserted the range grows to 4 and the
    // result is "@readme go". An insertion without a final space leaves the one in the draft
    // alone.
    if (insertion.endsWith(QLatin1Char(' ')) && chars.is(range.end, u' '))
        ++range.end;
    return range;
}

} // namespace

QString MentionToken::insertText(const ComposerSuggestion &entry)
{
    switch (entry.kind()) {
    case ComposerSuggestion::Kind::command:
        return QLatin1Char('/') + entry.command()->name + QLatin1Char(' ');
    case ComposerSuggestion::Kind::folder:
        return entry.folder()->path + QLatin1Char(' ');
    case ComposerSuggestion::Kind::file: {
        const FolderFile &file = *entry.file();
        if (hasWhitespace(file.path))
            return QStringLiteral("@\"") + file.path + QStringLiteral("\" ");
        // With no space after a directory, the caret stays at the end of the token, so the next
        // search finds it again with the directory's path as its query.
        return QLatin1Char('@') + file.path + (file.isDirectory ? QString() : QStringLiteral(" "));
    }
    case ComposerSuggestion::Kind::agent:
        return QStringLiteral("@agent-") + entry.agent()->name + QLatin1Char(' ');
    case ComposerSuggestion::Kind::session: {
        const SessionMention &session = *entry.session();
        const DraftCharacters id(session.id);
        return QStringLiteral("@session:") + sessionSlug(session.title) + QLatin1Char('-')
            + id.mid(0, kSessionIDPrefix).toLower() + QLatin1Char(' ');
    }
    }
    return {};
}

QString MentionToken::sessionSlug(const QString &title)
{
    const QString folded = TextFold::folded(title).toLower();
    QString slug;
    slug.reserve(std::min<qsizetype>(folded.size(), kMaxSlug + 1));
    bool pendingHyphen = false;
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            // A hyphen is written only once another kept character follows, so a run of other
            // characters gives one hyphen, and none at the start or end.
            if (pendingHyphen && !slug.isEmpty())
                slug.append(QLatin1Char('-'));
            pendingHyphen = false;
            slug.append(c);
            if (slug.size() > kMaxSlug)
                break;
        } else {
            pendingHyphen = true;
        }
    }
    // The cut can fall just behind a hyphen: 39 characters, a hyphen and one more letter make 41,
    // are cut to 40 and then lose the hyphen, leaving 39.
    slug.truncate(kMaxSlug);
    if (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("session") : slug;
}

std::optional<MentionToken> mentionToken(const QString &draft, std::optional<qint64> caret)
{
    return mentionTokenIn(DraftCharacters(draft), caret);
}

CharacterRange replacedRange(const MentionToken &token, const QString &insertion, const QString &draft)
{
    return replacedIn(token, insertion, DraftCharacters(draft));
}

MentionAcceptance acceptMention(const ComposerSuggestion &entry, const QString &draft, std::optional<qint64> caret)
{
    const QString insertion = MentionToken::insertText(entry);
    const DraftCharacters chars(draft);
    if (const std::optional<MentionToken> token = mentionTokenIn(chars, caret)) {
        const CharacterRange range = replacedIn(*token, insertion, chars);
        // The caret is counted in characters, not with size(), as the inserted path or name may
        // hold characters of several UTF-16 units.
        return { chars.replacing(range, insertion), range.start + DraftCharacters::countOf(insertion) };
    }
    const QString text = draft + insertion;
    return { text, DraftCharacters::countOf(text) };
}

namespace MentionMatching {

QList<AgentEntry> matchingAgents(const QList<AgentEntry> &agents, const QString &query)
{
    return ranked(agents, query, [](const AgentEntry &a) { return std::array<QString, 1> { a.name }; });
}

// The slug serves as a second name because a bare query cannot hold spaces: "tidy-the" finds the
// title "Tidy the parser" only through it.
QList<SessionMention> matchingSessions(const QList<SessionMention> &sessions, const QString &query)
{
    return ranked(sessions, query, [](const SessionMention &s) {
        return std::array<QString, 2> { s.title, MentionToken::sessionSlug(s.title) };
    });
}

QList<SessionMention> sessionMentions(
    const QList<SessionInfo> &sessions, const QList<PastSession> &past, const QString &folder, const QString &currentID)
{
    const SessionInfo *current = nullptr;
    QSet<QString> known;
    known.reserve(sessions.size() * 2);
    QList<SessionMention> live;
    QList<SessionMention> ended;
    for (const SessionInfo &session : sessions) {
        // Both ids are noted before the current session is skipped, so its own entry among the
        // past sessions is left out as well.
        known.insert(session.id);
        known.insert(session.sessionId);
        if (session.id == currentID) {
            if (!current)
                current = &session;
            continue;
        }
        // Named as the session list names it: an untitled session reads "New session".
        const bool isLive = session.status != SessionStatus::ended;
        (isLive ? live : ended)
            .append(SessionMention {
                session.id, SessionRowTitle::displayTitle(session), session.cwd, session.updatedAt / 1000.0, isLive });
    }
    live.append(ended);
    for (const PastSession &p : past) {
        if (known.contains(p.sessionId) || (current && p.sessionId == current->sessionId))
            continue;
        // A past session is dressed as a SessionInfo so that displayTitle names it by the same
        // rules as the store's sessions.
        SessionInfo named;
        named.title = p.title;
        named.cwd = folder;
        live.append(
            SessionMention { p.sessionId, SessionRowTitle::displayTitle(named), folder, p.updatedAt / 1000.0, false });
    }
    return live;
}

QList<ComposerSuggestion> suggestions(const MentionToken &token, const QList<FolderFile> &files,
    const QList<AgentEntry> &agents, const QList<SessionMention> &sessions)
{
    QList<ComposerSuggestion> fileEntries;
    // Files are not ranked here: the first five are taken as they come, so the caller must pass
    // them already matched and ordered.
    for (const FolderFile &file : files.mid(0, kPerGroup))
        fileEntries.append(file);
    QList<ComposerSuggestion> others;
    for (const AgentEntry &agent : matchingAgents(agents, withoutPrefix(token.query, kAgentPrefix)))
        others.append(agent);
    for (const SessionMention &session : matchingSessions(sessions, withoutPrefix(token.query, kSessionPrefix)))
        others.append(session);
    if (token.query.contains(QLatin1Char('/')) || token.query.contains(QLatin1Char('.'))) {
        fileEntries.append(others);
        return fileEntries;
    }
    others.append(fileEntries);
    return others;
}

} // namespace MentionMatching

} // namespace halvery
