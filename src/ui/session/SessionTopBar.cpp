/*
 * Builds a session's top bar from navigation buttons, the title with its menu, the pane controls
 * and the archive button, and divides the bar's width among them. The bar listens to the store and
 * to the session's own state, looks the session up again on a change and hands it to the title
 * menu and the lifecycle button, which each keep a copy for their later actions. The title menu
 * swaps its row for a rename field while the shell names its session as the one being renamed.
 * Size changes, layout requests and the board being switched on or off end in the same width
 * calculation.
 */
#include "ui/session/SessionTopBar.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/pointer/PlainTap.h"
#include "ui/session/PaneSwitch.h"
#include "ui/session/SessionHeader.h"
#include "ui/session/SessionRenameField.h"
#include "ui/session/SessionTitleLine.h"
#include "ui/sidebar/SessionMenuActions.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace halvery {

namespace {

// Gives the word followed by its keys in brackets, or the word alone when the shortcut has no text
// to display.
QString navigationHelp(const QString &word, AppShortcut shortcut)
{
    const ShortcutInfo &info = ShortcutCatalog::info(shortcut);
    const QString keys = ShortcutCatalog::display(info.key, info.modifiers);
    return keys.isEmpty() ? word : word + QStringLiteral(" (") + keys + u')';
}

// The title line for assistive technology: one button that says the whole
// line (its parts are not elements of their own) and whose press opens the
// title menu, as a click does.
class TitleRowAccessible final : public QAccessibleWidget
{
public:
    explicit TitleRowAccessible(QWidget *row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }
    // The row's parent is the menu; titleRowFactory checks this before it makes the interface, and
    // the callers still handle null.
    [[nodiscard]] SessionTitleMenu *menu() const { return qobject_cast<SessionTitleMenu *>(widget()->parentWidget()); }
    // With no children reported, the labels inside the row are not offered as separate elements.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const SessionTitleMenu *owner = menu();
        if (t == QAccessible::Name && owner)
            return owner->titleLine()->spokenText();
        // The hint says what pressing does; the hover help stays the help.
        if (t == QAccessible::Description)
            return QStringLiteral("Opens the copy menu");
        if (t == QAccessible::Help)
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    // Pressing and showing the menu are both offered, and doAction treats them alike.
    QStringList actionNames() const override { return { pressAction(), showMenuAction() }; }
    void doAction(const QString &name) override
    {
        if (name != pressAction() && name != showMenuAction())
            return;
        // Not inside the assistive technology's call: the menu runs a loop of its own.
        if (SessionTitleMenu *owner = menu())
            QTimer::singleShot(0, owner, [owner] { owner->openCopyMenu(); });
    }
};

// Qt asks the installed factories for an object's interface, and null passes the question on. The
// row is a plain QWidget, so it is known only by its object name and its parent's type; renaming
// it in SessionTitleMenu would lose this interface.
QAccessibleInterface *titleRowFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && object->objectName() == u"sessionTitleMenu.title"
        && qobject_cast<SessionTitleMenu *>(widget->parentWidget()))
        return new TitleRowAccessible(widget);
    return nullptr;
}

