/*
 * Stacks a session's board over a picks tray and reports the board as seen. Changes of the
 * session, the window's shell state and the look arrive as signals: some lead to updateTray(),
 * which builds, shows or hides the tray and ends in layoutTray(), others to markSeenIfAttended().
 * The tray is placed by hand inside a host widget, whose fixed height is what the outer layout
 * sees. The last board time is kept in m_stamp to tell a new board from other session changes.
 */
#include "ui/shell/BoardPaneWithTray.h"

#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"
#include "ui/kit/NoticeObstacles.h"
#include "ui/shell/PaneLayout.h"
#include "ui/shell/ShellDivider.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
constexpr int kTrayVerticalPadding = 10;

// Stands in when no canCompose factory is set. A session the store doesn't know counts as one that
// can't compose.
bool canComposeByDefault(AppStore &store, const QString &id)
{
    const std::optional<SessionInfo> info = store.session(id);
    return info && info->status != SessionStatus::ended;
}
} // namespace

BoardPaneWithTray::BoardPaneWithTray(
    AppController &controller, AppStore &store, ShellState &shell, const QString &sessionID, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
    , m_id(sessionID)
    , m_state(&store.state(sessionID))
{
    setObjectName(QStringLiteral("board.paneWithTray"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ShellViewFactories &factories = ShellViewFactories::shared();
    const SessionSlotContext context { controller, store, shell, sessionID, this };
    m_board = ShellSlots::make(
        factories.boardPane ? factories.boardPane(context) : nullptr, QStringLiteral("board.pane"), this);
    m_board->setAccessibleName(QStringLiteral("Board"));
    // The board has the only stretch, so it takes whatever height the divider and the tray host
    // leave.
    layout->addWidget(m_board, 1);
    m_divider = new ShellDivider(Qt::Horizontal, this);
    layout->addWidget(m_divider);
    m_trayHost = new QWidget(this);
    m_trayHost->setObjectName(QStringLiteral("picks.trayHost"));
    // The tray asks for another height whenever its picks or fields change: the host follows.
    m_trayHost->installEventFilter(this);
    layout->addWidget(m_trayHost);

    // Taken before connecting, so a first signal that carries the same board time doesn't count as
    // a new board.
    m_stamp = boardStamp();
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::draftPicks)
            updateTray();
        if (field != SessionState::Field::info && field != SessionState::Field::board)
            return;
        // Info changes for many reasons besides the board. With a stamp of 100, a change of status
        // leaves it at 100 and nothing is marked.
        const std::optional<double> stamp = boardStamp();
        if (stamp == m_stamp)
            return;
        // Stored even while the window is unattended; the board is then marked once isAttended
        // turns true. Storing first also means that a signal raised by the marking finds an equal
        // stamp and stops.
        m_stamp = stamp;
        markSeenIfAttended();
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::picksTrayPlace)
            updateTray();
        else if (field == ShellState::Field::isAttended && m_shell.isAttended())
            markSeenIfAttended();
    });
    // The tray's width limit and height depend on the typography, so a new look needs a new
    // layout.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardPaneWithTray::layoutTray);
    updateTray();
}

std::optional<double> BoardPaneWithTray::boardStamp() const
{
    if (!m_state)
        return std::nullopt;
    std::optional<double> stamp;
    if (m_state->info() && m_state->info()->boardUpdatedAt)
        stamp = m_state->info()->boardUpdatedAt;
    // Either time may be missing. Info at 120 and a loaded board at 100 give 120; with only the
    // board the result is 100, and with neither it is empty.
    if (m_state->board())
        stamp = std::max(stamp.value_or(m_state->board()->updatedAt), m_state->board()->updatedAt);
    return stamp;
}

bool BoardPaneWithTray::showsTray() const
{
    return m_shell.picksTrayPlace() == PicksTrayPlace::board && m_state && !m_state->draftPicks().isEmpty();
}

void BoardPaneWithTray::setSinglePane(bool singlePane)
{
    if (m_singlePane == singlePane)
        return;
    m_singlePane = singlePane;
    layoutTray();
}

