/*
 * Draws the sidebar's rows by hand in one scroll area's viewport. Signals from the hub, the stores
 * and the shell state mark the rows dirty and queue a rebuild, which makes new row values, then
 * badges, offsets and the scroll range, may start a slide, and asks for a paint. m_offsets runs
 * parallel to m_rows.rows, and hit tests, rectangles and painting index both, so the two must
 * change together. Lookups such as rowRect() and scrollToRow() go through rows(), which rebuilds
 * first when the rows are dirty. Painting also sets two clock timers that repaint without a state
 * change: one for texts that age, one for pulsing icons.
 */
#include "ui/sidebar/SidebarListView.h"

#include "net/Clock.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/keys/HardwareKeyboard.h"
#include "store/pairing/PairingModel.h"
#include "store/routines/RoutineText.h"
#include "store/session/CacheClock.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SessionNumberBadges.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/routines/RoutineRow.h"
#include "ui/sidebar/SidebarFolderChrome.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvery {

using namespace SidebarRowPainter;

namespace {
// How long rows take to slide to new places.
constexpr int kSlideMs = 350;
} // namespace

// A null `clock` falls back to the system clock. The shell is held twice: rebuild() and
// paintEvent() test m_shellAlive before they read m_shell.
SidebarListView::SidebarListView(ServerHub &hub, ShellState &shell, Clock *clock, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_hub(hub)
    , m_shell(shell)
    , m_shellAlive(&shell)
    , m_clock(clock ? clock : &Clock::system())
    , m_metrics(Metrics::current())
{
    SidebarListAccessible::install();
    setObjectName(QStringLiteral("sidebar.list"));
    setAccessibleName(QStringLiteral("Sessions"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Its focused row carries the keyboard's ring.
    setProperty(FocusRingOverlay::kDrawsOwnRing, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    // Without tracking, move events would arrive only while a button is held, so plain hovering
    // would go unnoticed.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    // Tells Qt not to erase the viewport before a paint, so paintEvent() must fill the whole area
    // it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(24);
    QuietScrollBar::quiet(this);
    // Number badges and row shortcuts are for a hardware keyboard.
    connect(
        &HardwareKeyboard::shared(), &HardwareKeyboard::isConnectedChanged, viewport(), qOverload<>(&QWidget::update));

    // The set of stores may have changed, so the signal connections are renewed along with the
    // rows.
    connect(&m_hub, &ServerHub::connectionsChanged, this, [this] {
        watchHub();
        scheduleRebuild();
    });
    connect(&m_hub.sidebarFolds(), &SidebarFoldStore::changed, this, &SidebarListView::scheduleRebuild);
    connect(&m_shell.sidebarPaging(), &SidebarPaging::changed, this, [this] {
        scheduleRebuild();
        if (const auto stop = m_shell.sidebarPaging().focusedStop()) {
            // The scroll waits until control is back in the event loop, and the stop is copied
            // because the focus may have moved by then. rows() brings the list up to date first,
            // so the index belongs to the new rows; a stop without a row scrolls nothing.
            QTimer::singleShot(0, this, [this, stop = *stop] {
                const SidebarListRows &r = rows();
                if (const qsizetype i = r.indexOf(stop); i >= 0)
                    scrollToRow(r.rows[i].id);
            });
        }
    });
    connect(&m_shell.sessionBadges(), &SessionBadgeHold::changed, this, [this] {
        updateBadges();
        viewport()->update();
    });
    connect(&m_shell, &ShellState::selectionChanged, this, [this] {
        scheduleRebuild();
        // The selected key is read when the timer fires, not now, so after several quick changes
        // the list scrolls to the latest selection.
        QTimer::singleShot(0, this, [this] {
            if (const auto key = m_shell.selectedKey()) {
                if (const auto id = renderedRowID(*key))
                    scrollToRow(*id);
            }
        });
    });
    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        using F = ShellState::Field;
        switch (field) {
        // The rows follow the applied query: a typed key waits for it.
        case F::appliedSidebarQuery:
        case F::sessionSelection:
        case F::shownRoutine:
            scheduleRebuild();
            break;
        // These fields change how rows are drawn but not which rows exist or how tall they are, so
        // a repaint is enough.
        case F::isSessionListFocused:
        case F::focusRingsFromKeyboard:
        case F::sidebarPointerFolder:
        case F::sidebarHoverOverride:
        case F::sidebarFolderHoverOverride:
            viewport()->update();
            break;
        case F::sessionListFocusRequest: {
            // Taken after the current update; a newer focus or blur request wins.
            const qint64 focus = m_shell.sessionListFocusRequest();
            const qint64 blur = m_shell.sessionListBlurRequest();
            QTimer::singleShot(0, this, [this, focus, blur] {
                if (m_shell.sessionListFocusRequest() != focus || m_shell.sessionListBlurRequest() != blur)
                    return;
                // A hidden list cannot hold the focus: the window keeps it
                // rather than the first control of its Tab order.
                if (isVisibleTo(window()))
                    setFocus(Qt::OtherFocusReason);
                else if (!window()->focusWidget())
                    window()->setFocus(Qt::OtherFocusReason);
            });
            break;
        }
        case F::sessionListBlurRequest:
            if (hasFocus())
                clearFocus();
            // Runs whether or not the widget held the focus, so the shell's flag is cleared in
            // both cases.
            m_shell.setIsSessionListFocused(false);
            break;
        case F::sessionListScrollRequest:
            if (const auto key = m_shell.selectedKey()) {
                if (const auto id = renderedRowID(*key))
                    scrollToRow(*id);
            }
            break;
        default:
            break;
        }
    });
    // Nothing is queued here: the requested paint, or an earlier call of rows(), finds m_dirty set
    // and rebuilds. The metrics are replaced before that, because relayout() measures the rows
    // with them.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        m_metrics = Metrics::current();
        ++m_generation;
        m_dirty = true;
        viewport()->update();
    });
    watchHub();
}

// Qt keeps registered accessible interfaces in its own cache until they are deleted by id, so the
// ones made for this list are taken out here.
SidebarListView::~SidebarListView()
{
    m_redraw.cancel();
    for (const unsigned id : std::as_const(m_accessibleIDs))
        QAccessible::deleteAccessibleInterface(id);
}

// Can run again at any time: it first drops the connections made by the last call. Otherwise a
// server that stays in the hub would be watched twice after the second call. m_storeConnections
// holds the store and the pairing connections alike.
void SidebarListView::watchHub()
{
    for (const auto &c : std::as_const(m_storeConnections))
        disconnect(c);
    m_storeConnections.clear();
    for (ServerConnection *c : m_hub.connections()) {
        watchStore(&c->store());
        // The server header's light follows the pairing as well as the socket.
        if (PairingModel *pairing = c->pairing()) {
            for (auto signal : { &PairingModel::isPairedChanged, &PairingModel::needsPairingChanged })
                m_storeConnections.append(connect(pairing, signal, this, &SidebarListView::scheduleRebuild));
        }
    }
}

// Adds to m_storeConnections without looking for an earlier connection to the same store, so it
// relies on watchHub() having cleared the list. Store fields outside the cases below leave the
// rows alone; a field that starts to affect them needs a case here.
void SidebarListView::watchStore(AppStore *store)
{
    m_storeConnections.append(connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
        using F = AppStore::Field;
        switch (field) {
        case F::sessions:
        case F::sidebarOrder:
        case F::routines:
        case F::connection:
        case F::isReadOnly:
        case F::unopenedSessionIDs:
            scheduleRebuild();
            break;
        default:
            break;
        }
    }));
}

// Collects a burst of changes into one rebuild: three signals in the same turn of the event loop
// set m_dirty three times but queue one call. If a paint or rows() rebuilds before that call
// arrives, it finds m_dirty false and does nothing.
void SidebarListView::scheduleRebuild()
{
    m_dirty = true;
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildQueued = false;
            if (m_dirty)
                rebuild();
        },
        Qt::QueuedConnection);
}

// The returned reference is to m_rows, which the next rebuild replaces, so rows and indices taken
// from it must not be kept across a return to the event loop.
const SidebarListRows &SidebarListView::rows()
{
    if (m_dirty)
        rebuild();
    return m_rows;
}

// Rebuilds even when nothing is marked dirty. A call already queued by scheduleRebuild() then
// finds nothing left to do.
void SidebarListView::rebuildNow()
{
    rebuild();
}

