#include "ui/chat/list/ChatListView.h"

#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatListScrollMath.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowCellRegistry.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/pointer/AppTextSelection.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QAccessible>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace halvery {

Q_LOGGING_CATEGORY(lcChatList, "io.corbelt.quorvane.chatlist", QtWarningMsg)

namespace {
constexpr double kViewSlack = 0.5;
constexpr int kAnimationIntervalMs = 50;
constexpr int kSettlePasses = 16;
// Rows re-estimated per idle pass after a width change (a millisecond or two of work).
constexpr int kRestimateChunk = 2000;
} // namespace

// Every change to the rows or their heights runs inside one: geometry changes during it
// are reported once, at the end of the outermost.
struct ChatListView::Mutation
{
    explicit Mutation(ChatListView &view)
        : view(view)
    {
        view.beginMutation();
    }
    ~Mutation() { view.endMutation(); }
    ChatListView &view;
};

// A mutation begun only once something changes, and ended where it is dropped.
struct ChatListView::LazyMutation
{
    explicit LazyMutation(ChatListView &view)
        : view(view)
    {
    }
    ~LazyMutation() { end(); }
    void begin()
    {
        if (!begun) {
            begun = true;
            view.beginMutation();
        }
    }
    void end()
    {
        if (begun) {
            begun = false;
            view.endMutation();
        }
    }
    ChatListView &view;
    bool begun = false;
};

ChatListView::ChatListView(QString sessionID, ChatListCoordinator *coordinator, QWidget *parent, Clock &clock)
    : VirtualRowList(clock, parent)
    , m_sessionID(std::move(sessionID))
    , m_coordinator(coordinator)
{
    AccessibleRowList::install("halvery::ChatListView", QStringLiteral("Chat"));
    setObjectName(QStringLiteral("chat.list"));
    setAccessibleName(QStringLiteral("Chat"));
    setFocusPolicy(Qt::StrongFocus);
    // The chat pane rings it while it has the keyboard.
    setProperty(FocusRingOverlay::kDrawsOwnRing, true);
    setInsets(kContentInset, kContentInset);
    // A selection made elsewhere in the app (another list, a text view) drops this one.
    AppTextSelection::join(this, [this] {
        clearSelection();
        m_finishedSelection.finished(QString());
    });
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The paint covers all it is asked to with the background first: the viewport is opaque
    // (and the window moves its pixels in place on a scroll).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground); // (Qt reads the opaqueness anew here)
    verticalScrollBar()->setSingleStep(20);
    // The slider and the wheel mark the user's scrolling in the list core, whose quiet
    // overlay thumb takes no width from the rows.
    // A zero timer fires once per turn of the event loop, so input and paints run between
    // the passes.
    m_restimate.setInterval(0);
    connect(&m_restimate, &QTimer::timeout, this, &ChatListView::restimatePass);
    m_overscanPass.setInterval(0);
    m_overscanPass.setSingleShot(true);
    connect(&m_overscanPass, &QTimer::timeout, this, &ChatListView::layoutCells);
    m_completionPass.setInterval(0);
    m_completionPass.setSingleShot(true);
    connect(&m_completionPass, &QTimer::timeout, this, &ChatListView::completeRows);
    m_shedPass.setInterval(0);
    m_shedPass.setSingleShot(true);
    connect(&m_shedPass, &QTimer::timeout, this, [this] { m_shed.clear(); });
    m_animation.setInterval(kAnimationIntervalMs);
    connect(&m_animation, &QTimer::timeout, this, [this] {
        // A window the system does not show (minimized, on another desktop) gets no frames.
        if (const QWindow *handle = window()->windowHandle(); handle && !handle->isExposed())
            return;
        const auto [first, last] = visibleRange(0);
        const double nowMs = m_clock.nowMs();
        QSet<QString> animating;
        for (int row = first; row >= 0 && row <= last; ++row) {
            const QString id = m_entries.at(row).id();
            ChatRowCell *c = liveCell(id);
            if (!c)
                continue;
            const QRectF whole = rowRect(id);
            if (!c->animates()) {
                // A row that stopped since the last frame is painted once more as it now is.
                if (m_animatingRows.contains(id))
                    redraw(whole.toAlignedRect());
                continue;
            }
            animating.insert(id);
            // Only what the frame changes: a pulsing dot is a few pixels of a wide row.
            const std::optional<QRectF> changed = c->animatedRect(nowMs);
            const QRectF dirty = changed ? changed->translated(whole.topLeft()).adjusted(-1, -1, 1, 1) & whole : whole;
            if (!dirty.isEmpty())
                redraw(dirty.toAlignedRect());
        }
        m_animatingRows = std::move(animating);
        // Nothing left to animate: the timer stops until a row animates again.
        if (m_animatingRows.isEmpty())
            updateAnimationTimer();
    });
    if (m_coordinator)
        m_coordinator->setList(this);
}

