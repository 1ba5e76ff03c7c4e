#pragma once

// The sidebar's session list: one scroll area for the rows of every server,
// painted from row values (SidebarListRow) with no widget per row. Rows are
// rebuilt (once per event-loop turn) when a store, the window state, the hub,
// the fold set or the paging changes; session row texts come from one cache
// per server, so an unchanged session keeps its texts. Row heights are kept
// with cumulative offsets, the first visible row is found by bisection and
// only visible rows are painted.
//
// Mouse: a click on a session row selects it (Ctrl toggles it in the
// multi-selection, Shift extends it, Alt or a middle click opens it in a
// window); a plain click hands the focus to its composer. Headers and fold
// lines fold; paging rows show more or hide. Rows drag to reorder within
// their folder (sessions) or among folders (folder headers).
//
// Keys while the list has focus: Up/Down/Home/End move the keyboard stop,
// Left/Right fold, Return activates the stop (or focuses the selected
// session's composer), Alt+Up/Down move the selected session in the manual
// order, F2 renames, Ctrl+Delete archives, Escape leaves the list.

#include "net/Clock.h"
#include "store/shell/ShellTypes.h"
#include "store/sidebar/SessionRowTextCache.h"
#include "store/sidebar/SidebarPointerEvent.h"
#include "ui/sidebar/SidebarListAccessible.h"
#include "ui/sidebar/SidebarListRow.h"
#include "ui/sidebar/SidebarRowPainter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QRegion>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QTimer;
class QVariantAnimation;

namespace halvery {

class AppController;
class AppStore;
class ServerHub;
class ShellState;
class SidebarFoldStore;
enum class SidebarKey;
struct SessionKey;

class SidebarListView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static inline const QString kMimeType = QStringLiteral("application/x-halvery-sidebar-row");

    SidebarListView(ServerHub &hub, ShellState &shell, Clock *clock = nullptr, QWidget *parent = nullptr);
    ~SidebarListView() override;

    // The rows as last built (rebuilt first when something changed).
    [[nodiscard]] const SidebarListRows &rows();
    // The row's rectangle in viewport coordinates (empty when it has none).
    [[nodiscard]] QRect rowRect(QString rowID);
    // Scrolls as little as needed to show the row.
    void scrollToRow(QString rowID);
    // The text over the list when it shows no row ("" while it shows rows).
    [[nodiscard]] QString emptyText();
    // The rendered row id of a window's session, or none.
    [[nodiscard]] std::optional<QString> renderedRowID(const SessionKey &key);
    [[nodiscard]] std::optional<QString> hoveredRowID() const { return m_hovered; }
    // How many rows the last paint drew.
    [[nodiscard]] int paintedRowCount() const { return m_paintedRows; }
    // Whether a pulse frame is due (a pulsing status icon on screen).
    [[nodiscard]] bool isPulseFramePending() const { return m_pulseFrame.isActive(); }
    // When the visible rows next repaint by themselves (0: never).
    [[nodiscard]] double nextRedrawDate() const { return m_redraw.isActive() ? m_redrawAt : 0; }
    // What a drag of the row carries (none when the row cannot be dragged).
    [[nodiscard]] QMimeData *dragMimeData(const QString &rowID);
    // Rebuilds now (tests and benchmarks).
    void rebuildNow();
    // Whether rows are sliding to new places, and by how much a row is
    // still drawn away from its place (0 once it has arrived).
    [[nodiscard]] bool isSliding() const;
    [[nodiscard]] double slideOffset(const QString &rowID) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The rows were rebuilt.
    void rowsRebuilt();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class SidebarElementAccessible;
    friend class SidebarListViewAccessible;
    friend QList<SidebarListAccessible::Element> SidebarListAccessible::elements(SidebarListView &);

    void watchHub();
    void watchStore(AppStore *store);
    void scheduleRebuild();
    void rebuild();
    void relayout();
    void startSlide(const QHash<QString, double> &oldTops);
    void updateScrollBar();
    [[nodiscard]] qsizetype rowAt(double contentY) const;
    [[nodiscard]] QRectF contentRect(qsizetype index) const;
    [[nodiscard]] QRectF viewRect(qsizetype index) const;
    [[nodiscard]] SidebarRowPainter::RowState stateOf(qsizetype index) const;
    [[nodiscard]] const SessionRowText &textOf(const SidebarListRow &row);
    [[nodiscard]] StatusLight lightOf(const SidebarListRow &row) const;
    [[nodiscard]] std::optional<QString> focusedFolderOf(const SidebarListRow &row) const;
    [[nodiscard]] bool showsChrome(const SidebarListRow &row) const;

    void activate(
        qsizetype index, SidebarRowPainter::Control control, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    void clickSession(const SidebarListRow &row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    void toggleFold(const SidebarListRow &row);
    void page(const SidebarListRow &row, bool showMore);
    void newSessionIn(const SidebarListRow &row);
    void setHovered(const std::optional<QString> &id, const QPoint &pos);
    void setPointerFolder(const SidebarListRow *row);
    // Keeps the window's pointer folder after what the pointer did.
    void setPointerEvent(const SidebarPointerEvent &event);
    bool pressKey(SidebarKey key);
    [[nodiscard]] std::optional<qsizetype> stopIndex() const;
    [[nodiscard]] AppStore *selectedStore() const;
    void startDrag(qsizetype index);
    [[nodiscard]] std::optional<qsizetype> dropTarget(const QPoint &pos, const QMimeData *mime) const;
    // One single-shot at the earliest date a visible row reads differently
    // (its relative time or its cache clock).
    void scheduleRedraw(double dateMs);
    void updateBadges();

    ServerHub &m_hub;
    ShellState &m_shell;
    QPointer<ShellState> m_shellAlive; // the window's state may go first
    Clock *m_clock;
    SidebarListRows m_rows;
    bool m_dirty = true;
    bool m_rebuildQueued = false;
    QHash<QString, SessionRowTextCache> m_texts; // per entry id
    QHash<QString, qsizetype> m_lineCounts; // session row id -> lines, for heights
    std::vector<double> m_offsets; // top of each row in content coordinates
    double m_contentHeight = 0;
    quint64 m_generation = 0;
    SidebarRowPainter::Metrics m_metrics;
    QHash<QString, int> m_badges; // session row id -> number
    std::optional<QString> m_hovered;
    QPoint m_pressPos;
    std::optional<qsizetype> m_pressed;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_dragging = false;
    std::optional<qsizetype> m_dropIndex;
    bool m_dropBelow = false;
    QList<QMetaObject::Connection> m_storeConnections;
    // Where the painted pulsing status icons are, in viewport coordinates,
    // and their next frame: when the drawn pulse of one of them takes its
    // next step (on the monotonic clock), none while hidden.
    QRegion m_pulseRegion;
    TimerHandle m_pulseFrame;
    qint64 m_pulseFrameAt = 0;
    int m_paintedRows = 0;
    TimerHandle m_redraw;
    // Accessibility: the elements of the rows as last built, and the
    // interfaces handed out for them (element key -> registered id).
    QList<SidebarListAccessible::Element> m_elements;
    bool m_elementsDirty = true;
    QHash<QString, unsigned> m_accessibleIDs;
    // Rows slide to their new places when sessions move between folders or
    // zones: each moved row starts at its old top (row id -> old - new).
    QStringList m_layoutIDs;
    QHash<QString, double> m_slideFrom;
    QVariantAnimation *m_slide = nullptr;
    double m_redrawAt = 0;
    qint64 m_focusGeneration = 0;
};

} // namespace halvery
