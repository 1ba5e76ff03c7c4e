#pragma once

// A script's output as pieces of 40 lines with their terminal colours applied,
// for painting only the pieces in view. A new output text is taken in
// incrementally: appended output rebuilds only the last (incomplete) piece and
// what follows it, and output cut at its head by the store's cap drops the
// pieces before the cut (the first kept piece is made again from its kept
// part); anything else starts over. A colour left open at the end of a piece
// carries into the next one, as in the whole text; when the cut drops the code
// that opened a colour, the kept pieces it carried into are made again.

#include "ui/markdown/AttributedText.h"
#include "ui/tools/BashToolText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace halvery {

class ScriptOutputChunks
{
public:
    static constexpr int kLinesPerChunk = 40;

    struct Chunk
    {
        qsizetype start = 0; // in the output text
        qsizetype length = 0; // raw characters, the closing line feed of a full piece included
        AttributedTextPtr text; // shown text: colours applied, no closing line feed
        QList<int> lineLengths; // characters per line of the shown text
        BashToolText::AnsiStyle startStyle; // in force where the piece starts
        BashToolText::AnsiStyle endStyle; // left open for the next piece
    };

    // Where an output text comes from: the store's generation and how much of its head
    // the cap has cut so far (ScriptOutputStore::Output).
    struct Origin
    {
        quint64 generation = 0;
        qint64 cutUnits = 0;
        bool operator==(const Origin &) const = default;
    };

    // Takes the output as it stands now; `paint` gives fonts and colours. With the
    // output's origin, a text of the generation taken before is known to be that text
    // cut at its head and appended to: the cut is found without comparing the texts,
    // and the text is not kept (the store then cuts and appends in its own buffer
    // rather than copying the megabyte a reader still holds).
    void setText(
        const QString &output, const BashToolText::AnsiPaint &paint, std::optional<Origin> origin = std::nullopt);
    void clear();

    [[nodiscard]] const std::vector<Chunk> &chunks() const { return m_chunks; }
    // The shown text of all pieces (colour codes removed), pieces joined by line feeds.
    [[nodiscard]] QString plainText() const;
    // Pieces made since the start (for tests and benchmarks).
    [[nodiscard]] quint64 builtChunks() const { return m_built; }

private:
    void rebuildFrom(qsizetype start);
    void appendChunk(qsizetype start, qsizetype length);

    QString m_text; // while taking a text, and after it unless its origin was known
    qsizetype m_size = 0; // of the text last taken
    std::optional<Origin> m_origin;
    BashToolText::AnsiPaint m_paint;
    bool m_hasPaint = false;
    std::vector<Chunk> m_chunks;
    quint64 m_built = 0;
};

} // namespace halvery