ChatListView::~ChatListView()
{
    detach();
}

void ChatListView::detach()
{
    m_wheelEnd.cancel();
    if (m_preparationCancel)
        m_preparationCancel->store(true);
    ++m_preparationGeneration;
    m_animation.stop();
    m_restimate.stop();
    m_overscanPass.stop();
    m_completionPass.stop();
    if (m_coordinator && m_coordinator->list() == this)
        m_coordinator->setList(nullptr);
}

// ------------------------------------------------------------------ configuration

void ChatListView::setBottomReserve(double reserve)
{
    reserve = std::max(0.0, reserve);
    if (reserve == m_bottomReserve)
        return;
    Mutation mutation(*this);
    const double top = m_offset;
    const bool atEnd = m_offset >= maxOffset() - 0.5;
    m_bottomReserve = reserve;
    setInsets(kContentInset, kContentInset + reserve);
    // The end stays the end; elsewhere the same content stays at the top.
    setOffset(atEnd ? maxOffset() : top);
    redraw();
    requestGeometryReport();
}

QRect ChatListView::reservedBand() const
{
    const QRect all = viewport()->rect();
    const int height = std::min(all.height(), int(std::ceil(m_bottomReserve)));
    if (height <= 0)
        return {};
    return QRect(0, all.height() - height, all.width(), height);
}

void ChatListView::configure(const ChatCellEnvironment &environment, double topInset)
{
    if (topInset != m_topInset) {
        const double top = m_offset;
        m_topInset = topInset;
        setViewportMargins(0, int(std::round(topInset)), 0, 0);
        setOffset(top);
    }
    ChatCellEnvironment copy = environment;
    if (!m_cellOpenURL) {
        QPointer<ChatListView> guard(this);
        m_cellOpenURL = [guard](const QUrl &url) {
            if (guard)
                ChatLinks::open(url, guard->window());
        };
    }
    if (!copy.openURL)
        copy.openURL = m_cellOpenURL;
    if (!copy.clock)
        copy.clock = &m_clock;
    if (m_environment && *m_environment == copy) {
        m_environment->openURL = copy.openURL;
        m_environment->clock = copy.clock;
        m_environment->onShowEarlier = copy.onShowEarlier;
        reconfigureLiveCells();
        return;
    }
    if (m_environment && m_environment->equalsApartFromFind(copy)) {
        // The find query or its current match changed, which rows draw over their texts:
        // a row whose matches stay as they were keeps its pixels, the others paint anew.
        QHash<QString, size_t> before;
        for (const auto &[id, c] : m_live)
            before.insert(id, c->findMatchesSum());
        m_environment = copy;
        {
            Mutation mutation(*this);
            reconfigureLiveCells();
        }
        layoutPass();
        for (const auto &[id, c] : m_live) {
            const auto it = before.constFind(id);
            if (it == before.cend() || !c->hasLayout() || c->findMatchesSum() != *it)
                redraw(rowRect(id).toAlignedRect());
        }
        return;
    }
    if (m_environment && m_environment->equalsApartFromImages(copy)) {
        // Images arrived: only the rows showing images lay out and paint again, those in
        // view now and the overscan in the next turn (an image may arrive in a scroll frame).
        m_environment = copy;
        QStringList changed;
        {
            Mutation mutation(*this);
            changed = reconfigureLiveCells();
        }
        layoutPass();
        for (const QString &id : std::as_const(changed))
            redraw(rowRect(id).toAlignedRect());
        return;
    }
    const QString key = copy.typographyKey();
    const bool typographyChanged = !m_environment || m_typographyKey != key;
    m_environment = copy;
    m_typographyKey = key;
    {
        Mutation mutation(*this);
        if (typographyChanged && !m_entries.isEmpty()) {
            resetHeights();
            m_geometryReportPending = true;
        }
        reconfigureLiveCells();
    }
    layoutCells();
    redraw();
    schedulePreparation();
}

void ChatListView::bootstrap(const QList<ChatListEntry> &entries)
{
    if (!m_entries.isEmpty() || entries.isEmpty())
        return;
    ChatListDiff diff;
    diff.reloadsAll = true;
    apply(entries, diff);
}

// ------------------------------------------------------------------ entries

