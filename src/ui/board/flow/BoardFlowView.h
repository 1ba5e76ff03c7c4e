#pragma once

// Board rows drawn as flowed text: the runs of a block or section become the
// flow builder's pieces; each flowed text is laid out once at the column
// width and painted in layers from that one layout (changed-row bands and
// option fills, the text with its find matches, the item glyphs, option
// markers, focus rings and quick sends), with the passage menu and option
// clicks answered from the same geometry. Rows that do not flow are laid out
// by the block's own row drawing between the flowed texts.

#include "store/board/ThreadPlacement.h"
#include "ui/board/flow/BoardFlow.h"
#include "ui/board/flow/PickRowLayout.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>

class QWidget;

namespace halvery {

class AppStore;
struct BoardBlockPaint;
struct FlowPassage;
struct BoardCellEnvironment;
class TextLayoutStack;

namespace BoardFlowView {

// Lays out one row that does not flow at `origin` in `width`; its height.
using RowLayOut = std::function<double(QPointF origin, double width, const BoardRow &row)>;

// The flow style of a board row's environment.
[[nodiscard]] BoardFlowStyle style(const BoardCellEnvironment &environment);

// The laid-out flowed texts of one element, kept from one layout to the next:
// at a new width a text is only broken into lines again, not shaped anew.
class LayoutCache
{
public:
    [[nodiscard]] std::shared_ptr<TextLayoutStack> stack(const AttributedTextPtr &text, double width);
    // The flow builder's pieces of runs, kept while their inputs hold: the
    // builder's own memo keeps only the last few, fewer than a screen of
    // blocks, and new pieces would be new texts to shape at every width.
    [[nodiscard]] QList<BoardFlowPiece> pieces(const QList<ListRun> &runs, const QSet<qint64> &changedLines,
        const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage);
    // Drops the texts and pieces the layout since the last call did not use.
    void endLayout();

    // The option under the pointer, by its board line; painting reads it when it draws.
    struct Hover
    {
        std::optional<qint64> line;
    };
    [[nodiscard]] const std::shared_ptr<Hover> &hover() const { return m_hover; }
    // An option's frame (in the element's coordinates) for the layout being made.
    void addOptionFrame(const QRectF &frame, qint64 line) { m_framesBuilding.append({ frame, line }); }
    // The pointer at `point` (none: gone); true when the hovered option changed.
    bool hoverAt(std::optional<QPointF> point);

private:
    std::shared_ptr<Hover> m_hover = std::make_shared<Hover>();
    QList<std::pair<QRectF, qint64>> m_frames;
    QList<std::pair<QRectF, qint64>> m_framesBuilding;
    QHash<const AttributedText *, std::shared_ptr<TextLayoutStack>> m_stacks;
    QHash<const AttributedText *, std::shared_ptr<TextLayoutStack>> m_used;
    struct Pieces
    {
        QList<ListRun> runs;
        QSet<qint64> changedLines;
        BlockThreads threads;
        BoardFlowStyle style;
        std::optional<QString> pendingPassage;
        QList<BoardFlowPiece> pieces;
    };
    QList<Pieces> m_pieces;
    QList<Pieces> m_piecesUsed;
};

// Lays `runs` out at `origin`, `width` wide, into the paint's layout; the height.
double layOut(BoardBlockPaint &paint, LayoutCache &cache, QPointF origin, double width, const QList<ListRun> &runs,
    const BlockThreads &threads, bool drawsChangedRegions, const RowLayOut &layOutRow);

// Where an option's chrome goes, measured from the flowed text laid out at `width`.
struct Measure
{
    QList<QList<QRectF>> rows;
    QList<QList<QRectF>> options;
    QList<std::optional<BoardFlowOptionFrame>> frames;
};
// Nothing is measured at width 0.
[[nodiscard]] Measure measure(const BoardFlowText &flow, const TextLayoutStack &layout, double width);

// Opens the passage menu of `passage` at a global point, parented to `parent`;
// everything it needs is captured by value, so it outlives the layout. Opened
// over a link, its "Copy" copies the link's target.
void openPassageMenu(QPoint global, QWidget *parent, QPointer<AppStore> store, const QString &sessionID,
    const FlowPassage &passage, bool canExtras, bool canAsk, bool isReadOnly,
    const std::optional<QString> &linkTarget = std::nullopt);

} // namespace BoardFlowView

} // namespace halvery