// The order of steps matters: the old positions must be read before the rows are replaced, badges
// need the new sections, and the slide needs the offsets relayout() has just made.
void SidebarListView::rebuild()
{
    if (!m_shellAlive)
        return;
    // Cleared before the work, so a listener of rowsRebuilt that calls rows() gets the new rows
    // instead of starting another rebuild, and a change arriving meanwhile marks them dirty again.
    m_dirty = false;
    m_elementsDirty = true;
    const double now = m_clock->nowMs();
    // The old tops of the rows on screen, kept for a slide.
    QHash<QString, double> oldTops;
    const bool mayAnimate = isVisible() && AppLook::current().animationsEnabled() && !m_rows.rows.isEmpty();
    if (mayAnimate) {
        const int scroll = verticalScrollBar()->value();
        const int page = viewport()->height();
        // Finds the row at the scroll position. With offsets 0, 32 and 64 and a scroll of 40, the
        // first larger offset is 64 at index 2, and one step back gives row 1.
        const auto first = std::upper_bound(m_offsets.begin(), m_offsets.end(), double(scroll));
        for (qsizetype i = std::max<qsizetype>(0, qsizetype(first - m_offsets.begin()) - 1); i < m_rows.rows.size();
             ++i) {
            const double top = m_offsets[size_t(i)];
            if (top > scroll + page)
                break;
            // The offset of a running slide is included, so a row caught midway starts its next
            // slide from where it is drawn now and does not jump.
            oldTops.insert(m_rows.rows[i].id, top + slideOffset(m_rows.rows[i].id));
        }
    }
    m_rows = SidebarListRows::build(m_hub.connections(), m_shell, m_hub.sidebarFolds(), now);
    QStringList layoutIDs = m_rows.animatedLayoutIDs();
    // An empty old list means there is nothing to compare with, so the first build places its rows
    // without a slide.
    const bool moved = layoutIDs != m_layoutIDs && !m_layoutIDs.isEmpty();
    m_layoutIDs = std::move(layoutIDs);
    // Drop the texts of sessions the stores no longer list.
    QSet<QString> entries;
    for (const SidebarListSection &s : std::as_const(m_rows.sections)) {
        entries.insert(s.entryID);
        QSet<QString> ids;
        ids.reserve(s.store->sessions().size());
        for (const SessionInfo &info : s.store->sessions())
            ids.insert(info.id);
        m_texts[s.entryID].retain(ids);
    }
    // Servers that no longer have a section lose their cached texts altogether.
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (entries.contains(it.key()))
            ++it;
        else
            it = m_texts.erase(it);
    }
    // Runs before relayout() but after the new rows are in place, since badge ids are scoped with
    // the new sections.
    updateBadges();
    relayout();
    if (moved && mayAnimate)
        startSlide(oldTops);
    // A hovered row that was removed or folded away can no longer be under the pointer.
    if (m_hovered && m_rows.indexOf(*m_hovered) < 0)
        m_hovered.reset();
    viewport()->update();
    // Emitted last, when rows, badges and offsets agree, so listeners can ask for row rectangles
    // at once.
    Q_EMIT rowsRebuilt();
}

// Stores for each row on screen how far its old top lies from its new one, and slideOffset()
// shrinks that distance to zero. A row moving from 100 to 40 stores 60: it is drawn at 100 at the
// start, at 70 when the eased value is 0.5, and at 40 at the end. Rows that had no old top, or
// moved by less than half a point, appear at their new place at once.
void SidebarListView::startSlide(const QHash<QString, double> &oldTops)
{
    m_slideFrom.clear();
    for (auto it = oldTops.cbegin(); it != oldTops.cend(); ++it) {
        const qsizetype i = m_rows.indexOf(it.key());
        if (i >= 0 && std::abs(it.value() - m_offsets[size_t(i)]) >= 0.5)
            m_slideFrom.insert(it.key(), it.value() - m_offsets[size_t(i)]);
    }
    // Stopping midway does not emit finished, so the handler below does not wipe the distances
    // just stored.
    if (m_slide)
        m_slide->stop();
    if (m_slideFrom.isEmpty())
        return;
    // Made on the first slide and reused, so its signals are connected once.
    if (!m_slide) {
        m_slide = new QVariantAnimation(this);
        m_slide->setStartValue(0.0);
        m_slide->setEndValue(1.0);
        m_slide->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_slide, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
        connect(m_slide, &QVariantAnimation::finished, this, [this] {
            m_slideFrom.clear();
            viewport()->update();
        });
    }
    m_slide->setDuration(kSlideMs);
    m_slide->start();
}

bool SidebarListView::isSliding() const
{
    return !m_slideFrom.isEmpty();
}

// Zero for a row that is not sliding, so callers can add it without a check.
double SidebarListView::slideOffset(const QString &rowID) const
{
    const auto it = m_slideFrom.constFind(rowID);
    if (it == m_slideFrom.cend() || !m_slide)
        return 0;
    return *it * (1.0 - m_slide->currentValue().toDouble());
}

// Takes session rows only: session() is dereferenced without a check. The text comes from a cache
// kept per server entry, which rebuild() trims to the sessions the stores still list.
const SessionRowText &SidebarListView::textOf(const SidebarListRow &row)
{
    const SessionInfo &s = *row.session();
    return m_texts[row.entryID].text(s, row.store->boardHasUpdateIfLoaded(s.id), m_clock->nowMs());
}

