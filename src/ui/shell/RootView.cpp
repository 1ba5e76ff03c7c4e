/*
 * Builds a window's sidebar and detail split, floats the notices and the sidebar toggle over it,
 * and mirrors sidebar, width and board state into the shell state. Sidebar changes from the
 * toggle, shell requests and resizes all go through `setColumnVisibility`, while `m_autoHidden`
 * remembers whether narrowing caused the hiding. Selection changes first re-resolve the followed
 * session state and then read its board flag. The overlays are in no layout, so `placeOverlays`
 * has to run whenever the window or the notices change size.
 */
#include "ui/shell/RootView.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "ui/kit/NoticeObstacles.h"
#include "ui/kit/NoticeStack.h"
#include "ui/shell/PaneLayout.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/ShellSheets.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
constexpr int kSidebarAnimationMs = 350;

// The one-point line between the columns, in the separator colour. Painted
// by the handle itself: a style sheet on the splitter would style every
// widget of both columns through the style sheet engine.
class SeparatorHandle final : public QSplitterHandle
{
public:
    explicit SeparatorHandle(QSplitter *parent)
        : QSplitterHandle(parent->orientation(), parent)
    {
        // The colour is read at paint time, so a look change only needs a repaint.
        connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
    }
};

class SeparatorSplitter final : public QSplitter
{
public:
    explicit SeparatorSplitter(QWidget *parent)
        : QSplitter(Qt::Horizontal, parent)
    {
    }

protected:
    QSplitterHandle *createHandle() override { return new SeparatorHandle(this); }
};

// Collects the notice centers afresh on each call, so servers that come or go are picked up. A
// controller that is gone or not yet built gives an empty list.
QList<NoticeCenter *> noticeCenters(const QPointer<AppController> &controller)
{
    QList<NoticeCenter *> centers;
    if (!controller || !controller->isBuilt())
        return centers;
    for (ServerConnection *c : controller->hub().connections())
        centers.append(&c->store().notices());
    return centers;
}
} // namespace

RootView::RootView(
    AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("root"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new SeparatorSplitter(this);
    m_split->setObjectName(QStringLiteral("root.split"));
    // Dragging the handle cannot collapse the sidebar to nothing; hiding it goes through
    // `setColumnVisibility`, which keeps the shell state informed.
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    layout->addWidget(m_split);

    m_sidebarColumn = new QWidget(m_split);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebar.column"));
    m_sidebarColumn->setMinimumWidth(PaneLayout::kSidebarMinimum);
    m_sidebarColumn->setMaximumWidth(PaneLayout::kSidebarMaximum);
    auto *sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    const ShellViewFactories &factories = ShellViewFactories::shared();
    const ShellSlotContext context { controller, store, shell, m_sidebarColumn };
    m_sidebar = ShellSlots::make(
        factories.sidebar ? factories.sidebar(context) : nullptr, QStringLiteral("sidebar"), m_sidebarColumn);
    sidebarLayout->addWidget(m_sidebar);
    m_detail = new SessionDetail(controller, store, shell, splits, m_split);
    // The order matters: the sidebar is index 0 and the detail index 1 in the stretch factors here
    // and in every `setSizes` call.
    m_split->addWidget(m_sidebarColumn);
    m_split->addWidget(m_detail);
    // Extra width goes to the detail when the window grows.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // The splitter has no final width yet. 10'000 is only a large share for the detail, which
    // QSplitter fits to the real space.
    m_split->setSizes({ PaneLayout::kSidebarIdeal, 10'000 });

    // The sources callback is handed to other objects, so it captures a guarded pointer instead of
    // `this` or a bare reference: a call after the controller is gone finds null.
    QPointer<AppController> weakController(&controller);
    const NoticeSources sources = [weakController] { return noticeCenters(weakController); };
    m_notices = new NoticeStack(sources, this);
    m_notices->setObjectName(QStringLiteral("notices"));
    NoticeUndoKey::install(sources);
    m_toggle = new SidebarToggleButton(this);
    connect(m_toggle, &QAbstractButton::clicked, this, &RootView::toggleSidebar);
    m_sheets = new ShellSheets(controller, store, shell, this);

    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::sidebarShowRequest:
            onSidebarRequest();
            break;
        case ShellState::Field::selectedID:
        case ShellState::Field::selectedServerID:
            // Both fields decide which state is followed, so a change of either one resolves it
            // again. The board flag is read second because it comes from the state just chosen.
            followSelectedState();
            updateBoardOff();
            break;
        default:
            break;
        }
    });
    connect(&controller, &AppController::hubChanged, this, &RootView::watchNotices);
    m_notices->installEventFilter(this);
    connect(m_notices, &NoticeStack::noticesChanged, this, &RootView::placeOverlays);
    NoticeObstacles::watchFor(m_notices);
    // The column starts out visible without a `setColumnVisibility` call, so the shell state is
    // told here. The calls below likewise set the starting state, since the signals report only
    // later changes.
    shell.setIsSidebarShown(true);
    followSelectedState();
    updateBoardOff();
    placeOverlays();
}

RootView::~RootView() = default;

NoticeStack *RootView::notices() const
{
    return m_notices.data();
}

AppStore *RootView::store() const
{
    return m_store.data();
}

// ---------------------------------------------------------------- sidebar column

void RootView::setColumnVisibility(ColumnVisibility visibility, bool animated)
{
    // A slide still running would keep setting sizes against the new one. Stopping it midway does
    // not emit `finished`, so the cleanup that handler does is repeated here.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    m_visibility = visibility;
    const bool show = visibility != ColumnVisibility::detailOnly;
    // A sidebar that goes while it holds the focus hands it to the window
    // itself, not to the next control in the Tab order (a banner's button
    // that Space would press).
    if (!show) {
        // This must come before the column is hidden, because Qt moves the focus on by itself when
        // a focused widget hides.
        QWidget *focus = window()->focusWidget();
        if (focus && m_sidebarColumn->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    }
    // The shell state changes when the slide starts, not when it ends, so listeners already see
    // the sidebar as hidden while it is still sliding out.
    m_shell.setIsSidebarShown(show);
    const int duration = animated ? AppLook::current().animationDuration(kSidebarAnimationMs) : 0;
    // With no animation time, or while this view is not visible, the end state is applied at once.
    // At width 1000 a shown sidebar gets 240 and the detail 760.
    if (duration <= 0 || !isVisible()) {
        m_sidebarColumn->setMinimumWidth(show ? PaneLayout::kSidebarMinimum : 0);
        m_sidebarColumn->setVisible(show);
        if (show)
            m_split->setSizes({ PaneLayout::kSidebarIdeal, std::max(0, width() - PaneLayout::kSidebarIdeal) });
        return;
    }
    // Slide the column: its width moves between 0 and the ideal width.
    m_sidebarColumn->setMinimumWidth(0);
    // The column stays visible during a hiding slide too; the `finished` handler hides it. The
    // minimum is 0 until then, or the splitter would stop the column at 200.
    m_sidebarColumn->setVisible(true);
    // Hiding starts from the current width, so a sidebar dragged to 320 slides from 320 to 0.
    const int from = show ? 0 : m_sidebarColumn->width();
    const int to = show ? PaneLayout::kSidebarIdeal : 0;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(duration);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const int w = value.toInt();
        // The window's width is read on each step, so a resize during the slide is followed.
        m_split->setSizes({ w, std::max(0, width() - w) });
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this, show] {
        m_sidebarColumn->setVisible(show);
        if (show)
            m_sidebarColumn->setMinimumWidth(PaneLayout::kSidebarMinimum);
        // The animation is emitting this very signal, so it is deleted later. Clearing the pointer
        // keeps the next visibility change from stopping a deleted object.
        m_animation->deleteLater();
        m_animation = nullptr;
    });
    m_animation->start();
}

void RootView::toggleSidebar()
{
    setColumnVisibility(SidebarToggleButton::target(m_visibility), true);
    // From here on the visibility is the user's choice, so widening the window will not override
    // it.
    m_autoHidden = false;
}

