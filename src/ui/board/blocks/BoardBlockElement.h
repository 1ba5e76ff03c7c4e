#pragma once

// A board block in its list row: the "#" gutter glyph beside a column of the
// block's segments (Markdown rows, folding sections, command runs, media and
// copy boxes), then the side-question threads no row of the block shows.
// Laid out once per width; laid out again when a section folds, a run
// reports, media arrives or the viewer opens, and every second while a
// running command shows.

#include "net/Clock.h"
#include "ui/board/blocks/BoardPaintedLayout.h"
#include "ui/board/flow/BoardFlowView.h"
#include "ui/board/list/BoardElement.h"
#include "ui/kit/CopyCornerRules.h"
#include "wire/board/BoardTarget.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

namespace halvery {

struct BoardBlockPaint;

class BoardBlockElement final : public BoardElement
{
public:
    static constexpr double kSectionIndent = 22;
    static constexpr double kGutterSpacing = 8;

    BoardBlockElement(BoardListBlock block, const BoardCellEnvironment &environment, BoardElementChanged changed);
    ~BoardBlockElement() override;

    double layOut(double width) override;
    void paint(QPainter &painter) const override { m_layout.paint(painter); }
    [[nodiscard]] BoardElementHit hitTest(QPointF point) const override { return m_layout.hitTest(point); }
    [[nodiscard]] QHash<QString, double> findAnchors() const override { return m_layout.anchors(); }
    [[nodiscard]] QStringList shownTexts() const override { return m_layout.texts(); }
    bool hover(std::optional<QPointF> point) override
    {
        const bool flow = m_flowLayouts.hoverAt(point);
        return m_layout.hoverAt(point) || flow;
    }
    [[nodiscard]] QList<BoardAccessiblePart> accessibleParts() const override { return m_layout.accessibleParts(); }
    [[nodiscard]] QList<BoardSelectableText> selectableTexts() const override { return m_layout.selectables(); }
    [[nodiscard]] std::optional<QRectF> focusFrame(const BoardFocusTarget &target) const override
    {
        return m_layout.focusFrame(target);
    }
    [[nodiscard]] QList<BoardNamedFrame> namedFrames() const override { return m_layout.namedFrames(); }
    [[nodiscard]] const BoardPaintedLayout &paintedLayout() const { return m_layout; }

    // The widest the content column gets: the measure override, else B x 128/3.
    [[nodiscard]] static double columnLimit(const BoardCellEnvironment &environment);

    // Registers the block rows' element with the board list.
    static void install();

private:
    double layOutSection(BoardBlockPaint &paint, QPointF origin, double width, qint64 bodyLine, const QString &title,
        const QList<ListRun> &runs, const QString &findKey, const BoardTarget &target);
    double layOutRows(BoardBlockPaint &paint, QPointF origin, double width, const QList<ListRun> &runs);
    // The runs as flowed text, the rows that do not flow drawn one by one.
    double layOutFlow(BoardBlockPaint &paint, QPointF origin, double width, const QList<ListRun> &runs);
    // A row that does not flow, with the pending passage card under it when
    // the session's passage request was taken from its text.
    // Under the row: its pending passage card and (unless `showsThreads` is false, inside an
    // option) the threads anchored on its lines.
    double layOutRow(BoardBlockPaint &paint, QPointF origin, double width, const BoardRow &row, bool showsThreads = true);
    double layOutRowContent(BoardBlockPaint &paint, QPointF origin, double width, const BoardRow &row);
    void toggleSection(const QString &title) const;
    void notifyChanged();

    BoardListBlock m_block;
    BoardCellEnvironment m_environment;
    BoardElementChanged m_changed;
    BoardPaintedLayout m_layout;
    BoardFlowView::LayoutCache m_flowLayouts;
    QSet<QString> m_answers;       // the answers of the block's options
    QSet<QString> m_pickedAnswers; // those picked when last told
    QObject m_context; // connections die with the element
    TimerHandle m_tick; // the status clock of a running command
    QHash<QString, CopyConfirmation> m_copies; // the copy boxes' confirmations
    TimerHandle m_copiedEnd; // lays out again when a shown "copied" state ends
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery
