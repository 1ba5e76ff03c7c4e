/*
 * Turns the input of a file-editing tool call into pairs of old and new text, and each pair into
 * foldable diff rows. The main path splits both texts into line views, finds the operations as
 * line indexes, decides which lines show, and only then copies those lines and marks their changed
 * words. The same longest-common-subsequence table serves lines and, within paired lines, word
 * tokens. Operations and views own no text, so the strings they point into must outlive them. The
 * functions here keep no shared state, so each call depends on its arguments alone.
 */
#include "ui/tools/EditDiff.h"

#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <deque>
#include <vector>

namespace halvery::EditDiff {

namespace {

// Both texts must be JSON strings, though they may be empty; a replace_all that is absent or not a
// boolean counts as false.
std::optional<Change> editChange(const QJsonObject &object)
{
    const QJsonValue oldValue = object.value(QLatin1String("old_string"));
    const QJsonValue newValue = object.value(QLatin1String("new_string"));
    if (!oldValue.isString() || !newValue.isString())
        return std::nullopt;
    const QJsonValue all = object.value(QLatin1String("replace_all"));
    return Change { oldValue.toString(), newValue.toString(), all.isBool() && all.toBool() };
}

// Longest-common-subsequence lengths of a[i...] and b[j...], filled from the back: the
// cell of (i, j) is at i * (m + 1) + j. `equal(i, j)` compares a[i] with b[j].
template <typename Equal> std::vector<qint32> lcsTable(qsizetype n, qsizetype m, Equal equal)
{
    const qsizetype width = m + 1;
    // The extra last row and column stay 0 and stand for an empty tail, so the loops can read the
    // row below and the cell to the right without bounds checks. For a = [1, 2] and b = [2] the
    // table has 3 * 2 cells: cell (1, 0) becomes 0 + 1 = 1, and cell (0, 0) takes max(1, 0) = 1.
    std::vector<qint32> table(size_t((n + 1) * width), 0);
    for (qsizetype i = n - 1; i >= 0; --i) {
        qint32 *row = table.data() + i * width;
        const qint32 *below = row + width;
        for (qsizetype j = m - 1; j >= 0; --j)
            row[j] = equal(i, j) ? below[j + 1] + 1 : std::max(below[j], row[j + 1]);
    }
    return table;
}

// The lines of a text as views into it; a final line break ends the last line.
QList<QStringView> lineViews(const QString &text)
{
    QList<QStringView> lines;
    if (text.isEmpty())
        return lines;
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype feed = all.indexOf(u'\n', start);
        if (feed < 0) {
            lines << all.mid(start);
            break;
        }
        // The test against start keeps an empty line from looking at the character before it.
        // "a\r\n\nb" gives "a", "" and "b"; a CR without a line feed after it stays in the line.
        const qsizetype end = feed > start && all.at(feed - 1) == u'\r' ? feed - 1 : feed;
        lines << all.mid(start, end - start);
        start = feed + 1;
    }
    return lines;
}

// One line of the diff: a context or removed line of the old side, or an added line of
// the new side, by its index there.
struct Operation
{
    // The index counts from the start of the whole side, not of the middle part, and context lines
    // use the old side's index.
    LineKind kind;
    qsizetype index;

