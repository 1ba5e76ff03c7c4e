/*
 * Shows a session's board as a virtual list in which only rows in or near the view have a live
 * cell. apply takes the entries and gives each row a height from the cache or an estimate;
 * layoutCells then lays out the cells in range, and cellMeasured stores their real heights and
 * queues corrections that flushMeasured hands on. Changes to rows or heights go between
 * beginMutation and finishMutation, and the outermost finishMutation repaints and runs layoutPass.
 * No cell is made before configure has set an environment. Scroll targets are applied over several
 * layout passes, because heights still change after the first.
 */
#include "ui/board/list/BoardTableList.h"

#include <QtCore/QLineF>
#include <utility>

#include "store/session/SessionState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/board/BoardLinkRoute.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/ChangedFileDiffs.h"
#include "ui/board/cards/ThreadFollowUpEditor.h"
#include "ui/board/flow/PassageMenuCatcher.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardRowHeightEstimator.h"
#include "ui/board/list/BoardSpinner.h"
#include "ui/board/picks/PassageQuestionHost.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/pointer/AppTextSelection.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace halvery {

BoardTableList::BoardTableList(
    QString sessionID, BoardListCoordinator *coordinator, QWidget *parent, Clock &clock, BoardRowHeightCache *cache)
    : VirtualRowList(clock, parent)
    , m_sessionID(std::move(sessionID))
    , m_coordinator(coordinator)
    , m_cache(cache ? *cache : BoardRowHeightCache::shared())
{
    AccessibleRowList::install("halvery::BoardTableList", QStringLiteral("Board"));
    setObjectName(QStringLiteral("board.scroll"));
    setAccessibleName(QStringLiteral("Board"));
    setFocusPolicy(Qt::NoFocus);
    // The part that holds the Tab focus is ringed in the row.
    setProperty(FocusRingOverlay::kDrawsOwnRing, true);
    viewport()->setMouseTracking(true);
    // The paint fills the whole viewport with the opaque window background first:
    // nothing under it needs painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setInsets(10, kBottomInset);
    m_catcher = new PassageMenuCatcher(viewport());
    // A selection made elsewhere in the app (another list, a text view) drops this one.
    AppTextSelection::join(this, [this] {
        // Repaints only if there was a selection to drop, while the finished selection is emptied
        // in either case.
        if (m_catcher->clear())
            viewport()->update();
        m_finishedSelection.finished(QString());
    });
    // A changed file opened or shown otherwise, here or in another window: its row lays out anew.
    connect(&ChangedFileDiffs::shared(), &ChangedFileDiffs::changed, this, &BoardTableList::relayOutChangedFiles);
    m_passageQuestion = new PassageQuestionHost(viewport(), this);
    for (const QKeySequence &keys : { QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10) }) {
        // The shortcut works window-wide, so it starts disabled: an enabled one would take the
        // menu keys from the other widgets of the window.
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] { openMenuFromKeyboard(); });
        m_menuKeys << shortcut;
    }
}

BoardTableList::~BoardTableList()
{
    // Its frames go while the rows it reads are still here.
    delete std::exchange(m_frameReporter, nullptr);
    detach();
}

void BoardTableList::detach()
{
    // The destructor calls this too, so that the coordinator does not keep a list that is gone.
    if (m_coordinator)
        m_coordinator->detach(this);
}

void BoardTableList::setEditing(bool editing)
{
    if (m_isEditing == editing)
        return;
    // The flag goes into every height key through layoutKey, so it must change before
    // resetAllHeights looks the heights up again.
    m_isEditing = editing;
    beginMutation();
    resetAllHeights();
    finishMutation();
}

// ------------------------------------------------------------ environment

void BoardTableList::configure(const BoardCellEnvironment &environment, double topInset)
{
    if (topInset != this->topInset()) {
        // The same content line stays at the top of the visible area.
        const double top = offset();
        // Inset, state and key watchers each have their own test and are handled before the
        // comparison with the old environment, so they are brought up to date even when the rest
        // is equal.
        setInsets(topInset, kBottomInset);
        setOffset(top);
        // The rows moved in the viewport: the live fields over them follow.
        layoutPass();
    }
    // The changed files' fold, folded or unfolded here or in another window: the row lays out anew.
    if (m_watchedState != environment.state) {
        // The old state must be let go first, or its later changes would still lay out rows that
        // now show another one. A null state is allowed and leaves nothing watched.
        disconnect(m_stateConnection);
        m_watchedState = environment.state;
        if (m_watchedState)
            m_stateConnection
                = connect(m_watchedState, &SessionState::changed, this, [this](SessionState::Field field) {
                      if (field == SessionState::Field::isEarlierFilesOpen
                          || field == SessionState::Field::isEarlierFilesListFull)
                          relayOutChangedFiles();
                  });
    }
    if (m_watchedKeys != environment.boardKeys) {
        disconnect(m_keysConnection);
        m_watchedKeys = environment.boardKeys;
        if (m_watchedKeys)
            m_keysConnection = connect(m_watchedKeys, &BoardKeyboardFocus::changed, this, [this] { updateMenuKeys(); });
    }
    if (m_environment && *m_environment == environment)
        return;
    // These three compare the old environment with the new one, so they must be worked out before
    // m_environment is assigned. With no environment yet, all three are true.
    const bool typographyChanged = !m_environment || m_environment->typographyKey() != environment.typographyKey();
    const bool reconfigurePrepared = !m_environment || m_environment->findHighlight != environment.findHighlight;
    const bool shellChanged = !m_environment || m_environment->shell != environment.shell;
    m_environment = environment;
    updateMenuKeys();
    if (shellChanged) {
        // The reporter is bound to one shell and is made anew for another. The member is already
        // null when the delete runs, so namedFramesMoved cannot reach a reporter that is going
        // away.
        delete std::exchange(m_frameReporter, nullptr);
        if (environment.shell)
            m_frameReporter = new ColumnFrameReporter(viewport(), environment.shell, [this] {
                ColumnFrameReporter::Frames frames;
                for (const BoardNamedFrame &named : namedFramesInView())
                    frames.append({ named.name, named.frame });
                return frames;
            });
    }
    beginMutation();
    // Heights are looked up again only when the typography key differs; they need the new
    // m_environment, which computeHeight reads.
    if (typographyChanged && !m_entries.isEmpty())
        resetAllHeights();
    refreshVisibleCells(reconfigurePrepared);
    finishMutation();
}

void BoardTableList::refreshVisibleCells(bool reconfigurePrepared)
{
    if (!m_environment)
        return;
    // With reconfigurePrepared the range is the one layoutCells uses, so cells prepared outside
    // the view are configured too; otherwise only those in view are. A new find highlight needs
    // the wider range.
    const auto [first, last] = visibleRange(reconfigurePrepared ? containerHeight() : 0);
    for (int row = first; row >= 0 && row <= last; ++row) {
        const QString id = m_entries.at(row).id();
        // Rows without a live cell are passed over: cellForRow configures them when layoutCells
        // brings them in.
        const auto live = m_live.find(id);
        if (live != m_live.end())
            live->second->configure(m_entries.at(row), *m_environment);
    }
    viewport()->update();
}

// ------------------------------------------------------------ heights

BoardRowHeightKey BoardTableList::heightKey(const BoardListEntry &entry, double width) const
{
    // The width is rounded to whole points, so 600.2 and 600.4 share a record. Before the first
    // configure both text keys are empty.
    return { entry.contentHash(), BoardRowHeightKey::keyWidth(width),
        m_environment ? m_environment->typographyKey() : QString(),
        m_environment ? m_environment->layoutKey(m_isEditing) : QString() };
}

// A measured height from the cache wins over an estimate, so a row seen before gets its real
// height without being laid out. Without an environment, or for a row out of range, the default
// height is returned and nothing is noted in the cache.
double BoardTableList::computeHeight(int row) const
{
    if (!m_environment || row < 0 || row >= m_entries.size())
        return kDefaultRowHeight;
    const BoardListEntry &entry = m_entries.at(row);
    const BoardRowHeightKey key = heightKey(entry, tableWidth());
    if (const std::optional<double> measured = m_cache.height(key, entry))
        return *measured;
    // Estimates at the rounded width of the key, not the exact table width, so one key stands for
    // one estimate: 600.4 is estimated as 600.
    const double estimate = BoardRowHeightEstimator::estimate(entry, double(key.width), m_environment->bodySize());
    m_cache.noteEstimate(key, estimate);
    return estimate;
}

// Looks up every row's height again and replaces them all at once. It opens no mutation itself;
// the caller must have begun one and must finish it.
void BoardTableList::resetAllHeights()
{
    QList<double> heights;
    heights.reserve(m_entries.size());
    for (int row = 0; row < m_entries.size(); ++row)
        heights.append(computeHeight(row));
    resetHeights(std::move(heights));
    requestGeometryReport();
}

double BoardTableList::heightOf(const QString &rowID) const
{
    const int row = rowOf(rowID);
    // An unknown row has height 0.
    return row < 0 ? 0 : rowHeight(row);
}

