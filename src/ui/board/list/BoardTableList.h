#pragma once

// The board list of one session: a painted list on the shared row core that
// shows the coordinator's entries. Rows are 44 points high until the first
// configure(); then a row's height is its measured height from the cache at
// this width, typography and layout mode, else an estimate at the board body
// size (noted in the cache). Cells exist for the rows in view plus a screen
// of overscan; each is measured after layout, its height rounded up and
// stored under the width it was measured at, and rows whose table height is
// off by more than half a point reach the coordinator in one batch per turn.
// Scroll targets are applied again on the next 4 layout passes unless the
// user scrolls. No row selection: the list holds one text selection inside
// a flowed text (see PassageMenuCatcher), copied with Ctrl+C. The Menu key
// and Shift+F10 open the passage menu of the board's keyboard-focused row,
// else of the selection. While the board lists changed files the list is a
// Tab stop: Tab and Shift+Tab walk the files' buttons (each scrolled into
// view and ringed), Return and Space press the one that holds the focus.

#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/board/list/BoardElement.h"
#include "ui/board/list/BoardFindAnchorOffsets.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardListPlatformList.h"
#include "ui/board/list/BoardRowHeightKey.h"
#include "ui/keys/KeyFocus.h"
#include "ui/kit/list/AccessibleRows.h"
#include "ui/kit/list/VirtualRowList.h"
#include "ui/pointer/FinishedSelection.h"

#include <QtCore/QPointer>

