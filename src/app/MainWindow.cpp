#include "app/MainWindow.h"

#include "net/text/HiddenMarks.h"
#include "platform/WindowActivation.h"
#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/app/SessionRowTitle.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "ui/keys/EscapePairMonitor.h"
#include "ui/kit/OutsideClickCloser.h"
#include "ui/shell/RootView.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/shell/WindowChrome.h"
#include "ui/sidebar/SessionBadgeHoldMonitor.h"
#include "ui/subagents/StopConfirmationAlert.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// What the window shows while no server is configured, until the server
// pages plug in their add-server form.
QWidget *addServerPlaceholder(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *caption = new QLabel(QStringLiteral("Add a server to start. Enter its address."), view);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setMaximumWidth(520);
    layout->addWidget(caption, 0, Qt::AlignCenter);
    return view;
}

} // namespace

std::function<void(MainWindow &)> &MainWindow::menuInstaller()
{
    static std::function<void(MainWindow &)> installer;
    return installer;
}

MainWindow::MainWindow(
    AppController &controller, SplitFractionStore &splits, std::optional<SessionKey> sessionKey, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_splits(splits)
    , m_shell(new ShellState(nullptr, ShellState::kTitleSearchDebounceMs, &controller.clock(), this))
    , m_sessionKey(std::move(sessionKey))
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowChrome::apply(*this);
    resize(1180, 760);
    m_shell->hostWindow = this;
    m_shell->subagents().useFoldedSessions(controller.subagentFolds());
    QPointer<MainWindow> self(this);
    // The window's one stop alert, sending with the store of its selected session's server.
    new StopConfirmationAlert(m_shell->subagents(), this, [self]() -> AppStore * {
        if (!self || !self->m_controller.isBuilt())
            return nullptr;
        const std::optional<SessionKey> key = self->m_shell->selectedKey();
        ServerConnection *connection = key ? self->m_controller.connection(key->server) : nullptr;
        return connection ? &connection->store() : nullptr;
    });
    m_shell->bringToFront = [self] {
        if (self)
            self->bringToFront();
    };

    // Escape twice in this window: the store of the selected session's server.
    EscapePairMonitor::shared().registerWindow(this, *m_shell, [self]() -> AppStore * {
        if (!self || !self->m_controller.isBuilt())
            return nullptr;
        const std::optional<SessionKey> key = self->m_shell->selectedKey();
        ServerConnection *connection = key ? self->m_controller.connection(key->server) : nullptr;
        return connection ? &connection->store() : nullptr;
    });

    connect(&controller, &AppController::hubChanged, this, &MainWindow::rebuildContent);
    if (controller.isBuilt())
        connect(&controller.hub(), &ServerHub::connectionsChanged, this, &MainWindow::rebuildContent);
    connect(m_shell, &ShellState::selectionChanged, this, [this] {
        const std::optional<SessionKey> key = m_shell->selectedKey();
        if (key != m_sessionKey)
            m_sessionKey = key;
        followSelection();
        rebuildContent();
        updateTitle();
    });
    connect(m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field != ShellState::Field::shownRoutine)
            return;
        followRoutine();
        updateTitle();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MainWindow::updateAttended);
    if (const auto &install = menuInstaller())
        install(*this);
    // Holding Ctrl shows the sidebar's number badges; the monitor also takes
    // the list's Ctrl+Delete and the focus-area keys before the focused view.
    new SessionBadgeHoldMonitor(
        this, *m_shell,
        [self]() -> AppStore * {
            return self && self->m_controller.isBuilt() ? self->m_controller.selectedStore(self->m_shell) : nullptr;
        },
        this);
    rebuildContent();
    updateTitle();
}

MainWindow::~MainWindow()
{
    m_controller.windows().remove(m_shell);
}

RootView *MainWindow::rootView() const
{
    return m_root.data();
}

bool MainWindow::isAttended() const
{
    return isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// ---------------------------------------------------------------- content

void MainWindow::rebuildContent()
{
    if (!m_controller.isBuilt())
        return;
    // The servers changed: the shown routine's store may be another.
    followRoutine();
    AppStore *store = m_controller.selectedStore(m_shell);
    if (!store) {
        if (m_showsAddServer)
            return;
        m_showsAddServer = true;
        m_contentStore = nullptr;
        m_root = nullptr;
        const ShellViewFactories &factories = ShellViewFactories::shared();
        QWidget *made = factories.addServer ? factories.addServer(m_controller, *m_shell, this) : nullptr;
        retire(takeCentralWidget());
        setCentralWidget(ShellSlots::make(made ? made : addServerPlaceholder(this), QStringLiteral("addServer"), this));
        return;
    }
    if (!m_showsAddServer && m_root && m_contentStore == store)
        return;
    m_showsAddServer = false;
    m_contentStore = store;
    retire(takeCentralWidget());
    m_root = new RootView(m_controller, *store, *m_shell, m_splits, this);
    setCentralWidget(m_root);
}

void MainWindow::retire(QWidget *content)
{
    if (!content)
        return;
    // Deleted once the turn that replaced it is over (a click inside it may
    // have asked for the switch), and kept a hidden child of this window
    // meanwhile: a window closed in the same turn takes it along, so it never
    // outlives the window and the stores it shows.
    content->hide();
    content->setParent(this);
    content->deleteLater();
}

void MainWindow::followSelection()
{
    disconnect(m_infoConnection);
    AppStore *store = m_controller.isBuilt() ? m_controller.selectedStore(m_shell) : nullptr;
    if (!store || !m_shell->selectedID())
        return;
    SessionState &state = store->state(*m_shell->selectedID());
    m_infoConnection = connect(&state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::info)
            updateTitle();
    });
}

AppStore *MainWindow::routineStore() const
{
    if (!m_shell->shownRoutine() || !m_controller.isBuilt())
        return nullptr;
    // As the window's detail finds it: the routine's server, else the window's own.
    if (ServerConnection *connection = m_controller.connection(m_shell->shownRoutine()->server))
        return &connection->store();
    return m_controller.selectedStore(m_shell);
}

void MainWindow::followRoutine()
{
    disconnect(m_routinesConnection);
    if (AppStore *store = routineStore()) {
        m_routinesConnection = connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::routines)
                updateTitle();
        });
    }
}

QString MainWindow::titleText() const
{
    // A window showing a routine is named as the routine's screen titles itself.
    if (AppStore *store = routineStore()) {
        for (const RoutineInfo &routine : store->routines()) {
            if (routine.id != m_shell->shownRoutine()->routine)
                continue;
            // Marked and capped as a session's title is.
            const QString title = SessionRowTitle::cleanTitle(routine.name);
            if (!title.isEmpty())
                return HiddenMarks::guardedTitle(HiddenMarks::revealedThenCapped(title, kTitleLimit - 1));
        }
        return kProductName;
    }
    if (!m_shell->selectedID() || !m_controller.isBuilt())
        return kProductName;
    AppStore *store = m_controller.selectedStore(m_shell);
    if (!store)
        return kProductName;
    SessionState *state = store->existingState(*m_shell->selectedID());
    if (!state || !state->info())
        return kProductName;
    // The desktop joins the title to the product's name: marks and
    // left-to-right guards keep a server's title from reading into it.
    // Cut to the cap after marking, between two character clusters (the "…"
    // of a cut within the cap); the capped title holds marks already, so
    // guarding marks nothing more.
    return HiddenMarks::guardedTitle(
        HiddenMarks::revealedThenCapped(SessionRowTitle::displayTitle(*state->info()), kTitleLimit - 1));
}

void MainWindow::updateTitle()
{
    setWindowTitle(titleText());
}

// ---------------------------------------------------------------- appearing and activation

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        appear();
        // The start-up sequence runs once the window is on screen.
        QPointer<AppController> controller(&m_controller);
        QTimer::singleShot(0, this, [controller] {
            if (controller)
                controller->startConnection();
        });
    }
}

void MainWindow::appear()
{
    WindowRegistry &registry = m_controller.windows();
    const QList<ServerConnection *> connections
        = m_controller.isBuilt() ? m_controller.hub().connections() : QList<ServerConnection *>();
    m_shell->setDefaultServerID(
        connections.isEmpty() ? std::nullopt : std::optional<QString>(connections.first()->entry().id));
    std::optional<SessionKey> pending;
    if (!m_sessionKey) {
        pending = registry.pendingSession;
        registry.pendingSession.reset();
    }
    // A window opened for a session of its own leaves a pending session (a
    // notification's) for the next window.
    registry.add(m_shell, !m_sessionKey);
    const std::optional<SessionKey> key = m_sessionKey ? m_sessionKey : pending;
    if (!key) {
        m_shell->requestSessionListFocus();
        return;
    }
    if (ServerConnection *c = m_controller.connection(key->server))
        c->store().select(key->session, *m_shell);
}

void MainWindow::bringToFront(const StartupToken &startup)
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    // Qt's own request waits while the window manager keeps the window
    // unmapped (on another desktop): the window manager is asked directly.
    const auto activate = [this, &startup](QWidget &window) {
        if (m_activation && window.windowHandle())
            m_activation->activate(*window.windowHandle(), startup);
        else
            window.activateWindow();
    };
    activate(*this);
    // A sheet over the window (a pairing link's confirmation) is what the
    // user answers first: it takes the keyboard, over the window brought
    // forward under it.
    const QList<QWidget *> sheets = OutsideClickCloser::shared().sheetChain(this);
    if (!sheets.isEmpty()) {
        QWidget *sheet = sheets.last();
        sheet->raise();
        activate(*sheet);
    }
}

void MainWindow::becomeCurrent()
{
    WindowRegistry &registry = m_controller.windows();
    registry.add(m_shell, !m_sessionKey);
    if (registry.current() != m_shell)
        registry.setCurrent(m_shell);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow() && m_appeared)
        becomeCurrent();
    updateAttended();
}

void MainWindow::updateAttended()
{
    m_shell->setIsAttended(isAttended());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_controller.windows().remove(m_shell);
    QMainWindow::closeEvent(event);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        Q_EMIT firstPainted();
    }
    return handled;
}

} // namespace halvery