// Takes new heights for the named rows from computeHeight, so a measured height must be in the
// cache before this is called. Ids that are no longer listed are skipped, and the geometry is
// reported only if at least one row was found.
void BoardTableList::heightsChanged(const QStringList &rowIDs)
{
    beginMutation();
    bool any = false;
    for (const QString &id : rowIDs) {
        const int row = rowOf(id);
        if (row < 0)
            continue;
        setRowHeight(row, computeHeight(row));
        any = true;
    }
    if (any)
        requestGeometryReport();
    finishMutation();
}

// Takes the real height of a laid-out cell. It never changes the row at once, since layoutCells
// calls it in the middle of its loop; the id is queued and flushMeasured applies it later.
void BoardTableList::cellMeasured(const QString &rowID, const BoardListEntry &entry, double width, double height)
{
    if (height <= 0)
        return;
    // Rounded up so that the text is not cut off: 60.3 becomes 61. The cache gets it even if the
    // row has since changed, because the key names the entry and width that were measured.
    const double rounded = std::ceil(height);
    m_cache.store(rounded, heightKey(entry, width), entry);
    const int row = rowOf(rowID);
    // The height applies to the list only if the table still has this width and the row still
    // shows this very entry.
    if (std::lround(width) != std::lround(tableWidth()) || row < 0 || !(m_entries.at(row) == entry))
        return;
    // A row that already has this height is not queued, which ends the cycle of layout, measuring
    // and flush: a row of 60 measured as 61 is queued once, and matches on the next pass.
    if (std::abs(rowHeight(row) - rounded) <= 0.5)
        return;
    if (!m_pendingHeightIDs.contains(rowID))
        m_pendingHeightIDs.append(rowID);
    scheduleFlush();
}

void BoardTableList::flushMeasured()
{
    // The flag is cleared and the queue emptied before anything is called, so measurements that
    // arrive during the update start a new queue and can schedule their own flush.
    m_isFlushScheduled = false;
    const QStringList ids = std::exchange(m_pendingHeightIDs, {});
    if (ids.isEmpty())
        return;
    // A coordinator that takes reports gets the ids and decides what follows; otherwise the list
    // updates its own heights.
    if (reportsToCoordinator())
        m_coordinator->rowHeightsChanged(ids);
    else
        heightsChanged(ids);
}

// ------------------------------------------------------------ entries

bool BoardTableList::keepsRows(const QList<BoardListEntry> &entries, const ChatListDiff &diff) const
{
    // Nothing inserted or removed and as many rows: every row keeps its id and place.
    if (diff.reloadsAll || !diff.inserted.isEmpty() || !diff.removed.isEmpty() || entries.size() != m_entries.size())
        return false;
    // Only the rows the diff names as reloaded have their ids compared, so a diff must name each
    // row whose id differs.
    return std::all_of(diff.reloaded.cbegin(), diff.reloaded.cend(), [&](qsizetype row) {
        return row >= 0 && row < entries.size() && entries.at(row).id() == m_entries.at(row).id();
    });
}

