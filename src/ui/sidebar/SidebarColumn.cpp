/*
 * Builds the sidebar column from top to bottom and keeps it in step with the window and its
 * servers. The search query and scope are kept in ShellState: the field's signals write them
 * there, and the column decides from there whether to show the session list or the conversation
 * results. Nearly all changing content is worked out again by refresh, which runs on search input,
 * list rebuilds, some window state changes, connection and look changes, and a repeating tick.
 * Enabled buttons, new sessions and usage limits all follow the store that selectedStore picks.
 */
#include "ui/sidebar/SidebarColumn.h"

#include "net/Clock.h"
#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/shell/WhatsNewFlag.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarFooter.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DemoBanner.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/settings/WhatsNew.h"
#include "ui/sheets/SheetParts.h"
#include "ui/shell/SidebarToggleButton.h"
#include "ui/sidebar/SearchResultsList.h"
#include "ui/sidebar/SidebarActionButton.h"
#include "ui/sidebar/SidebarListView.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/UsageLimitsFooter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Room the top row leaves at its leading end, past the column's 8-point inset.
constexpr int kToggleRoom = SidebarToggleButton::kLeadingPadding + SidebarToggleButton::kWidth;

// A separator that reads the look at each paint, so a repaint is enough to follow a theme change.
class Hairline final : public QWidget
{
public:
    explicit Hairline(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::color(PaletteColor::trayEdge, AppLook::current().isDark()));
    }
};

// The ink colour is fixed in the pixmap, so an icon made here does not follow the look; the
// constructor's look handler makes new ones.
QIcon symbolIcon(const QString &name)
{
    const QColor ink = AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
    return QIcon(Symbols::pixmap(name, QSizeF(16, 16), ink, 2.0));
}

// Taken from the shortcut catalog, so the button's hint and the empty list's text show the same
// keys.
QString newSessionHint()
{
    const ShortcutInfo &info = ShortcutCatalog::info(AppShortcut::newSession);
    return ShortcutCatalog::display(info.key, info.modifiers);
}

} // namespace