void installTitleRowAccess()
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first title menu and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(titleRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// ---------------------------------------------------------------- NavigationButtons

NavigationButtons::NavigationButtons(AppController &controller, ShellState &shell, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_shell(&shell)
    , m_back(new HeaderIconButton(QStringLiteral("chevron.left"),
          navigationHelp(QStringLiteral("Back"), AppShortcut::back), QStringLiteral("Back"), this))
    , m_forward(new HeaderIconButton(QStringLiteral("chevron.right"),
          navigationHelp(QStringLiteral("Forward"), AppShortcut::forward), QStringLiteral("Forward"), this))
{
    m_back->setObjectName(QStringLiteral("topBarBack"));
    m_forward->setObjectName(QStringLiteral("topBarForward"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addStretch(1);
    setFixedWidth(52);
    auto go = [this](NavigationDirection direction) {
        // The hub is asked for only once the controller is built, and the shell may already be
        // gone when a click arrives.
        if (m_shell && m_controller.isBuilt())
            m_shell->navigate(direction, m_controller.hub());
    };
    connect(m_back, &QAbstractButton::clicked, this, [go] { go(NavigationDirection::back); });
    connect(m_forward, &QAbstractButton::clicked, this, [go] { go(NavigationDirection::forward); });
    // Whether a step back or forward exists can change with the selection or with other shell
    // state, so both signals lead to a full recheck.
    connect(&shell, &ShellState::changed, this, &NavigationButtons::refresh);
    connect(&shell, &ShellState::selectionChanged, this, &NavigationButtons::refresh);
    refresh();
}

void NavigationButtons::refresh()
{
    const bool built = m_shell && m_controller.isBuilt();
    // The order of the test matters: built is false without a shell or a hub, and neither is then
    // touched.
    m_back->setEnabled(built && m_shell->canNavigate(NavigationDirection::back, m_controller.hub()));
    m_forward->setEnabled(built && m_shell->canNavigate(NavigationDirection::forward, m_controller.hub()));
}

// ---------------------------------------------------------------- SessionTitleMenu

SessionTitleMenu::SessionTitleMenu(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_titleRow(new QWidget(this))
    , m_title(new SessionTitleLine(store, m_titleRow))
    , m_chevron(new QLabel(m_titleRow))
{
    // Must come before anything asks for the row's interface, because Qt keeps the first one it
    // makes for an object.
    installTitleRowAccess();
    setObjectName(QStringLiteral("sessionTitleMenu"));
    // titleRowFactory looks for exactly this name.
    m_titleRow->setObjectName(QStringLiteral("sessionTitleMenu.title"));
    m_chevron->setObjectName(QStringLiteral("sessionTitleMenu.chevron"));
    hoverHelp(m_titleRow, ButtonHelp::sessionTitleMenu);
    onPlainTap(m_titleRow, true, [this] { openCopyMenu(); });
    // The title gives way first; the chevron follows it directly.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The colour is baked into the pixmap, so the chevron has to be drawn anew on each change of
    // the look.
    const auto paintChevron = [this] {
        const QColor secondary = AppPalette::system(SystemColor::secondaryLabel).resolve();
        m_chevron->setPixmap(
            Symbols::pixmap(QStringLiteral("chevron.down"), QSizeF(9, 9), secondary, devicePixelRatioF()));
    };
    paintChevron();
    connect(&LookNotifier::instance(), &LookNotifier::changed, m_chevron, paintChevron);
    // Lets a click on the chevron reach the title row beneath it, which opens the menu.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(m_chevron);
    titleLayout->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleRow, 1);
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::renamingSessionID)
            refreshRenaming();
    });
}

void SessionTitleMenu::setSession(const SessionInfo &session)
{
    // Stored first, because refreshRenaming may create a rename field from it.
    m_session = session;
    m_title->setSession(session);
    refreshRenaming();
    // The row's spoken name is worked out when asked for, so assistive technology has to be told
    // that it may have changed. The event is sent even if the text came out the same.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_titleRow, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// The existence of the field is the record of the current mode, so repeated calls without a change
// do nothing. That lets it run on each new session value as well as on the shell's signal.
void SessionTitleMenu::refreshRenaming()
{
    const bool renaming = m_shell && m_store && m_shell->renamingSessionID() == m_sessionID;
    if (renaming && !m_renameField) {
        m_renameField = new SessionRenameField(*m_store, *m_shell, m_session, this);
        layout()->addWidget(m_renameField);
        m_titleRow->hide();
        m_renameField->show();
    } else if (!renaming && m_renameField) {
        // Hiding the field can take its focus away. Its focus handler then finds that the renaming
        // id no longer matches and returns without cancelling.
        m_renameField->hide();
        // Deletion waits for the event loop because this can run inside the field's own key or
        // focus handler: Return commits, the shell signals the change, and the call arrives here.
        m_renameField->deleteLater();
        m_renameField = nullptr;
        m_titleRow->show();
    }
}

void SessionTitleMenu::openCopyMenu()
{
    if (!m_store || !m_shell)
        return;
    // The actions are made at each opening, from the session last set.
    ActionMenu::popUp(SessionMenuActions::titleMenu(m_session, *m_store, *m_shell), std::nullopt,
        QStringLiteral("sessionTitle.menu"));
}

// ---------------------------------------------------------------- SessionLifecycleButton

SessionLifecycleButton::SessionLifecycleButton(AppStore &store, ShellState &shell, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_button(new KitButton(KitButton::Look::bordered, this))
{
    m_button->setObjectName(QStringLiteral("topBar.lifecycle"));
    m_button->setMinimumHeight(22);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &SessionLifecycleButton::press);
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        // Applying the stored session again brings the enabled state and the help text in line
        // with the connection.
        if (field == AppStore::Field::isReadOnly)
            setSession(m_session);
    });
}

