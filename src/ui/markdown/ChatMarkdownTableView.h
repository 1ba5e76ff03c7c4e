#pragma once

// One Markdown table as a grid of text cells with hairline rules (the rule
// under the header twice as thick); columns narrowed with wrapping when they
// do not fit, and the grid scrolled sideways when even its narrowest layout
// is too wide. Find matches are coloured inside the cells.

#include "ui/kit/FindHighlight.h"
#include "ui/board/BoardTableLayout.h"
#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownTextBlock.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

namespace halvery {

class MarkdownTextView;

class ChatMarkdownTableView : public QWidget
{
    Q_OBJECT

public:
    explicit ChatMarkdownTableView(QWidget *parent = nullptr);
    ~ChatMarkdownTableView() override;

    void setTable(const ChatMarkdownTable &table, const QList<FindTextMatch> &matches, bool isSelectable,
        double spacingUnit, ChatMarkdownLook look, const MarkdownColors &colors, const MarkdownMouseConfig &mouse = {});
    // The text views of the cells: header cells, then each body row, `columns` to a row.
    [[nodiscard]] QList<MarkdownTextView *> cellViews() const { return m_views; }
    // What the cells' selections copy, in reading order: cells of a row joined by tabs,
    // rows by line breaks.
    [[nodiscard]] QString selectedText() const;

    struct CellOffsets
    {
        QList<int> header;
        QList<QList<int>> rows;
        bool operator==(const CellOffsets &) const = default;
    };
    [[nodiscard]] static CellOffsets cellOffsets(const ChatMarkdownTable &table);
    [[nodiscard]] static AttributedTextPtr attributed(
        const AttributedTextPtr &cell, const QList<FindTextMatch> &matches, int offset, const MarkdownColors &colors);
    [[nodiscard]] BoardTableLayout tableLayout() const { return m_layout; }
    [[nodiscard]] static double hairline(double devicePixelRatio);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    // A drag that starts in one cell and reaches others selects across the cells in
    // reading order, as one selection; Copy then copies it whole.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    [[nodiscard]] QSizeF measure(int index, std::optional<double> width) const;
    [[nodiscard]] double layoutWidthFor(double offered) const;
    [[nodiscard]] BoardTableLayout::Placement placement(double offered) const;
    void layoutCells();
    // The cell under a point of the grid, or the nearest one.
    [[nodiscard]] int cellNear(QPointF gridPoint) const;
    // Selects from the anchor to (cell, position) across the cells.
    void selectSpan(int cell, int position);

    ChatMarkdownTable m_table;
    MarkdownColors m_colors;
    BoardTableLayout m_layout;
    QList<AttributedTextPtr> m_cells; // header then body rows, `columns` to a row
    // Per cell its widest word; placements at the last few widths asked
    // (most recent first). Both are forgotten when the cells change.
    mutable QList<double> m_narrowest;
    mutable QList<std::pair<double, BoardTableLayout::Placement>> m_placements;
    double m_scrollX = 0;
    class Grid;
    Grid *m_grid = nullptr;
    QList<MarkdownTextView *> m_views;
    bool m_isSelectable = false;
    // The press of a drag across cells: its cell and caret, where it was, whether it
    // reached past its cell.
    int m_pressCell = -1;
    int m_pressPosition = 0;
    QPointF m_pressAt;
    bool m_spanning = false;
};

} // namespace halvery
