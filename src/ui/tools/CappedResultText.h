#pragma once

// A long tool result painted as one text, or, over 40 lines, as 40-line chunks stacked
// without a gap. A chunk is laid out only once it is painted (it comes on screen) or a
// line of it may wrap; the others take their height from the font's line height, so a
// fully shown 10,000-line result costs a few chunks per frame, not the whole text, and an
// opened run of many calls is measured without shaping their results.

#include "ui/chat/list/ChatTextElement.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <vector>

class QPainter;

namespace halvery {

class CappedResultText
{
public:
    static constexpr int kLinesPerChunk = 40;

    // `text` carries its font (one font for the whole text) and colours; `lineCount` above
    // 40 cuts it into chunks, anything else keeps it as a single text.
    void setText(const AttributedText &text, qint64 lineCount);

    double layOut(double width);
    [[nodiscard]] double height() const { return m_height; }
    void moveTo(QPointF origin);

    // Paints the chunks inside the painter's clip; `selection` is (text index, start, length).
    void paint(
        QPainter &painter, const MarkdownColors &colors, int selectedText = -1, int start = 0, int length = 0) const;

    [[nodiscard]] QList<const ChatTextElement *> texts() const;
    [[nodiscard]] int chunkCount() const { return int(m_chunks.size()); }
    // The lines of each chunk (for tests).
    [[nodiscard]] QList<int> chunkLines() const;
    // How many chunks are laid out now (for tests and benchmarks).
    [[nodiscard]] int laidOutChunks() const;

private:
    struct Chunk
    {
        mutable ChatTextElement text;
        int lines = 1;
        bool mayWrap = true; // laid out at layOut(); the others wait for paint()
        qsizetype longestLine = 0; // in characters
        double widestAdvance = 0; // of its characters, where none is wide
        double top = 0; // from the text's origin
        double height = 0;
    };

    std::vector<Chunk> m_chunks;
    QFont m_font;
    QPointF m_origin;
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery
