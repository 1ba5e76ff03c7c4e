/*
 * Lays out one session's panes, composer, alerts and run panel, and keeps them in step with the
 * window's shell state. The constructor builds the widgets and wires the signals; from then on a
 * change in the shell, the pane choice or the subagent model leads to refresh(), which reads the
 * mode to show and passes it to applyPanes(), applyRunPanel() and layoutComposer(). The alerts and
 * the composer are placed by hand, so their hosts call back here on a resize or a layout request.
 * Measurements go the other way, into ShellState, and may come back as a change signal.
 */
#include "ui/shell/SessionScreen.h"

#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/VimKeysState.h"
#include "ui/find/FindPaneProbe.h"
#include "ui/keys/VimKeyMonitor.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/shell/BoardPaneWithTray.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/shell/ShellDivider.h"
#include "ui/shell/SidebarToggleButton.h"
#include "ui/shell/StoreDetailAlertsSource.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// A container whose children are placed by its owner on every resize.
class PlacedHost final : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onResize;
    // A child placed by hand asked for a new size.
    std::function<void()> onLayoutRequest;

protected:
    bool event(QEvent *event) override
    {
        // Qt sends LayoutRequest to a parent when a child's size hint changes. The composer's host
        // has no layout that could act on it, so without this callback a composer that grows would
        // keep its old height.
        if (event->type() == QEvent::LayoutRequest && onLayoutRequest)
            onLayoutRequest();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// Room for the sidebar toggle that lies over the top-leading corner while
// the sidebar column is hidden.
constexpr int kToggleClearance = SidebarToggleButton::kClearance;

// Maps a mode to the panes on screen. The board case only leaves the switch, so the last return
// also serves a value outside the enum and the list is never empty.
QList<FindPane> panesOf(PaneMode mode)
{
    switch (mode) {
    case PaneMode::chat:
        return { FindPane::chat };
    case PaneMode::both:
        return { FindPane::chat, FindPane::board };
    case PaneMode::board:
        break;
    }
    return { FindPane::board };
}

} // namespace

// The widgets come first, the connections next and one pass of placeAlerts(), updateFindBar() and
// refresh() last. The signals report changes only, so without that pass a state set before this
// screen existed would not show.
SessionScreen::SessionScreen(AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits,
    const QString &sessionID, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
    , m_splits(splits)
    , m_id(sessionID)
    , m_state(&store.state(sessionID))
{
    setObjectName(QStringLiteral("session.screen"));
    // The window's key decisions outside text fields (Vim, navigation, board keys, Escape).
    new VimKeyMonitor(shell, store, this);
    const ShellViewFactories &factories = ShellViewFactories::shared();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_topBarHost = new QWidget(this);
    auto *topLayout = new QHBoxLayout(m_topBarHost);
    topLayout->setContentsMargins(0, 0, 0, 0);
    const SessionSlotContext topContext { controller, store, shell, sessionID, m_topBarHost };
    // A factory may be unset, and then ShellSlots::make gets a null widget. Its result is used
    // without a null check here and for the other slots, so it has to return a widget in that case
    // too.
    m_topBar = ShellSlots::make(
        factories.topBar ? factories.topBar(topContext) : nullptr, QStringLiteral("session.topBar"), m_topBarHost);
    topLayout->addWidget(m_topBar);
    root->addWidget(m_topBarHost);
    root->addWidget(new ShellDivider(Qt::Horizontal, this));

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    root->addLayout(row, 1);

    auto *column = new PlacedHost(this);
    m_column = column;
    // The width of the alerts follows the column, and their height can depend on that width, so
    // they are placed anew on each resize.
    column->onResize = [this] {
        placeAlerts();
        m_shell.setSessionContentHeight(m_column->height());
    };
    // The banners lie over the column's top: the lasting ones (offline, demo)
    // over room the column keeps free for them, the errors that come later
    // over the panes, so nothing under the pointer moves when they arrive.
    m_alertsSource = new StoreDetailAlertsSource(controller, store, shell, this);
    // A child of the column that is not added to its layout. That lets it overlap the panes, and
    // placeAlerts() has to set its geometry.
    m_alerts = new DetailAlerts(m_alertsSource, m_column);
    m_alerts->setErrorsFloat(true);
    // Where the errors float, for the board list under them.
    m_errorsFrame = new ColumnFrameReporter(m_alerts, &shell, [alerts = m_alerts]() -> ColumnFrameReporter::Frames {
        // The union of the cards that float and are not hidden themselves. Cards at (0, 0, 400,
        // 40) and (0, 48, 400, 40) give one frame of (0, 0, 400, 88). With no such card the list
        // is empty, so no frame is reported.
        QRectF floating;
        for (const AlertCard *card : { alerts->serverErrorCard(), alerts->sessionErrorCard() }) {
            if (card && card->isFloating() && card->isVisibleTo(alerts))
                floating |= QRectF(card->geometry());
        }
        if (floating.isEmpty())
            return {};
        return { { DetailAlerts::kFloatingErrorsFrame, floating } };
    });
    column->onLayoutRequest = [this] { placeAlerts(); };
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    row->addWidget(m_column, 1);

    auto *paneHost = new PlacedHost(m_column);
    paneHost->setObjectName(QStringLiteral("session.panes"));
    paneHost->onResize = [this] { layoutPanes(); };
    m_paneHost = paneHost;
    const SessionSlotContext paneContext { controller, store, shell, sessionID, m_paneHost };
    // The sink is handed to the chat pane's factory and may be kept there, so it holds a QPointer
    // and does nothing once the screen is gone.
    QPointer<SessionScreen> self(this);
    ChatColumnSpanSink sink = [self](std::optional<ChatColumnSpan> span) {
        if (self)
            self->setChatColumnSpan(span);
    };
    m_chat = ShellSlots::make(factories.chatPane ? factories.chatPane(paneContext, std::move(sink)) : nullptr,
        QStringLiteral("chat.pane"), m_paneHost);
    m_chat->setAccessibleName(QStringLiteral("Chat"));
    m_board = new BoardPaneWithTray(controller, store, shell, sessionID, m_paneHost);
    // Find searches the pane the user last clicked or scrolled in.
    new FindPaneProbe(m_chat, FindPane::chat, shell);
    new FindPaneProbe(m_board, FindPane::board, shell);
    columnLayout->addWidget(m_paneHost, 1);
    columnLayout->addWidget(new ShellDivider(Qt::Horizontal, m_column));

    auto *composerHost = new PlacedHost(m_column);
    composerHost->setObjectName(QStringLiteral("composer.column"));
    composerHost->onResize = [this] { layoutComposer(); };
    composerHost->onLayoutRequest = [this] { layoutComposer(); };
    m_composerHost = composerHost;
    const SessionSlotContext composerContext { controller, store, shell, sessionID, m_composerHost };
    m_composer = ShellSlots::make(
        factories.composer ? factories.composer(composerContext) : nullptr, QStringLiteral("composer"), m_composerHost);
    columnLayout->addWidget(m_composerHost);

    // Stays hidden and takes no room in the row until applyRunPanel() finds a placement of the
    // column kind.
    m_runColumn = new QWidget(this);
    m_runColumn->setObjectName(QStringLiteral("run.column"));
    auto *runLayout = new QHBoxLayout(m_runColumn);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->setSpacing(0);
    runLayout->addWidget(new ShellDivider(Qt::Vertical, m_runColumn));
    m_runColumn->hide();
    row->addWidget(m_runColumn);

    connect(m_alertsSource, &DetailAlertsSource::changed, this, &SessionScreen::placeAlerts);
    // Only the fields this screen draws from are handled. The first three go through refresh(),
    // which works out the mode and the run panel's placement again from the shell.
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::isBoardOff:
        case ShellState::Field::detailWidth:
        case ShellState::Field::isWindowNarrow:
            refresh();
            break;
        case ShellState::Field::isSidebarShown:
            m_topBarHost->layout()->setContentsMargins(m_shell.isSidebarShown() ? 0 : kToggleClearance, 0, 0, 0);
            break;
        case ShellState::Field::isAttended:
            if (m_shell.isAttended())
                markWaitSeenIfAttended();
            break;
        default:
            break;
        }
    });
    connect(&shell.paneModes(), &PaneModeMemory::choicesChanged, this, &SessionScreen::refresh);
    connect(&shell.paneModes(), &PaneModeMemory::lastChosenChanged, this, &SessionScreen::refresh);
    connect(&shell.subagents(), &SubagentPanelModel::changed, this, &SessionScreen::refresh);
    // The find state has one signal for its changes, so the last request seen is kept and
    // compared. Both start from the present value, so a request made before this screen existed is
    // not carried out again. They are shared pointers because the lambda is const and still has to
    // update them.
    auto lastScroll = std::make_shared<std::optional<FindScrollRequest>>(shell.find().scrollRequest());
    auto lastReveal = std::make_shared<std::optional<FindSubagentReveal>>(shell.find().subagentReveal());
    connect(&shell.find(), &FindBarState::changed, this, [this, lastScroll, lastReveal] {
        updateFindBar();
        // A match inside a subagent run opens that run's panel.
        const std::optional<FindSubagentReveal> &reveal = m_shell.find().subagentReveal();
        // The new value is stored before open() is called, so a find change raised during that
        // call does not open the panel a second time.
        if (reveal != *lastReveal) {
            *lastReveal = reveal;
            if (reveal && reveal->sessionID == m_id)
                m_shell.subagents().open(reveal->useID, m_id);
        }
        const std::optional<FindScrollRequest> &request = m_shell.find().scrollRequest();
        if (request == *lastScroll)
            return;
        *lastScroll = request;
        // A request for another session is remembered above but not acted on.
        if (request && request->sessionID == m_id)
            show(request->pane);
    });
    connect(&shell.vim(), &VimKeysState::paneRequestChanged, this, [this] {
        if (const std::optional<VimPaneRequest> &request = m_shell.vim().paneRequest())
            show(request->pane);
    });
    if (m_state) {
        // The wait present at the start is stored here without being marked; showEvent() does that
        // when the screen comes into view.
        m_waitingSince = m_state->info() ? m_state->info()->waitingSince : std::nullopt;
        connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
            if (field != SessionState::Field::info)
                return;
            const std::optional<double> since = m_state->info() ? m_state->info()->waitingSince : std::nullopt;
            // Session info changes for many reasons. Only a different waitingSince counts, such as
            // from none to a time, or from one time to a later one.
            if (since == m_waitingSince)
                return;
            m_waitingSince = since;
            markWaitSeenIfAttended();
        });
    }
    // The composer's frame is computed from the look's base font size and scale, so a new look can
    // move it and change its height.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SessionScreen::layoutComposer);

    m_topBarHost->layout()->setContentsMargins(m_shell.isSidebarShown() ? 0 : kToggleClearance, 0, 0, 0);
    placeAlerts();
    updateFindBar();
    refresh();
}

SessionScreen::~SessionScreen() = default;

// ---------------------------------------------------------------- panes

void SessionScreen::refresh()
{
    // Hiding or re-parenting a pane (or the picks tray) that holds the
    // keyboard makes Qt pass it on along the window's tab chain, out to the
    // sidebar. It goes back to the field it was in when that field is still
    // shown after the switch, else to the composer.
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf() is false for a widget outside this screen. Focus held in the sidebar, for
    // example, makes heldHere false, and the refresh then leaves the keyboard alone.
    const bool heldHere = focus && isAncestorOf(focus);
    // A QPointer, because the switch below can delete the focused widget, for instance one that
    // belongs to the split. It then reads null and the focus goes to the composer.
    const QPointer<QWidget> held = heldHere ? focus : nullptr;
    const PaneMode mode = m_shell.shownPaneMode();
    // The board alone has no chat column; with the chat shown again the
    // composer lines up with the column the pane last reported.
    if (mode == PaneMode::board)
        m_span.reset();
    else
        m_span = m_reportedSpan;
    // m_mode starts as board, so a first mode of board would look unchanged. The flag forces
    // applyPanes() once, without which the chat pane would not be hidden.
    if (!m_modeApplied || mode != m_mode) {
        m_mode = mode;
        m_modeApplied = true;
        applyPanes();
    }
    // The picks tray goes to the composer only when the chat is shown alone. With both panes, or
    // the board alone, it belongs to the board.
    m_shell.setPicksTrayPlace(mode == PaneMode::chat ? PicksTrayPlace::composer : PicksTrayPlace::board);
    m_shell.find().setShownPanes(panesOf(mode));
    m_board->setSinglePane(mode != PaneMode::both);
    applyRunPanel();
    layoutComposer();
    // A run panel that opens here may take the keyboard on purpose.
    QWidget *now = QApplication::focusWidget();
    const bool taken = now && m_runPanel && (now == m_runPanel || m_runPanel->isAncestorOf(now));
    // Three cases leave the focus as it is: it was not in this screen, it did not move, or the run
    // panel now has it.
    if (heldHere && now != held.data() && !taken) {
        if (held && held->isVisible() && held->isEnabled())
            held->setFocus(Qt::OtherFocusReason);
        else if (m_state)
            m_state->incrementEditorFocusRequest();
    }
}

void SessionScreen::applyPanes()
{
    // The panes must leave the split before it is deleted, because a QWidget deletes its children
    // with it. The null pointer then tells layoutPanes() to size a single pane.
    if (m_split && m_mode != PaneMode::both) {
        m_chat->setParent(m_paneHost);
        m_board->setParent(m_paneHost);
        delete m_split;
        m_split = nullptr;
    }
    switch (m_mode) {
    case PaneMode::chat:
        m_board->hide();
        m_chat->show();
        break;
    case PaneMode::board:
        m_chat->hide();
        m_board->show();
        break;
    case PaneMode::both:
        if (!m_split) {
            m_split = new ResizableSplit(m_chat, m_board, PaneLayout::kSplitKey, m_splits, PaneLayout::kSplitLower,
                PaneLayout::kSplitUpper, PaneLayout::kSplitDefault, 0, m_paneHost);
            m_split->setObjectName(QStringLiteral("session.split"));
        }
        // setParent() hides a widget, and a child added to a visible parent stays hidden until
        // shown, so the panes and the split are shown explicitly.
        m_chat->show();
        m_board->show();
        m_split->show();
        break;
    }
    layoutPanes();
}

void SessionScreen::layoutPanes()
{
    // A split is present only in the mode with both panes, so it is tested first. A hidden pane
    // keeps its old geometry and gets the new one when applyPanes() shows it and ends with this
    // method.
    const QRect area = m_paneHost->rect();
    if (m_split)
        m_split->setGeometry(area);
    else if (m_mode == PaneMode::chat)
        m_chat->setGeometry(area);
    else
        m_board->setGeometry(area);
    if (m_runPanel && m_placement && m_placement->kind == PaneLayout::RunPanelPlacement::Kind::overlay) {
        // The overlay is at most 470 wide and centred. In an area 800 wide it is 470 wide and
        // starts 165 from the left edge; in one 400 wide it fills the width.
        const int w = std::min(area.width(), 470);
        m_runPanel->setGeometry(area.x() + (area.width() - w) / 2, area.y(), w, area.height());
        m_runPanel->raise();
    }
}

void SessionScreen::show(FindPane pane)
{
    // With both panes shown, either one is already in view and the user's choice stays as it is.
    if (panesOf(m_shell.shownPaneMode()).contains(pane))
        return;
    m_shell.setPaneChoice(m_shell.paneModes()
                              .choice(m_shell.selectedID())
                              .choosing(pane == FindPane::board ? PaneMode::board : PaneMode::chat));
}

void SessionScreen::setChatColumnSpan(const std::optional<ChatColumnSpan> &span)
{
    // The report is kept even when it is not used now, so refresh() can restore it. Until the
    // first refresh() m_mode is still board, so a span reported while the chat pane is being built
    // is only stored here.
    m_reportedSpan = span;
    const std::optional<ChatColumnSpan> shown = m_mode == PaneMode::board ? std::nullopt : span;
    if (m_span == shown)
        return;
    m_span = shown;
    layoutComposer();
}

// ---------------------------------------------------------------- run panel and composer

void SessionScreen::applyRunPanel()
{
    const SubagentPanelModel &panel = m_shell.subagents();
    const std::optional<PaneLayout::RunPanelPlacement> placement
        = PaneLayout::runPanelPlacement(panel.sessionID(), panel.openRunID(), m_id, m_shell.runPanelColumnWidth());
    // Stored before the panel is moved, because layoutPanes() at the end reads it to decide
    // whether to place an overlay.
    m_placement = placement;
    // The panel is built when a placement first exists and is kept after that. Without a placement
    // it is only hidden and stays with its present parent.
    if (placement && !m_runPanel) {
        const ShellViewFactories &factories = ShellViewFactories::shared();
        const SessionSlotContext context { m_controller, *m_store, m_shell, m_id, m_runColumn };
        m_runPanel = ShellSlots::make(
            factories.runPanel ? factories.runPanel(context) : nullptr, QStringLiteral("run.panel"), m_runColumn);
    }
    const bool column = placement && placement->kind == PaneLayout::RunPanelPlacement::Kind::column;
    if (m_runPanel) {
        // Made as a child of the column, the panel still has to join its layout.
        if (column && m_runColumn->layout()->indexOf(m_runPanel) < 0) {
            m_runPanel->setParent(m_runColumn);
            m_runColumn->layout()->addWidget(m_runPanel);
        } else if (placement && !column && m_runPanel->parentWidget() != m_paneHost) {
            // An overlay must leave the column's layout, or the layout would go on placing it. If
            // the panel was never in the layout, removeWidget() changes nothing.
            m_runColumn->layout()->removeWidget(m_runPanel);
            m_runPanel->setParent(m_paneHost);
        }
        // This has to follow the moves above, since setParent() hides the panel.
        m_runPanel->setVisible(placement.has_value());
    }
    // The extra pixel is for the divider at the column's leading edge: a placement 360 wide makes
    // a column of 361, and the panel keeps its 360.
    if (column)
        m_runColumn->setFixedWidth(int(placement->width) + 1);
    m_runColumn->setVisible(column);
    layoutPanes();
}

void SessionScreen::layoutComposer()
{
    // The chat pane reports its column while it is being built, before the
    // composer exists; the composer is laid out once it is added.
    if (!m_composerHost || !m_composer)
        return;
    const AppTypography &type = AppLook::current().typography();
    const PaneLayout::ComposerFrame frame = PaneLayout::composerFrame(m_span, type.baseSize, type.dynamicScale);
    const auto [x, w] = frame.place(m_composerHost->width());
    // A composer whose text wraps gets its height from the width it is about to have, so the frame
    // is worked out first.
    const int height
        = m_composer->hasHeightForWidth() ? m_composer->heightForWidth(int(w)) : m_composer->sizeHint().height();
    // A new fixed height resizes the host and so leads back to this method. The width is the same
    // then, which gives the same height, and it ends there. The lower bound of 0 covers a size
    // hint of -1 from a widget that has none.
    m_composerHost->setFixedHeight(std::max(0, height));
    m_composer->setGeometry(int(x), 0, int(w), std::max(0, height));
}

// ---------------------------------------------------------------- alerts, find bar, seen

