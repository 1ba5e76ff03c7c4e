#pragma once

// The chat list of one session: one scroll area that paints its rows from cached cell
// layouts, with no widget per row. Row heights (a measured height from the shared cache,
// else an estimate) sit in a Fenwick tree, so the first visible row is a binary descent and
// a height change costs O(log n). At a new width only the rows around the view are
// estimated at once; the others keep their old heights until idle passes re-estimate them,
// moving the offset with the rows above so the reading place holds. Only the visible rows
// and one screen of overscan have cells; cells are pooled by reuse kind. The offset is a
// double that the scroll bar mirrors. Measured heights that differ from the tree reach the coordinator in batches,
// never re-entrantly, so it can hold the reading place while rows re-tile.
//
// The list is the coordinator's platform list: it applies entry diffs, answers geometry,
// visible rows and row frames, scrolls to targets, reports geometry changes and user
// scrolling, and prepares expanded tool rows off the GUI thread.

#include "net/Clock.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatFindAnchorOffsets.h"
#include "ui/chat/list/ChatGlyphWarmUp.h"
#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListPlatformList.h"
#include "ui/chat/list/ChatScrollChain.h"
#include "ui/keys/KeyFocus.h"
#include "ui/kit/list/AccessibleRows.h"
#include "ui/kit/list/VirtualRowList.h"
#include "ui/markdown/TextSelection.h"
#include "ui/pointer/FinishedSelection.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace halvery {

class ChatRowCell;
struct ChatListEntry;

