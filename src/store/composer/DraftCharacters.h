#pragma once

// A draft seen as user-perceived characters (extended grapheme clusters), the
// unit of every caret and range the composer's completions use. Build one per
// call over the draft: it finds the boundaries once, then converts character
// positions to UTF-16 offsets and back without scanning again.
//
// Code units below U+0300 are characters of their own (CR LF excepted), so
// only the stretches around other code units go through the grapheme
// boundary finder, and only characters longer than one code unit are
// recorded: plain text costs one pass and no table.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace halvery {

// A half-open range of character positions [start, end).
struct CharacterRange
{
    qsizetype start = 0;
    qsizetype end = 0;

    [[nodiscard]] qsizetype length() const { return end - start; }
    [[nodiscard]] bool isEmpty() const { return end <= start; }
    bool operator==(const CharacterRange &) const = default;
};

class DraftCharacters
{
public:
    explicit DraftCharacters(const QString &text);

    [[nodiscard]] const QString &text() const { return m_text; }
    // The number of characters.
    [[nodiscard]] qsizetype count() const { return m_count; }
    // The UTF-16 offset where the character at `position` starts; count()
    // gives the text's length. Positions are clamped to [0, count()].
    [[nodiscard]] qsizetype utf16(qsizetype position) const;
    // The position of the character holding the UTF-16 offset `offset`.
    [[nodiscard]] qsizetype position(qsizetype utf16Offset) const;
    // A caret as the composer stores it: absent or beyond the end means the
    // end; a negative one counts as the start.
    [[nodiscard]] qsizetype caret(std::optional<qint64> caret) const;

    // The character at `position` (inside the text).
    [[nodiscard]] QStringView at(qsizetype position) const;
    [[nodiscard]] bool is(qsizetype position, QChar c) const;
    // The first Unicode scalar of the character at `position`.
    [[nodiscard]] char32_t firstScalar(qsizetype position) const;
    // A character whose first scalar has the Unicode White_Space property.
    [[nodiscard]] bool isWhitespace(qsizetype position) const;
    // A character whose first scalar is U+000A to U+000D, U+0085, U+2028 or U+2029.
    [[nodiscard]] bool isLineBreak(qsizetype position) const;
    // Whitespace that is not a line break.
    [[nodiscard]] bool isBlank(qsizetype position) const;
    // The text of the characters [from, to).
    [[nodiscard]] QString mid(qsizetype from, qsizetype to) const;
    [[nodiscard]] QString mid(CharacterRange range) const { return mid(range.start, range.end); }
    // The text with the characters of `range` replaced.
    [[nodiscard]] QString replacing(CharacterRange range, const QString &with) const;

    // The position of the first whitespace character at or after `from`, or count().
    [[nodiscard]] qsizetype wordEnd(qsizetype from) const;

    // Whether every code unit of `text` is a character of its own and no
    // line break other than a line feed occurs: character positions are then
    // UTF-16 offsets and lines end at U+000A. A fast scan, for long drafts.
    [[nodiscard]] static bool isPlain(QStringView text);

    // The number of characters of a text.
    [[nodiscard]] static qsizetype countOf(const QString &text);
    [[nodiscard]] static bool isWhitespaceScalar(char32_t scalar);
    [[nodiscard]] static bool isLineBreakScalar(char32_t scalar);

private:
    // A character of more than one code unit.
    struct Wide
    {
        qsizetype position = 0;
        qsizetype utf16 = 0;
        qsizetype units = 0;
    };

    QString m_text;
    qsizetype m_count = 0;
    // In text order.
    QList<Wide> m_wide;
};

} // namespace halvery
