/*
 * Parses the draft's first line into the folder value at the caret, ranks the known folders
 * against what is typed, and builds the completed draft with its new caret. One parser,
 * folderTokenIn, feeds all three, so the offers, the replaced range and the caret agree as long as
 * callers pass the same draft and caret. Nothing is kept between calls.
 */
#include "store/composer/FolderCompletion.h"

#include "store/composer/TextFold.h"
#include "store/newsession/FolderPathDisplay.h"

namespace halvery {

namespace {

constexpr qsizetype kMaxTypedFolders = 8;
const QLatin1String kCommand("/new-session");

// Walks option and value pairs from the left until a folder value holds the caret. For
// "/new-session --name x --folder ~/pr" with the caret at 33, the range is [31, 35) and the query
// "~/": the range covers the whole value, the query stops at the caret.
std::optional<FolderToken> folderTokenIn(const DraftCharacters &chars, std::optional<qint64> caretArg)
{
    const QString &text = chars.text();
    const qsizetype commandLength = kCommand.size();
    // The command's last letter must end a character ("/new-sessioń" is not it).
    if (!text.startsWith(kCommand) || chars.utf16(commandLength) != commandLength)
        return std::nullopt;
    const qsizetype caret = chars.caret(caretArg);
    qsizetype lineEnd = 0;
    while (lineEnd < chars.count() && !chars.isLineBreak(lineEnd))
        ++lineEnd;
    qsizetype pos = commandLength;
    if (pos >= lineEnd || !chars.isBlank(pos))
        return std::nullopt;
    const auto skipBlanks = [&](qsizetype p) {
        while (p < lineEnd && chars.isBlank(p))
            ++p;
        return p;
    };
    while (true) {
        pos = skipBlanks(pos);
        if (pos == lineEnd)
            return std::nullopt;
        qsizetype wordEnd = pos;
        while (wordEnd < lineEnd && !chars.isBlank(wordEnd))
            ++wordEnd;
        const QString word = chars.mid(pos, wordEnd);
        const bool isFolder = word == QLatin1String("--folder");
        // An option that ends the line has no blank after it, so no value has begun and nothing is
        // offered yet.
        if ((!isFolder && word != QLatin1String("--name")) || wordEnd == lineEnd)
            return std::nullopt;
        const qsizetype valueAt = skipBlanks(wordEnd);
        CharacterRange range { valueAt, valueAt };
        qsizetype valueStart = valueAt;
        qsizetype valueEnd = valueAt;
        const bool lineEnded = valueAt == lineEnd;
        if (!lineEnded && (chars.is(valueAt, u'"') || chars.is(valueAt, u'\''))) {
            const QChar quote = chars.at(valueAt).front();
            valueStart = valueAt + 1;
            valueEnd = valueStart;
            while (valueEnd < lineEnd && !chars.is(valueEnd, quote))
                ++valueEnd;
            // The closing quote belongs to the range but not to the value, so replacing the range
            // leaves no stray quote.
            range.end = valueEnd < lineEnd ? valueEnd + 1 : lineEnd;
        } else if (!lineEnded) {
            while (valueEnd < lineEnd && !chars.isBlank(valueEnd))
                ++valueEnd;
            range.end = valueEnd;
        }
        if (isFolder) {
            // For a quoted "ab" whose opening quote is at 10, carets 11 to 13 hold; one before the
            // opening quote or after the closing one does not.
            const bool holdsCaret
                = lineEnded ? (caret > wordEnd && caret <= lineEnd) : (caret >= valueStart && caret <= valueEnd);
            if (holdsCaret)
                return FolderToken { range, caret > valueStart ? chars.mid(valueStart, caret) : QString() };
        }
        // Each round consumes at least an option word, so the loop ends; text glued to a closing
        // quote is read as the next option and ends the search.
        pos = range.end;
    }
}

} // namespace

std::optional<FolderToken> folderToken(const QString &draft, std::optional<qint64> caret)
{
    return folderTokenIn(DraftCharacters(draft), caret);
}

QList<FolderEntry> folderMatches(const QString &draft, std::optional<qint64> caret, const QList<FolderEntry> &folders)
{
    const std::optional<FolderToken> token = folderToken(draft, caret);
    if (!token)
        return {};
    if (token->query.isEmpty())
        return folders;
    const QString query = token->query.toLower();
    QList<FolderEntry> out;
    // A typed path is matched by prefix only, and the loop stops at the eighth hit.
    if (query.startsWith(QLatin1Char('/')) || query.startsWith(QLatin1Char('~'))) {
        const bool tilde = query.startsWith(QLatin1Char('~'));
        for (const FolderEntry &folder : folders) {
            const QString path = tilde ? FolderPathDisplay::tilde(folder.path) : folder.path;
            if (path.toLower().startsWith(query)) {
                out.append(folder);
                if (out.size() == kMaxTypedFolders)
                    break;
            }
        }
        return out;
    }
    QList<FolderEntry> others;
    const QString foldedQuery = TextFold::folded(token->query);
    for (const FolderEntry &folder : folders) {
        if (folder.name.toLower().startsWith(query))
            out.append(folder);
        else if (TextFold::folded(folder.name).contains(foldedQuery)
            || TextFold::folded(folder.path).contains(foldedQuery))
            others.append(folder);
    }
    // The cap comes after the join, so name-prefix matches push out the weaker ones: 6 of the
    // first and 5 of the second give 6 and 2.
    out.append(others);
    return out.mid(0, kMaxTypedFolders);
}

QString folderInsertion(const FolderEntry &folder)
{
    bool hasWhitespace = false;
    for (const QChar c : folder.path)
        hasWhitespace = hasWhitespace || c.isSpace();
    if (hasWhitespace)
        return QLatin1Char('"') + folder.path + QStringLiteral("\" ");
    return folder.path + QLatin1Char(' ');
}

QString folderCompletionText(const FolderEntry &folder, const QString &draft, std::optional<qint64> caret)
{
    const DraftCharacters chars(draft);
    const std::optional<FolderToken> token = folderTokenIn(chars, caret);
    if (!token)
        return draft + folderInsertion(folder);
    CharacterRange range = token->range;
    // The insertion brings its own trailing space; keeping the old one would leave two.
    if (chars.is(range.end, u' '))
        ++range.end;
    return chars.replacing(range, folderInsertion(folder));
}

qint64 folderCompletionCaret(const FolderEntry &folder, const QString &draft, std::optional<qint64> caret)
{
    const DraftCharacters chars(draft);
    // Counted in characters, like the token's start, not in UTF-16 units. With a start of 31 and
    // the path "/a b", the quoted insertion has 7 characters and the caret lands at 38.
    const qsizetype insertion = DraftCharacters::countOf(folderInsertion(folder));
    if (const std::optional<FolderToken> token = folderTokenIn(chars, caret))
        return token->range.start + insertion;
    return chars.count() + insertion;
}

} // namespace halvery