class ChatListView final : public VirtualRowList,
                           public ChatListPlatformList,
                           public ChatListInnerAnchors,
                           public AccessibleRows,
                           public KeyFocus::FocusedParts
{
    Q_OBJECT
public:
    // Top and bottom padding of the content.
    static constexpr double kContentInset = 6;
    // Row height while no environment is set.
    static constexpr double kDefaultRowHeight = 44;
    // Wheel scrolling ends this long after the last wheel event.
    static constexpr qint64 kWheelEndMs = 200;

    ChatListView(
        QString sessionID, ChatListCoordinator *coordinator, QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~ChatListView() override;

    [[nodiscard]] ChatListCoordinator *coordinator() const { return m_coordinator.data(); }

    // The pane's environment and the height of the bars floating over the list's top.
    void configure(const ChatCellEnvironment &environment, double topInset = 0);
    // Keeps a band of this height along the bottom of the view free of rows, for the
    // buttons floating there: the end of the chat scrolls to just above it and rows
    // passing under it are not drawn, so the line above a button stays readable.
    void setBottomReserve(double reserve);
    [[nodiscard]] double bottomReserve() const { return m_bottomReserve; }
    // The band of the viewport kept free of rows (empty without a reserve).
    [[nodiscard]] QRect reservedBand() const;
    [[nodiscard]] const std::optional<ChatCellEnvironment> &environment() const { return m_environment; }
    // Fills an empty list with `entries` as one whole reload.
    void bootstrap(const QList<ChatListEntry> &entries);
    // Cancels the deferred work and leaves the coordinator.
    void detach();

    // Estimates the heights of entries a large change is about to bring, in
    // the turns before it arrives, and indexes them: applying them then only
    // looks them up, or puts them in front of the listed rows as they are.
    // `expected`: a change of about that many rows begins (0: the one begun goes on).
    void prepareHeights(const QList<ChatListEntry> &entries, qsizetype expected = 0);

    // ChatListPlatformList
    void apply(const QList<ChatListEntry> &entries, const ChatListDiff &diff) override;
    void heightsChanged(const QStringList &rowIDs) override;
    void scroll(const ChatListScrollTarget &target) override;
    [[nodiscard]] QString sessionID() const override { return m_sessionID; }
    [[nodiscard]] ChatScroll::Geometry geometry() const override;
    [[nodiscard]] QList<ChatVisibleRow> visibleRows() const override;
    [[nodiscard]] std::optional<ChatVisibleRow> frame(const QString &rowID) const override;
    // ChatListInnerAnchors
    [[nodiscard]] ChatInnerOffsets anchorOffsets(const QString &rowID) const override;

    [[nodiscard]] const QList<ChatListEntry> &entries() const { return m_entries; }
    // Rows still holding a height from before the last width change (re-estimated in idle
    // passes).
    [[nodiscard]] int staleHeightCount() const { return m_staleCount; }

    // The cell showing a row, when it has one (visible or in the overscan).
    [[nodiscard]] ChatRowCell *cell(const QString &rowID) const;
    [[nodiscard]] int cellCount() const { return int(m_live.size()); }
    [[nodiscard]] int pooledCellCount() const;
    // Where a row lies in the viewport (for tests and the pane's overlays).
    [[nodiscard]] QRectF rowRect(const QString &rowID) const;

    // The list's one selection: the copy text, copying it, dropping it.
    [[nodiscard]] QString selectedText() const { return m_selectionText; }
    void copySelection() const;
    void clearSelection();

    // Off-screen preparation runs that were started, and prepared heights stored.
    [[nodiscard]] int preparationCount() const { return m_preparationCount; }
    void storePreparedHeights(const QHash<QString, double> &heights, const QString &sessionID, quint64 generation);
    [[nodiscard]] quint64 preparationGeneration() const { return m_preparationGeneration; }

    // Lays out the cells of the rows in view and settles their measured heights; the list
    // runs it itself after every change, tests and benchmarks call it to settle now.
    void layoutCells();

    // The area the list painted anew from its rows so far, in square points (for
    // benchmarks: a scroll moves the painted pixels and paints only what it uncovers).
    [[nodiscard]] double repaintedArea() const { return m_repaintedArea; }

    // KeyFocus::FocusedParts: a row's button holds the Tab ring (Space and Return press it).
    [[nodiscard]] bool holdsFocusedPart() const override { return hasFocus() && m_focusButton >= 0; }

    // AccessibleRows
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return cell(rowID) != nullptr; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override
    {
        return rowRect(rowID).toAlignedRect();
    }
    // A row's buttons, each pressed as a click on it would.
    [[nodiscard]] QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const override;
    void accessibleRowPartAction(const QString &rowID, const QString &identifier) override;

protected:
    // VirtualRowList
    void offsetMoved(double from) override;
    void layoutPass() override;
    void geometryReported() override;
    void userScrollingChanged(bool scrolling) override;
    void flushMeasured() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Mutation;
    struct LazyMutation;
    struct Hit
    {
        int row = -1;
        ChatRowCell *cell = nullptr;
        QPointF local; // in the cell's coordinates
    };

    // The row of an id, or -1.
    [[nodiscard]] int rowOf(const QString &id) const
    {
        const auto it = m_indexByID.constFind(id);
        return it == m_indexByID.cend() ? -1 : it.value() + m_indexShift;
    }
    // Takes `entries` when they are the prepared rows in their order, put in
    // front of the listed rows that stay (or of none): those keep their
    // heights, cells and reading place, the prepared ones bring theirs.
    bool spliceFront(const QList<ChatListEntry> &entries);
    // Any other change: the rows both lists start with keep their places.
    void applyChange(const QList<ChatListEntry> &entries, const ChatListDiff &diff);
    [[nodiscard]] bool preparedHeightsHold() const;
    // The prepared row of `entry` (the same shared entry), or -1.
    [[nodiscard]] qsizetype preparedPosition(const ChatListEntry &entry) const;

    // Heights.
    [[nodiscard]] double computeHeight(int row) const;
    [[nodiscard]] double computeHeight(const ChatListEntry &entry) const;
    void resetHeights();
    void restimateAfterWidthChange();
    void restimatePass();
    // Computes the heights of `rows` (ascending) again, holding the rows in view; answers
    // whether what the view shows changed. `changedTop`, when given, gets the viewport y
    // from which the rows in view changed or moved.
    bool restimateRows(const QList<int> &rows, double *changedTop = nullptr);
    // Paints anew from a viewport y down: the rows there changed or moved.
    void redrawFrom(double y);
    void storeMeasuredHeight(const QString &rowID, const ChatListEntry &entry, double width, double height);
    void flushMeasuredHeights();
    void settleHeights();

    // Geometry.
    [[nodiscard]] double insetTop() const { return kContentInset; }
    [[nodiscard]] double contentWidth() const;

    // Cells.
    ChatRowCell *cellForRow(int row);
    [[nodiscard]] ChatRowCell *liveCell(const QString &rowID) const;
    [[nodiscard]] QStringList liveIDList() const;
    void releaseCell(const QString &rowID);
    // Shows the rows' entries in their cells; answers the rows whose layouts did not hold.
    QStringList reconfigureLiveCells();
    void cellReportedAnchors(const QString &rowID, const ChatInnerOffsets &anchors);
    [[nodiscard]] Hit hitAt(QPointF viewportPoint) const;
    [[nodiscard]] std::pair<int, int> visibleRange(double overscan) const;
    // Lays out the cells of the rows within `overscan` of the view; cells beyond one
    // screen of overscan go back to their pools.
    void layOutRows(double overscan);
    void completeRows();
    void updateAnimationTimer();

    // Painting. The rows are painted straight into the window's backing store: a scroll
    // has the window move the pixels and paint only the band they uncover, and every
    // change to what a row shows marks its place with redraw(). A paint covers exactly
    // the region of its event.
    void redraw();
    void redraw(const QRect &rect);
    // Moves the window's pixels with the rows, painting what the move uncovers.
    void movePixels(double dy);
    // While held (a change being applied), moves of the offset add up and the redraws
    // asked for wait; releasing moves the pixels once and asks for the redraws.
    void holdMoves();
    void releaseMoves();
    void paintRows(const QRegion &region);
    void paintRowsInto(QPainter &painter, const QRegion &region);
    // The places of the view widgets above the list cover, where the window moves none of
    // the pixels: the whole columns under narrow widgets, whose pixels the list keeps in
    // m_kept and moves itself, and the whole rows under wide ones, painted anew.
    struct Covered
    {
        QRegion columns;
        QRegion bands;
    };
    [[nodiscard]] Covered coveredPlaces() const;
    void moveKeptColumns(int dy, const QRegion &covered);
    void keepColumns(QPainter &painter, const QRegion &painted);
    // One column of m_kept: where it is in the view and where in the image.
    struct KeptColumn
    {
        int left = 0; // view coordinates
        int width = 0;
        int packedLeft = 0; // in m_kept, device pixels
        bool operator==(const KeptColumn &) const = default;
    };
    // Lays m_kept out for the columns (their x ranges side by side); a new layout keeps
    // nothing.
    void layOutKeptColumns(const QRegion &columns, int dpr, const QSize &viewSize, QImage::Format format);
    [[nodiscard]] const KeptColumn *keptColumnFor(const QRect &rect) const;
    void dropKeptColumns();

    // Input.
    void updateHover(QPointF viewportPoint);
    void openLink(const QUrl &url);
    void activateFocusedButton();
    // Tells assistive technology which row button took the Tab focus.
    void announceFocusedButton();
    void updateSelectionText();
    // Moves a drag into the other cells of the anchor's table; answers whether the
    // selection spans cells.
    bool dragAcrossTable(const ChatRowCell &cell, QPointF local);
    // The spanning selection's (start, length) per text of the cell, none without a span.
    [[nodiscard]] QList<std::pair<int, int>> spanRanges(const ChatRowCell &cell) const;
    [[nodiscard]] const class ChatTextElement *selectionElement() const;

    // Preparation.
    void schedulePreparation();

    QString m_sessionID;
    QPointer<ChatListCoordinator> m_coordinator;
    QList<ChatListEntry> m_entries;
    // The entries that are rows with expanded items (those a preparation may measure),
    // ascending: a streamed change looks at its tail only.
    QList<qsizetype> m_expandedRows;
    // Brings m_expandedRows to the entries from `from` on.
    void findExpandedRows(qsizetype from);
    // Rows by id, stored less m_indexShift: a page's prepared positions count
    // from its first row, and are taken as they are with the entries above
    // it (the earlier-history row) as the shift.
    QHash<QString, int> m_indexByID;
    int m_indexShift = 0;
    // Rows a large change is about to bring, prepared in the turns before it
    // arrives, in their order: their heights estimated at this width and
    // typography, and their positions by id. Dropped by the next apply.
    struct PreparedRows
    {
        QList<ChatListEntry> entries;
        QList<double> heights; // -1 once measured: the estimate no longer holds
        QHash<QString, int> index; // a repeated id keeps its first position
        double width = -1;
        QString typography;
    };
    PreparedRows m_prepared;
    QList<bool> m_stale; // empty, or one flag per row
    int m_staleCount = 0;
    QTimer m_restimate;
    // Lays out the overscan after a scroll frame showed the rows in view.
    QTimer m_overscanPass;
    // Completes, in the next turn, the layout of a row that followed the bottom and was
    // laid out only as far as it shows.
    QTimer m_completionPass;
    // The layouts pooled cells shed when they took other rows, destroyed in the next turn
    // rather than in the frame that shows the new rows.
    std::vector<std::shared_ptr<void>> m_shed;
    QTimer m_shedPass;
    // Fonts and glyphs of the chat's look, met off screen after the first paint.
    ChatGlyphWarmUp m_glyphWarmUp;
    bool m_isCompleting = false;
    // Lays out again the rows that settled heights brought into view.
    bool m_isFillingView = false;
    // Rows laid out from their end because they reached above the view, until laid out
    // whole: their height changes move the offset alike.
    QSet<QString> m_endHeld;
    // Rows over the whole view laid out from where the view begins, until laid out whole:
    // the part they placed first (ChatRowCell::bandAnchor()) and where it starts in the
    // row; the offset follows that part as the rest is laid out.
    QHash<QString, std::pair<int, double>> m_partHeld;
    std::optional<ChatCellEnvironment> m_environment;
    std::function<void(const QUrl &)> m_cellOpenURL;
    QString m_typographyKey;
    double m_topInset = 0;
    double m_bottomReserve = 0;
    double m_lastWidth = -1;
    ChatFindAnchorOffsets m_findAnchors;

    QStringList m_pendingHeightIDs;
    bool m_isFlushingHeights = false;
    bool m_isLayingCells = false;
    std::optional<ChatScroll::Geometry> m_reportedGeometry;

    std::unordered_map<QString, std::unique_ptr<ChatRowCell>> m_live;
    std::unordered_map<QString, std::vector<std::unique_ptr<ChatRowCell>>> m_pool;

    ChatScrollChain m_scrollChain;
    bool m_inMomentum = false;

    // Pointer and keyboard.
    QString m_hoverRow;
    QString m_pressRow;
    int m_pressButton = -1;
    std::optional<QUrl> m_pressLink;
    std::optional<std::pair<quint64, QPointF>> m_doubleClick; // when and where, for a third click
    bool m_pressSelectedParagraph = false;
    QString m_focusRow;
    int m_focusButton = -1;
    QString m_selectionRow;
    int m_selectionElement = -1;
    TextSelection m_selection;
    // A drag that left its table cell for others: the text and position it reached.
    // The selection then runs from m_selection's anchor in m_selectionElement to it
    // across the table's cells in reading order.
    std::optional<std::pair<int, int>> m_spanCursor;
    QString m_selectionText;
    FinishedSelection m_finishedSelection;

    QTimer m_animation;
    // The rows last found animating (by a frame, or as the timer was set): one
    // that stops gets a last repaint (a copy's check mark goes).
    QSet<QString> m_animatingRows;

    // All of the view is to be painted at the next paint: a scroll before it moves nothing.
    bool m_wholePending = false;
    // The moves of the offset held so far: their sum, the lowest and highest partial sums
    // (what left the view on the way), whether each was whole pixels, and the places asked
    // to be painted anew, in the view as it is after the moves so far.
    struct HeldMoves
    {
        int depth = 0;
        double sum = 0;
        double low = 0;
        double high = 0;
        bool whole = true;
        QRegion redraws;
    };
    HeldMoves m_held;
    // The sum of the moves the pixels followed (apply() tells them from an offset clamped
    // without moving the pixels).
    double m_pixelsMoved = 0;
    // The rows' pixels in the columns under widgets above the list, where m_keptValid
    // says they are current, and the places a scroll since the last paint left to them.
    // The columns lie side by side in m_kept, each as tall as the view: at their places
    // in an image as wide as the view, a column of a few pixels touched a page of memory
    // per line, and the first paint under a new column waited for hundreds of them.
    QImage m_kept;
    QList<KeptColumn> m_keptColumns;
    int m_keptViewWidth = 0;
    QRegion m_keptValid;
    QRegion m_keptAsked;
    double m_repaintedArea = 0;

    std::shared_ptr<std::atomic_bool> m_preparationCancel;
    quint64 m_preparationGeneration = 0;
    int m_preparationCount = 0;
};

} // namespace halvery