void ChatListView::apply(const QList<ChatListEntry> &entries, const ChatListDiff &diff)
{
    // The rows before the first one inserted or removed keep their places in the content
    // (their pixels only move with the offset), and of those only the rows shown anew
    // change; a row whose height changes moves the rows below it. A streamed row at the
    // end paints the end of the view anew, not all of it. The offset may move several
    // times on the way (following the end, settling heights): the pixels move once.
    holdMoves();
    qsizetype firstChanged = diff.reloadsAll ? 0 : m_entries.size();
    for (const QList<qsizetype> *rows : { &diff.removed, &diff.inserted }) {
        if (!rows->isEmpty())
            firstChanged = std::min(firstChanged, *std::min_element(rows->cbegin(), rows->cend()));
    }
    QList<std::pair<int, double>> reloadedAbove; // rows before it shown anew, with their heights
    for (const qsizetype row : diff.reloaded) {
        if (row < firstChanged && row < m_heights.count())
            reloadedAbove.append({ int(row), m_heights.height(int(row)) });
    }
    QStringList reconfigured;
    // The coordinator scrolls to the top right after this change (a jump to the top waited
    // for these rows): the rows are laid out there, not at the place this change holds.
    const bool laysOutAtTop = m_coordinator && m_coordinator->list() == this && m_coordinator->scrollsTopAfterApply();
    const double offsetBefore = m_offset;
    const double movedBefore = m_pixelsMoved;
    {
        Mutation mutation(*this);
        const bool spliced = spliceFront(entries);
        if (spliced)
            firstChanged = 0;
        else
            applyChange(entries, diff);
        // Only rows that left drop their find anchors.
        if (spliced || diff.reloadsAll || !diff.removed.isEmpty())
            m_findAnchors.keepRows([this](const QString &id) { return m_indexByID.contains(id); });
        // Cells of rows that left go back to their pools; the others show their new entries.
        const QStringList liveIDs = liveIDList();
        for (const QString &id : liveIDs) {
            if (!m_indexByID.contains(id))
                releaseCell(id);
        }
        if (!m_selectionRow.isEmpty() && !m_indexByID.contains(m_selectionRow))
            clearSelection();
        reconfigured = reconfigureLiveCells();
        m_geometryReportPending = true;
        m_prepared = {};
    }
    // The move to the top lays out what shows there, and the overscan in the next turn.
    if (laysOutAtTop && m_offset > 0)
        m_overscanPass.start();
    else
        layoutCells();
    for (const auto &[row, height] : std::as_const(reloadedAbove)) {
        if (row >= m_heights.count() || m_heights.height(row) != height)
            firstChanged = std::min<qsizetype>(firstChanged, row);
    }
    // An offset clamped to shorter content moves the rows without moving the pixels.
    const bool pixelsFollowed = std::abs((m_pixelsMoved - movedBefore) - (offsetBefore - m_offset)) < 1e-6;
    if (firstChanged <= 0 || !pixelsFollowed) {
        redraw();
    } else {
        redrawFrom(m_heights.top(int(std::min<qsizetype>(firstChanged, m_heights.count()))) - m_offset + insetTop());
        for (const auto &[row, height] : std::as_const(reloadedAbove)) {
            if (row < firstChanged)
                redraw(rowRect(m_entries.at(row).id()).toAlignedRect());
        }
        // A live cell shown with another entry than before.
        for (const QString &id : std::as_const(reconfigured))
            redraw(rowRect(id).toAlignedRect());
    }
    releaseMoves();
    schedulePreparation();
}

double ChatListView::computeHeight(const ChatListEntry &entry) const
{
    const double width = contentWidth();
    const ChatRowHeightKey key { m_sessionID, entry.id(), ChatRowHeightKey::keyWidth(width), m_typographyKey };
    ChatRowHeightCache &cache = ChatRowHeightCache::shared();
    if (const std::optional<double> cached = cache.height(key, entry))
        return *cached;
    double estimate = ChatRowHeightEstimator::estimate(entry, width, m_environment->bodySize());
    // A row measured before it changed (a reply that got its actions, a streamed reply
    // grown by a paragraph) errs as it did then: most of a change leaves the height as
    // it was, and the rows below stay where the window shows them when it is measured.
    if (const std::optional<ChatRowHeightCache::Measured> before = cache.lastMeasured(key))
        estimate += before->height - ChatRowHeightEstimator::estimate(before->entry, width, m_environment->bodySize());
    // Whole points, as measured heights are: rows that move by them move whole pixels,
    // which the window moves instead of painting them again.
    return std::max(1.0, std::ceil(estimate));
}

void ChatListView::resetHeights()
{
    QList<double> heights;
    heights.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        heights << computeHeight(i);
    m_heights.reset(std::move(heights));
    m_stale.clear();
    m_staleCount = 0;
    m_restimate.stop();
}

void ChatListView::restimateAfterWidthChange()
{
    // Only the rows around the view get their heights at the new width now; the rest keep
    // their old ones and are re-estimated in idle passes that hold the reading place.
    if (m_heights.count() != m_entries.size()) {
        resetHeights();
        return;
    }
    const auto [first, last] = visibleRange(2 * containerHeight());
    m_stale = QList<bool>(m_entries.size(), true);
    m_staleCount = int(m_entries.size());
    for (int row = first; row >= 0 && row <= last; ++row) {
        m_heights.set(row, computeHeight(row));
        m_stale[row] = false;
        --m_staleCount;
    }
    if (m_staleCount > 0)
        m_restimate.start();
}

void ChatListView::restimatePass()
{
    if (m_staleCount == 0 || m_stale.size() != m_entries.size()) {
        m_stale.clear();
        m_staleCount = 0;
        m_restimate.stop();
        return;
    }
    QList<int> rows;
    rows.reserve(kRestimateChunk);
    for (int row = 0; row < m_stale.size() && rows.size() < kRestimateChunk; ++row) {
        if (m_stale.at(row))
            rows << row;
    }
    if (restimateRows(rows))
        redraw();
    if (m_staleCount == 0)
        m_restimate.stop();
}

void ChatListView::heightsChanged(const QStringList &rowIDs)
{
    QList<int> rows;
    rows.reserve(rowIDs.size());
    for (const QString &id : rowIDs) {
        if (const int row = rowOf(id); row >= 0)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    // Rows away from the view (or above it, with the offset moving alike) leave the
    // painted pixels as they are, and so do the rows in view above the first that changed.
    double changedTop = 0;
    if (restimateRows(rows, &changedTop))
        redrawFrom(changedTop);
}

bool ChatListView::restimateRows(const QList<int> &rows, double *changedTop)
{
    bool showsChange = false;
    double firstShown = std::numeric_limits<double>::infinity(); // content y, before the change
    const double offsetBefore = m_offset;
    {
        Mutation mutation(*this);
        const double visibleBottom = m_offset + containerHeight() + insetTop() + kContentInset;
        // Rows wholly above the visible top that change keep the rows in view where they
        // are: the offset moves with them, as the reader's eye would.
        const int firstVisible = m_entries.isEmpty() ? -1 : m_heights.rowAt(m_offset);
        const bool anchorsAbove = firstVisible >= 0 && m_offset > 0 && !(m_coordinator && m_coordinator->isPinned());
        double shift = 0;
        bool changed = false;
        for (const int row : rows) {
            if (row < m_stale.size() && m_stale.at(row)) {
                m_stale[row] = false;
                --m_staleCount;
            }
            const double height = computeHeight(row);
            const double old = m_heights.height(row);
            if (height == old)
                continue;
            const double top = m_heights.top(row) - shift;
            if (anchorsAbove && top + old <= m_offset)
                shift += height - old;
            else if (top < visibleBottom && std::min(old, height) + top < visibleBottom) {
                showsChange = true; // a row in view, or rows above that move the view
                firstShown = std::min(firstShown, top);
            }
            // (a row in view that reaches past its bottom either way moves nothing shown)
            m_heights.set(row, height);
            changed = true;
        }
        if (shift != 0) {
            const double offset = m_offset + shift;
            m_offset = std::clamp(offset, 0.0, maxOffset());
            if (m_offset != offset) {
                showsChange = true;
                firstShown = -std::numeric_limits<double>::infinity();
            }
        }
        // Where the rows in view start to differ, in the view: rows above the first
        // changed one keep their places (the offset moved with the rows above the view).
        if (changedTop)
            *changedTop = firstShown - offsetBefore + insetTop();
        if (changed)
            m_geometryReportPending = true;
    }
    return showsChange;
}

void ChatListView::storeMeasuredHeight(const QString &rowID, const ChatListEntry &entry, double width, double height)
{
    if (!(height > 0) || !m_environment)
        return;
    const ChatRowHeightKey key { m_sessionID, rowID, ChatRowHeightKey::keyWidth(width), m_typographyKey };
    ChatRowHeightCache::shared().store(height, key, entry);
    if (const qsizetype position = preparedPosition(entry); position >= 0)
        m_prepared.heights[position] = -1; // measured now: no longer the estimate
    const int row = rowOf(rowID);
    if (row < 0 || !(m_entries.at(row) == entry) || ChatRowHeightKey::keyWidth(contentWidth()) != key.width)
        return;
    if (std::abs(m_heights.height(row) - std::ceil(height)) <= kViewSlack)
        return;
    if (!m_pendingHeightIDs.contains(rowID))
        m_pendingHeightIDs << rowID;
    if (m_mutationDepth == 0 && !m_isFlushingHeights && !m_isLayingCells)
        flushMeasuredHeights();
    else
        scheduleFlush();
}

void ChatListView::flushMeasured()
{
    // A flush asked for during a change or a flush waits for the paint's settling.
    if (m_mutationDepth == 0 && !m_isFlushingHeights)
        flushMeasuredHeights();
}

void ChatListView::flushMeasuredHeights()
{
    const QStringList ids = std::exchange(m_pendingHeightIDs, {});
    m_isFlushScheduled = false;
    if (ids.isEmpty())
        return;
    m_isFlushingHeights = true;
    if (m_coordinator && m_coordinator->list() == this)
        m_coordinator->rowHeightsChanged(ids);
    else
        heightsChanged(ids);
    m_isFlushingHeights = false;
}

void ChatListView::settleHeights()
{
    for (int pass = 0; pass < kSettlePasses && !m_pendingHeightIDs.isEmpty() && m_mutationDepth == 0
         && !m_isFlushingHeights && !m_isLayingCells;
         ++pass)
        flushMeasuredHeights();
}

void ChatListView::storePreparedHeights(
    const QHash<QString, double> &heights, const QString &sessionID, quint64 generation)
{
    if (sessionID != m_sessionID || generation != m_preparationGeneration)
        return;
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        const int row = rowOf(it.key());
        if (row < 0)
            continue;
        const ChatListEntry entry = m_entries.at(row);
        if (entry.reuseKind() != u"tool.bash.native" && entry.reuseKind() != u"toolRun")
            continue;
        storeMeasuredHeight(it.key(), entry, contentWidth(), it.value());
    }
    layoutCells();
}