void SessionLifecycleButton::setSession(const SessionInfo &session)
{
    // Kept for press and for the read-only signal, which both work on the session last set, even
    // when the button is hidden below.
    m_session = session;
    const bool ended = session.status == SessionStatus::ended;
    m_button->setVisible(!ended);
    // A hidden button needs no symbol or help; they are set when a session that has not ended
    // arrives.
    if (ended || !m_store)
        return;
    const bool readOnly = m_store->isReadOnly();
    const bool archived = session.archivedAt.has_value();
    m_button->setSymbol(archived ? QStringLiteral("tray.and.arrow.up") : QStringLiteral("archivebox"));
    m_button->setAccessibleName(archived ? QStringLiteral("Unarchive session") : QStringLiteral("Archive session"));
    m_button->setEnabled(!readOnly);
    if (archived)
        m_button->setToolTip(readOnly ? QStringLiteral("Offline: reconnect to the server to unarchive")
                                      : QStringLiteral("Unarchive Session"));
    else
        m_button->setToolTip(SessionHeader::archiveHelp(readOnly));
}

void SessionLifecycleButton::press()
{
    // The button is disabled while read-only, but the state is checked again at the moment of the
    // press.
    if (!m_store || !m_shell || m_store->isReadOnly())
        return;
    // The stored session decides the direction, the same value that chose the symbol and the help.
    if (m_session.archivedAt) {
        QStringList one { m_session.id };
        SessionActions::unarchiveSessions(one, m_store);
    } else {
        // A narrow window keeps showing the session while it is archived.
        SessionActions::archiveSessionFromApp(m_session, m_store, m_shell, !m_shell->isWindowNarrow());
    }
}

// ---------------------------------------------------------------- SessionTopBar

SessionTopBar::SessionTopBar(
    AppController &controller, AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_navigation(new NavigationButtons(controller, shell, this))
    , m_titleMenu(new SessionTitleMenu(store, shell, m_sessionID, this))
    , m_paneControls(new QWidget(this))
    , m_lifecycle(new SessionLifecycleButton(store, shell, this))
{
    setObjectName(QStringLiteral("session.topBar"));
    // Both pane controls sit in one container, so shareWidth can size, show and hide them as a
    // unit.
    auto *paneSwitch = new PaneSwitchTrack(new PaneModeSwitch(store, shell, m_sessionID), m_paneControls);
    paneSwitch->setObjectName(QStringLiteral("paneSwitch"));
    paneSwitch->setMinimumWidth(kPaneSwitchMin);
    paneSwitch->setMaximumWidth(kPaneSwitchMax);
    auto *split = new PaneSwitchTrack(new PaneSplitToggle(shell), m_paneControls);
    split->setObjectName(QStringLiteral("splitToggle"));
    auto *paneLayout = new QHBoxLayout(m_paneControls);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(kSpacing);
    paneLayout->addWidget(paneSwitch, 1);
    paneLayout->addWidget(split);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, kVerticalPadding, kSpacing, kVerticalPadding);
    m_row->setSpacing(kSpacing);
    m_row->addWidget(m_navigation);
    // The title menu always has a stretch of 1. The lifecycle button starts with the same, and
    // shareWidth switches its stretch between 1 and 0.
    m_row->addWidget(m_titleMenu, 1);
    m_row->addWidget(m_paneControls);
    m_row->addWidget(m_lifecycle, 1);

    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::sessions)
            refreshSession();
    });
    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::info)
            refreshSession();
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::isBoardOff)
            refreshPanes();
    });
    // The signals report only later changes, so the first state is fetched here.
    refreshSession();
    refreshPanes();
}