// Also for session rows only. It is worked out anew at each call, so a repaint picks up the
// store's current state.
StatusLight SidebarListView::lightOf(const SidebarListRow &row) const
{
    const SessionInfo &s = *row.session();
    return StatusLight(s, row.store->boardHasUpdateIfLoaded(s.id), row.store->waitIsUnseenIfLoaded(s.id));
}

// Turns row heights into tops. Heights 30 and 50 with a spacing of 2 give offsets 0 and 32 and
// leave y at 84; the spacing after the last row is then taken off and the bottom inset added, so
// the content is 82 plus kListInset high. contentRect() undoes this sum to find the last row's
// bottom, so the two must change together.
void SidebarListView::relayout()
{
    m_offsets.resize(size_t(m_rows.rows.size()));
    double y = 0;
    for (qsizetype i = 0; i < m_rows.rows.size(); ++i) {
        const SidebarListRow &row = m_rows.rows[i];
        // Only the line count sets a row's height: the titles and times are
        // made when a row is first painted.
        qsizetype lines = 0;
        if (row.kind == SidebarListRow::Kind::session)
            lines = m_texts[row.entryID].lineCount(*row.session());
        m_offsets[size_t(i)] = y;
        y += SidebarRowPainter::height(row, lines, m_metrics) + kRowSpacing;
    }
    m_contentHeight = m_rows.rows.isEmpty() ? 0 : y - kRowSpacing + kListInset;
    updateScrollBar();
}

// The greatest scroll value is the content height less one page, and zero when everything fits.
// The height is rounded up so that the last fraction of a row can be reached: 1000.4 with a page
// of 400 gives 601.
void SidebarListView::updateScrollBar()
{
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - page));
}

// Takes a y in content coordinates, with the scroll position already added. The last offset not
// above it names the candidate, whose bottom is then checked: with offsets 0 and 32 and a first
// row 30 high, y = 31 lies in the gap and gives -1. Places above the first row or below the last
// give -1 too.
qsizetype SidebarListView::rowAt(double contentY) const
{
    if (m_offsets.empty() || contentY < 0)
        return -1;
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), contentY);
    const qsizetype index = qsizetype(it - m_offsets.begin()) - 1;
    if (index < 0)
        return -1;
    const QRectF r = contentRect(index);
    return contentY <= r.bottom() ? index : -1;
}

// Heights are not stored: a row's bottom is the next row's top less the spacing, or the content's
// end less the inset for the last row. The index must be valid. This is the row's resting place; a
// running slide moves only what paintEvent() draws, not hit tests or scrolling.
QRectF SidebarListView::contentRect(qsizetype index) const
{
    const double top = m_offsets[size_t(index)];
    const double bottom = size_t(index + 1) < m_offsets.size() ? m_offsets[size_t(index + 1)] - kRowSpacing
                                                               : m_contentHeight - kListInset;
    QRectF r(kListInset, top, viewport()->width() - 2 * kListInset, bottom - top);
    // Rows of a card sit inside it.
    if (m_rows.rows[index].segment != SidebarCardSegment::none)
        r.adjust(SidebarCardBackground::kRowPaddingX, 0, -SidebarCardBackground::kRowPaddingX, 0);
    return r;
}

QRectF SidebarListView::viewRect(qsizetype index) const
{
    return contentRect(index).translated(0, -verticalScrollBar()->value());
}

// In viewport coordinates and rounded outward to whole pixels. It may lie outside the visible
// part, and is empty when no row has this id.
QRect SidebarListView::rowRect(QString rowID)
{
    const qsizetype index = rows().indexOf(rowID);
    return index < 0 ? QRect() : viewRect(index).toAlignedRect();
}

// Scrolls by the least that brings the row in, and not at all when it is already in view. With a
// page of 400 scrolled to 100, a row from 480 to 520 moves the bar to 120, which puts its bottom
// at the page's edge. Rounding goes down for the top and up for the bottom, so no part of a pixel
// is cut off.
void SidebarListView::scrollToRow(QString rowID)
{
    const qsizetype index = rows().indexOf(rowID);
    if (index < 0)
        return;
    const QRectF r = contentRect(index);
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value();
    const int page = viewport()->height();
    if (r.top() < top)
        bar->setValue(int(std::floor(r.top())));
    else if (r.bottom() > top + page)
        bar->setValue(int(std::ceil(r.bottom() - page)));
}