// Replaces the entries. If all rows keep their id and place, only the reloaded heights are
// computed; otherwise the index is rebuilt, kept rows carry their old height over, and what
// belongs to vanished rows (find anchors, selection, cells) is dropped.
void BoardTableList::apply(const QList<BoardListEntry> &entries, const ChatListDiff &diff)
{
    // The changed files' buttons are the list's Tab stops.
    const bool listsFiles = std::any_of(
        entries.cbegin(), entries.cend(), [](const BoardListEntry &entry) { return entry.as<BoardListFiles>(); });
    setFocusPolicy(listsFiles ? Qt::TabFocus : Qt::NoFocus);
    beginMutation();
    if (keepsRows(entries, diff)) {
        // An edit in place: the index and the other rows' heights stand.
        m_entries = entries;
        // computeHeight reads m_entries, so the new entries must be in place before this loop.
        for (const qsizetype row : diff.reloaded)
            setRowHeight(int(row), computeHeight(int(row)));
        requestGeometryReport();
        finishMutation(false);
        return;
    }
    // Index and heights are copied while they still describe the old rows; both are overwritten
    // below.
    const QHash<QString, int> oldIndex = m_indexByID;
    QList<double> oldHeights;
    oldHeights.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        oldHeights.append(rowHeight(row));
    m_entries = entries;
    // Filling from the last row to the first lets the first of several equal ids overwrite the
    // others.
    m_indexByID.clear();
    m_indexByID.reserve(entries.size());
    // A repeated id: the first row keeps it.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        m_indexByID.insert(entries.at(i).id(), i);
    // These two ask the new index which rows still exist, so they come after it is rebuilt.
    m_findAnchors.keepRows([this](const QString &rowID) { return m_indexByID.contains(rowID); });
    if (!m_catcher->selectionRow().isEmpty() && !m_indexByID.contains(m_catcher->selectionRow()))
        m_catcher->clear();
    if (diff.reloadsAll) {
        resetAllHeights();
    } else {
        const QSet<qsizetype> fresh(diff.reloaded.cbegin(), diff.reloaded.cend());
        QList<double> heights;
        heights.reserve(entries.size());
        for (int row = 0; row < entries.size(); ++row) {
            // Example: heights 40, 50, 60 for A, B, C, and X is inserted before C. A, B and C keep
            // 40, 50 and 60 through their old places 0, 1 and 2, while X has no old place and is
            // computed. Rows in fresh are computed even if they were there before.
            const int old = oldIndex.value(entries.at(row).id(), -1);
            heights.append(
                old < 0 || old >= oldHeights.size() || fresh.contains(row) ? computeHeight(row) : oldHeights.at(old));
        }
        resetHeights(std::move(heights));
        requestGeometryReport();
    }
    // Cells of rows that went or changed are configured afresh by the next layout.
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (!m_indexByID.contains(it->first)) {
            // The cell is emptied before it goes to the pool, from where cellForRow may take it
            // for any other row.
            it->second->reset();
            m_pool.push_back(std::move(it->second));
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    finishMutation(diff.reloadsAll);
}

std::optional<ChatVisibleRow> BoardTableList::frame(const QString &rowID) const
{
    const int row = rowOf(rowID);
    if (row < 0)
        return std::nullopt;
    // These places are in content coordinates, without the top inset and the scroll offset;
    // rowRect gives the viewport's.
    return ChatVisibleRow { rowID, rowTop(row), rowTop(row) + rowHeight(row) };
}

std::optional<ChatVisibleRow> BoardTableList::frame(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size())
        return std::nullopt;
    return ChatVisibleRow { m_entries.at(index).id(), rowTop(int(index)), rowTop(int(index)) + rowHeight(int(index)) };
}

std::optional<qsizetype> BoardTableList::rowIndex(const QString &rowID) const
{
    const int row = rowOf(rowID);
    return row < 0 ? std::nullopt : std::optional<qsizetype>(row);
}

ChatScroll::Geometry BoardTableList::geometry() const
{
    const double top = offset();
    return { top, top + containerHeight(), contentHeight(), containerHeight(), containerWidth() };
}

QList<ChatVisibleRow> BoardTableList::visibleRows() const
{
    QList<ChatVisibleRow> rows;
    const auto [first, last] = visibleRange(0);
    const double top = offset();
    // A container of height 0 counts as 1 high, so the row at the top offset is still found. Rows
    // that merely touch an edge are left out.
    const double bottom = top + std::max(1.0, containerHeight());
    for (int row = first; row >= 0 && row <= last; ++row) {
        const double minY = rowTop(row);
        const double maxY = minY + rowHeight(row);
        if (maxY > top && minY < bottom)
            rows.append({ m_entries.at(row).id(), minY, maxY });
    }
    return rows;
}

QSet<QString> BoardTableList::liveRowIDs() const
{
    // Can name rows outside the view, since layoutCells prepares cells beyond it.
    QSet<QString> ids;
    for (const auto &[id, cell] : m_live)
        ids.insert(id);
    return ids;
}

std::optional<double> BoardTableList::findAnchorOffset(const QString &rowID, const QString &anchor) const
{
    return m_findAnchors.offset(rowID, anchor);
}

// ------------------------------------------------------------ scrolling

void BoardTableList::scroll(const BoardListScrollTarget &target)
{
    if (m_entries.isEmpty())
        return;
    // The target is kept, not just applied: rows above it may still have estimated heights, and
    // layoutPass scrolls to it again as measured ones replace them.
    m_settlingScroll = target;
    m_settlingPasses = kSettlingPasses;
    applySettlingScroll();
}

void BoardTableList::applySettlingScroll()
{
    if (!m_settlingScroll)
        return;
    // Without rows, content or a sized viewport there is no place to scroll to; the target then
    // stays for a later pass.
    if (!m_entries.isEmpty() && contentHeight() > 0 && viewport()->height() > 0 && width() > 0)
        applyScroll(*m_settlingScroll);
}

