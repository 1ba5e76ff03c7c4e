/*
 * Chooses what the detail column shows and swaps the widget when that choice, the session or the
 * routine changes. Signals from the shell state, the store, the alerts and the followed session
 * state lead to `rebuild`, which runs `rebuildOnce` until no further change came in during a pass.
 * `decide` picks the kind of content, and the remembered session ID or routine key tells whether
 * the current widget can stay. The alerts sit above the content in the same layout and are hidden
 * while a session screen shows.
 */
#include "ui/shell/SessionDetail.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/shell/ShellState.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/Symbols.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/SidebarToggleButton.h"
#include "ui/shell/StoreDetailAlertsSource.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The content-unavailable view: a symbol, a title and a description, centred.
class Placeholder final : public QWidget
{
public:
    explicit Placeholder(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("detail.placeholder"));
        // The texts are painted, not held in labels, so assistive tools need a name set here.
        setAccessibleName(SessionDetail::kPlaceholderTitle);
        connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
        const QFont titleFont = AppLook::current().font(TextStyle::title2, FontWeight::bold);
        const QFont bodyFont = AppLook::current().font(TextStyle::body);
        const int symbol = 44;
        const int titleHeight = QFontMetrics(titleFont).height();
        // Leaves 24 points free on each side. The body is measured with word wrap in this width,
        // so its height is known before the block is centred.
        const QRect textArea(24, 0, std::max(0, width() - 48), height());
        const int bodyHeight
            = QFontMetrics(bodyFont)
                  .boundingRect(textArea, Qt::TextWordWrap | Qt::AlignHCenter, SessionDetail::kPlaceholderText)
                  .height();
        // With height 400, a title of 28 and a body of 20, the block is 110 tall: the symbol
        // starts at 145, the title at 201 and the body at 235.
        int y = (height() - (symbol + 12 + titleHeight + 6 + bodyHeight)) / 2;
        Symbols::paint(p, QRectF((width() - symbol) / 2.0, y, symbol, symbol),
            QStringLiteral("bubble.left.and.text.bubble.right"), secondary);
        y += symbol + 12;
        p.setFont(titleFont);
        p.setPen(secondary);
        p.drawText(
            QRect(textArea.x(), y, textArea.width(), titleHeight), Qt::AlignHCenter, SessionDetail::kPlaceholderTitle);
        y += titleHeight + 6;
        p.setFont(bodyFont);
        p.drawText(QRect(textArea.x(), y, textArea.width(), bodyHeight), Qt::AlignHCenter | Qt::TextWordWrap,
            SessionDetail::kPlaceholderText);
    }
};

} // namespace

