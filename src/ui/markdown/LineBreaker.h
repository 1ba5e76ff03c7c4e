#pragma once

// Where the lines of a laid out text break at any width, and what the text
// then measures, without its glyphs: worked out once from a layout (see
// TextLayoutStack::lineBreaker), a few bytes a word. Per paragraph it keeps
// the advances of the words and of the spaces before them, the bearings
// that decide a word at the edge of a line, and the heights of the fonts
// the words are set in; a line is broken as QTextLayout breaks it (word by
// word, greedily, in 1/64 points). Paragraphs that never wrap keep their
// lines as they were laid out. A width at which a line would take a path
// the breaker does not follow (a word wider than the line, a bearing it
// does not know) gets no answer: the text is laid out there instead.

#include <QtCore/QSizeF>

#include <optional>
#include <vector>

class QTextLayout;

namespace halvery {

class TextLayoutStack;

class LineBreaker
{
public:
    // What the text's layout at a width measures: maxX of its lines, maxY
    // with the last paragraph's spacing after, and the bottom of its last line.
    struct Measures
    {
        QSizeF usage;
        double lastLineBottom = 0;
    };

    // The measures at a layout width in half points (-1: no wrapping); none
    // when the breaker cannot tell.
    [[nodiscard]] std::optional<Measures> measure(qint64 halfPoints) const;
    // Memory held, estimated.
    [[nodiscard]] qint64 bytes() const;

    // Bearings not known, and words without spaces before them.
    static constexpr qint16 kUnknown = -1;
    static constexpr quint8 kNone = 0xff;
    // A line ended by a word takes that word's own last bearing (the glyph
    // before it lies in another item, past the glyphs of the word's item).
    static constexpr qint16 kOwnBearing = -2;

private:
    friend class TextLayoutStack;

    struct Word
    {
        qint32 spaces = 0; // advance of the breakable spaces before it (1/64 points)
        qint32 advance = 0; // advance of the word itself
        qint32 start = 0; // the offset of its first character in the paragraph
        // The negative right bearing of its last glyph, and of the glyph
        // before it, as positive 1/64 points (kUnknown: not known).
        qint16 lastBearing = kUnknown;
        qint16 bearingBefore = kUnknown;
        quint8 wordHeight = 0; // the fonts of its characters (an index into m_heights)
        quint8 spaceHeight = kNone; // the fonts of its spaces
        quint8 lastFont = 0; // the font of its last character (an index into m_overhangs)
        bool tab = false; // a tab: taken at once, trailing the line when it does not fit
    };

    struct Height
    {
        qint32 ascent = 0; // 1/64 points
        qint32 descent = 0;
    };

    struct FixedLine
    {
        double height = 0;
        double right = 0; // the line's indent plus its natural width
    };

    struct Paragraph
    {
        double spacingBefore = 0;
        double spacingAfter = 0;
        double lineSpacing = 0;
        double firstLineHeadIndent = 0;
        double headIndent = 0;
        double tailIndent = 0;
        // Lines that are the same at every width (no wrapping, a fixed end,
        // no text): those laid out. Else the words, from firstWord on.
        std::vector<FixedLine> fixed;
        bool sameUnwrapped = true; // the fixed lines are those of no wrapping too
        qint32 firstWord = 0;
        qint32 words = 0;
        qint32 firstHeight = 0; // heights and overhangs of its fonts start here
        qint32 firstFont = 0;
    };

    // One line as the breaker lays it out.
    struct Line
    {
        qint32 start = 0; // offset in the paragraph
        qint32 natural = 0; // 1/64 points
        double height = 0;
    };

    // Reads a wrapping paragraph's words, the spaces before them and their
    // fonts from its layout at hand (its lines placed as TextLayoutStack
    // places them) into `out`; false when it holds what the breaker does not
    // follow.
    bool readWords(QTextLayout &layout, Paragraph &out);
    // Breaks a paragraph at a layout width in half points (-1: no wrapping),
    // line by line into `out`; false when it cannot tell.
    bool breakLines(const Paragraph &p, qint64 halfPoints, std::vector<Line> &out) const;

    std::vector<Paragraph> m_paragraphs;
    std::vector<Word> m_words;
    std::vector<Height> m_heights;
    // The most negative right bearing of each font, as positive 1/64 points
    // (kUnknown: not known).
    std::vector<qint32> m_overhangs;
};

} // namespace halvery