void SessionScreen::placeAlerts()
{
    // The column's callbacks are set before the alerts and the layout are created, so a call that
    // comes too early returns here.
    if (!m_alerts || !m_column || !m_column->layout())
        return;
    const bool shown = DetailAlerts::shows(*m_alertsSource);
    const int width = m_column->width();
    // Only the lasting banners get room at the top of the layout. The floating errors are not
    // counted, so the panes do not move when one arrives.
    m_column->layout()->setContentsMargins(0, shown ? m_alerts->steadyHeight(width) : 0, 0, 0);
    m_alerts->setVisible(shown);
    if (!shown)
        return;
    // Errors float over the panes but below the board's pinned rows: the top
    // row, whose controls stay in view and take the pointer while an error
    // shows, and the side-question input and status row under it.
    if (m_boardRows.isEmpty() || m_boardRows.contains(nullptr)) {
        m_boardRows.clear();
        for (const char *name : { "boardToolRow", "board.btwInput", "board.progressRow" }) {
            if (auto *row = m_board->findChild<QWidget *>(QLatin1String(name))) {
                row->installEventFilter(this);
                m_boardRows.append(row);
            }
        }
    }
    // The offset is the bottom edge of the lowest visible row, measured in the pane host. Rows
    // that end at 36 and 80 give 80; with the board hidden it stays 0.
    int offset = 0;
    if (m_board->isVisibleTo(this)) {
        for (const QPointer<QWidget> &row : std::as_const(m_boardRows)) {
            if (row && row->isVisibleTo(this))
                offset = std::max(offset, row->mapTo(m_paneHost, QPoint(0, row->height())).y());
        }
    }
    m_alerts->setErrorsOffset(offset);
    const int height = m_alerts->hasHeightForWidth() ? m_alerts->heightForWidth(width) : m_alerts->sizeHint().height();
    m_alerts->setGeometry(0, 0, width, height);
    // Widgets added to the column later, such as the find bar, are stacked above older ones, so
    // the alerts are raised on each placement.
    m_alerts->raise();
    // The cards take their places now, not a turn later: the board keeps its
    // rows clear of them in the same event.
    m_alerts->layout()->activate();
    // Comes after activate(), because the reporter's callback reads the geometry of the cards.
    m_errorsFrame->refresh();
}

bool SessionScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_boardRows.contains(widget)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // A pinned row that moves, resizes, appears or goes away changes the offset for the
            // floating errors. The event is only observed and still reaches the row.
            placeAlerts();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SessionScreen::updateFindBar()
{
    const bool shown = m_shell.find().isShown();
    // The bar and its divider are made together when find is first opened and are only hidden
    // later, so one null check stands for both.
    if (shown && !m_findBar) {
        const ShellViewFactories &factories = ShellViewFactories::shared();
        const SessionSlotContext context { m_controller, *m_store, m_shell, m_id, m_column };
        m_findBar = ShellSlots::make(
            factories.findBar ? factories.findBar(context) : nullptr, QStringLiteral("findBar"), m_column);
        m_findDivider = new ShellDivider(Qt::Horizontal, m_column);
        auto *layout = static_cast<QVBoxLayout *>(m_column->layout());
        // Both go in at index 0, the divider first, so the bar ends up above the divider and both
        // above the panes.
        layout->insertWidget(0, m_findDivider);
        layout->insertWidget(0, m_findBar);
    }
    if (m_findBar) {
        m_findBar->setVisible(shown);
        m_findDivider->setVisible(shown);
    }
}

void SessionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Covers a wait that began while this screen was hidden.
    markWaitSeenIfAttended();
}

void SessionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width goes to the shell and not straight to refresh(). A change comes back as the
    // detailWidth field, and the handler in the constructor then refreshes.
    m_shell.setDetailWidth(width());
}

// Called when the screen is shown, when the window becomes attended and when the wait changes, so
// the mark is set whichever of these comes last.
void SessionScreen::markWaitSeenIfAttended()
{
    // Seen only while the user can see it: a wait that starts in a
    // background window or an inactive app keeps its notification and badge.
    if (m_store && isVisible() && m_shell.isAttended())
        m_store->markWaitSeen(m_id);
}

} // namespace halvery
