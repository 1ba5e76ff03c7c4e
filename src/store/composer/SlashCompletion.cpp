/*
 * Finds the slash word at the caret, ranks the commands against it and builds the completed draft
 * with its caret. Matching and both completion functions share one token finder, so they agree on
 * which word is meant. Text and caret are computed separately, so both need the same draft and
 * caret from before the completion.
 */
#include "store/composer/SlashCompletion.h"

#include <algorithm>
#include <vector>

namespace halvery {

namespace {

constexpr qsizetype kMaxTypedCommands = 8;

// Code point order over UTF-16: surrogates sort above U+E000..U+FFFF.
char16_t scalarOrderKey(char16_t u)
{
    // Swaps the two ranges: U+E000..U+FFFF moves down to D800..F7FF and surrogates move up to
    // F800..FFFF. U+FF5E gives F75E and the high surrogate D83D gives F83D, so the supplementary
    // character sorts later.
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    if (u >= 0xD800)
        return char16_t(u + 0x2000);
    return u;
}

bool scalarLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return scalarOrderKey(x[i].unicode()) < scalarOrderKey(y[i].unicode());
    }
    // With an equal common part the shorter name comes first, "review" before "review-all".
    return a.size() < b.size();
}

QString inserted(const CommandInfo &command)
{
    return QLatin1Char('/') + command.name + QLatin1Char(' ');
}

// Walks back from the caret to the word's start, then forward to its end. In "fix /review now"
// with the caret at 8, start is 4, end is 11 and the query is "rev".
std::optional<SlashToken> slashTokenIn(const DraftCharacters &chars, std::optional<qint64> caret)
{
    const qsizetype at = chars.caret(caret);
    qsizetype start = at;
    while (start > 0 && !chars.isWhitespace(start - 1))
        --start;
    // After trailing whitespace, or in an empty draft, start equals the count and there is no
    // character to test.
    if (start == chars.count() || !chars.is(start, u'/'))
        return std::nullopt;
    const qsizetype end = chars.wordEnd(at);
    // A caret right before the "/" also finds it as the word's start, but nothing has been entered
    // yet.
    if (at <= start)
        return std::nullopt;
    return SlashToken { { start, end }, chars.mid(start + 1, at) };
}

} // namespace

std::optional<SlashToken> slashToken(const QString &draft, std::optional<qint64> caret)
{
    return slashTokenIn(DraftCharacters(draft), caret);
}

QList<CommandInfo> slashMatches(const QString &draft, std::optional<qint64> caret, const QList<CommandInfo> &commands)
{
    const std::optional<SlashToken> token = slashToken(draft, caret);
    if (!token)
        return {};
    const QString query = token->query.toLower();
    // Sorted as pointers; copied once at the end.
    std::vector<const CommandInfo *> prefix;
    std::vector<const CommandInfo *> substring;
    prefix.reserve(query.isEmpty() ? commands.size() : 16);
    for (const CommandInfo &command : commands) {
        if (command.isHidden())
            continue;
        if (query.isEmpty()) {
            prefix.push_back(&command);
            continue;
        }
        const QString name = command.name.toLower();
        if (name.startsWith(query))
            prefix.push_back(&command);
        else if (name.contains(query))
            substring.push_back(&command);
    }
    const auto byName = [](const CommandInfo *a, const CommandInfo *b) { return scalarLess(a->name, b->name); };
    std::stable_sort(prefix.begin(), prefix.end(), byName);
    std::stable_sort(substring.begin(), substring.end(), byName);
    // Joined only after both sorts, so the cut below drops substring matches first: 6 prefix and 5
    // substring matches keep 2 of the latter.
    prefix.insert(prefix.end(), substring.cbegin(), substring.cend());
    if (!query.isEmpty() && qsizetype(prefix.size()) > kMaxTypedCommands)
        prefix.resize(kMaxTypedCommands);
    QList<CommandInfo> out;
    out.reserve(qsizetype(prefix.size()));
    for (const CommandInfo *command : prefix)
        out.append(*command);
    return out;
}

QString slashCompletionText(const CommandInfo &command, const QString &draft, std::optional<qint64> caret)
{
    const DraftCharacters chars(draft);
    const std::optional<SlashToken> token = slashTokenIn(chars, caret);
    if (!token)
        return draft + inserted(command);
    CharacterRange span = token->range;
    // The inserted text brings its own space, so "/rev now" becomes "/review now" with a single
    // one.
    if (chars.is(span.end, u' '))
        ++span.end;
    return chars.replacing(span, inserted(command));
}

qint64 slashCompletionCaret(const CommandInfo &command, const QString &draft, std::optional<qint64> caret)
{
    const DraftCharacters chars(draft);
    // Counted over the completed text: a name that starts with a combining
    // mark or a joiner makes one character with the "/" before it.
    if (const std::optional<SlashToken> token = slashTokenIn(chars, caret))
        return DraftCharacters::countOf(chars.mid(0, token->range.start) + inserted(command));
    return DraftCharacters::countOf(draft + inserted(command));
}

CommandNameParts splitCommandName(const QString &name)
{
    // Split once at the first colon; both pieces must be non-empty.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // In ":review" the colon is at 0, and in "review:" colon + 1 equals the size, so both fail
    // this test.
    if (colon > 0 && colon + 1 < name.size())
        return { name.left(colon), name.mid(colon + 1) };
    return { std::nullopt, name };
}

} // namespace halvery