void BoardPaneWithTray::updateTray()
{
    const bool shows = showsTray();
    // Built on the first showing and then kept; later calls only toggle its visibility.
    if (shows && !m_tray) {
        const ShellViewFactories &factories = ShellViewFactories::shared();
        const SessionSlotContext context { m_controller, *m_store, m_shell, m_id, m_trayHost };
        // The actions are handed to the tray, so they hold guarded pointers and a copy of the id
        // instead of this pane.
        QPointer<AppStore> store = m_store;
        QPointer<SessionState> state = m_state;
        const QString id = m_id;
        PicksTrayActions actions;
        actions.isDisabled = [store, id] {
            if (!store)
                return true;
            // Looked up at each call, so a factory set after the tray was built still counts.
            const auto &canCompose = ShellViewFactories::shared().canCompose;
            return !(canCompose ? canCompose(*store, id) : canComposeByDefault(*store, id));
        };
        actions.onSend = [store, state, id] {
            if (!store)
                return;
            const ShellViewFactories &f = ShellViewFactories::shared();
            // Asked before sending, because sending may change the answer. Without a canSend
            // factory the send still goes out, but the editor focus isn't requested.
            const bool couldSend = f.canSend && f.canSend(*store, id);
            if (f.send)
                f.send(*store, id);
            if (couldSend && state)
                state->incrementEditorFocusRequest();
        };
        m_tray = ShellSlots::make(factories.picksTray ? factories.picksTray(context, std::move(actions)) : nullptr,
            QStringLiteral("picks.tray"), m_trayHost);
        // Its Send and fields are never under a notice.
        NoticeObstacles::add(m_tray);
    }
    // Visibility comes before the layout, since layoutTray() does nothing while the host is
    // hidden.
    m_divider->setVisible(shows);
    m_trayHost->setVisible(shows);
    if (m_tray)
        m_tray->setVisible(shows);
    layoutTray();
}

std::pair<double, double> BoardPaneWithTray::trayColumn(bool singlePane, double width, double maxWidth)
{
    // For a width of 412 and a limit of 360, the box is 360, x is 26 + 10 = 36 and the column is
    // 340 wide.
    if (singlePane) {
        // Inner padding 10 inside the limited box, 6 outside it, centred.
        const double box = std::max(0.0, std::min(maxWidth, width - 12));
        const double x = (width - box) / 2 + 10;
        return { x, std::max(0.0, box - 20) };
    }
    // 16 are kept free on each side. A width of 1032 with a limit of 700 leaves 1000 available, so
    // x is 16 + 150 = 166. In a pane narrower than 32 the column shrinks to 0, never below.
    const double available = std::max(0.0, width - 32);
    const double box = std::min(maxWidth, available);
    return { 16 + (available - box) / 2, box };
}

void BoardPaneWithTray::layoutTray()
{
    if (!m_tray || !m_trayHost->isVisible())
        return;
    const AppTypography &type = AppLook::current().typography();
    const double maxWidth = PaneLayout::picksTrayMaxWidth(m_singlePane, type.baseSize, type.dynamicScale);
    const auto [x, w] = trayColumn(m_singlePane, width(), maxWidth);
    // A tray with wrapping text gets its height from the column's width; any other uses its size
    // hint.
    const int height = m_tray->hasHeightForWidth() ? m_tray->heightForWidth(int(w)) : m_tray->sizeHint().height();
    // A tray 120 high gives a host of 140, with the tray 10 below its top. The board gives up that
    // height.
    m_trayHost->setFixedHeight(std::max(0, height) + 2 * kTrayVerticalPadding);
    m_tray->setGeometry(int(x), kTrayVerticalPadding, int(w), std::max(0, height));
}

bool BoardPaneWithTray::eventFilter(QObject *watched, QEvent *event)
{
    // The host has no layout of its own here, so Qt posts it a LayoutRequest when a visible
    // child's size hint changes. The event is still passed on.
    if (watched == m_trayHost && event->type() == QEvent::LayoutRequest)
        layoutTray();
    return QWidget::eventFilter(watched, event);
}

void BoardPaneWithTray::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    markSeenIfAttended();
}

void BoardPaneWithTray::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTray();
}

void BoardPaneWithTray::markSeenIfAttended()
{
    // isVisible() is false while any ancestor is hidden, so a board on a hidden screen stays
    // unseen until showEvent() comes here again.
    if (m_store && isVisible() && m_shell.isAttended())
        m_store->markBoardSeen(m_id);
}

} // namespace halvery