// Gives an id whenever the server has a section, even if the session has no row at the moment, for
// instance because its folder is closed. Callers must allow for an id that indexOf() does not
// find, as scrollToRow() does.
std::optional<QString> SidebarListView::renderedRowID(const SessionKey &key)
{
    if (key.session.startsWith(QStringLiteral("routine:")))
        return std::nullopt;
    const SidebarListSection *section = rows().section(key.server);
    if (!section)
        return std::nullopt;
    return SidebarListRows::scopedID(section->entryID, section->isFirst, key.session);
}

// An empty result means the list has something to show; server headers alone do not count. The
// order of the checks decides the message: once any server lists sessions, the text speaks of
// matches even while another server is still connecting.
QString SidebarListView::emptyText()
{
    const SidebarListRows &r = rows();
    bool anyRow = false;
    for (const SidebarListRow &row : r.rows) {
        if (row.kind != SidebarListRow::Kind::serverHeader) {
            anyRow = true;
            break;
        }
    }
    if (anyRow)
        return {};
    if (r.anySessions)
        return QStringLiteral("No matching sessions");
    if (r.anyConnecting)
        return QStringLiteral("Connecting...");
    return QStringLiteral("No sessions");
}

// Numbers the sessions of the selected server only, so the same number never stands on two
// servers' rows. The badges are keyed by rendered id because stateOf() looks them up by row.id.
// They stay empty while badges are not shown or while that server is collapsed.
void SidebarListView::updateBadges()
{
    m_badges.clear();
    if (!m_shell.sessionBadges().isShown())
        return;
    AppStore *store = selectedStore();
    if (!store)
        return;
    const SidebarListSection *section = m_rows.section(store->entryID());
    if (!section || section->isServerCollapsed)
        return;
    const QStringList ids = SessionActions::liveSidebarSessionIDs(*store, m_shell);
    for (const SessionNumberBadge &b : sessionNumberBadges(ids))
        m_badges.insert(SidebarListRows::scopedID(section->entryID, section->isFirst, b.id), b.number);
}

// Null only when the hub has no connections. The default server counts only when no server is
// selected: a selected id that the hub does not know leads to the first connection, not to the
// default one.
AppStore *SidebarListView::selectedStore() const
{
    const auto server = m_shell.selectedServerID() ? m_shell.selectedServerID() : m_shell.defaultServerID();
    const QList<ServerConnection *> all = m_hub.connections();
    for (ServerConnection *c : all) {
        if (server && c->store().entryID() == *server)
            return &c->store();
    }
    return all.isEmpty() ? nullptr : &all.first()->store();
}

std::optional<QString> SidebarListView::focusedFolderOf(const SidebarListRow &row) const
{
    return row.folder();
}

// Picks the folder headers that show their controls, by falling priority: the pointer's folder or
// the hover override, then the keyboard stop, then the selected session's folder. A keyboard stop
// settles the question alone: when it stands in another folder, or on no row at all, the selection
// is not asked.
bool SidebarListView::showsChrome(const SidebarListRow &row) const
{
    const SidebarGroup *g = row.group();
    if (!g)
        return false;
    const SidebarFolderKey key { row.entryID, g->cwd };
    if (m_shell.sidebarPointerFolder() == key || m_shell.sidebarFolderHoverOverride() == key)
        return true;
    if (const auto stop = m_shell.sidebarPaging().focusedStop()) {
        const qsizetype i = m_rows.indexOf(*stop);
        if (i < 0)
            return false;
        const SidebarListRow &stopRow = m_rows.rows[i];
        return stopRow.entryID == row.entryID && stopRow.folder() == g->cwd;
    }
    if (const auto selected = m_shell.selectedKey(); selected && selected->server == row.entryID) {
        const auto info = row.store->session(selected->session);
        return info && info->cwd == g->cwd;
    }
    return false;
}

