#include "ui/board/list/BoardTableList.h"

#include <QtCore/QLineF>
#include <utility>

#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/board/BoardLinkRoute.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardRowHeightEstimator.h"
#include "ui/board/list/BoardSpinner.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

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
    setAccessibleName(QStringLiteral("board.scroll"));
    setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    setInsets(10, kBottomInset);
}

BoardTableList::~BoardTableList()
{
    detach();
}

void BoardTableList::detach()
{
    if (m_coordinator)
        m_coordinator->detach(this);
}

void BoardTableList::setEditing(bool editing)
{
    if (m_isEditing == editing)
        return;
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
        setInsets(topInset, kBottomInset);
        setOffset(top);
    }
    if (m_environment && *m_environment == environment)
        return;
    const bool typographyChanged = !m_environment || m_environment->typographyKey() != environment.typographyKey();
    const bool reconfigurePrepared = !m_environment || m_environment->findHighlight != environment.findHighlight;
    m_environment = environment;
    beginMutation();
    if (typographyChanged && !m_entries.isEmpty())
        resetAllHeights();
    refreshVisibleCells(reconfigurePrepared);
    finishMutation();
}

void BoardTableList::refreshVisibleCells(bool reconfigurePrepared)
{
    if (!m_environment)
        return;
    const auto [first, last] = visibleRange(reconfigurePrepared ? containerHeight() : 0);
    for (int row = first; row >= 0 && row <= last; ++row) {
        const QString id = m_entries.at(row).id();
        const auto live = m_live.find(id);
        if (live != m_live.end())
            live->second->configure(m_entries.at(row), *m_environment);
    }
    viewport()->update();
}

// ------------------------------------------------------------ heights

BoardRowHeightKey BoardTableList::heightKey(const BoardListEntry &entry, double width) const
{
    return { entry.contentHash(), BoardRowHeightKey::keyWidth(width),
        m_environment ? m_environment->typographyKey() : QString(),
        m_environment ? m_environment->layoutKey(m_isEditing) : QString() };
}

double BoardTableList::computeHeight(int row) const
{
    if (!m_environment || row < 0 || row >= m_entries.size())
        return kDefaultRowHeight;
    const BoardListEntry &entry = m_entries.at(row);
    const BoardRowHeightKey key = heightKey(entry, tableWidth());
    if (const std::optional<double> measured = m_cache.height(key, entry))
        return *measured;
    const double estimate = BoardRowHeightEstimator::estimate(entry, double(key.width), m_environment->bodySize());
    m_cache.noteEstimate(key, estimate);
    return estimate;
}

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
    return row < 0 ? 0 : rowHeight(row);
}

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

void BoardTableList::cellMeasured(const QString &rowID, const BoardListEntry &entry, double width, double height)
{
    if (height <= 0)
        return;
    const double rounded = std::ceil(height);
    m_cache.store(rounded, heightKey(entry, width), entry);
    const int row = rowOf(rowID);
    if (std::lround(width) != std::lround(tableWidth()) || row < 0 || !(m_entries.at(row) == entry))
        return;
    if (std::abs(rowHeight(row) - rounded) <= 0.5)
        return;
    if (!m_pendingHeightIDs.contains(rowID))
        m_pendingHeightIDs.append(rowID);
    scheduleFlush();
}

void BoardTableList::flushMeasured()
{
    m_isFlushScheduled = false;
    const QStringList ids = std::exchange(m_pendingHeightIDs, {});
    if (ids.isEmpty())
        return;
    if (reportsToCoordinator())
        m_coordinator->rowHeightsChanged(ids);
    else
        heightsChanged(ids);
}

// ------------------------------------------------------------ entries