// ------------------------------------------------------------------ geometry

double ChatListView::contentWidth() const
{
    return double(viewport()->width());
}

ChatScroll::Geometry ChatListView::geometry() const
{
    ChatScroll::Geometry g;
    g.visibleMinY = m_offset;
    g.containerHeight = containerHeight();
    g.visibleMaxY = g.visibleMinY + g.containerHeight;
    g.contentHeight = m_entries.isEmpty() ? 0 : m_heights.total();
    g.containerWidth = contentWidth();
    return g;
}

QList<ChatVisibleRow> ChatListView::visibleRows() const
{
    QList<ChatVisibleRow> rows;
    if (m_entries.isEmpty())
        return rows;
    const double top = m_offset;
    const double bottom = top + std::max(containerHeight(), 1.0);
    for (int row = m_heights.rowAt(top); row >= 0 && row < m_entries.size(); ++row) {
        const double minY = m_heights.top(row);
        if (minY >= bottom)
            break;
        const double maxY = minY + m_heights.height(row);
        if (maxY > top)
            rows << ChatVisibleRow { m_entries.at(row).id(), minY, maxY };
    }
    return rows;
}

std::optional<ChatVisibleRow> ChatListView::frame(const QString &rowID) const
{
    const int row = rowOf(rowID);
    if (row < 0)
        return std::nullopt;
    const double minY = m_heights.top(row);
    return ChatVisibleRow { rowID, minY, minY + m_heights.height(row) };
}

ChatInnerOffsets ChatListView::anchorOffsets(const QString &rowID) const
{
    return m_findAnchors.byRow.value(rowID);
}

QRectF ChatListView::rowRect(const QString &rowID) const
{
    const int row = rowOf(rowID);
    if (row < 0)
        return {};
    return QRectF(0, m_heights.top(row) - m_offset + insetTop(), contentWidth(), m_heights.height(row));
}

QStringList ChatListView::accessibleRowIDs() const
{
    QStringList ids;
    for (const ChatVisibleRow &row : visibleRows())
        ids << row.id;
    return ids;
}

QString ChatListView::accessibleRowName(const QString &rowID) const
{
    const ChatRowCell *c = cell(rowID);
    return c ? c->accessibleText() : QString();
}

namespace {
// A row button's part for assistive technology: its own identifier where it
// has one, otherwise its place among the row's buttons.
QString buttonPartIdentifier(const ChatRowCell::Button &button, int index)
{
    return button.identifier.isEmpty() ? QStringLiteral("button.") + QString::number(index) : button.identifier;
}
} // namespace

QList<AccessibleRowPart> ChatListView::accessibleRowParts(const QString &rowID) const
{
    const ChatRowCell *c = cell(rowID);
    if (!c || !c->hasLayout())
        return {};
    const QPointF origin = rowRect(rowID).topLeft();
    const QList<ChatRowCell::Button> buttons = c->buttons();
    QList<AccessibleRowPart> parts;
    for (int i = 0; i < buttons.size(); ++i) {
        AccessibleRowPart part;
        part.identifier = buttonPartIdentifier(buttons[i], i);
        part.name = buttons[i].name;
        part.rect = buttons[i].rect.translated(origin).toAlignedRect();
        part.actionName = buttons[i].isEnabled ? QAccessibleActionInterface::pressAction() : QString();
        part.kind = AccessibleRowPart::Kind::button;
        part.hint = buttons[i].hint;
        part.isFocused = hasFocus() && rowID == m_focusRow && i == m_focusButton;
        parts << part;
    }
    return parts;
}

void ChatListView::announceFocusedButton()
{
    const ChatRowCell *c = cell(m_focusRow);
    const QList<ChatRowCell::Button> buttons = c ? c->buttons() : QList<ChatRowCell::Button> {};
    if (m_focusButton >= 0 && m_focusButton < buttons.size())
        AccessibleRowList::partFocused(this, m_focusRow, buttonPartIdentifier(buttons[m_focusButton], m_focusButton));
}

