/*
 * Compares rendered segments by content and lays them out against one plain text. Each segment
 * yields a piece of text, and rendering joins the pieces with line breaks, gives each segment its
 * offset in the result, and counts links and code blocks. The equality operators build on
 * sameText, so separately built renderings with the same content compare equal.
 */
#include "ui/markdown/ChatMarkdownSegment.h"

namespace halvery {

bool sameText(const AttributedTextPtr &a, const AttributedTextPtr &b)
{
    // The pointer test spares a full comparison of shared texts and makes two nulls equal. A null
    // and an empty text still differ.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

static bool sameTexts(const QList<AttributedTextPtr> &a, const QList<AttributedTextPtr> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameText(a[i], b[i]))
            return false;
    return true;
}

bool ChatMarkdownCodeBlock::operator==(const ChatMarkdownCodeBlock &other) const
{
    return index == other.index && language == other.language && code == other.code
        && sameText(highlighted, other.highlighted) && written == other.written;
}

bool ChatMarkdownTable::operator==(const ChatMarkdownTable &other) const
{
    if (alignments != other.alignments || !sameTexts(header, other.header) || rows.size() != other.rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!sameTexts(rows[i], other.rows[i]))
            return false;
    return true;
}

static QString rowText(const QList<AttributedTextPtr> &cells)
{
    QStringList parts;
    parts.reserve(cells.size());
    // A null cell still takes its place, so columns stay aligned: a, null, c gives a, two tabs, c.
    for (const AttributedTextPtr &cell : cells)
        parts << (cell ? cell->text() : QString());
    return parts.join(u'\t');
}

QString ChatMarkdownTable::plainText() const
{
    // The header line is present even without rows, and no line break follows the last line.
    QStringList lines { rowText(header) };
    for (const QList<AttributedTextPtr> &row : rows)
        lines << rowText(row);
    return lines.join(u'\n');
}

QString ChatMarkdownSegment::piece() const
{
    if (const Text *t = text())
        return t->text ? t->text->text() : QString();
    if (const Code *c = code())
        return c->block.code;
    if (const Table *t = table())
        return t->table.plainText();
    // A rule has no text, but its empty piece still takes a line in the joined result.
    return {};
}

bool ChatMarkdownSegment::operator==(const ChatMarkdownSegment &other) const
{
    // Matching variant indexes make the unchecked dereferences of the other segment's pointers
    // below valid. Two rules at the same offset have nothing more to compare.
    if (utf16Offset != other.utf16Offset || value.index() != other.value.index())
        return false;
    if (const Text *t = text())
        return sameText(t->text, other.text()->text);
    if (const Code *c = code())
        return c->block == other.code()->block;
    if (const Table *t = table())
        return t->table == other.table()->table;
    return true;
}

namespace ChatMarkdownRenderer {

int links(const AttributedText &text)
{
    int count = 0;
    const QUrl *previous = nullptr;
    for (const AttributedText::Run &run : text.runs()) {
        const std::optional<QUrl> &link = run.attributes.link;
        const QUrl *valid = link && link->isValid() ? &*link : nullptr;
        // A link whose label mixes styles spans several runs, so neighbouring runs with an equal
        // address count once. A run without a valid link resets this: address, plain text, same
        // address counts two.
        if (valid && (!previous || *valid != *previous))
            ++count;
        previous = valid;
    }
    return count;
}

ChatMarkdownRendering rendering(const QList<ChatMarkdownSegment> &segments)
{
    ChatMarkdownRendering out;
    QStringList pieces;
    int offset = 0;
    for (const ChatMarkdownSegment &segment : segments) {
        ChatMarkdownSegment placed = segment;
        // Any offset the segment came with is replaced.
        placed.utf16Offset = offset;
        if (const auto *t = segment.text()) {
            if (t->text)
                out.linkCount += links(*t->text);
        } else if (segment.code()) {
            out.codeBlockCount += 1;
        } else if (const auto *table = segment.table()) {
            // Cells are counted separately, so the same address in two neighbouring cells counts
            // twice.
            for (const AttributedTextPtr &cell : table->table.header)
                out.linkCount += cell ? links(*cell) : 0;
            for (const auto &row : table->table.rows)
                for (const AttributedTextPtr &cell : row)
                    out.linkCount += cell ? links(*cell) : 0;
        }
        const QString piece = segment.piece();
        pieces << piece;
        // The extra one is the line break that join puts between pieces, so the two must change
        // together. Pieces abc, an empty rule and de get offsets 0, 4 and 5. Sizes are in UTF-16
        // units, as QString counts them.
        offset += int(piece.size()) + 1;
        out.segments << placed;
    }
    out.plainText = pieces.join(u'\n');
    return out;
}

} // namespace ChatMarkdownRenderer

} // namespace halvery