// Turns a target into an offset and limits it to the largest one. A target whose row is not listed
// leaves the offset as it is.
void BoardTableList::applyScroll(const BoardListScrollTarget &target)
{
    const double largest = maxOffset();
    double wanted = offset();
    if (const auto *o = std::get_if<BoardListScrollTarget::Offset>(&target.value)) {
        wanted = std::max(0.0, o->y);
    } else if (const auto *r = std::get_if<BoardListScrollTarget::Row>(&target.value)) {
        const auto row = frame(r->id);
        if (!row)
            return;
        // Example for the centre: a row from 400 to 500 in a container 300 high gives 450 - 150 =
        // 300.
        wanted = r->position == BoardListScrollTarget::Position::top
            ? std::max(0.0, row->minY)
            : std::max(0.0, (row->minY + row->maxY) / 2 - containerHeight() / 2);
    } else if (const auto *a = std::get_if<BoardListScrollTarget::Anchor>(&target.value)) {
        const auto row = frame(a->anchor.rowID);
        if (!row)
            return;
        // The gap is counted from the row's top to the visible top: a row at 400 with a gap of 25
        // gives 425, and 485 once rows above have grown by 60.
        wanted = std::max(0.0, row->minY + a->anchor.gapFromVisibleTop);
    } else if (std::holds_alternative<BoardListScrollTarget::Top>(target.value)) {
        wanted = 0;
    } else {
        wanted = largest;
    }
    setOffset(std::min(largest, wanted));
}

// Lays out the cells, repeats a settling scroll and then deals with a new width. The order
// matters: the width step keeps find anchors of live rows only, and those are the rows just laid
// out at that width.
void BoardTableList::layoutPass()
{
    if (m_isLayingCells)
        return;
    layoutCells();
    if (m_settlingScroll && !isMutating()) {
        // Copied before the countdown, because the last pass clears m_settlingScroll and must
        // still scroll to it.
        const BoardListScrollTarget target = *m_settlingScroll;
        if (--m_settlingPasses <= 0)
            m_settlingScroll.reset();
        if (!m_entries.isEmpty() && contentHeight() > 0 && viewport()->height() > 0 && width() > 0)
            applyScroll(target);
    }
    const double width = tableWidth();
    // m_lastWidth is set before the mutation ends, because finishMutation calls layoutPass again
    // and an old value would repeat this without end.
    if (width != m_lastWidth && !isMutating()) {
        // Every height key changes with the width, and so do the places of find anchors:
        // only the rows laid out at this width keep theirs, the others report anew.
        m_lastWidth = width;
        m_findAnchors.keepRows([this](const QString &rowID) { return m_live.contains(rowID); });
        if (!m_entries.isEmpty()) {
            beginMutation();
            resetAllHeights();
            finishMutation();
        }
    }
}

// Ends one level of mutation. While an outer one is open nothing more happens; the outermost
// repaints and lays out, so nested changes cost one layout.
void BoardTableList::finishMutation(bool dropsReport)
{
    endMutation(dropsReport);
    if (isMutating())
        return;
    viewport()->update();
    layoutPass();
}

void BoardTableList::geometryReported()
{
    // A list without a size has no useful geometry yet, so it neither counts nor passes on a
    // report.
    if (width() <= 0 || viewport()->height() <= 0)
        return;
    ++m_geometryReports;
    if (reportsToCoordinator())
        m_coordinator->geometryChanged(geometry());
}

void BoardTableList::userScrollingChanged(bool scrolling)
{
    // The user's own scrolling ends the settling, or the next layout pass would pull the list back
    // to the old target.
    if (scrolling)
        m_settlingScroll.reset();
    if (reportsToCoordinator())
        m_coordinator->userScrolling(scrolling);
}

// ------------------------------------------------------------ cells

QStringList BoardTableList::accessibleRowIDs() const
{
    QStringList ids;
    for (const ChatVisibleRow &row : visibleRows())
        ids << row.id;
    return ids;
}

QString BoardTableList::accessibleRowName(const QString &rowID) const
{
    // The name comes from the live cell, so a row without one has an empty name.
    const BoardListCellContent *c = cell(rowID);
    if (!c)
        return {};
    // Each text once: a side-question thread under an item heads its card with
    // the item's words, which the row has said already.
    QStringList said;
    for (const QString &text : c->shownTexts()) {
        // Whitespace is evened out before comparing, so texts that differ only in spacing or line
        // breaks are said once.
        const QString words = text.simplified();
        if (!words.isEmpty() && !said.contains(words))
            said.append(words);
    }
    return said.join(QLatin1Char('\n'));
}