SessionDetail::SessionDetail(
    AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
    , m_splits(splits)
{
    setObjectName(QStringLiteral("session.detail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_alertsSource = new StoreDetailAlertsSource(controller, store, shell, this);
    m_alerts = new DetailAlerts(m_alertsSource, this);
    // Added first so it stays on top; `rebuildOnce` appends the content below.
    layout->addWidget(m_alerts);

    // While the sidebar is hidden its toggle lies over the top-leading
    // corner, where the first banner's symbol would be.
    const auto clearToggle
        = [this] { m_alerts->setLeadingClearance(m_shell.isSidebarShown() ? 0 : SidebarToggleButton::kClearance); };
    // Applied once by hand, since the signal below only tells of later changes.
    clearToggle();
    connect(m_alertsSource, &DetailAlertsSource::changed, this, &SessionDetail::rebuild);
    connect(&shell, &ShellState::changed, this, [this, clearToggle](ShellState::Field field) {
        if (field == ShellState::Field::isSidebarShown)
            clearToggle();
        if (field == ShellState::Field::selectedID || field == ShellState::Field::shownRoutine
            || field == ShellState::Field::selectedServerID) {
            // The state is followed before rebuilding, so that info arriving later for a newly
            // selected session triggers another rebuild.
            followSelectedState();
            rebuild();
        }
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        // The session list decides between the placeholder and the empty area.
        if (field == AppStore::Field::sessions)
            rebuild();
    });
    followSelectedState();
    rebuild();
}

SessionScreen *SessionDetail::sessionScreen() const
{
    // The cast holds because `m_shows` is `session` only with a `SessionScreen` in `m_content` or,
    // while one is being built, with null.
    return m_shows == Shows::session ? static_cast<SessionScreen *>(m_content) : nullptr;
}

void SessionDetail::followSelectedState()
{
    // Dropped before any early return, so a deselected session no longer triggers rebuilds. On the
    // first call the handle is empty and this does nothing.
    disconnect(m_stateConnection);
    if (!m_store || !m_shell.selectedID())
        return;
    // A session of another server is not this store's: its window shows it
    // over that server's store, and no state is made for it here.
    if (m_shell.selectedServerID() && *m_shell.selectedServerID() != m_store->entryID())
        return;
    SessionState &state = m_store->state(*m_shell.selectedID());
    m_stateConnection = connect(&state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::info)
            rebuild();
    });
}

// A routine wins over a selected session. A session counts only once its info is there; until then
// the choice falls through to the placeholder or the empty area. The lookup uses `existingState`,
// so deciding does not itself ask the store for a new state.
SessionDetail::Shows SessionDetail::decide() const
{
    if (m_shell.shownRoutine())
        return Shows::routine;
    if (!m_store)
        return Shows::empty;
    if (const std::optional<QString> &id = m_shell.selectedID()) {
        if (SessionState *state = m_store->existingState(*id); state && state->info())
            return Shows::session;
    }
    return m_store->sessions().isEmpty() ? Shows::empty : Shows::placeholder;
}

void SessionDetail::clearContent()
{
    if (m_content) {
        // Hidden at once because deletion waits for the event loop: a hidden widget takes no room
        // in the layout beside its successor. Deferring the deletion also allows a rebuild that
        // was set off from inside the old content.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    // For a routine this is the same widget as `m_content`, so both pointers must be cleared
    // together.
    m_routine = nullptr;
    m_shownSessionID.reset();
    m_shownRoutine.reset();
}

void SessionDetail::rebuild()
{
    // Building a screen can answer at once (a request refused before it is
    // sent shows its banner): what changes meanwhile is looked at again once
    // the screen stands, so one screen is shown at a time.
    if (m_building) {
        // The nested call only leaves a mark; the loop of the outer call does the work.
        m_rebuildAgain = true;
        return;
    }
    m_building = true;
    const auto done = qScopeGuard([this] { m_building = false; });
    do {
        // Cleared before the pass, not after it, so a request made during the pass is kept. If
        // that extra pass finds the same content still right, it builds nothing and the loop ends.
        m_rebuildAgain = false;
        rebuildOnce();
    } while (m_rebuildAgain);
}

void SessionDetail::rebuildOnce()
{
    const Shows shows = decide();
    // A session screen stays while it shows the same session; another
    // session builds a fresh one.
    const bool same = shows == m_shows && m_content
        && ((shows == Shows::session && m_shownSessionID == m_shell.selectedID())
            || (shows == Shows::routine && m_shownRoutine == m_shell.shownRoutine()) || shows == Shows::placeholder
            || shows == Shows::empty);
    // Set before the early return, because a change in the alerts can come while the content stays
    // the same.
    m_alerts->setVisible(shows != Shows::session && DetailAlerts::shows(*m_alertsSource));
    if (same)
        return;
    clearContent();
    m_shows = shows;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    switch (shows) {
    case Shows::routine: {
        // A copy, so the key recorded below is the one the screen was built for. If the shell
        // state moves to another routine during the build, the next pass sees the difference.
        const RoutineKey key = *m_shell.shownRoutine();
        // The routine may belong to another server, whose store is then passed to the factory.
        // Without a connection to that server this window's store stands in.
        AppStore *routineStore = m_store;
        if (ServerConnection *c = m_controller.connection(key.server))
            routineStore = &c->store();
        const ShellViewFactories &factories = ShellViewFactories::shared();
        const ShellSlotContext context { m_controller, *m_store, m_shell, this };
        m_routine
            = ShellSlots::make(factories.routineScreen ? factories.routineScreen(context, key, *routineStore) : nullptr,
                QStringLiteral("routine.screen"), this);
        m_content = m_routine;
        m_shownRoutine = key;
        break;
    }
    case Shows::session:
        m_content = new SessionScreen(m_controller, *m_store, m_shell, m_splits, *m_shell.selectedID(), this);
        m_shownSessionID = m_shell.selectedID();
        break;
    case Shows::placeholder:
        m_content = new Placeholder(this);
        break;
    case Shows::empty:
        // A real widget even for nothing: `same` requires a non-null `m_content`, so a null here
        // would build anew on every signal.
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("detail.empty"));
        break;
    }
    // The stretch gives the content all the height the alerts leave.
    layout->addWidget(m_content, 1);
    // A child created after its parent is already visible starts hidden, so it is shown
    // explicitly.
    m_content->show();
}

} // namespace halvery