    [[nodiscard]] Line line(const QList<QStringView> &oldLines, const QList<QStringView> &newLines) const
    {
        const QList<QStringView> &side = kind == LineKind::added ? newLines : oldLines;
        return Line { kind, side.at(index).toString(), std::nullopt };
    }
};

// Numbers for lines, equal for canonically equal lines.
class LineNumbers
{
public:
    // Numbers follow first sight, so lines x, y, x get 0, 1, 0, and the table can compare integers
    // instead of text. The hash keys are views: the caller's lines must live as long as this
    // object.
    int number(QStringView line)
    {
        if (ToolText::needsCanonicalForm(line)) {
            m_canonical.push_back(ToolText::canonical(line));
            line = m_canonical.back();
        }
        auto it = m_numbers.constFind(line);
        if (it == m_numbers.cend())
            it = m_numbers.insert(line, int(m_numbers.size()));
        return *it;
    }

private:
    QHash<QStringView, int> m_numbers;
    std::deque<QString> m_canonical; // keeps the viewed canonical forms in place
};

// Context lines within kContextLines of a change show.
std::vector<bool> visibleLines(const std::vector<Operation> &operations)
{
    const qsizetype count = qsizetype(operations.size());
    std::vector<bool> visible(operations.size(), false);
    for (qsizetype i = 0; i < count; ++i) {
        if (operations[size_t(i)].kind == LineKind::context)
            continue;
        // The range is clamped to the list: with 20 lines, a change at index 5 shows 2 to 8, and
        // one at index 1 shows 0 to 4.
        const qsizetype from = std::max<qsizetype>(0, i - kContextLines);
        const qsizetype to = std::min<qsizetype>(count - 1, i + kContextLines);
        for (qsizetype k = from; k <= to; ++k)
            visible[size_t(k)] = true;
    }
    return visible;
}

// Rows of lines folded by `visible`: the shown lines in order, and one fold for every run
// of hidden ones.
QList<Row> foldedRows(const std::vector<bool> &visible, QList<Line> shown)
{
    // `shown` must hold one line for each true entry, as it is indexed without a check. Flags
    // false, false, true, false with one line give a fold of 2, the line, and a fold of 1.
    QList<Row> rows;
    qsizetype next = 0;
    int hidden = 0;
    for (const bool isVisible : visible) {
        if (!isVisible) {
            ++hidden;
            continue;
        }
        if (hidden > 0)
            rows << Row { Row::Folded { std::exchange(hidden, 0) } };
        rows << Row { std::move(shown[next++]) };
    }
    if (hidden > 0)
        rows << Row { Row::Folded { hidden } };
    return rows;
}

// The line diff: common prefix and suffix as context, a longest-common-subsequence walk of
// the middle, removed lines before added ones in each block of changes. None when the
// middle exceeds kMaxCells.
std::optional<std::vector<Operation>> diffOperations(
    const QList<QStringView> &oldLines, const QList<QStringView> &newLines)
{
    const qsizetype p = oldLines.size();
    const qsizetype q = newLines.size();
    qsizetype prefix = 0;
    while (prefix < p && prefix < q && ToolText::canonicallyEqual(oldLines.at(prefix), newLines.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, or a repeated line would be counted twice. For old
    // lines a, a and new lines a, a, a the prefix takes 2, the suffix 0, and one added line is
    // left.
    while (suffix < p - prefix && suffix < q - prefix
        && ToolText::canonicallyEqual(oldLines.at(p - 1 - suffix), newLines.at(q - 1 - suffix)))
        ++suffix;
    const qsizetype n = p - prefix - suffix;
    const qsizetype m = q - prefix - suffix;
    // Tested before the table is allocated, in 64 bits so the product does not overflow first. A
    // middle of 1000 by 1000 lines still passes, 1001 by 1000 does not; when one side's middle is
    // empty the product is 0, so a pure insertion or removal passes at any length.
    if (qint64(n) * qint64(m) > kMaxCells)
        return std::nullopt;

    std::vector<Operation> out;
    // Each old line yields one operation, context or removed, and at most m lines are added, so
    // this is enough room.
    out.reserve(size_t(p + m));
    for (qsizetype k = 0; k < prefix; ++k)
        out.push_back(Operation { LineKind::context, k });

    LineNumbers numbers;
    std::vector<int> a(static_cast<size_t>(n));
    std::vector<int> b(static_cast<size_t>(m));
    for (qsizetype k = 0; k < n; ++k)
        a[size_t(k)] = numbers.number(oldLines.at(prefix + k));
    for (qsizetype k = 0; k < m; ++k)
        b[size_t(k)] = numbers.number(newLines.at(prefix + k));
    // The table may stay empty when one side has no middle, because the walk below reads it only
    // while both sides have lines left.
    const std::vector<qint32> table = n > 0 && m > 0
        ? lcsTable(n, m, [&](qsizetype i, qsizetype j) { return a[size_t(i)] == b[size_t(j)]; })
        : std::vector<qint32>();
    const auto lcs = [&](qsizetype i, qsizetype j) { return table[size_t(i * (m + 1) + j)]; };

    std::vector<Operation> removed;
    std::vector<Operation> added;
    // The walk may mix removed and added lines within a block; collecting them apart puts the
    // removed ones first, the order pairedWords() looks for.
    const auto flush = [&] {
        out.insert(out.end(), removed.cbegin(), removed.cend());
        out.insert(out.end(), added.cbegin(), added.cend());
        removed.clear();
        added.clear();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    // For old lines A, B and new lines B, A, both next cells hold 1, so the tie adds B, then A
    // matches as context, and the old B is removed last.
    while (i < n || j < m) {
        if (i < n && j < m && a[size_t(i)] == b[size_t(j)]) {
            flush();
            out.push_back(Operation { LineKind::context, prefix + i });
            ++i;
            ++j;
        } else if (i < n && j < m) {
            // On a tie the new line goes first, leaving the old one free for a later match.
            if (lcs(i, j + 1) >= lcs(i + 1, j))
                added.push_back(Operation { LineKind::added, prefix + j++ });
            else
                removed.push_back(Operation { LineKind::removed, prefix + i++ });
        } else if (i < n) {
            removed.push_back(Operation { LineKind::removed, prefix + i++ });
        } else {
            added.push_back(Operation { LineKind::added, prefix + j++ });
        }
    }
    // The last block has no match after it to write it out, and it must come before the suffix.
    flush();
    for (qsizetype k = p - suffix; k < p; ++k)
        out.push_back(Operation { LineKind::context, k });
    return out;
}

enum class TokenClass { word, space, other };

// Classes a whole user-perceived character by its first code point, so a letter followed by
// combining accents is still a word character. The view must not be empty.
TokenClass classOf(QStringView character)
{
    const char32_t c = character.size() > 1 && character.at(0).isHighSurrogate()
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    if (c == u'_' || QChar::isLetter(c) || QChar::isNumber(c))
        return TokenClass::word;
    if (QChar::isSpace(c))
        return TokenClass::space;
    return TokenClass::other;
}

// Joining neighbours with the same flag is what makes the segments alternate, and since no token
// is dropped, their texts add up to the line.
QList<Segment> merged(const QStringList &tokens, const std::vector<bool> &changed)
{
    QList<Segment> segments;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (!segments.isEmpty() && segments.last().isChanged == changed[size_t(k)])
            segments.last().text += tokens.at(k);
        else
            segments.append(Segment { tokens.at(k), changed[size_t(k)] });
    }
    return segments;
}

} // namespace

std::optional<QList<Change>> changes(const ToolCall &call)
{
    if (call.inputCutAt)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(call.input.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (call.name == QLatin1String("Write")) {
        const QJsonValue content = object.value(QLatin1String("content"));
        if (!content.isString())
            return std::nullopt;
        // An empty old text has no lines, so each line of the content comes out as added.
        return QList<Change> { Change { QString(), content.toString(), false } };
    }
    if (call.name == QLatin1String("Edit")) {
        if (std::optional<Change> change = editChange(object))
            return QList<Change> { std::move(*change) };
        return std::nullopt;
    }
    if (call.name == QLatin1String("MultiEdit")) {
        const QJsonValue edits = object.value(QLatin1String("edits"));
        if (!edits.isArray() || edits.toArray().isEmpty())
            return std::nullopt;
        QList<Change> out;
        for (const QJsonValue &edit : edits.toArray()) {
            std::optional<Change> change = edit.isObject() ? editChange(edit.toObject()) : std::nullopt;
            if (!change)
                return std::nullopt;
            out.append(std::move(*change));
        }
        return out;
    }
    return std::nullopt;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    for (QStringView line : lineViews(text))
        lines << line.toString();
    return lines;
}

std::optional<QList<Line>> lineOperations(const QStringList &oldLines, const QStringList &newLines)
{
    const QList<QStringView> a(oldLines.cbegin(), oldLines.cend());
    const QList<QStringView> b(newLines.cbegin(), newLines.cend());
    const std::optional<std::vector<Operation>> operations = diffOperations(a, b);
    if (!operations)
        return std::nullopt;
    QList<Line> out;
    out.reserve(qsizetype(operations->size()));
    for (const Operation &operation : *operations)
        out << operation.line(a, b);
    return out;
}

QList<Line> pairedWords(QList<Line> lines)
{
    qsizetype i = 0;
    while (i < lines.size()) {
        if (lines.at(i).kind != LineKind::removed) {
            ++i;
            continue;
        }
        const qsizetype removedStart = i;
        while (i < lines.size() && lines.at(i).kind == LineKind::removed)
            ++i;
        const qsizetype addedStart = i;
        while (i < lines.size() && lines.at(i).kind == LineKind::added)
            ++i;
        const qsizetype count = addedStart - removedStart;
        // Only runs of equal length pair, first with first: 2 removed and 2 added lines make two
        // pairs, 2 and 3 make none. The index is already past both runs, so the loop still moves
        // on.
        if (i - addedStart != count)
            continue;
        for (qsizetype k = 0; k < count; ++k) {
            Line &oldLine = lines[removedStart + k];
            Line &newLine = lines[addedStart + k];
            // The limit also bounds the token table: at 500 characters a side there are at most
            // 501 * 501 = 251,001 cells.
            if (ToolText::characterCount(oldLine.text) > kMaxWordLineLength
                || ToolText::characterCount(newLine.text) > kMaxWordLineLength)
                continue;
            if (std::optional<WordSegments> words = wordSegments(oldLine.text, newLine.text)) {
                oldLine.segments = std::move(words->oldSegments);
                newLine.segments = std::move(words->newSegments);
            }
        }
    }
    return lines;
}

std::optional<WordSegments> wordSegments(const QString &oldText, const QString &newText)
{
    const QStringList x = tokens(oldText);
    const QStringList y = tokens(newText);
    const qsizetype n = x.size();
    const qsizetype m = y.size();
    if (n == 0)
        return std::nullopt;
    QStringList cx;
    QStringList cy;
    cx.reserve(n);
    cy.reserve(m);
    // The canonical forms serve comparison only; the segments are built from the original tokens,
    // so the text stays as sent.
    for (const QString &token : x)
        cx << (ToolText::needsCanonicalForm(token) ? ToolText::canonical(token) : token);
    for (const QString &token : y)
        cy << (ToolText::needsCanonicalForm(token) ? ToolText::canonical(token) : token);
    const std::vector<qint32> table = lcsTable(n, m, [&](qsizetype i, qsizetype j) { return cx.at(i) == cy.at(j); });
    const auto lcs = [&](qsizetype i, qsizetype j) { return table[size_t(i * (m + 1) + j)]; };

    std::vector<bool> oldChanged(size_t(n), true);
    std::vector<bool> newChanged(size_t(m), true);
    bool shared = false;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (cx.at(i) == cy.at(j)) {
            oldChanged[size_t(i++)] = false;
            newChanged[size_t(j++)] = false;
            shared = true;
        } else if (lcs(i + 1, j) < lcs(i, j + 1)) {
            ++j;
        } else {
            ++i; // on a tie the old token is passed over first
        }
    }
    // White space counts as a shared token: "foo bar" and "baz qux" have the space in common and
    // get segments, while "foo" and "bar" get none. An empty new text also ends here, as the walk
    // never starts.
    if (!shared)
        return std::nullopt;
    return WordSegments { merged(x, oldChanged), merged(y, newChanged) };
}

QStringList tokens(const QString &text)
{
    QStringList out;
    const QList<int> bounds = ToolText::characterBounds(text);
    std::optional<TokenClass> current;
    qsizetype tokenStart = 0;
    for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
        const int start = bounds.at(k);
        const TokenClass kind = classOf(QStringView(text).mid(start, bounds.at(k + 1) - start));
        // Characters of class other break even from one another, so "a_1 +=b" gives "a_1", " ",
        // "+", "=" and "b".
        if (current && (kind != *current || kind == TokenClass::other)) {
            out << text.mid(tokenStart, start - tokenStart);
            tokenStart = start;
        }
        current = kind;
    }
    // The loop writes a token only when the next one starts, so the last is written here; an empty
    // text leaves `current` unset and gives no tokens.
    if (current)
        out << text.mid(tokenStart);
    return out;
}

QList<Row> folded(const QList<Line> &lines)
{
    std::vector<Operation> kinds;
    kinds.reserve(size_t(lines.size()));
    // Only the kind matters to visibleLines(), so the index is a filler and line() must not be
    // called on these operations.
    for (const Line &line : lines)
        kinds.push_back(Operation { line.kind, 0 });
    const std::vector<bool> visible = visibleLines(kinds);
    QList<Line> shown;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (visible[size_t(i)])
            shown << lines.at(i);
    }
    return foldedRows(visible, std::move(shown));
}

std::optional<Result> result(const QString &oldText, const QString &newText)
{
    const QList<QStringView> a = lineViews(oldText);
    const QList<QStringView> b = lineViews(newText);
    const std::optional<std::vector<Operation>> operations = diffOperations(a, b);
    if (!operations)
        return std::nullopt;
    // Fold first and make lines only of what shows: a small edit in a long file costs
    // its changes and their context, not a line object per line of the file. Changed
    // lines all show, so the runs that pair words stay whole.
    const std::vector<bool> visible = visibleLines(*operations);
    Result out;
    QList<Line> shown;
    for (size_t k = 0; k < operations->size(); ++k) {
        const Operation &operation = (*operations)[k];
        out.added += operation.kind == LineKind::added;
        out.removed += operation.kind == LineKind::removed;
        if (visible[k])
            shown << operation.line(a, b);
    }
    // Leaving out hidden lines cannot join two blocks of changes, since context lines next to each
    // block still show. Pairing keeps the number and order of the lines, which foldedRows() needs
    // to match them with `visible`.
    out.rows = foldedRows(visible, pairedWords(std::move(shown)));
    return out;
}

} // namespace halvery::EditDiff
