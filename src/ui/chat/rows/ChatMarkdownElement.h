#pragma once

// A Markdown rendering painted inside a chat cell: flowed text, code boxes and tables laid
// out from the shared rendering cache at the cell's width, each text a ChatTextElement so
// that links, selection and find work as in any other row text. Code boxes never wrap: a
// box wider than the column scrolls sideways (the cell keeps the offset until it is reused)
// and carries a copy corner. Tables use the board's table layout; a table too wide even
// at its narrowest scrolls sideways like a code box.

#include "ui/board/BoardTableLayout.h"
#include "ui/chat/list/ChatRowBand.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/list/ChatTextTable.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/markdown/ChatMarkdownSegment.h"

#include <QtCore/QRectF>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace halvery {

class ChatMarkdownElement
{
public:
    static constexpr double kCodePadding = 10;
    static constexpr double kCodeRadius = 6;

    // `matches` are over the rendering's plain text; `baseSize` is the body text size.
    void setRendering(const ChatMarkdownRendering &rendering, const QList<FindTextMatch> &matches,
        const MarkdownColors &colors, double baseSize);
    [[nodiscard]] bool isEmpty() const { return m_parts.empty(); }
    // The rendered text as a screen reader reads it: what shows, without the Markdown's
    // marks and without the zero-width spaces that only offer line breaks.
    [[nodiscard]] const QString &spokenText() const { return m_spokenText; }

    // Lays the parts out at `width` from `origin` (cell coordinates); gives the height.
    // With `band`, only the parts that fill its points from the end (or the start) are
    // laid out (and those already laid out at `width`): the height of the others is
    // estimated, they are neither painted nor hit, and isProvisional() says so until a
    // layOut() without a band. From the end, the part reaching above the band may be laid
    // out only as far as the band reaches (a code box's last lines).
    double layOut(double width, std::optional<ChatRowBand> band = std::nullopt);
    [[nodiscard]] bool isProvisional() const { return m_provisional; }
    // After a layout from the start that left its first points estimated (a band's
    // `skip`): the first part laid out, else -1; partTop() gives where a part starts.
    [[nodiscard]] int bandAnchor() const { return m_bandAnchor; }
    [[nodiscard]] double partTop(int part) const { return m_parts[size_t(part)].frame.top(); }
    [[nodiscard]] double height() const { return m_height; }
    // The widest part as laid out (a text's widest line, a code box's or table's full width).
    [[nodiscard]] double usedWidth() const { return m_usedWidth; }
    QPointF origin;
    // Moves the laid-out parts to a new origin.
    void moveTo(QPointF origin);
    // Narrows code boxes and rules to `width` after a layout (a bubble that fits its text).
    void fitTo(double width);

    // `selection` is (text index, start, length) in texts() order. `rowHover` shows every
    // copy corner (the row tracks the pointer for its code boxes); otherwise a corner shows
    // while `pointer` is over its box.
    struct PaintState
    {
        int selectedText = -1;
        int selectionStart = 0;
        int selectionLength = 0;
        // A selection over several texts: (start, length) per text in texts() order,
        // in place of the single one above when not empty.
        QList<std::pair<int, int>> selections;
        std::optional<bool> rowHover;
        std::optional<QPointF> pointer;
        double nowMs = 0;
        int hoveredCorner = -1;
    };
    void paint(QPainter &painter, const MarkdownColors &colors, const PaintState &state) const;

    [[nodiscard]] QList<const ChatTextElement *> texts() const;
    // The tables' cells among texts().
    [[nodiscard]] QList<ChatTextTable> textTables() const;

    // Code boxes and their copy corners.
    [[nodiscard]] int codeBoxCount() const { return int(m_codeParts.size()); }
    [[nodiscard]] QString code(int box) const;
    [[nodiscard]] QRectF codeFrame(int box) const;
    [[nodiscard]] QRectF copyCorner(int box) const;
    [[nodiscard]] bool isCornerShown(int box, const PaintState &state) const;
    void copyCode(int box, double nowMs);
    [[nodiscard]] bool isCopied(int box, double nowMs) const;
    [[nodiscard]] bool isCopyShowing(double nowMs) const;

    // Sideways scrolling of the code box or table under a point: the part's index, its
    // offset and its largest offset.
    struct Scroller
    {
        int part = -1;
        double offset = 0;
        double largest = 0;
    };
    [[nodiscard]] std::optional<Scroller> scrollerAt(QPointF point) const;
    // Scrolls by dx (positive: towards the start); answers whether the offset moved.
    // With dx 0 it answers whether the part scrolls sideways at all.
    bool scrollSideways(int part, double dx);

    // Forgets offsets and copied states (the cell shows another row).
    void resetTransientState();

private:
    struct TablePart
    {
        BoardTableLayout layout;
        std::vector<ChatTextElement> cells;
        QList<QSizeF> natural;
        QList<double> narrowest; // each cell's widest word, measured on first use (-1 before)
        std::optional<double> ideal; // the width at which every column is at its narrowest
        // Placements at the last few widths laid out at, most recent first.
        QList<std::pair<double, BoardTableLayout::Placement>> placements;
        BoardTableLayout::Placement placement;
        QList<QRectF> ruleRects;
        double laidOutAt = -1; // the width the cells were last laid out at
    };
    struct Part
    {
        enum class Kind { text, code, table, rule } kind = Kind::text;
        ChatTextElement text; // text and code
        QString code;
        std::unique_ptr<TablePart> table;
        QRectF frame; // cell coordinates
        double contentWidth = 0; // a code box's or table's full width
        double scrollX = 0;
        CopyConfirmation copied;
        bool estimated = false; // placed at an estimated height, not laid out
    };

    void placeText(Part &part);
    void layOutTable(TablePart &table, double width);
    // Lays a part out at `width` (its content width and sideways offset included) and
    // gives its height.
    // With `fromEnd`, a text or code part may lay out only its end that fills that many
    // points (ChatTextElement::layOutFromEnd()).
    double layOutPart(Part &part, double width, std::optional<double> fromEnd = std::nullopt);
    [[nodiscard]] bool isLaidOutAt(const Part &part, double width) const;
    [[nodiscard]] double estimatedHeight(const Part &part, double width) const;
    void leaveUnlaid(Part &part);

    std::vector<Part> m_parts;
    std::vector<int> m_codeParts;
    QString m_spokenText;
    double m_blockSpacing = 10;
    double m_baseSize = 13;
    double m_width = -1;
    bool m_provisional = false;
    int m_bandAnchor = -1;
    double m_height = 0;
    double m_usedWidth = 0;
};

} // namespace halvery