SidebarColumn::SidebarColumn(
    ServerHub &hub, ShellState &shell, AppController *controller, Clock *clock, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_shell(shell)
    , m_controller(controller)
    , m_clock(clock ? clock : &Clock::system())
{
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    // The right margin of 1 keeps child widgets off the trailing edge that paintEvent draws. The
    // top margin is set again below, once the button's height is known.
    layout->setContentsMargins(0, SidebarToggleButton::kTopPadding, 1, 0);
    layout->setSpacing(0);

    // Top actions.
    auto *top = new QWidget(this);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(8, 0, 8, 8);
    topLayout->setSpacing(6);
    // The window's sidebar toggle lies over the column's top-leading corner:
    // the New Session button starts past it, on the toggle's line.
    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(0);
    actionRow->addSpacing(kToggleRoom);
    m_newSession
        = new SidebarActionButton(QStringLiteral("New Session"), QStringLiteral("plus"), newSessionHint(), top);
    m_newSession->setObjectName(QStringLiteral("sidebar.newSession"));
    hoverHelp(m_newSession, ButtonHelp::newSession);
    connect(m_newSession, &QAbstractButton::clicked, this, &SidebarColumn::openNewSession);
    actionRow->addWidget(m_newSession);
    // Centred on the toggle's line.
    const int buttonHeight = m_newSession->sizeHint().height();
    // A button 4 points taller than the toggle starts 2 points higher than the toggle does, so
    // their centres line up; max stops the margin from going negative.
    layout->setContentsMargins(
        0, std::max(0, SidebarToggleButton::kTopPadding + (SidebarToggleButton::kHeight - buttonHeight) / 2), 1, 0);
    topLayout->addLayout(actionRow);
    m_search = new SidebarSearchField(QStringLiteral("Search"), top);
    m_search->setObjectName(QStringLiteral("sidebar.search"));
    m_search->setShell(&m_shell);
    // The field is filled from the window's state before its signals are connected. A handler
    // running now would call refresh while the list and the stack do not exist yet.
    m_search->setScope(m_shell.sidebarSearchScope());
    m_search->setQuery(m_shell.sidebarQuery());
    m_search->onMoveHighlight = [this](int step) {
        if (showsConversationResults()) {
            m_shell.sessionSearch().moveHighlight(step);
            return;
        }
        // Over the session list the arrows go on into it: Down selects the
        // first listed session (Up the last), and Return there opens it.
        const SidebarListRow *target = nullptr;
        // Down stops at the first session row; Up runs on, so the last match stays. With rows
        // header, A, B, C, Down picks A and Up picks C.
        for (const SidebarListRow &row : m_list->rows().rows) {
            if (row.kind == SidebarListRow::Kind::session && row.session()) {
                target = &row;
                if (step > 0)
                    break;
            }
        }
        // With no session to go to, the focus stays in the search field.
        if (!target || !target->store)
            return;
        // The ring flag is set and the old focused stop cleared before the selection and focus
        // move, so whatever reacts to those finds them settled.
        m_shell.setFocusRingsFromKeyboard(true);
        m_shell.sidebarPaging().setFocusedStop(std::nullopt);
        // Through the store, as every other way in: it subscribes to the session.
        target->store->select(target->session()->id, m_shell);
        m_list->setFocus(Qt::TabFocusReason);
    };
    m_search->onOpenHighlighted = [this] {
        if (showsConversationResults())
            return SearchResultsList::openHighlighted(m_hub, m_shell);
        return openOnlyListedSession();
    };
    connect(m_search, &SidebarSearchField::queryChanged, this, [this](const QString &query) {
        // The shell is written first, because showsConversationResults, which refresh relies on,
        // reads the query from there and not from the field.
        m_shell.setSidebarQuery(query);
        m_shell.updateSessionSearch(&m_hub);
        refresh();
    });
    connect(m_search, &SidebarSearchField::scopeChanged, this, [this](SidebarSearchScope scope) {
        m_shell.setSidebarSearchScope(scope);
        m_shell.updateSessionSearch(&m_hub);
        refresh();
    });
    topLayout->addWidget(m_search);
    layout->addWidget(top);
    layout->addWidget(new Hairline(this));

    // The list area.
    m_stack = new QStackedWidget(this);
    auto *listPage = new QWidget(m_stack);
    auto *listLayout = new QGridLayout(listPage);
    listLayout->setContentsMargins(0, 6, 0, 0);
    m_list = new SidebarListView(hub, shell, m_clock, listPage);
    listLayout->addWidget(m_list, 0, 0);
    m_emptyBox = new QWidget(listPage);
    m_emptyBox->setObjectName(QStringLiteral("sidebar.empty"));
    auto *emptyLayout = new QVBoxLayout(m_emptyBox);
    emptyLayout->setSpacing(8);
    m_emptySymbol = new QLabel(m_emptyBox);
    m_emptySymbol->setObjectName(QStringLiteral("sidebar.emptySymbol"));
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    m_connecting = new SheetSpinner(16, m_emptyBox);
    m_connecting->setObjectName(QStringLiteral("sidebar.connecting"));
    m_connecting->setAccessibleName(QStringLiteral("Connecting..."));
    m_emptyTitle = new QLabel(QStringLiteral("No sessions"), m_emptyBox);
    m_emptyTitle->setObjectName(QStringLiteral("sidebar.emptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    m_empty = new QLabel(m_emptyBox);
    m_empty->setObjectName(QStringLiteral("sidebar.emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    emptyLayout->addStretch();
    emptyLayout->addWidget(m_emptySymbol);
    emptyLayout->addWidget(m_connecting, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_empty);
    m_emptyNewSession = new QToolButton(m_emptyBox);
    m_emptyNewSession->setObjectName(QStringLiteral("sidebar.emptyNewSession"));
    m_emptyNewSession->setText(QStringLiteral("New Session"));
    hoverHelp(m_emptyNewSession, ButtonHelp::newSession);
    connect(m_emptyNewSession, &QToolButton::clicked, this, &SidebarColumn::openNewSession);
    emptyLayout->addWidget(m_emptyNewSession, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    // In the same grid cell as the list, so the box lies over it; refresh shows it only while the
    // list reports an empty text.
    listLayout->addWidget(m_emptyBox, 0, 0);
    // The order of adding sets the page numbers that refresh uses: 0 for the session list, 1 for
    // the conversation results.
    m_stack->addWidget(listPage);
    m_results = new SearchResultsList(hub, shell, m_clock, m_stack);
    m_stack->addWidget(m_results);
    layout->addWidget(m_stack, 1);

    m_usage = new UsageLimitsFooter(this);
    layout->addWidget(m_usage);

    if (m_controller && m_controller->isDemo()) {
        // Held weakly: pressing the banner's button after the controller is gone does nothing.
        QPointer<AppController> c(m_controller);
        auto *banner = new DemoBanner(DemoBanner::kMessage, [c] {
            if (c)
                c->setDemo(false);
        });
        auto *box = new QWidget(this);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 8, 16, 8);
        banner->setParent(box);
        boxLayout->addWidget(banner);
        m_banner = box;
        layout->addWidget(box);
    }

    // Footer bar.
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebar.footer"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(14, 8, 14, 8);
    footerLayout->setSpacing(8);
    // The host's computer symbol, shown with its name (decoration only).
    m_hostSymbol = new QLabel(footer);
    m_hostSymbol->setObjectName(QStringLiteral("sidebar.hostSymbol"));
    m_hostSymbol->setPixmap(symbolIcon(QStringLiteral("desktopcomputer")).pixmap(16, 16));
    m_hostSymbol->setAccessibleName(QString());
    footerLayout->addWidget(m_hostSymbol);
    m_host = new QLabel(footer);
    m_host->setObjectName(QStringLiteral("sidebar.host"));
    m_host->setForegroundRole(QPalette::PlaceholderText);
    selectableByPointer(m_host);
    // The stretch gives the host name all spare width and pushes the buttons to the trailing end.
    footerLayout->addWidget(m_host, 1);
    // What's new, while the app carries its release notes.
    if (auto *whatsNew = WhatsNewButton::make([this] { WhatsNewFlag::of(m_shell).setShown(true); }, footer))
        footerLayout->addWidget(whatsNew);
    m_settings = new QToolButton(footer);
    m_settings->setObjectName(QStringLiteral("sidebar.settings"));
    m_settings->setAutoRaise(true);
    m_settings->setIcon(symbolIcon(QStringLiteral("gearshape")));
    m_settings->setAccessibleName(QStringLiteral("Settings"));
    hoverHelp(m_settings, ButtonHelp::settings);
    connect(m_settings, &QToolButton::clicked, this, [this] { m_shell.setShowsSettings(true); });
    footerLayout->addWidget(m_settings);
    layout->addWidget(footer);

    // Connected only now that the widgets exist, since refresh uses them without null checks. The
    // empty text comes from the list, so a rebuild has to bring the box up to date.
    connect(m_list, &SidebarListView::rowsRebuilt, this, &SidebarColumn::refresh);
    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field f) {
        // The selected server matters because it can change which store selectedStore returns, and
        // with it the buttons and the limits.
        if (f == ShellState::Field::sidebarSearchScope || f == ShellState::Field::sidebarQuery
            || f == ShellState::Field::selectedServerID)
            refresh();
    });
    connect(&m_hub, &ServerHub::connectionsChanged, this, &SidebarColumn::refresh);
    // The spinner follows the conversation search as its answers arrive.
    connect(&m_shell.sessionSearch(), &SessionSearchModel::changed, this,
        [this] { m_search->setSearching(m_shell.sessionSearch().isSearching()); });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        m_settings->setIcon(symbolIcon(QStringLiteral("gearshape")));
        m_hostSymbol->setPixmap(symbolIcon(QStringLiteral("desktopcomputer")).pixmap(16, 16));
        refresh();
        update();
    });
    // The limits read relative reset times: refreshed with the list's tick.
    scheduleTick();
    // A new column starts the window's query afresh from its own field.
    m_shell.setSidebarQuery(m_search->query());
    // The signals report only later changes, so the first contents are filled in here.
    refresh();
}

// Touches only what the column owns: the window's state dies before the
// window's widgets.
SidebarColumn::~SidebarColumn()
{
    m_tick.cancel();
}

// Each tick refreshes and then schedules the next one, so a single call from the constructor keeps
// the chain going until the destructor cancels it.
void SidebarColumn::scheduleTick()
{
    m_tick = m_clock->schedule(kTickMs, [self = QPointer<SidebarColumn>(this)] {
        // The callback holds the column weakly, so a tick that outlives it neither touches it nor
        // schedules another.
        if (!self)
            return;
        self->refresh();
        self->scheduleTick();
    });
}

// The one test behind the visible page, the arrow keys and Return, so that the three agree. A
// query of only spaces counts as none and leaves the session list up.
bool SidebarColumn::showsConversationResults() const
{
    return m_shell.sidebarSearchScope() == SidebarSearchScope::conversations
        && !m_shell.sidebarQuery().trimmed().isEmpty();
}

// Tries the controller's choice, then the connection matching the window's selected server, then
// the first connection. With servers A and B connected, selecting B gives B, while selecting an
// unconnected C falls back to A. The result is null when there are no connections, so callers have
// to check it.
AppStore *SidebarColumn::selectedStore() const
{
    if (m_controller) {
        if (AppStore *s = m_controller->selectedStore(&m_shell))
            return s;
    }
    const QList<ServerConnection *> all = m_hub.connections();
    const auto server = m_shell.selectedServerID();
    for (ServerConnection *c : all) {
        if (server && c->store().entryID() == *server)
            return &c->store();
    }
    return all.isEmpty() ? nullptr : &all.first()->store();
}

// Return in the search field while titles are filtered opens the one session
// left in the list.
bool SidebarColumn::openOnlyListedSession()
{
    // Without a title filter Return opens nothing, even if the list happens to hold a single
    // session.
    if (m_shell.sidebarTitleQuery().trimmed().isEmpty())
        return false;
    const SidebarListRow *only = nullptr;
    for (const SidebarListRow &row : m_list->rows().rows) {
        if (row.kind != SidebarListRow::Kind::session || !row.session())
            continue;
        // A second session row makes the choice ambiguous, so nothing is opened.
        if (only)
            return false;
        only = &row;
    }
    if (!only || !only->store)
        return false;
    // Copied out before select, because `only` points into the list's rows and would dangle if the
    // selection rebuilt them; the id and store are needed again afterwards.
    const QString id = only->session()->id;
    AppStore *store = only->store;
    store->select(id, m_shell);
    SessionActions::focusComposer(id, *store);
    return true;
}

// Both New Session buttons lead here. The store is checked again because it may have become
// read-only since refresh last enabled them.
void SidebarColumn::openNewSession()
{
    AppStore *store = selectedStore();
    if (!store || store->isReadOnly())
        return;
    std::optional<SessionInfo> selected;
    // The selected session suggests a folder only when it belongs to the same server as the store,
    // as a folder on one server need not exist on another. Otherwise `selected` stays empty and
    // the recent folders are passed alone.
    if (const auto key = m_shell.selectedKey(); key && key->server == store->entryID())
        selected = store->session(key->session);
    m_shell.presentNewSession(ShellState::prefillFolder(selected, store->recentFolders()));
}

// Recomputes everything from current state, so it can be called at any time and in any order once
// the constructor has built the widgets. It leaves the field's query text alone, so a tick does
// not disturb typing.
void SidebarColumn::refresh()
{
    m_stack->setCurrentIndex(showsConversationResults() ? 1 : 0);
    m_search->setScope(m_shell.sidebarSearchScope());
    m_search->setSearching(m_shell.sessionSearch().isSearching());
    AppStore *store = selectedStore();
    // No store at all counts as read-only, which turns off both New Session buttons.
    const bool readOnly = !store || store->isReadOnly();
    m_newSession->setEnabled(!readOnly);
    m_emptyNewSession->setEnabled(!readOnly);

    // The list's text doubles as a state. "No sessions" shows symbol, title, description and
    // button; "Connecting..." shows the spinner above that text; any other text stands alone; an
    // empty one hides the box. The comparisons are exact, so rewording either string in the list
    // means changing it here too.
    const QString empty = m_list->emptyText();
    m_empty->setText(empty);
    const bool noSessions = empty == QLatin1String("No sessions");
    m_emptyNewSession->setVisible(noSessions);
    m_connecting->setVisible(empty == QLatin1String("Connecting..."));
    m_emptySymbol->setVisible(noSessions);
    // As a content-unavailable view draws it: the title in bold title type,
    // the description (or the lone text) in body type, both secondary.
    const bool dark = AppLook::current().isDark();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    // Set on every refresh because the colour depends on the look, which may have changed since
    // the last one.
    for (QLabel *label : { m_emptyTitle, m_empty }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondary);
        label->setPalette(palette);
    }
    m_emptyTitle->setFont(AppLook::current().font(TextStyle::title2, FontWeight::bold));
    m_empty->setFont(AppLook::current().font(TextStyle::body));
    m_emptyTitle->setVisible(noSessions);
    if (noSessions) {
        // Drawn at this widget's own pixel ratio, so the large symbol stays sharp on a
        // high-density screen.
        m_emptySymbol->setPixmap(Symbols::pixmap(
            QStringLiteral("bubble.left.and.bubble.right"), QSizeF(36, 36), secondary, devicePixelRatioF()));
        m_empty->setText(QStringLiteral("Each session works in a folder on your computer. Start one with New Session (")
            + newSessionHint() + QStringLiteral(")."));
    }
    m_emptyBox->setVisible(!empty.isEmpty());

    const QList<ServerConnection *> all = m_hub.connections();
    // Tested before the plain single-connection case, which would also match and show the server's
    // address.
    if (all.size() == 1 && all.first()->isDemo()) {
        // The demo stands in for the entry's server: its address is not where
        // the sessions shown come from.
        m_host->setText(all.first()->displayName());
        m_host->setToolTip(DemoBanner::kMessage);
        m_hostSymbol->show();
    } else if (all.size() == 1) {
        const QString url = all.first()->entry().url.toString();
        m_host->setText(SidebarFooter::hostName(url));
        m_host->setToolTip(SidebarFooter::help(url));
        m_hostSymbol->show();
    } else {
        // With no connection or several, no single host name applies, so symbol, name and tooltip
        // are all cleared.
        m_hostSymbol->hide();
        m_host->clear();
        m_host->setToolTip(QString());
    }
    // Without a store an empty value is passed, so the limits of an earlier store do not stay on
    // show.
    m_usage->setLimits(store ? store->limits() : std::nullopt, m_clock->nowMs());
}

void SidebarColumn::paintEvent(QPaintEvent *)
{
    // The tray: its background with a 1-point edge on the trailing side.
    QPainter p(this);
    const bool dark = AppLook::current().isDark();
    p.fillRect(rect(), AppPalette::color(PaletteColor::trayBackground, dark));
    // Painted over the background in the last pixel column: a width of 300 puts it at x = 299, the
    // strip the layout's right margin leaves free.
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppPalette::color(PaletteColor::trayEdge, dark));
}

} // namespace halvery