void BoardTableList::apply(const QList<BoardListEntry> &entries, const ChatListDiff &diff)
{
    beginMutation();
    const QHash<QString, int> oldIndex = m_indexByID;
    QList<double> oldHeights;
    oldHeights.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        oldHeights.append(rowHeight(row));
    m_entries = entries;
    m_indexByID.clear();
    m_indexByID.reserve(entries.size());
    // A repeated id: the first row keeps it.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        m_indexByID.insert(entries.at(i).id(), i);
    m_findAnchors.keepRows([this](const QString &rowID) { return m_indexByID.contains(rowID); });
    if (diff.reloadsAll) {
        resetAllHeights();
    } else {
        const QSet<qsizetype> fresh(diff.reloaded.cbegin(), diff.reloaded.cend());
        QList<double> heights;
        heights.reserve(entries.size());
        for (int row = 0; row < entries.size(); ++row) {
            const int old = oldIndex.value(entries.at(row).id(), -1);
            heights.append(old < 0 || old >= oldHeights.size() || fresh.contains(row) ? computeHeight(row) : oldHeights.at(old));
        }
        resetHeights(std::move(heights));
        requestGeometryReport();
    }
    // Cells of rows that went or changed are configured afresh by the next layout.
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (!m_indexByID.contains(it->first)) {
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
    m_settlingScroll = target;
    m_settlingPasses = kSettlingPasses;
    applySettlingScroll();
}

void BoardTableList::applySettlingScroll()
{
    if (!m_settlingScroll)
        return;
    if (!m_entries.isEmpty() && contentHeight() > 0 && viewport()->height() > 0 && width() > 0)
        applyScroll(*m_settlingScroll);
}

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
        wanted = r->position == BoardListScrollTarget::Position::top
            ? std::max(0.0, row->minY)
            : std::max(0.0, (row->minY + row->maxY) / 2 - containerHeight() / 2);
    } else if (const auto *a = std::get_if<BoardListScrollTarget::Anchor>(&target.value)) {
        const auto row = frame(a->anchor.rowID);
        if (!row)
            return;
        wanted = std::max(0.0, row->minY + a->anchor.gapFromVisibleTop);
    } else if (std::holds_alternative<BoardListScrollTarget::Top>(target.value)) {
        wanted = 0;
    } else {
        wanted = largest;
    }
    setOffset(std::min(largest, wanted));
}

void BoardTableList::layoutPass()
{
    if (m_isLayingCells)
        return;
    layoutCells();
    if (m_settlingScroll && !isMutating()) {
        const BoardListScrollTarget target = *m_settlingScroll;
        if (--m_settlingPasses <= 0)
            m_settlingScroll.reset();
        if (!m_entries.isEmpty() && contentHeight() > 0 && viewport()->height() > 0 && width() > 0)
            applyScroll(target);
    }
    const double width = tableWidth();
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
    if (width() <= 0 || viewport()->height() <= 0)
        return;
    ++m_geometryReports;
    if (reportsToCoordinator())
        m_coordinator->geometryChanged(geometry());
}

void BoardTableList::userScrollingChanged(bool scrolling)
{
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
    const BoardListCellContent *c = cell(rowID);
    return c ? c->shownTexts().join(QLatin1Char('\n')) : QString();
}

BoardListCellContent *BoardTableList::cell(const QString &rowID) const
{
    const auto found = m_live.find(rowID);
    return found == m_live.end() ? nullptr : found->second.get();
}

QRectF BoardTableList::rowRect(const QString &rowID) const
{
    const int row = rowOf(rowID);
    if (row < 0)
        return {};
    return QRectF(0, topInset() + rowTop(row) - offset(), containerWidth(), rowHeight(row));
}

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

void BoardTableList::releaseCellsOutside(int first, int last)
{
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
        const BoardListEntry entry = m_entries.at(row);
        const QString id = entry.id();
        if (m_findAnchors.byRow.value(id) != c->findAnchors())
            cellReportedAnchors(id, c->findAnchors());
        cellMeasured(id, entry, width, height);
    }
    m_isLayingCells = false;
}

void BoardTableList::cellElementChanged()
{
    if (m_isElementLayoutQueued)
        return;
    m_isElementLayoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isElementLayoutQueued = false;
            layoutCells();
            viewport()->update();
        },
        Qt::QueuedConnection);
}

void BoardTableList::cellReportedAnchors(const QString &rowID, const BoardFindAnchorsKey::Value &anchors)
{
    if (!m_indexByID.contains(rowID))
        return;
    m_findAnchors.setRow(rowID, anchors);
    if (reportsToCoordinator())
        m_coordinator->findAnchorsReported(rowID);
}

