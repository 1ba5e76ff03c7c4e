/*
 * Finds the spans of a draft to colour by walking it word by word, without keeping anything
 * between calls. composerHighlightRanges cuts a "/" or "@" word at whitespace, strips its tail,
 * then asks CommandVocabulary or isKnownMention whether what remains is known. A quoted mention
 * takes its own branch, since its path may contain blanks. Command, agent and session lookups
 * lower-case the typed text, so their sets must hold lower-cased keys; paths are compared with
 * their case as typed.
 */
#include "store/composer/ComposerHighlight.h"

namespace halvery {

namespace {

bool isDeadKeyMark(QChar c)
{
    switch (c.unicode()) {
    case 0x00B4: // acute accent
    case 0x0060: // grave accent
    case 0x005E: // circumflex accent
    case 0x007E: // tilde
    case 0x00A8: // diaeresis
    case 0x02C6: // modifier letter circumflex accent
    case 0x02DC: // small tilde
    case 0x0027: // apostrophe
    case 0x0022: // quotation mark
        return true;
    default:
        return false;
    }
}

// "/" and "-" are not in this set, so "@src/" keeps its slash and normalizedPath deals with it
// later.
bool isTrailingPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u')':
    case u']':
        return true;
    default:
        return false;
    }
}

// Whitespace by Unicode's White_Space property (line breaks included).
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    return c.isSpace();
}

qsizetype wordEnd(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    while (from < n && !isSpace(text[from]))
        ++from;
    return from;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isSlugCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
}

} // namespace

const MentionVocabulary &MentionVocabulary::empty()
{
    static const MentionVocabulary value;
    return value;
}

CommandVocabulary::CommandVocabulary(const QList<CommandInfo> &commands)
{
    m_anywhere.reserve(commands.size());
    for (const CommandInfo &command : commands) {
        // operator[] inserts false for a new name, so commands whose names differ just in case
        // share one entry and the OR gives the same result in either order. A command without a
        // builtin flag counts as not built in.
        bool &anywhere = m_anywhere[command.name.toLower()];
        anywhere = anywhere || !command.builtin.value_or(false);
    }
}

bool CommandVocabulary::isHighlighted(QStringView token, bool atStart) const
{
    if (token.size() < 2 || token[0] != u'/')
        return false;
    const auto it = m_anywhere.constFind(token.mid(1).toString().toLower());
    if (it == m_anywhere.cend())
        return false;
    return atStart || it.value();
}

bool isHighlightedCommand(QStringView token, bool atStart, const QList<CommandInfo> &commands)
{
    return CommandVocabulary(commands).isHighlighted(token, atStart);
}

QString normalizedPath(QStringView path)
{
    // One slash goes, no more: "src/" becomes "src", "src//" becomes "src/", and "/" becomes
    // empty.
    if (path.endsWith(u'/'))
        path.chop(1);
    return path.toString();
}

bool isKnownSession(QStringView text, const QSet<QString> &prefixes)
{
    // Splitting at the last dash lets the slug hold dashes itself: "fix-login-3fa9" gives
    // "fix-login" and "3fa9". The slug is checked for its form alone; the four digits decide the
    // match.
    const qsizetype dash = text.lastIndexOf(u'-');
    const QStringView last = dash < 0 ? text : text.mid(dash + 1);
    if (last.size() != 4 || !std::all_of(last.begin(), last.end(), isHexDigit))
        return false;
    if (dash >= 0) {
        const QStringView slug = text.first(dash);
        if (slug.isEmpty() || !std::all_of(slug.begin(), slug.end(), isSlugCharacter))
            return false;
    }
    return prefixes.contains(last.toString().toLower());
}

bool isKnownMention(QStringView token, const MentionVocabulary &mentions)
{
    if (token.isEmpty() || token[0] != u'@')
        return false;
    const QStringView rest = token.mid(1);
    static const QString agent = QStringLiteral("agent-");
    static const QString session = QStringLiteral("session:");
    // A word with the agent or session prefix is settled by that branch and is not tried as a path
    // afterwards.
    if (rest.startsWith(agent, Qt::CaseInsensitive))
        return mentions.agentNames.contains(rest.mid(agent.size()).toString().toLower());
    if (rest.startsWith(session, Qt::CaseInsensitive))
        return isKnownSession(rest.mid(session.size()), mentions.sessionPrefixes);
    if (rest.isEmpty())
        return false;
    return mentions.paths.contains(normalizedPath(rest));
}

ComposerHighlightRanges composerHighlightRanges(
    QStringView text, const CommandVocabulary &commands, const MentionVocabulary &mentions, bool startsDraft)
{
    ComposerHighlightRanges out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == u'@' && i + 1 < n && text[i + 1] == u'"') {
            // A quoted mention: up to the closing quote, across blanks and lines.
            const qsizetype close = text.indexOf(u'"', i + 2);
            // With no closing quote the mention ends at the next whitespace. For @"a b.txt" the
            // closing quote is at 9, so end is 10, the path is the 7 characters from 2, and the
            // span {0, 10} includes both quotes.
            const qsizetype end = close >= 0 ? close + 1 : wordEnd(text, i);
            const QStringView path = close >= 0 ? text.mid(i + 2, close - i - 2) : text.mid(i + 2, end - i - 2);
            if (!path.isEmpty() && mentions.paths.contains(normalizedPath(path)))
                out.highlights.append({ start, end - start });
            i = std::max(end, i + 1);
            continue;
        }
        const qsizetype end = wordEnd(text, i);
        i = end;
        if (c != u'/' && c != u'@')
            continue;
        qsizetype tokenEnd = end;
        // Marks are stripped before punctuation, and the leading "/" or "@" stays. "/help.`" first
        // loses the mark, reported as {6, 1}, then the full stop, so the word tested is "/help"
        // and its span {0, 5}.
        while (tokenEnd - 1 > start && isDeadKeyMark(text[tokenEnd - 1]))
            --tokenEnd;
        if (tokenEnd < end)
            out.markRanges.append({ tokenEnd, end - tokenEnd });
        while (tokenEnd - 1 > start && isTrailingPunctuation(text[tokenEnd - 1]))
            --tokenEnd;
        const QStringView token = text.mid(start, tokenEnd - start);
        const bool known
            = c == u'/' ? commands.isHighlighted(token, startsDraft && start == 0) : isKnownMention(token, mentions);
        if (known)
            out.highlights.append({ start, tokenEnd - start });
    }
    return out;
}

ComposerHighlightRanges composerHighlightRanges(
    const QString &text, const QList<CommandInfo> &commands, const MentionVocabulary &mentions)
{
    return composerHighlightRanges(QStringView(text), CommandVocabulary(commands), mentions, true);
}

} // namespace halvery