void ChatListView::accessibleRowPartAction(const QString &rowID, const QString &identifier)
{
    ChatRowCell *c = cell(rowID);
    if (!c)
        return;
    const QList<ChatRowCell::Button> buttons = c->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttonPartIdentifier(buttons[i], i) == identifier && buttons[i].isEnabled) {
            c->activate(i);
            layoutCells();
            redraw();
            return;
        }
    }
}

void ChatListView::scroll(const ChatListScrollTarget &target)
{
    m_findAnchors.waitingAnchor.reset();
    const auto resolution = ChatListScrollMath::resolve(
        target, geometry(), m_entries, [this](const QString &id) { return frame(id); }, m_findAnchors.byRow);
    if (!resolution)
        return;
    m_findAnchors.waitingAnchor = resolution->waitingAnchor;
    setOffset(resolution->offset);
}

void ChatListView::geometryReported()
{
    const ChatScroll::Geometry g = geometry();
    if (m_reportedGeometry == g)
        return;
    m_reportedGeometry = g;
    if (m_coordinator && m_coordinator->list() == this)
        m_coordinator->geometryChanged(g);
}

void ChatListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const double width = contentWidth();
    if (width != m_lastWidth) {
        // Every height key changes with the width: re-tile and keep the reading place.
        const bool hadWidth = m_lastWidth >= 0;
        m_lastWidth = width;
        std::optional<ChatListAnchor> held;
        if (hadWidth && m_coordinator && !m_coordinator->isPinned())
            held = ChatListAnchor::capture(
                visibleRows(), m_offset, [this](const QString &id) { return anchorOffsets(id); });
        {
            Mutation mutation(*this);
            if (!m_entries.isEmpty()) {
                if (hadWidth)
                    restimateAfterWidthChange();
                else
                    resetHeights();
            }
            m_geometryReportPending = true;
        }
        if (held)
            scroll(ChatListScrollTarget::anchor(*held));
    } else {
        Mutation mutation(*this);
        m_geometryReportPending = true;
    }
    layoutCells();
}

// ------------------------------------------------------------------ cells

std::pair<int, int> ChatListView::visibleRange(double overscan) const
{
    if (m_entries.isEmpty())
        return { 0, -1 };
    const double top = m_offset - overscan;
    const double bottom = m_offset + containerHeight() + insetTop() + kContentInset + overscan;
    return { m_heights.rowAt(top), m_heights.rowAt(bottom) };
}

ChatRowCell *ChatListView::cell(const QString &rowID) const
{
    return liveCell(rowID);
}

ChatRowCell *ChatListView::liveCell(const QString &rowID) const
{
    const auto it = m_live.find(rowID);
    return it == m_live.end() ? nullptr : it->second.get();
}

QStringList ChatListView::liveIDList() const
{
    QStringList ids;
    ids.reserve(qsizetype(m_live.size()));
    for (const auto &[id, c] : m_live)
        ids << id;
    return ids;
}

int ChatListView::pooledCellCount() const
{
    int count = 0;
    for (const auto &[kind, cells] : m_pool)
        count += int(cells.size());
    return count;
}

ChatRowCell *ChatListView::cellForRow(int row)
{
    const ChatListEntry &entry = m_entries.at(row);
    const QString id = entry.id();
    const QString kind = entry.reuseKind();
    auto it = m_live.find(id);
    if (it != m_live.end() && it->second->reuseKind() != kind) {
        releaseCell(id);
        it = m_live.end();
    }
    if (it == m_live.end()) {
        std::unique_ptr<ChatRowCell> made;
        auto &pool = m_pool[ChatRowCell::reuseIdentifier(kind)];
        if (!pool.empty()) {
            // A row back in the overscan takes the cell it left, layouts and all; any
            // other row the cell that left last.
            const auto own = std::find_if(pool.begin(), pool.end(),
                [&id](const std::unique_ptr<ChatRowCell> &pooled) { return pooled->rowID() == id; });
            const bool isOwn = own != pool.end();
            const auto taken = isOwn ? own : std::prev(pool.end());
            made = std::move(*taken);
            pool.erase(taken);
            if (std::shared_ptr<void> shed = isOwn ? nullptr : made->shedLayouts()) {
                m_shed.push_back(std::move(shed));
                m_shedPass.start();
            }
        } else {
            made = ChatRowCellRegistry::shared().make(kind);
        }
        it = m_live.emplace(id, std::move(made)).first;
    }
    ChatRowCell *c = it->second.get();
    c->configure(entry, m_sessionID, *m_environment);
    return c;
}

void ChatListView::releaseCell(const QString &rowID)
{
    auto it = m_live.find(rowID);
    if (it == m_live.end())
        return;
    std::unique_ptr<ChatRowCell> c = std::move(it->second);
    m_live.erase(it);
    m_endHeld.remove(rowID);
    m_partHeld.remove(rowID);
    c->hoveredButton = -1;
    c->pressedButton = -1;
    c->focusedButton = -1;
    m_pool[ChatRowCell::reuseIdentifier(c->reuseKind())].push_back(std::move(c));
}