class QShortcut;

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace halvery {

class BoardKeyboardFocus;
class BoardListCellContent;
class ColumnFrameReporter;
class PassageQuestionHost;
class BoardRowHeightCache;
class PassageMenuCatcher;
class SessionState;

class BoardTableList final : public VirtualRowList,
                             public BoardListPlatformList,
                             public BoardListFindAnchors,
                             public AccessibleRows,
                             public KeyFocus::FocusedParts
{
    Q_OBJECT
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kBottomInset = 10;
    static constexpr int kSettlingPasses = 4;

    BoardTableList(QString sessionID, BoardListCoordinator *coordinator, QWidget *parent = nullptr,
        Clock &clock = Clock::system(), BoardRowHeightCache *cache = nullptr);
    ~BoardTableList() override;

    [[nodiscard]] const QString &sessionID() const { return m_sessionID; }
    void setCoordinator(BoardListCoordinator *coordinator) { m_coordinator = coordinator; }
    void configure(const BoardCellEnvironment &environment, double topInset);
    [[nodiscard]] const std::optional<BoardCellEnvironment> &environment() const { return m_environment; }
    // Leaves the coordinator and cancels the deferred work.
    void detach();
    // Whether the session's board shows its delete controls (a layout mode of the heights).
    void setEditing(bool editing);

    // BoardListPlatformList
    void apply(const QList<BoardListEntry> &entries, const ChatListDiff &diff) override;
    void scroll(const BoardListScrollTarget &target) override;
    [[nodiscard]] std::optional<ChatVisibleRow> frame(const QString &rowID) const override;
    [[nodiscard]] ChatScroll::Geometry geometry() const override;
    [[nodiscard]] QList<ChatVisibleRow> visibleRows() const override;
    [[nodiscard]] QSet<QString> liveRowIDs() const override;
    void heightsChanged(const QStringList &rowIDs) override;
    // BoardListFindAnchors
    [[nodiscard]] std::optional<double> findAnchorOffset(const QString &rowID, const QString &anchor) const override;
    [[nodiscard]] std::optional<qsizetype> rowIndex(const QString &rowID) const override;
    [[nodiscard]] std::optional<ChatVisibleRow> frame(qsizetype index) const override;
    // AccessibleRows: the rows in view, named by their texts, valued by their row ids.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return cell(rowID) != nullptr; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &rowID) const override { return rowID; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override
    {
        return rowRect(rowID).toAlignedRect();
    }
    // The row's options, picked or not, with their pick action.
    [[nodiscard]] QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const override;
    void accessibleRowPartAction(const QString &rowID, const QString &identifier) override;

    [[nodiscard]] const QList<BoardListEntry> &entries() const { return m_entries; }
    [[nodiscard]] BoardListCellContent *cell(const QString &rowID) const;
    [[nodiscard]] int pooledCellCount() const { return int(m_pool.size()); }
    // Where a row lies in the viewport.
    [[nodiscard]] QRectF rowRect(const QString &rowID) const;
    // The measured height of a row at this width as the cache keys it (for tests).
    [[nodiscard]] double heightOf(const QString &rowID) const;
    // Geometry reports sent to the coordinator so far.
    [[nodiscard]] int geometryReports() const { return m_geometryReports; }
    // Rows measured off their table height, waiting for the next flush.
    [[nodiscard]] const QStringList &pendingHeightIDs() const { return m_pendingHeightIDs; }

    // A cell measured its row: stores the height and notes it when it is off.
    void cellMeasured(const QString &rowID, const BoardListEntry &entry, double width, double height);
    // Configures the cells again (the prepared ones too when `reconfigurePrepared`).
    void refreshVisibleCells(bool reconfigurePrepared);
    // Lays out the cells in view and settles their heights now.
    void layoutCells();
    // The named parts of the rows in view (side cards, their fields), viewport coordinates.
    [[nodiscard]] QList<BoardNamedFrame> namedFramesInView() const;
    // The live question field over the session's passage card, while one shows.
    [[nodiscard]] PassageQuestionHost *passageQuestion() const { return m_passageQuestion; }
    // Whether a spinner in view waits for its next frame.
    [[nodiscard]] bool isSpinnerFrameScheduled() const { return m_spinnerFrame.isActive(); }

    // The text selection, the passage menu's captures and the deferred option toggles.
    [[nodiscard]] PassageMenuCatcher *catcher() const { return m_catcher; }
    // Copies the text selection, if any.
    void copySelection() const;
    // Opens the passage menu where the keyboard points: the board's focused
    // element, else the selection; false when neither shows.
    bool openMenuFromKeyboard();

    // Scrolls the least distance that shows the ring of the board's keyboard
    // focus `target` in row `rowID`, the whole row when it fits; false when the
    // row does not show the target now (it lies outside the laid-out rows).
    bool revealFocus(const QString &rowID, const BoardFocusTarget &target);
    // Tells assistive technology which element the board's keyboard ring rests
    // on (read as a part of its row), when the ring is on this list's session.
    void announceRing();

    // The row part that holds the list's Tab focus (row id, part identifier); empty when none.
    [[nodiscard]] std::pair<QString, QString> tabPart() const { return { m_tabRow, m_tabPart }; }
    // KeyFocus::FocusedParts: a changed file's button holds the Tab ring (Space and Return press it).
    [[nodiscard]] bool holdsFocusedPart() const override;

Q_SIGNALS:
    // A link in a row was clicked; the pane routes it.
    void linkActivated(const QUrl &url);

protected:
    void layoutPass() override;
    void geometryReported() override;
    void userScrollingChanged(bool scrolling) override;
    void flushMeasured() override;
    void paintRow(QPainter &painter, int row, const QRectF &rect) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    [[nodiscard]] int rowOf(const QString &id) const { return m_indexByID.value(id, -1); }
    [[nodiscard]] double tableWidth() const { return containerWidth(); }
    // Whether `diff` leaves every row with its id in its place (contents changed at most).
    [[nodiscard]] bool keepsRows(const QList<BoardListEntry> &entries, const ChatListDiff &diff) const;
    [[nodiscard]] double computeHeight(int row) const;
    [[nodiscard]] BoardRowHeightKey heightKey(const BoardListEntry &entry, double width) const;
    void resetAllHeights();
    // Ends a change of rows, then repaints and lays the cells out.
    void finishMutation(bool dropsReport = false);
    void applySettlingScroll();
    void applyScroll(const BoardListScrollTarget &target);
    BoardListCellContent *cellForRow(int row);
    void releaseCellsOutside(int first, int last);
    // The changed files' row lays out anew (a file opened, the fold changed).
    void relayOutChangedFiles();
    void cellReportedAnchors(const QString &rowID, const BoardFindAnchorsKey::Value &anchors);
    // A cell's element shows something new: lays the cells out again on the next turn.
    void cellElementChanged();
    [[nodiscard]] bool reportsToCoordinator() const { return m_coordinator && m_coordinator->list() == this; }
    // Opens the menu of what lies at `point` of the viewport, at the global point `global`.
    bool openMenuAt(QPointF point, QPoint global);
    // Where the keyboard's menu opens: on the focused element, else on the selection.
    [[nodiscard]] std::optional<QPointF> keyboardMenuPoint() const;
    // The Menu key and Shift+F10 are taken while the board's keyboard focus is on
    // this list's session or the list holds the focus.
    void updateMenuKeys();
    // The rows' named parts moved or changed: reports them to the window and
    // places the live fields that lie over them.
    void namedFramesMoved();
    // Scrolls the least distance that shows rows `top` to `bottom` of row `rowID`
    // (its top when they do not fit).
    void revealSpan(const QString &rowID, double top, double bottom);
    // The parts Tab stops at, in order (row id, identifier); rows that hold some
    // are brought into view to give them.
    [[nodiscard]] QList<std::pair<QString, QString>> tabStops();
    void setTabPart(const QString &rowID, const QString &identifier);
    [[nodiscard]] std::optional<BoardAccessiblePart> tabPartOf(const QString &rowID) const;
    // The part of row `rowID` the board's keyboard ring rests on: its identifier,
    // where it lies in the viewport and what it reads; none when the ring is elsewhere.
    struct Ring
    {
        QString identifier;
        QRectF frame;
        QString name;
    };
    [[nodiscard]] std::optional<Ring> ringIn(const QString &rowID) const;

    QString m_sessionID;
    QPointer<BoardListCoordinator> m_coordinator;
    BoardRowHeightCache &m_cache;
    std::optional<BoardCellEnvironment> m_environment;
    bool m_isEditing = false;
    QList<BoardListEntry> m_entries;
    QHash<QString, int> m_indexByID;
    BoardFindAnchorOffsets m_findAnchors;
    QStringList m_pendingHeightIDs;
    double m_lastWidth = -1;
    std::optional<BoardListScrollTarget> m_settlingScroll;
    int m_settlingPasses = 0;
    bool m_isLayingCells = false;
    bool m_isElementLayoutQueued = false;
    int m_geometryReports = 0;
    std::unordered_map<QString, std::unique_ptr<BoardListCellContent>> m_live;
    std::vector<std::unique_ptr<BoardListCellContent>> m_pool;
    // The row the pointer was last over, told when it leaves.
    QString m_hoveredRowID;
    // The left press a release ends: where, with which modifiers, whether it was a
    // double click, and whether it selected a paragraph (a triple click, which runs nothing).
    struct Press
    {
        QPointF at;
        Qt::KeyboardModifiers modifiers;
        bool isDouble = false;
        bool selectedParagraph = false;
        bool onButton = false; // a target's press, which leaves the selection alone
    };
    std::optional<Press> m_press;
    std::optional<std::pair<quint64, QPointF>> m_doubleClick; // when and where, for a third click
    PassageMenuCatcher *m_catcher = nullptr;
    FinishedSelection m_finishedSelection;
    QList<QShortcut *> m_menuKeys;
    ColumnFrameReporter *m_frameReporter = nullptr;
    PassageQuestionHost *m_passageQuestion = nullptr;
    QString m_tabRow;
    QString m_tabPart;
    QPointer<BoardKeyboardFocus> m_watchedKeys;
    QMetaObject::Connection m_keysConnection;
    QPointer<SessionState> m_watchedState;
    QMetaObject::Connection m_stateConnection;
    [[nodiscard]] static bool isPlainClick(const std::optional<Press> &press, QPointF release);
    // The next frame of the spinners in view; scheduled only by a paint that turned one.
    TimerHandle m_spinnerFrame;
};

} // namespace halvery