namespace {

// The part that stands for the element the board's keyboard ring rests on: an
// option is its own part; any other element gets one of its own.
QString ringPartIdentifier(const BoardFocusTarget &target)
{
    using K = BoardFocusTarget::Kind;
    // Picks and checks share the identifier of the option, so accessibleRowParts can match the
    // ring to a part that is already there. Item 3 gives board.focus.item.3. The status leaves the
    // switch and takes the return below it.
    switch (target.kind) {
    case K::pick:
    case K::check:
        return QStringLiteral("board.pick.") + target.text;
    case K::section:
        return QStringLiteral("board.focus.section.") + target.text;
    case K::block:
        return QStringLiteral("board.focus.block.%1").arg(target.number);
    case K::item:
        return QStringLiteral("board.focus.item.%1").arg(target.number);
    case K::todo:
        return QStringLiteral("board.focus.todo.%1").arg(target.number);
    case K::run:
        return QStringLiteral("board.focus.run.%1").arg(target.number);
    case K::media:
        return QStringLiteral("board.focus.media.%1").arg(target.number);
    case K::copyBox:
        return QStringLiteral("board.focus.copy.%1").arg(target.number);
    case K::status:
        break;
    }
    return QStringLiteral("board.focus.status");
}

} // namespace

// Gives the keyboard ring if it rests in this row, with its frame in viewport coordinates. Nothing
// is returned without a live cell, without focus on the board for this session's state, or when
// the cell has no frame for the target.
std::optional<BoardTableList::Ring> BoardTableList::ringIn(const QString &rowID) const
{
    const BoardKeyboardFocus *keys = m_environment ? m_environment->boardKeys : nullptr;
    const SessionState *state = m_environment ? m_environment->state : nullptr;
    const BoardListCellContent *c = cell(rowID);
    if (!keys || !state || !c || !keys->isFocused(*state) || !keys->focusedTarget())
        return std::nullopt;
    const BoardFocusTarget target = *keys->focusedTarget();
    const std::optional<QRectF> frame = c->focusFrame(target);
    if (!frame)
        return std::nullopt;
    const std::optional<BoardFocusStop> stop = keys->focusedStop();
    // Without a focus stop the name is empty, and the ring is still given.
    return Ring { ringPartIdentifier(target), frame->translated(rowRect(rowID).topLeft()),
        stop ? BoardMarkdown::plainText(stop->label).simplified() : QString() };
}

void BoardTableList::announceRing()
{
    if (!QAccessible::isActive())
        return;
    // ringIn needs live cells with current frames, so they are laid out before the rows are
    // searched; the first row that holds the target is announced.
    layoutCells();
    for (const ChatVisibleRow &row : visibleRows()) {
        if (const std::optional<Ring> ring = ringIn(row.id)) {
            AccessibleRowList::partFocused(this, row.id, ring->identifier);
            return;
        }
    }
}

QList<AccessibleRowPart> BoardTableList::accessibleRowParts(const QString &rowID) const
{
    const BoardListCellContent *c = cell(rowID);
    if (!c)
        return {};
    const QPointF origin = rowRect(rowID).topLeft();
    const std::optional<Ring> ring = ringIn(rowID);
    bool ringShown = false;
    QList<AccessibleRowPart> parts;
    for (const BoardAccessiblePart &part : c->accessibleParts()) {
        AccessibleRowPart shown;
        shown.identifier = part.identifier;
        shown.name = part.name;
        shown.rect = part.frame.translated(origin).toAlignedRect();
        shown.isSelected = part.isSelected;
        // A part has an action name only if it can do something, by action or by press.
        shown.actionName = part.action || part.press ? part.actionName : QString();
        shown.kind = part.kind;
        shown.hint = part.hint;
        shown.isEnabled = part.isEnabled;
        shown.isExpanded = part.isExpanded;
        // Two kinds of focus count: the Tab stop, when the list itself has the focus, and the
        // board's keyboard ring.
        shown.isFocused = hasFocus() && rowID == m_tabRow && part.identifier == m_tabPart;
        if (ring && part.identifier == ring->identifier) {
            shown.isFocused = true;
            ringShown = true;
        }
        parts.append(shown);
    }
    // The element the ring is on, read as the text it starts with.
    if (ring && !ringShown) {
        // No part of the cell matched the ring, so it gets a text part of its own, or a screen
        // reader would have nothing to rest on.
        AccessibleRowPart shown;
        shown.identifier = ring->identifier;
        shown.name = ring->name;
        shown.rect = ring->frame.toAlignedRect();
        shown.kind = AccessibleRowPart::Kind::text;
        shown.isFocused = true;
        parts.append(shown);
    }
    return parts;
}