QStringList ChatListView::reconfigureLiveCells()
{
    QStringList changed;
    if (!m_environment)
        return changed;
    for (auto &[id, c] : m_live) {
        const int row = rowOf(id);
        if (row >= 0 && c->reuseKind() == m_entries.at(row).reuseKind()
            && !c->configure(m_entries.at(row), m_sessionID, *m_environment))
            changed << id;
    }
    return changed;
}

void ChatListView::layoutPass()
{
    // A scroll frame lays out only the rows it shows; the overscan follows in idle time,
    // before it comes into view.
    layOutRows(0);
    m_overscanPass.start();
}

void ChatListView::layoutCells()
{
    m_overscanPass.stop();
    layOutRows(containerHeight());
}

void ChatListView::layOutRows(double overscan)
{
    if (m_isLayingCells)
        return;
    if (!m_environment || m_entries.isEmpty()) {
        const QStringList ids = liveIDList();
        for (const QString &id : ids)
            releaseCell(id);
        return;
    }
    m_isLayingCells = true;
    const double width = contentWidth();
    {
        // A scroll frame's pass, which lays out only the rows in view, lets go of the cells
        // one more screen away: the heights it measures (a streamed row's, in place of its
        // estimate) may bring rows back into the overscan, which the overscan pass after it
        // then finds with their layouts.
        const double kept = overscan < containerHeight() ? 2 * containerHeight() : containerHeight();
        const auto [keptFirst, keptLast] = visibleRange(kept);
        const QStringList ids = liveIDList();
        for (const QString &id : ids) {
            const int row = rowOf(id);
            if (row < keptFirst || row > keptLast)
                releaseCell(id);
        }
    }
    // While the list follows the bottom, a new row near the end taller than the view shows
    // only its end: what lies above the view is estimated now and laid out in the next turn.
    const bool followsBottom
        = !m_isCompleting && m_coordinator && m_coordinator->list() == this && m_coordinator->isPinned();
    const double shownFromBottom = containerHeight() + insetTop() + 4 * kContentInset;
    // A scroll frame that lands beside a tall row lays out only the part of it in view;
    // the rest follows with the overscan, in idle time.
    const bool showsOnly = overscan == 0 && !m_isCompleting && !followsBottom;
    LazyMutation mutation(*this);
    bool shown = false; // whether the pixels shown moved
    for (int pass = 0; pass < kSettlePasses; ++pass) {
        const double viewTop = m_offset - insetTop() - 4 * kContentInset;
        const double viewBottom = m_offset + containerHeight() + insetTop() + 4 * kContentInset;
        bool moved = false;
        const auto [first, last] = visibleRange(overscan);
        for (int row = first; row >= 0 && row <= last; ++row) {
            ChatRowCell *c = cellForRow(row);
            const double top = m_heights.top(row);
            const double old = m_heights.height(row);
            const double below = m_heights.total() - top - old;
            std::optional<ChatRowBand> band;
            if (followsBottom && below < shownFromBottom) {
                band = ChatRowBand { shownFromBottom - below, true };
            } else if (showsOnly && (top < viewTop || top + old > viewBottom)) {
                const double fromEnd = top + old - viewTop;
                const double fromStart = viewBottom - top;
                // A row laid out in part goes on from the same side. A row over the whole
                // view is laid out from where the view begins (what lies above it is
                // estimated, and the row held by the first part placed).
                const bool endward = c->isProvisional() && c->laidOutWidth() == width
                    ? c->isLaidOutFromEnd()
                    : top < viewTop && top + old <= viewBottom;
                band = endward ? ChatRowBand { fromEnd, true }
                               : ChatRowBand { fromStart, false, top < viewTop ? viewTop - top : 0.0 };
            }
            const double height = c->layOut(width, band);
            if (c->isProvisional())
                m_completionPass.start();
            if (showsOnly && band && band->fromEnd && c->isProvisional())
                m_endHeld.insert(c->rowID());
            if (const auto held = m_partHeld.find(c->rowID()); held != m_partHeld.end()) {
                // The part placed first stays where it shows: the offset takes up what the
                // parts above it change, now and when they are laid out.
                const double at = c->partTop(held->first);
                if (std::abs(height - old) > kViewSlack || std::abs(at - held->second) > kViewSlack) {
                    mutation.begin();
                    m_heights.set(row, height);
                    const double offset = m_offset + at - held->second;
                    m_offset = std::clamp(offset, 0.0, maxOffset());
                    held->second = at;
                    m_geometryReportPending = true;
                    moved = true;
                    shown = shown || showsOnly || m_offset != offset;
                }
                if (!c->isProvisional()) {
                    m_partHeld.erase(held);
                    storeMeasuredHeight(c->rowID(), c->entry(), width, height);
                }
            } else if (m_endHeld.contains(c->rowID())) {
                // A row laid out from its end keeps its end where it is (all of it that
                // shows): the offset takes up what its height changes, now and when the
                // part above the view is laid out.
                if (std::abs(height - old) > kViewSlack) {
                    mutation.begin();
                    m_heights.set(row, height);
                    const double offset = m_offset + height - old;
                    m_offset = std::clamp(offset, 0.0, maxOffset());
                    m_geometryReportPending = true;
                    moved = true;
                    shown = shown || showsOnly || m_offset != offset;
                }
                if (!c->isProvisional()) {
                    m_endHeld.remove(c->rowID());
                    storeMeasuredHeight(c->rowID(), c->entry(), width, height);
                }
            } else if (showsOnly && c->isProvisional()) {
                // Laid out from its start: its top stays, the rest of the view is below it
                // (from the part placed first on, when it begins above the view).
                if (const int anchor = c->bandAnchor(); anchor >= 0)
                    m_partHeld.insert(c->rowID(), { anchor, c->partTop(anchor) });
                if (std::abs(height - old) > kViewSlack) {
                    mutation.begin();
                    m_heights.set(row, height);
                    m_geometryReportPending = true;
                    moved = true;
                    shown = true;
                }
            } else if (std::abs(height - old) > kViewSlack) {
                storeMeasuredHeight(c->rowID(), c->entry(), width, height);
            }
            const ChatInnerOffsets anchors = c->findAnchors();
            if (anchors != m_findAnchors.byRow.value(c->rowID()))
                cellReportedAnchors(c->rowID(), anchors);
        }
        if (!moved)
            break;
        if (m_coordinator && m_coordinator->list() == this)
            m_coordinator->listHeldItsPlace();
        // The rows moved under the painted pixels, and others may have come into view
        // (a row laid out whole in idle time keeps what shows where it is).
        if (shown)
            redraw();
    }
    m_isLayingCells = false;
    mutation.end();
    updateAnimationTimer();
    settleHeights();
    // Heights settled through the coordinator can bring rows into view that this pass did
    // not reach (a row above the end measured shorter than its estimate).
    if (m_isLayingCells || m_isFillingView)
        return;
    const auto unlaid = [&] {
        const auto [first, last] = visibleRange(overscan);
        for (int row = first; row >= 0 && row <= last; ++row) {
            const ChatRowCell *c = liveCell(m_entries.at(row).id());
            if (!c || c->laidOutWidth() != width)
                return true;
        }
        return false;
    };
    m_isFillingView = true;
    for (int pass = 0; pass < kSettlePasses && unlaid(); ++pass)
        layOutRows(overscan);
    m_isFillingView = false;
}

