#pragma once

// One attributed text laid out at one width with QTextLayout: a layout per
// paragraph, lines placed with the paragraph's indents, tab stops and
// spacing. Measuring, drawing, hit testing and range rectangles all read it.
// Shaping (the glyphs of each paragraph) is done once; laying the stack out
// at another width only breaks the shaped paragraphs into lines again.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QTextLayout>

#include <memory>
#include <optional>

class QPainter;

namespace halvery {
class LineBreaker;
}

namespace halvery {

class TextLayoutStack
{
public:
    // Layout width used when a text is laid out without wrapping.
    static constexpr double kUnboundedWidth = 1'000'000.0;

    // `width` absent: no wrapping (a container 1,000,000 points wide). With `fromEnd`, the
    // paragraphs from the end are laid out until they fill that many points; the
    // paragraphs above them are left unshaped, with an estimated height, where their height
    // is whole points at any width (one line, whole spacings: a code block's lines), so the
    // paragraphs laid out sit as far from the end as in a whole layout.
    TextLayoutStack(AttributedTextPtr text, std::optional<double> width, std::optional<double> fromEnd = std::nullopt);
    ~TextLayoutStack();
    TextLayoutStack(const TextLayoutStack &) = delete;
    TextLayoutStack &operator=(const TextLayoutStack &) = delete;

    [[nodiscard]] const AttributedTextPtr &text() const { return m_text; }
    [[nodiscard]] double width() const { return m_width; }
    // Lays the shaped text out again at another width (absent: no wrapping).
    void setWidth(std::optional<double> width);

    // Whether paragraphs at the start were left without a layout (see the constructor): every
    // query then answers as if they were absent (no lines, no characters to hit or select);
    // a whole layout takes a new stack.
    [[nodiscard]] bool isPartial() const { return m_firstLaid > 0; }

    // maxX of every line and maxY including the last paragraph's spacing after.
    [[nodiscard]] QSizeF usageSize() const { return m_usage; }
    // The bottom of the last line, without the spacing below it.
    [[nodiscard]] double lastLineBottom() const;
    [[nodiscard]] double firstBaseline() const;
    [[nodiscard]] double lastBaseline() const;
    [[nodiscard]] int lineCount() const;
    // The width of the widest word: whitespace separates words, and so does a change of
    // attributes, each piece measured as laid out (0 for an empty text).
    [[nodiscard]] double widestWord() const;

    // Rectangles that a UTF-16 range covers, line by line (empty when the range is outside the text).
    [[nodiscard]] QList<QRectF> rangeRects(int start, int length) const;
    // The character whose line lies under the point, or none.
    [[nodiscard]] std::optional<int> characterIndex(QPointF point) const;
    // Whether the point lies on the glyph of that character, with half a point of slack.
    [[nodiscard]] bool glyphContains(QPointF point, int index) const;
    // The nearest caret position to a point (for selecting by dragging).
    [[nodiscard]] int cursorPosition(QPointF point) const;

    struct Highlight
    {
        int start = 0;
        int length = 0;
        QColor background;
        std::optional<QColor> foreground;
    };
    void draw(QPainter *painter, QPointF origin, const QList<Highlight> &highlights) const;

    // Where the lines break at any width and what the text then measures,
    // worked out from the layout at hand and checked against its lines;
    // none for texts whose lines take paths the breaker does not follow.
    [[nodiscard]] std::shared_ptr<const LineBreaker> lineBreaker() const;

    // Number of stacks built (texts shaped) so far in this process, and of
    // layouts at another width (for tests of the caches).
    [[nodiscard]] static quint64 buildCount();
    [[nodiscard]] static quint64 relineCount();

private:
    struct Paragraph;
    [[nodiscard]] const Paragraph *paragraphAtY(double y) const;
    // Whether every line of the unwrapped layout fits `width` with room to spare and
    // would be drawn where it is at that width.
    [[nodiscard]] bool unwrappedLinesFit(double width) const;
    void layOut(bool isRepeat);
    // Lays out the paragraphs from the end until `points` are filled (see the constructor).
    void layOutFromEnd(double points);
    // Breaks a paragraph into lines at the stack's width (again, keeping its shaped glyphs,
    // when `isRepeat`) and gives the height of its lines.
    double breakIntoLines(Paragraph &p, bool isRepeat);
    // Places every paragraph's lines from the top, the paragraphs before `firstLaid`
    // (without lines) taking `unlaidHeight` each, and sets the usage size.
    void placeLines(qsizetype firstLaid, double unlaidHeight);

    AttributedTextPtr m_text;
    double m_width = kUnboundedWidth;
    bool m_wraps = false;
    QList<std::shared_ptr<Paragraph>> m_paragraphs;
    QSizeF m_usage;
    // The paragraphs before this one have no layout (isPartial()).
    qsizetype m_firstLaid = 0;
};

} // namespace halvery