void SessionTopBar::refreshSession()
{
    if (!m_store)
        return;
    // The store's list is asked first and the session's own state second. If neither knows the
    // session, the bar keeps showing the last one it had.
    std::optional<SessionInfo> session = m_store->session(m_sessionID);
    if (!session)
        session = m_store->state(m_sessionID).info();
    if (!session)
        return;
    m_titleMenu->setSession(*session);
    m_lifecycle->setSession(*session);
    // A new title or a button that appears or disappears changes the widths to be shared.
    shareWidth();
}

void SessionTopBar::refreshPanes()
{
    shareWidth();
}

void SessionTopBar::resizeEvent(QResizeEvent *event)
{
    // The widget already has its new width when the resize event arrives.
    shareWidth();
    QWidget::resizeEvent(event);
}

bool SessionTopBar::event(QEvent *event)
{
    // A part's new size hint (a longer tab title, a new font) shares the row again.
    if (event->type() == QEvent::LayoutRequest)
        shareWidth();
    return QWidget::event(event);
}

// The title and the lifecycle button share what the fixed items leave, which
// keeps the pane switch centred. When half of that would cut the title, the
// button keeps only its own width and the title takes the rest.
// The pane switch comes before the title: where both do not fit, the title
// gives way first (its shorter layouts, then a cut), and the switch narrows
// towards its least width only once the title is down to its own. Only a bar
// too narrow for the switch beside the least title goes without it.
void SessionTopBar::shareWidth()
{
    const QMargins margins = m_row->contentsMargins();
    const int navigation = m_navigation->sizeHint().width();
    const int title = m_titleMenu->sizeHint().width();
    const int titleLeast = m_titleMenu->minimumSizeHint().width();
    const int lifecycle = m_lifecycle->sizeHint().width();
    // What title and pane controls have between them: the bar less its margins, the two outer
    // items and the three gaps between four items.
    const int room = width() - margins.left() - margins.right() - navigation - lifecycle - 3 * kSpacing;
    const int panesLeast = m_paneControls->minimumSizeHint().width();
    // The ideal is kept from falling below the least width, since std::clamp is undefined when its
    // lower bound exceeds the upper.
    const int panesIdeal = std::max(panesLeast, m_paneControls->sizeHint().width());
    const bool panes = m_shell && !m_shell->isBoardOff() && room - panesLeast >= titleLeast;
    int panesWidth = 0;
    if (panes) {
        // Take a least title of 40 and panes between 200 and 300. A room of 500 leaves 460, so the
        // panes get 300; a room of 280 gives them 240; a room of 230 leaves 30 for the title after
        // the least panes, so they are hidden.
        panesWidth = std::clamp(room - titleLeast, panesLeast, panesIdeal);
        // This limits the container's width but not its size hints, which come from its layout, so
        // the next pass measures the contents afresh.
        m_paneControls->setFixedWidth(panesWidth);
    }
    // isVisibleTo reports the container's own setting even before the bar is on screen, when
    // isVisible would still be false.
    if (m_paneControls->isVisibleTo(this) != panes)
        m_paneControls->setVisible(panes);
    int fixed = margins.left() + margins.right() + navigation + kSpacing;
    if (panes)
        fixed += panesWidth + kSpacing;
    // The gap before the lifecycle button. With panes this makes three gaps, without them two.
    fixed += kSpacing;
    const int shared = width() - fixed;
    // With 300 to share and a button of 30, a title of 120 fits its half of 150 and both stretch.
    // A title of 180 does not, so the button stays at 30 and the title gets 270.
    const bool halvesFit = shared / 2 >= title && shared / 2 >= lifecycle;
    // Setting a stretch invalidates the row even when it stays, and the row's
    // layout request would share the width again, turn after turn.
    const int stretch = halvesFit ? 1 : 0;
    if (m_row->stretch(m_row->indexOf(m_lifecycle)) != stretch)
        m_row->setStretchFactor(m_lifecycle, stretch);
}

} // namespace halvery
