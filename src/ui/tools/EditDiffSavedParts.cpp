// The diff parts the server saved for a changed file: one list of prefixed lines per
// part, shown per part or, for several parts, as one cumulative diff in which each later
// part is laid over the file as the earlier parts left it.

#include "ui/tools/EditDiff.h"

#include "ui/tools/ToolText.h"

#include <QtCore/QSet>

namespace halvery::EditDiff {

namespace {

const QString kGap = QStringLiteral("\u2026");
const QString kShortenedGap = QStringLiteral("\u2026 ");
const QString kFoldMark = QStringLiteral("\u22EF");

bool isGapLine(const QString &line)
{
    return line == kGap || line.startsWith(kShortenedGap);
}

SavedItem savedItem(const QString &line)
{
    // The gap test comes before the prefix switch, whose default would turn a gap line into a
    // context line. The text behind a shortened gap is dropped here.
    if (isGapLine(line))
        return SavedItem { SavedItem::Gap {} };
    if (line.isEmpty())
        return SavedItem { Line { LineKind::context, QString(), std::nullopt } };
    switch (line.at(0).unicode()) {
    case u'+':
        return SavedItem { Line { LineKind::added, line.mid(1), std::nullopt } };
    case u'-':
        return SavedItem { Line { LineKind::removed, line.mid(1), std::nullopt } };
    case u' ':
        return SavedItem { Line { LineKind::context, line.mid(1), std::nullopt } };
    default:
        return SavedItem { Line { LineKind::context, line, std::nullopt } };
    }
}

const Line *lineOf(const SavedItem &item)
{
    return std::get_if<Line>(&item.value);
}

// Lays one hunk (a later edit) over the merged items (the file so far). The hunk's old
// side (its context and removed lines) must match exactly one run of consecutive new-side
// lines (context and added) within one stretch between gaps.
bool apply(const QList<Line> &hunk, QList<SavedItem> &merged)
{
    QList<qsizetype> oldSide;
    for (qsizetype k = 0; k < hunk.size(); ++k) {
        if (hunk.at(k).kind != LineKind::added)
            oldSide << k;
    }
    // A hunk of added lines alone has nothing to say where it belongs.
    if (oldSide.isEmpty())
        return false;

    // Each stretch lists indexes into merged. Context a, removed b, added c, a gap and context d
    // give {0, 2} and {4}: the removed line is skipped, and no match can run across the gap.
    QList<QList<qsizetype>> stretches { {} };
    for (qsizetype k = 0; k < merged.size(); ++k) {
        const Line *line = lineOf(merged.at(k));
        if (!line)
            stretches.emplaceBack();
        else if (line->kind != LineKind::removed)
            stretches.last() << k;
    }
    QList<qsizetype> match;
    int matches = 0;
    for (const QList<qsizetype> &positions : std::as_const(stretches)) {
        // Counts every fitting position instead of stopping at the first, so an ambiguous place is
        // noticed. An old side of a, a fits twice in a, a, a, and the hunk is refused.
        for (qsizetype start = 0; start + oldSide.size() <= positions.size(); ++start) {
            bool equal = true;
            for (qsizetype k = 0; k < oldSide.size() && equal; ++k) {
                equal = ToolText::canonicallyEqual(
                    lineOf(merged.at(positions.at(start + k)))->text, hunk.at(oldSide.at(k)).text);
            }
            if (equal && ++matches == 1)
                match = positions.mid(start, oldSide.size());
        }
    }
    if (matches != 1)
        return false;

    const QSet<qsizetype> matched(match.cbegin(), match.cend());
    QList<SavedItem> stretch;
    qsizetype cursor = 0;
    // Walks merged and hunk side by side. With context a, removed b, added c in merged and a hunk
    // of context a, removed c, added d, a stays, b is kept as an unmatched line, c vanishes, and d
    // is appended after the loop: a, -b, +d.
    for (qsizetype k = match.first(); k <= match.last(); ++k) {
        const SavedItem &item = merged.at(k);
        if (!matched.contains(k)) {
            stretch << item; // a removed line between matched lines
            continue;
        }
        while (hunk.at(cursor).kind == LineKind::added)
            stretch << SavedItem { hunk.at(cursor++) };
        // A line the hunk leaves alone keeps its merged kind, so one added by an earlier part
        // still shows as added.
        const Line &answer = hunk.at(cursor++);
        const Line &line = *lineOf(item);
        if (answer.kind == LineKind::context)
            stretch << item;
        else if (line.kind == LineKind::context)
            stretch << SavedItem { Line { LineKind::removed, line.text, std::nullopt } };
        // else: a line added earlier and removed now vanishes
    }
    while (cursor < hunk.size())
        stretch << SavedItem { hunk.at(cursor++) };
    merged.remove(match.first(), match.last() - match.first() + 1);
    for (qsizetype k = 0; k < stretch.size(); ++k)
        merged.insert(match.first() + k, stretch.at(k));
    return true;
}

} // namespace

QList<SavedItem> savedItems(const QStringList &part)
{
    QList<SavedItem> items;
    items.reserve(part.size());
    for (const QString &line : part)
        items << savedItem(line);
    return items;
}

QList<Result> resultsFromSavedParts(const QList<QStringList> &parts)
{
    QList<Result> out;
    out.reserve(parts.size());
    for (const QStringList &part : parts)
        out << resultFromItems(savedItems(part));
    return out;
}

// Lines between gaps are paired as one chunk, so changed words are not paired across a gap. Gaps
// at either end and repeated ones are dropped: gap, a, gap, gap, +b, gap becomes a, gap, b with
// one line added.
Result resultFromItems(const QList<SavedItem> &items)
{
    Result out;
    QList<Line> chunk;
    const auto flushChunk = [&] {
        for (Line &line : pairedWords(std::exchange(chunk, {}))) {
            out.added += line.kind == LineKind::added;
            out.removed += line.kind == LineKind::removed;
            out.rows << Row { std::move(line) };
        }
    };
    for (const SavedItem &item : items) {
        if (const Line *line = lineOf(item)) {
            chunk << *line;
            continue;
        }
        flushChunk();
        if (!out.rows.isEmpty() && !std::holds_alternative<Row::Gap>(out.rows.last().value))
            out.rows << Row { Row::Gap {} };
    }
    flushChunk();
    if (!out.rows.isEmpty() && std::holds_alternative<Row::Gap>(out.rows.last().value))
        out.rows.removeLast();
    return out;
}

std::optional<QList<SavedItem>> mergedItems(const QList<QStringList> &parts)
{
    if (parts.isEmpty())
        return std::nullopt;
    // A shortened gap has lost its text once it is an item, so the raw lines of every part are
    // searched before merging starts.
    for (const QStringList &part : parts) {
        for (const QString &line : part) {
            if (line.startsWith(kShortenedGap))
                return std::nullopt;
        }
    }
    QList<SavedItem> merged = savedItems(parts.first());
    for (qsizetype p = 1; p < parts.size(); ++p) {
        // Gaps cut a part into hunks. A gap at an edge or next to another leaves an empty hunk,
        // which is skipped below because apply() would refuse it.
        QList<QList<Line>> hunks { {} };
        for (const SavedItem &item : savedItems(parts.at(p))) {
            if (const Line *line = lineOf(item))
                hunks.last() << *line;
            else
                hunks.emplaceBack();
        }
        // Hunks go in one after the other, each matched against what the previous ones produced.
        // One refusal gives up the whole merge, and the partly changed local list is dropped.
        for (const QList<Line> &hunk : std::as_const(hunks)) {
            if (!hunk.isEmpty() && !apply(hunk, merged))
                return std::nullopt;
        }
    }
    return merged;
}

QString newSideText(const QList<Result> &results)
{
    QStringList texts;
    texts.reserve(results.size());
    for (const Result &result : results) {
        QStringList lines;
        for (const Row &row : result.rows) {
            if (const Line *line = std::get_if<Line>(&row.value)) {
                if (line->kind != LineKind::removed)
                    lines << line->text;
            } else {
                // Gaps and folds alike become the mark with an empty line on each side, matching
                // the separator between results.
                lines << QString() << kFoldMark << QString();
            }
        }
        texts << lines.join(u'\n');
    }
    return texts.join(QStringLiteral("\n\n") + kFoldMark + QStringLiteral("\n\n"));
}

} // namespace halvery::EditDiff