void BoardTableList::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const bool dark = m_environment && m_environment->isDark;
        painter.fillRect(viewport()->rect(), AppPalette::system(SystemColor::windowBackground, dark));
    }
    // Spinners in view turn with the clock: one frame at a time, only while one was painted.
    const bool turns = !m_environment || m_environment->animationsEnabled;
    BoardSpinner::Frame frame(m_clock.monotonicMs(), turns);
    VirtualRowList::paintEvent(event);
    if (frame.hasSpun() && !m_spinnerFrame.isActive())
        m_spinnerFrame = m_clock.schedule(BoardSpinner::kFrameMs, [this] { viewport()->update(); });
}

void BoardTableList::paintRow(QPainter &painter, int row, const QRectF &)
{
    if (row >= m_entries.size())
        return;
    if (BoardListCellContent *c = cell(m_entries.at(row).id()))
        c->paint(painter);
}

// ------------------------------------------------------------ pointer

void BoardTableList::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAtViewport(event->position());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    const QString rowID = c ? m_entries.at(row).id() : QString();
    bool redraw = false;
    if (rowID != m_hoveredRowID) {
        if (BoardListCellContent *left = m_hoveredRowID.isEmpty() ? nullptr : cell(m_hoveredRowID))
            redraw = left->hover(std::nullopt);
        m_hoveredRowID = rowID;
    }
    if (!c) {
        if (redraw)
            viewport()->update();
        viewport()->unsetCursor();
        return;
    }
    const QPointF local = event->position() - rowRect(m_entries.at(row).id()).topLeft();
    if (c->hover(local) || redraw)
        viewport()->update();
    const BoardListCellContent::Hit hit = c->hitTest(local);
    viewport()->setCursor(hit.action ? Qt::PointingHandCursor : hit.cursor);
    if (!hit.help.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), hit.help, viewport());
    else
        QToolTip::hideText();
}

void BoardTableList::mousePressEvent(QMouseEvent *event)
{
    VirtualRowList::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_press = Press { event->position(), event->modifiers(), false };
}

void BoardTableList::mouseDoubleClickEvent(QMouseEvent *event)
{
    VirtualRowList::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_press = Press { event->position(), event->modifiers(), true };
}

bool BoardTableList::isPlainClick(const std::optional<Press> &press, QPointF release)
{
    constexpr auto kModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return press && !press->isDouble && !(press->modifiers & kModifiers) && QLineF(press->at, release).length() <= 2;
}

void BoardTableList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    const int row = rowAtViewport(event->position());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c)
        return;
    const BoardListCellContent::Hit hit = c->hitTest(event->position() - rowRect(m_entries.at(row).id()).topLeft());
    if (hit.press) {
        hit.press(event->globalPosition().toPoint(), viewport());
        return;
    }
    if (hit.action) {
        // A drag, a modified or a double click over an option leaves its pick alone.
        if (!hit.plainClickOnly || isPlainClick(press, event->position()))
            hit.action();
        return;
    }
    if (!hit.link || !m_environment || !m_environment->store)
        return;
    const QUrl url = *hit.link;
    Q_EMIT linkActivated(url);
    const BoardLinkOpened opened = openBoardLink(url, *m_environment->store, m_sessionID, BoardLinkScope::all,
        event->modifiers(), m_environment->sessionLinks);
    if (opened == BoardLinkOpened::system)
        ChatLinks::open(url, window());
}

// A right click or the Menu key opens the menu of what lies under the point
// (the passage menu of flowed text); elsewhere nothing opens.
void BoardTableList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAtViewport(event->pos());
    BoardListCellContent *c = row < 0 ? nullptr : cell(m_entries.at(row).id());
    if (!c)
        return;
    const BoardListCellContent::Hit hit = c->hitTest(QPointF(event->pos()) - rowRect(m_entries.at(row).id()).topLeft());
    if (!hit.menu)
        return;
    event->accept();
    hit.menu(event->globalPos(), viewport());
}

void BoardTableList::leaveEvent(QEvent *event)
{
    VirtualRowList::leaveEvent(event);
    BoardListCellContent *left = m_hoveredRowID.isEmpty() ? nullptr : cell(m_hoveredRowID);
    m_hoveredRowID.clear();
    if (left && left->hover(std::nullopt))
        viewport()->update();
}

} // namespace halvery