void RootView::onSidebarRequest()
{
    if (m_visibility == ColumnVisibility::detailOnly)
        setColumnVisibility(ColumnVisibility::all, true);
    // Cleared even when the sidebar was already showing.
    m_autoHidden = false;
}

// Hides or restores the sidebar without animation, as the change comes from a resize. Going from
// 900 to 650 hides a shown sidebar and sets `m_autoHidden`; going back to 800 shows it and clears
// the flag. If the user hid it before, the flag stays false and widening changes nothing.
void RootView::applyNarrow(bool narrow)
{
    m_shell.setIsWindowNarrow(narrow);
    if (narrow) {
        // A sidebar the user hid stays user-hidden.
        if (m_visibility != ColumnVisibility::detailOnly) {
            setColumnVisibility(ColumnVisibility::detailOnly, false);
            m_autoHidden = true;
        }
    } else if (m_autoHidden) {
        setColumnVisibility(ColumnVisibility::all, false);
        m_autoHidden = false;
    }
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = PaneLayout::isNarrow(width());
    // `m_narrow` starts empty and so differs from either value: the first resize always reports to
    // the shell state. Later only a crossing of the limit acts, so a sidebar opened in a narrow
    // window is not hidden again by the next small resize.
    if (m_narrow != narrow) {
        m_narrow = narrow;
        applyNarrow(narrow);
    }
    placeOverlays();
}

// ---------------------------------------------------------------- overlays and mirrors

bool RootView::eventFilter(QObject *watched, QEvent *event)
{
    // The stack's height follows its notices.
    if (watched == m_notices.data() && event->type() == QEvent::LayoutRequest)
        placeOverlays();
    // The event is only observed here and still reaches the stack.
    return QWidget::eventFilter(watched, event);
}

void RootView::placeOverlays()
{
    m_toggle->move(SidebarToggleButton::kLeadingPadding, SidebarToggleButton::kTopPadding);
    m_toggle->raise();
    if (!m_notices)
        return;
    const int margin = PaneLayout::kNoticeMargin;
    // A window 300 wide gives 300 - 32 = 268; from 452 up the width stays 420. The height depends
    // on this width, so it is asked for afterwards.
    const int w = std::max(0, std::min(PaneLayout::kNoticeMaximumWidth, width() - 2 * margin));
    // Notices stay until closed: they sit above the composer's buttons and
    // hints rather than over them.
    m_notices->setGeometry(
        NoticeObstacles::place(rect(), QSize(w, m_notices->heightForWidth(w)), NoticeObstacles::in(this), margin));
    // Raised after the toggle, so the notices lie on top where the two overlap.
    m_notices->raise();
}

// Runs when the hub changes and goes over all its connections, including those handed to `watch`
// before. The rebuild comes last, once every center has been passed on.
void RootView::watchNotices()
{
    if (!m_notices || !m_controller.isBuilt())
        return;
    for (ServerConnection *c : m_controller.hub().connections())
        m_notices->watch(&c->store().notices());
    m_notices->rebuild();
}

void RootView::followSelectedState()
{
    // Without this the previously selected session would go on triggering board updates.
    if (m_selectedState)
        disconnect(m_selectedState, nullptr, this, nullptr);
    m_selectedState = nullptr;
    if (!m_shell.selectedID())
        return;
    // The session's own server's store: asking another store would make an
    // empty state for the id there.
    AppStore *store = m_store;
    // With no server named, or the hub not built, this view's own store is used. A named server
    // without a connection leaves nothing to follow.
    if (m_shell.selectedServerID() && m_controller.isBuilt()) {
        ServerConnection *c = m_controller.connection(*m_shell.selectedServerID());
        store = c ? &c->store() : nullptr;
    }
    if (!store)
        return;
    m_selectedState = &store->state(*m_shell.selectedID());
    connect(m_selectedState, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::info)
            updateBoardOff();
    });
}

void RootView::updateBoardOff()
{
    // No selection, a state without info and an unset flag all count as board on, so deselecting
    // also resets the mirror.
    bool off = false;
    if (m_selectedState && m_selectedState->info())
        off = m_selectedState->info()->boardOff.value_or(false);
    m_shell.setIsBoardOff(off);
}

} // namespace halvery