// Gathers what the painter needs to know about one row from the shell, the store and the fold set.
// paintEvent() calls it for each row it paints and nothing is kept, so a change that affects only
// this state needs a repaint and no rebuild.
SidebarRowPainter::RowState SidebarListView::stateOf(qsizetype index) const
{
    const SidebarListRow &row = m_rows.rows[index];
    RowState st;
    const AppLook &look = AppLook::current();
    st.isDark = look.isDark();
    st.accent = look.accent();
    st.animate = look.animationsEnabled();
    st.pulseMs = m_clock->monotonicMs();
    st.isReadOnly = row.store && row.store->isReadOnly();
    st.isHovered = m_hovered == row.id;
    const bool listFocused = m_shell.isSessionListFocused() && m_shell.focusRingsFromKeyboard();
    const auto stop = m_shell.sidebarPaging().focusedStop();
    st.isFocused = listFocused && stop && row.matches(*stop);
    using K = SidebarListRow::Kind;
    switch (row.kind) {
    case K::serverHeader:
        st.isOpen = !row.isCollapsed;
        break;
    case K::folderHeader: {
        const SidebarGroup *g = row.group();
        const SidebarListSection *section = m_rows.section(row.entryID);
        const bool searching = row.layout->isSearching;
        // The fold set holds keys of opposite sense: "folder:" marks a closed folder,
        // "open:archived:" an opened archive. With an empty set, folders are therefore open and
        // archives closed. A search opens both, whatever the set holds.
        st.isOpen = searching || !section->collapsed.contains(QStringLiteral("folder:") + g->cwd);
        st.isArchivedOpen = searching || section->collapsed.contains(QStringLiteral("open:archived:") + g->cwd);
        st.hasArchived = !g->archived.isEmpty();
        st.showsChrome = showsChrome(row);
        st.showsUnopenedDot = g->holdsSession(row.store->unopenedSessionIDs());
        // A closed archived line is drawn in its header and stops there.
        if (listFocused && stop && stop->is(SidebarStop::Kind::archivedLine) && stop->server == row.entryID
            && stop->cwd() == g->cwd && !st.isArchivedOpen)
            st.isFocused = true;
        break;
    }
    case K::session: {
        const SessionInfo &s = *row.session();
        const auto shown = m_shell.selectedKey();
        // Server and session id are compared together, so an equal id on another server does not
        // light up as well.
        const bool isShown = shown && shown->server == row.entryID && shown->session == s.id;
        st.isSelected = isShown || m_shell.sessionSelection().holds(SessionKey { row.entryID, s.id });
        if (m_shell.sidebarHoverOverride() == SessionKey { row.entryID, s.id })
            st.isHovered = true;
        // An archived session is not drawn as pinned, even if its id is still in the pinned order.
        st.isPinned = !s.archivedAt && row.layout->order.pinned.contains(s.id);
        if (const auto it = m_badges.constFind(row.id); it != m_badges.cend())
            st.numberBadge = *it;
        // The ring follows the list's focus on the shown row and on the keyboard stop.
        st.isFocused = listFocused && (stop ? row.matches(*stop) : isShown);
        break;
    }
    case K::routinesLine:
        st.isOpen = row.item.as<SidebarItem::RoutinesLine>()->isOpen;
        break;
    case K::routine: {
        const auto *r = row.item.as<SidebarItem::Routine>();
        st.isOpen = r->isOpen;
        st.isSelected = m_shell.shownRoutine() == RoutineKey { row.entryID, r->routine->id };
        break;
    }
    case K::archivedLine:
        st.isOpen = row.item.as<SidebarItem::ArchivedLine>()->isOpen;
        break;
    case K::paging:
        break;
    }
    return st;
}