// Runs the first enabled part with this identifier; disabled ones are passed over. press goes
// before action, and gets the part's frame in viewport coordinates together with the viewport.
void BoardTableList::accessibleRowPartAction(const QString &rowID, const QString &identifier)
{
    const BoardListCellContent *c = cell(rowID);
    if (!c)
        return;
    for (const BoardAccessiblePart &part : c->accessibleParts()) {
        if (part.identifier != identifier || !part.isEnabled)
            continue;
        if (part.press)
            part.press(part.frame.translated(rowRect(rowID).topLeft()), viewport());
        else if (part.action)
            part.action();
        return;
    }
}

BoardListCellContent *BoardTableList::cell(const QString &rowID) const
{
    const auto found = m_live.find(rowID);
    // The pointer is borrowed from m_live. Once its row is released the same cell may show another
    // one, so it must not be kept across a layout.
    return found == m_live.end() ? nullptr : found->second.get();
}

// The row in viewport coordinates: with an inset of 10, a row top of 200 and an offset of 150 it
// starts at 10 + 200 - 150 = 60. An unknown row gives an empty rectangle.
QRectF BoardTableList::rowRect(const QString &rowID) const
{
    const int row = rowOf(rowID);
    if (row < 0)
        return {};
    return QRectF(0, topInset() + rowTop(row) - offset(), containerWidth(), rowHeight(row));
}

// Returns the row's live cell, or takes one from the pool, or makes one. The row must be in range
// and m_environment set, both of which layoutCells checks. The cell is configured on every call,
// so it shows the current entry.
BoardListCellContent *BoardTableList::cellForRow(int row)
{
    const BoardListEntry &entry = m_entries.at(row);
    const QString id = entry.id();
    auto found = m_live.find(id);
    if (found == m_live.end()) {
        std::unique_ptr<BoardListCellContent> cell;
        if (!m_pool.empty()) {
            cell = std::move(m_pool.back());
            m_pool.pop_back();
        } else {
            cell = std::make_unique<BoardListCellContent>();
        }
        cell->setChangeHandler([this] { cellElementChanged(); });
        found = m_live.emplace(id, std::move(cell)).first;
    }
    found->second->configure(entry, *m_environment);
    return found->second.get();
}

void BoardTableList::relayOutChangedFiles()
{
    bool moved = false;
    // The call stands left of the ||, so each cell is asked; the other way round, the first one
    // that moved would keep the rest from being told.
    for (const auto &[id, c] : m_live)
        moved = c->changedFilesMoved() || moved;
    if (moved)
        cellElementChanged();
}

void BoardTableList::releaseCellsOutside(int first, int last)
{
    // erase returns the next iterator, so the loop steps on only when it keeps a cell. The
    // released cells are ready in the pool when layoutCells needs some for new rows.
    for (auto it = m_live.begin(); it != m_live.end();) {
        const int row = rowOf(it->first);
        if (row < first || row > last) {
            it->second->reset();
            m_pool.push_back(std::move(it->second));
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
}

// Brings the live cells in line with the view, lays them out at the table width and passes on
// their heights and find anchors. The flag stops a nested call, which would change m_live during
// the loop.
void BoardTableList::layoutCells()
{
    if (!m_environment || m_isLayingCells)
        return;
    m_isLayingCells = true;
    const auto [first, last] = visibleRange(containerHeight());
    releaseCellsOutside(first, last);
    const double width = tableWidth();
    for (int row = first; row >= 0 && row <= last && row < m_entries.size(); ++row) {
        BoardListCellContent *c = cellForRow(row);
        const double height = c->layOut(width);
        // Entry and id are copies, so they stay valid whatever the coordinator does when it hears
        // of the anchors. For the same reason the loop tests the row count on each turn.
        const BoardListEntry entry = m_entries.at(row);
        const QString id = entry.id();
        // Anchors are reported only when they differ from the stored ones, so a layout that moves
        // nothing tells the coordinator nothing.
        if (m_findAnchors.byRow.value(id) != c->findAnchors())
            cellReportedAnchors(id, c->findAnchors());
        cellMeasured(id, entry, width, height);
    }
    m_isLayingCells = false;
    namedFramesMoved();
}

QList<BoardNamedFrame> BoardTableList::namedFramesInView() const
{
    QList<BoardNamedFrame> out;
    const QRectF view(QPointF(0, 0), QSizeF(viewport()->size()));
    for (const ChatVisibleRow &visible : visibleRows()) {
        const BoardListCellContent *c = cell(visible.id);
        if (!c)
            continue;
        const QPointF origin = rowRect(visible.id).topLeft();
        // Taken by value, since the frame is moved from cell to viewport coordinates before the
        // test against the view.
        for (BoardNamedFrame named : c->namedFrames()) {
            named.frame.translate(origin);
            if (named.frame.intersects(view))
                out.append(std::move(named));
        }
    }
    return out;
}

// Passes the new places of named frames to the shell's reporter and to the editors that lie over
// the rows. A hidden list, or one without an environment, finds no fields but still calls both
// place functions, so they hear that there is nothing to cover.
void BoardTableList::namedFramesMoved()
{
    if (m_frameReporter)
        m_frameReporter->refresh();
    std::optional<QRectF> field;
    QList<std::pair<QString, QRectF>> followUps;
    if (m_environment && isVisible()) {
        // What follows the prefix is handed on as the id: boardThreadField-42 gives 42.
        static const QString followUp = QStringLiteral("boardThreadField-");
        for (const BoardNamedFrame &named : namedFramesInView()) {
            if (named.name == PassageQuestionHost::kFrameName)
                field = named.frame;
            else if (named.name.startsWith(followUp))
                followUps.append({ named.name.mid(followUp.size()), named.frame });
        }
    }
    AppStore *store = m_environment ? m_environment->store : nullptr;
    m_passageQuestion->place(store, m_sessionID, field);
    ThreadFollowUpEditor::place(viewport(), store, m_sessionID, followUps, [this] { cellElementChanged(); });
}

// Queues one layout for any number of changes that arrive before it runs. It is not done at once
// because a cell can report a change while layoutCells is at work, and a nested layout would
// return without doing anything.
void BoardTableList::cellElementChanged()
{
    if (m_isElementLayoutQueued)
        return;
    m_isElementLayoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout, so a change reported during it queues another.
            m_isElementLayoutQueued = false;
            layoutCells();
            viewport()->update();
            // A mode chosen (here or in another window) shows now.
            AccessibleRowList::choicesChanged(this);
        },
        Qt::QueuedConnection);
}