void ChatListView::completeRows()
{
    m_isCompleting = true;
    layoutCells();
    m_isCompleting = false;
}

void ChatListView::cellReportedAnchors(const QString &rowID, const ChatInnerOffsets &anchors)
{
    if (!m_indexByID.contains(rowID))
        return;
    if (anchors.isEmpty())
        m_findAnchors.byRow.remove(rowID);
    else
        m_findAnchors.byRow.insert(rowID, anchors);
    if (m_findAnchors.waitingAnchor && anchors.contains(*m_findAnchors.waitingAnchor)) {
        const QString waiting = *m_findAnchors.waitingAnchor;
        QPointer<ChatListView> guard(this);
        QMetaObject::invokeMethod(
            this,
            [guard, waiting] {
                if (guard)
                    guard->scroll(ChatListScrollTarget::findAnchor(waiting));
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_coordinator && !m_coordinator->scroll().isPinned && !m_coordinator->foldAnchor()) {
        const std::optional<ChatListAnchor> &held = m_coordinator->anchor();
        if (held && held->rowID == rowID && held->innerAnchor) {
            QPointer<ChatListView> guard(this);
            QMetaObject::invokeMethod(
                this,
                [guard] {
                    if (guard && guard->m_coordinator)
                        guard->m_coordinator->restoreHeldRow(std::nullopt, {});
                },
                Qt::QueuedConnection);
        }
    }
}

void ChatListView::updateAnimationTimer()
{
    bool animates = false;
    if (isVisible()) {
        for (const auto &[id, c] : m_live) {
            if (c->animates()) {
                animates = true;
                // Known to animate: once it stops, a frame paints it as it then is.
                m_animatingRows.insert(id);
            }
        }
    }
    if (animates && !m_animation.isActive())
        m_animation.start();
    else if (!animates && m_animation.isActive())
        m_animation.stop();
}

void ChatListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutCells();
    updateAnimationTimer();
}

void ChatListView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_animation.stop();
    // A hidden list keeps no pixels of its own; the window paints it whole when shown.
    dropKeptColumns();
}

} // namespace halvery