// Paints the rows that meet the event's region, then works out when the next repaint is due. It
// has to cope with three kinds of paint: the whole viewport, one rectangle, and several separate
// pieces, and only the first may set the redraw date for texts.
void SidebarListView::paintEvent(QPaintEvent *event)
{
    if (!m_shellAlive)
        return;
    // A paint can come before the queued rebuild, or after a look change that queued none, so the
    // rows are brought up to date here before any index or offset is used.
    if (m_dirty)
        rebuild();
    QPainter p(viewport());
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect clip = event->rect();
    // The tray's background under the rows: the list paints it itself, so a
    // paint of a few pixels (a pulse frame) need not repaint the column under it.
    p.fillRect(clip, AppPalette::color(PaletteColor::trayBackground, AppLook::current().isDark()));
    const int scroll = verticalScrollBar()->value();
    qsizetype first = rowAt(clip.top() + scroll);
    // The clip may begin in a gap or below the last row, where rowAt() gives -1. The search then
    // starts at the row above that point, or at row 0, and the loop skips it if it ends before the
    // clip.
    if (first < 0) {
        auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), double(clip.top() + scroll));
        first = std::max<qsizetype>(0, qsizetype(it - m_offsets.begin()) - 1);
    }
    // The pulsing icons outside this paint keep their places; those inside
    // are found again below.
    const QRegion &region = event->region();
    QRegion pulsing = m_pulseRegion.subtracted(region);
    // A paint of several pieces (the dots of several working sessions) paints the rows
    // under its pieces, not those under the rectangle around them.
    const bool pieces = region.rectCount() > 1;
    m_paintedRows = 0;
    // Row texts (relative times) change at most once a minute.
    const double now = m_clock->nowMs();
    double nextDate = CacheClock::kDistantFuture;
    bool anySession = false;
    const qint64 pulseMs = m_clock->monotonicMs();
    std::optional<qint64> nextPulseStep;
    for (qsizetype i = first; i < m_rows.rows.size(); ++i) {
        QRectF r = viewRect(i);
        if (r.top() > clip.bottom())
            break;
        if (r.bottom() < clip.top())
            continue;
        const SidebarListRow &row = m_rows.rows[i];
        // Applied after the visibility checks above, which use the row's resting place.
        if (!m_slideFrom.isEmpty())
            r.translate(0, slideOffset(row.id));
        // What this paint covers of the row.
        const QRegion rowPart = pieces ? region.intersected(r.toAlignedRect()) : QRegion(clip & r.toAlignedRect());
        if (pieces && rowPart.isEmpty())
            continue;
        ++m_paintedRows;
        const RowState st = stateOf(i);
        // Adds back the padding contentRect() took off, so the card reaches past the row's content
        // on both sides. It is painted first because the row's background and text lie on top of
        // it.
        if (row.segment != SidebarCardSegment::none)
            SidebarCardBackground { row.segment }.paint(p,
                r.adjusted(-SidebarCardBackground::kRowPaddingX, 0, SidebarCardBackground::kRowPaddingX, 0), st.isDark);
        using K = SidebarListRow::Kind;
        switch (row.kind) {
        case K::serverHeader:
        case K::folderHeader:
            paintSectionHeader(p, r, row, st, m_metrics);
            paintFocusRing(p, r, st);
            break;
        case K::session: {
            anySession = true;
            paintBackground(p, r, st);
            const StatusLight light = lightOf(row);
            const bool pulses = light == StatusLight::working || light == StatusLight::background;
            // The same rectangle goes into the pulse region below. That is what lets a pulse frame
            // be recognized: its part of the row lies wholly inside iconArea, so the texts need no
            // drawing. If the two areas differed, each frame could paint the full row again.
            const QRect iconArea = sessionIconRect(r, row, light, m_metrics).toAlignedRect().adjusted(-2, -2, 2, 2);
            // A pulse frame's paint holds the icon alone: the row's texts stay as they are.
            if (pulses && rowPart.subtracted(iconArea).isEmpty())
                paintSessionIcon(p, r, row, light, st, m_metrics);
            else
                paintSession(p, r, row, textOf(row), light, st, m_metrics);
            paintFocusRing(p, r, st);
            if (pulses) {
                pulsing += iconArea;
                const double halfPeriod = light == StatusLight::working ? StatusBadge::kWorkingHalfPeriod
                                                                        : StatusBadge::kBackgroundHalfPeriod;
                // The soonest step among the painted icons sets the next frame: with steps due in
                // 40 and 90 ms, the frame comes after 40.
                const qint64 step = WorkingIndicator::msToNextStep(pulseMs, halfPeriod);
                nextPulseStep = std::min(nextPulseStep.value_or(step), step);
            }
            if (const auto clock = CacheClock::shown(*row.session()))
                nextDate = std::min(nextDate, clock->nextRedraw(now));
            break;
        }
        case K::routine: {
            paintBackground(p, r, st);
            const auto *rt = row.item.as<SidebarItem::Routine>();
            std::optional<StatusLight> light;
            if (rt->attention)
                light = StatusLight(*rt->attention, row.store->boardHasUpdateIfLoaded(rt->attention->id),
                    row.store->waitIsUnseenIfLoaded(rt->attention->id));
            RoutineRow { rt->routine, now, rt->isOpen, rt->attention, light, row.segment != SidebarCardSegment::none }
                .paint(p, r, st, m_metrics);
            paintFocusRing(p, r, st);
            // Captions read "next in 5 min": they change with the minute,
            // the countdown with the next run's own minute.
            anySession = true;
            if (rt->routine)
                nextDate = std::min(nextDate, RoutineText::nextCountdownChange(*rt->routine, now));
            break;
        }
        case K::routinesLine: {
            const auto *l = row.item.as<SidebarItem::RoutinesLine>();
            std::optional<StatusLight> light;
            if (l->attention)
                light = StatusLight(*l->attention, row.store->boardHasUpdateIfLoaded(l->attention->id),
                    row.store->waitIsUnseenIfLoaded(l->attention->id));
            paintFoldLine(p, r, QStringLiteral("Routines (") + QString::number(l->count) + u')', st, l->attention,
                light, false, m_metrics);
            paintFocusRing(p, r, st);
            break;
        }
        case K::archivedLine:
            paintFoldLine(p, r, QStringLiteral("Archived"), st, nullptr, std::nullopt, false, m_metrics);
            paintFocusRing(p, r, st);
            break;
        case K::paging: {
            const auto *pg = row.item.as<SidebarItem::Paging>();
            std::optional<Control> focused;
            const auto stop = m_shell.sidebarPaging().focusedStop();
            // The row holds two controls, and the stop's line tells which one has the ring. With
            // nothing remaining the ring goes to hide, even if the stop stands on the other line.
            if (st.isFocused && stop)
                focused = stop->lineKind == SidebarLineRef::Kind::hide || pg->remaining < 1 ? Control::hide
                                                                                            : Control::showMore;
            paintPaging(p, r, pg->remaining, row.segment != SidebarCardSegment::none, focused, st, m_metrics);
            break;
        }
        }
        if (m_dropIndex == i) {
            // The drop mark: 2 points at the edge the row moves past.
            p.fillRect(QRectF(r.left(), m_dropBelow ? r.bottom() : r.top() - 2, r.width(), 2), st.accent);
        }
    }
    // Only a paint of the whole viewport knows every visible row's date.
    if (!pieces && clip.contains(viewport()->rect())) {
        // Rounds up to the next full minute: at 150,000 ms this gives 180,000. Exactly on a minute
        // it gives the following one, so a redraw that fires on time does not ask for itself again
        // at once.
        if (anySession)
            nextDate = std::min(nextDate, (std::floor(now / 60'000.0) + 1) * 60'000.0);
        scheduleRedraw(nextDate);
    }
    // Pulsing lights repaint when their drawn pulse takes its next step,
    // while animations are on; a frame between two steps would draw the same.
    m_pulseRegion = pulsing;
    if (m_pulseRegion.isEmpty() || !AppLook::current().animationsEnabled()) {
        m_pulseFrame.cancel();
    } else {
        // Icons kept from an earlier paint step with the working pulse.
        if (!nextPulseStep)
            nextPulseStep = WorkingIndicator::msToNextStep(pulseMs, StatusBadge::kWorkingHalfPeriod);
        const qint64 at = pulseMs + *nextPulseStep;
        // A frame already due sooner is kept: with one set for 1040, a paint that asks for 1090
        // changes nothing, while one that asks for 1020 replaces it. Paints for other reasons thus
        // cannot keep pushing the pulse back.
        if (!m_pulseFrame.isActive() || at < m_pulseFrameAt) {
            m_pulseFrameAt = at;
            // The frame repaints the pulsing icons alone, not their rows.
            m_pulseFrame = m_clock->schedule(*nextPulseStep, [this] {
                // Cleared before anything else, so the next paint sees no pending frame and
                // schedules a new one, also after the early return below.
                m_pulseFrame = TimerHandle();
                // A window the system does not show (minimized, on another
                // desktop) gets no frames; its expose paints and starts them again.
                if (const QWindow *handle = window()->windowHandle(); handle && !handle->isExposed())
                    return;
                viewport()->update(m_pulseRegion);
            });
        }
    }
}

void SidebarListView::hideEvent(QHideEvent *event)
{
    // A hidden list (also in a minimized window) animates nothing; the paint
    // that shows it again starts the frames again.
    m_pulseFrame.cancel();
    QAbstractScrollArea::hideEvent(event);
}

// Row heights do not depend on the width, so m_offsets stays valid and only the page and range
// change. contentRect() reads the width at each call.
void SidebarListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// Repaints the whole viewport instead of shifting its pixels: m_pulseRegion is in viewport
// coordinates, and a full paint finds every visible icon again at its new place.
void SidebarListView::scrollContentsBy(int, int)
{
    viewport()->update();
}

QSize SidebarListView::sizeHint() const
{
    return { 240, 400 };
}

// Keeps one pending repaint, for the earliest moment a visible text changes. A date that is not
// finite means no text will change, so the pending one is dropped.
void SidebarListView::scheduleRedraw(double dateMs)
{
    if (!std::isfinite(dateMs)) {
        m_redraw.cancel();
        return;
    }
    // Full paints within the same minute usually arrive at the same date, so the running timer is
    // left alone.
    if (m_redraw.isActive() && m_redrawAt == dateMs)
        return;
    m_redraw.cancel();
    m_redrawAt = dateMs;
    QPointer<SidebarListView> self(this);
    // The delay is rounded up so the timer does not fire just before the date, when the old text
    // would still be drawn: 29,999.6 ms becomes 30,000. The guarded pointer covers a view
    // destroyed before then.
    m_redraw = m_clock->schedule(qint64(std::ceil(dateMs - m_clock->nowMs())), [self] {
        if (self)
            self->viewport()->update();
    });
}

} // namespace halvery