void BoardTableList::cellReportedAnchors(const QString &rowID, const BoardFindAnchorsKey::Value &anchors)
{
    // A row that is no longer listed must not bring its anchors back after apply has dropped them.
    if (!m_indexByID.contains(rowID))
        return;
    m_findAnchors.setRow(rowID, anchors);
    if (reportsToCoordinator())
        m_coordinator->findAnchorsReported(rowID);
}

void BoardTableList::paintEvent(QPaintEvent *event)
{
    {
        // The braces end this painter before the base class paints, since a widget can have only
        // one active painter at a time.
        QPainter painter(viewport());
        const bool dark = m_environment && m_environment->isDark;
        painter.fillRect(viewport()->rect(), AppPalette::system(SystemColor::windowBackground, dark));
    }
    // Spinners in view turn with the clock: one frame at a time, only while one was painted.
    const bool turns = !m_environment || m_environment->animationsEnabled;
    // The frame must live around the base class's painting: spinners find it while the rows are
    // painted, and hasSpun is read afterwards.
    BoardSpinner::Frame frame(m_clock.monotonicMs(), turns);
    VirtualRowList::paintEvent(event);
    // A repaint for another reason, such as a moving pointer, finds the timer active and adds no
    // second one. At 80 ms a frame and 1000 ms a turn, each step is 28.8 degrees.
    if (frame.hasSpun() && !m_spinnerFrame.isActive())
        m_spinnerFrame = m_clock.schedule(BoardSpinner::kFrameMs, [this] { viewport()->update(); });
}

void BoardTableList::paintRow(QPainter &painter, int row, const QRectF &)
{
    // A row without an entry or a live cell is left as background; nothing is created during
    // painting.
    if (row >= m_entries.size())
        return;
    const QString id = m_entries.at(row).id();
    BoardListCellContent *c = cell(id);
    if (!c)
        return;
    // The selection goes under the text.
    if (id == m_catcher->selectionRow() && m_environment)
        m_catcher->paint(painter, id, c->selectableTexts(),
            (m_environment->isDark ? MarkdownColors::dark() : MarkdownColors::light()).selection);
    // The cell and the part frame below are in the row's own coordinates, so the painter must
    // arrive with its origin at the row's top left corner.
    c->paint(painter);
    if (hasFocus() && id == m_tabRow && m_environment) {
        if (const std::optional<BoardAccessiblePart> part = tabPartOf(id)) {
            const QColor tint = m_environment->accent.isValid()
                ? m_environment->accent
                : AppPalette::color(PaletteColor::accentBlue, m_environment->isDark);
            // Drawn after the cell so that it lies on top, 4 wider on the left and right and 2
            // higher above and below than the part.
            paintKeyboardFocusRing(painter, part->frame.adjusted(-4, -2, 4, 2), tint, 4);
        }
    }
}

} // namespace halvery
