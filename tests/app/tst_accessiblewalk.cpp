// Every screen of the assembled app, against the loopback test server, as a
// screen reader and a keyboard meet it. For each screen (a table of screens
// and how to reach them) the walk reads the accessible tree and, for every
// element with an action of its own, acts on it from the same starting
// state in each way it offers: a real click first, then each of its
// accessible actions as the AT-SPI bridge calls them, then Space and Return
// on it focused, the keys coming through the window past the app's event
// filters. Each way must have the click's effect: the same requests and
// frames at the server, the same models changed, the same windows, the same
// accessible trees, the keyboard in the same place, the same checked state.
// Every element with an action has a spoken name that says what it is, no
// name anywhere is an identifier or a bare glyph, and no label takes the
// keyboard.

#include "AccessibleWalk.h"
#include "WalkApp.h"

#include "app/LaunchArguments.h"
#include "net/relay/Base64URL.h"
#include "store/app/AppStore.h"
#include "store/app/RoutineKey.h"
#include "store/pairing/PairingLinkState.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SettingsPage.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/board/ChangedFileDiffs.h"
#include "ui/board/list/BoardListScrollTarget.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/settings/BoardSettingsView.h"
#include "ui/composer/PermissionCard.h"
#include "ui/firstrun/FirstRunWindowController.h"
#include "ui/menus/AppMenus.h"
#include "ui/pairing/PairingConfirmSheet.h"
#include "ui/servers/ServerPageView.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsSheet.h"
#include "ui/shell/BoardPaneWithTray.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellSheets.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenuBar>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::walk;

namespace {

// How long a screen's own check waits for what must follow at once (a state
// read anew, a window's activation): generous for a busy machine, and short
// enough that a fault does not hold the walk up long.
constexpr int kWalkSettleMs = 10'000;

// A screen: how to reach it, and the part of it the walk reads.
struct WalkScreen
{
    QString name;
    // Brings the app to the screen (again, after a trial) and returns the
    // widget whose accessible tree the walk reads; none when it failed.
    std::function<QWidget *(WalkApp &)> reach;
    WalkApp::Options options {};
    // Parts left out (another screen walks them, or they leave this machine).
    std::function<bool(WalkApp &, QAccessibleInterface *)> skip {};
    // What else the screen must show as it starts: a line per fault.
    std::function<QStringList(WalkApp &, QWidget *root)> check {};
    // Lines of the server's text its names read as they stand (see nameFault).
    QStringList asSent {};
};

// The first node under `node` whose name is `name` (or ends with it).
QAccessibleInterface *walkNamed(QAccessibleInterface *node, const QString &name, int depth = 0, bool ending = false)
{
    if (!node || !node->isValid() || depth > 40)
        return nullptr;
    for (int i = 0; i < node->childCount() && i < 600; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || !child->isValid())
            continue;
        const QString text = child->text(QAccessible::Name);
        if (ending ? text.endsWith(name) : text == name)
            return child;
        if (QAccessibleInterface *found = walkNamed(child, name, depth + 1, ending))
            return found;
    }
    return nullptr;
}

// The list row under `node` of the row id `id` (a row's value).
QAccessibleInterface *walkRow(QAccessibleInterface *node, const QString &id, int depth = 0)
{
    if (!node || !node->isValid() || depth > 40)
        return nullptr;
    for (int i = 0; i < node->childCount() && i < 600; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || !child->isValid())
            continue;
        if (child->role() == QAccessible::ListItem && child->text(QAccessible::Value) == id)
            return child;
        if (QAccessibleInterface *found = walkRow(child, id, depth + 1))
            return found;
    }
    return nullptr;
}

// A pairing link as a server shows one (its relay never answers here).
QString walkPairingLink(WalkApp &app)
{
    return QStringLiteral("halvery://pair?v=1&relay=relay.example&room=%1&key=%2&secret=%3&exp=%4&name=Studio")
        .arg(Base64URL::encode(QByteArray(16, '\x01')), Base64URL::encode(QByteArray(32, '\x02')),
            Base64URL::encode(QByteArray(16, '\x5a')))
        .arg(qint64(app.f.clock.nowMs() / 1000) + 600);
}

SessionScreen *walkSessionScreen(WalkApp &app)
{
    return app.window->rootView() ? app.window->rootView()->detail()->sessionScreen() : nullptr;
}

// The main window with the working session open and the pane given.
SessionScreen *walkOpen(WalkApp &app, PaneMode mode)
{
    if (!app.open(WalkApp::kWorking))
        return nullptr;
    app.shell().setPaneChoice(PaneChoice { mode, false });
    app.shell().subagents().close();
    return walkSessionScreen(app);
}

// The parts of the main window each walked as a screen of their own.
QList<QWidget *> walkWindowParts(WalkApp &app)
{
    QList<QWidget *> parts { app.window->menuBar() };
    if (RootView *root = app.window->rootView())
        parts << root->sidebar();
    if (SessionScreen *screen = walkSessionScreen(app))
        parts << screen->topBar() << screen->chatPane() << screen->composer() << screen->boardPane();
    return parts;
}

// Chooses a menu item as the menu bar does.
bool walkChoose(WalkApp &app, const char *name)
{
    AppMenus &menus = app.features->menus();
    QAction *action = menus.action(QString::fromLatin1(name));
    if (!action)
        return false;
    menus.refresh();
    const bool enabled = action->isEnabled();
    if (enabled)
        action->trigger();
    menus.releaseStates();
    return enabled;
}

// A sheet of the window, opened through its menu item when it is not shown.
QDialog *walkSheet(WalkApp &app, ShellSheet kind, const char *item)
{
    if (!walkOpen(app, PaneMode::chat))
        return nullptr;
    ShellSheets *sheets = app.window->rootView()->sheets();
    if (!sheets->sheet(kind) || !sheets->sheet(kind)->isVisible()) {
        if (!walkChoose(app, item))
            return nullptr;
    }
    QDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = sheets->sheet(kind)) && dialog->isVisible(); }, kEventuallyMs))
        return nullptr;
    return dialog;
}

// A page of the settings sheet, alone (the sheet's menu is a screen of its own).
QWidget *walkSettingsPage(WalkApp &app, const SettingsPage &page)
{
    app.shell().setSettingsPage(page);
    QDialog *dialog = walkSheet(app, ShellSheet::settings, "file.settings");
    auto *sheet = dialog ? dialog->findChild<SettingsSheet *>() : nullptr;
    if (!sheet)
        return nullptr;
    app.shell().setSettingsPage(page);
    SettingsPageView *view = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (view = sheet->pageView()) && view->isVisible() && view->page() == page; }, kEventuallyMs))
        return nullptr;
    return view;
}

// A window of its own the app shows (a sheet, a dialog), found by the class
// it is of or holds.
template <class T> QWidget *walkTopLevel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<MainWindow *>(top))
            continue;
        if (qobject_cast<T *>(top) || top->findChild<T *>())
            return top;
    }
    return nullptr;
}

const QList<WalkScreen> &walkScreens()
{
    static const QList<WalkScreen> screens = [] {
        QList<WalkScreen> out {
            { QStringLiteral("window"),
                [](WalkApp &app) -> QWidget * { return walkOpen(app, PaneMode::chat) ? app.window : nullptr; }, {},
                [](WalkApp &app, QAccessibleInterface *node) {
                    return node->object() && walkWindowParts(app).contains(qobject_cast<QWidget *>(node->object()));
                } },
            { QStringLiteral("sidebar"),
                [](WalkApp &app) -> QWidget * {
                    return walkOpen(app, PaneMode::chat) ? app.window->rootView()->sidebar() : nullptr;
                } },
            { QStringLiteral("top bar"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    return screen ? screen->topBar() : nullptr;
                } },
            { QStringLiteral("chat"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    return screen ? screen->chatPane() : nullptr;
                } },
            { QStringLiteral("composer"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    return screen ? screen->composer() : nullptr;
                } },
            { QStringLiteral("board"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::board);
                    return screen && screen->boardPane() ? screen->boardPane()->boardPane() : nullptr;
                } },
            // The board scrolled to its end: its runs, its changed files.
            { QStringLiteral("board end"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::board);
                    auto *list = screen ? screen->findChild<BoardTableList *>(QStringLiteral("board.scroll")) : nullptr;
                    if (!list)
                        return nullptr;
                    if (list->entries().isEmpty())
                        return nullptr;
                    const QString last = list->entries().last().id();
                    list->scroll(BoardListScrollTarget::bottom());
                    return QTest::qWaitFor([&] { return list->accessibleRowIDs().contains(last); }, kEventuallyMs)
                        ? screen->boardPane()->boardPane()
                        : nullptr;
                } },
            // A Markdown file's diff, open: it shows as a diff or rendered, and
            // a screen reader hears which.
            { QStringLiteral("board diff"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::board);
                    auto *list = screen ? screen->findChild<BoardTableList *>(QStringLiteral("board.scroll")) : nullptr;
                    if (!list)
                        return nullptr;
                    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(list);
                    const QString file = QStringLiteral("dark-mode.md, 2 added, 1 removed");
                    if (!walkNamed(read, QStringLiteral("Rendered"))) {
                        const QString last = list->entries().isEmpty() ? QString() : list->entries().last().id();
                        list->scroll(BoardListScrollTarget::bottom());
                        QAccessibleInterface *row = nullptr;
                        if (!QTest::qWaitFor(
                                [&] {
                                    return list->accessibleRowIDs().contains(last)
                                        && (row = walkNamed(read, file, 0, true)) != nullptr;
                                },
                                kWalkSettleMs))
                            return nullptr;
                        // The file's diff opens under it: its row is brought back to the top.
                        const QString rowID = row->parent() ? row->parent()->text(QAccessible::Value) : QString();
                        ChangedFileDiffs::shared().setOpen(
                            true, WalkApp::kWorking, QStringLiteral("docs/dark-mode.md"));
                        QCoreApplication::processEvents();
                        list->scroll(BoardListScrollTarget::row(rowID));
                    }
                    return QTest::qWaitFor(
                               [&] { return walkNamed(read, QStringLiteral("Rendered")) != nullptr; }, kWalkSettleMs)
                        ? screen->boardPane()->boardPane()
                        : nullptr;
                },
                {},
                // The changed files alone: the board's other rows are the board's screens'.
                [](WalkApp &, QAccessibleInterface *node) {
                    if (node->role() == QAccessible::ListItem)
                        return node->text(QAccessible::Value) != QLatin1String("files");
                    const QString name = node->object() ? node->object()->objectName() : QString();
                    return name == QLatin1String("boardToolRow") || name == QLatin1String("board.progressRow");
                },
                [](WalkApp &, QWidget *root) -> QStringList {
                    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(root);
                    const auto chosen = [&](const char *name) {
                        QAccessibleInterface *mode = walkNamed(read, QString::fromLatin1(name));
                        return mode && (mode->state().selected || mode->state().checked);
                    };
                    QStringList faults;
                    for (const char *press : { "Rendered", "Diff" }) {
                        if (QAccessibleInterface *mode = walkNamed(read, QString::fromLatin1(press)))
                            mode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                        const char *other = QByteArray(press) == "Diff" ? "Rendered" : "Diff";
                        if (!QTest::qWaitFor([&] { return chosen(press) && !chosen(other); }, kWalkSettleMs))
                            faults << QStringLiteral("with %1 shown, Diff and Rendered do not read which is chosen")
                                          .arg(QLatin1String(press));
                        // The diff reads the file's lines as they stand; rendered, its
                        // heading reads without the Markdown's "#".
                        QAccessibleInterface *files = walkRow(read, QStringLiteral("files"));
                        const QStringList lines = files ? files->text(QAccessible::Name).split(u'\n') : QStringList();
                        const bool raw = lines.contains(QStringLiteral("# Dark mode"));
                        const bool heading = raw || lines.contains(QStringLiteral("Dark mode"));
                        if (!heading || raw != (QByteArray(press) == "Diff"))
                            faults << QStringLiteral("with %1 shown, the changed files read %2")
                                          .arg(QLatin1String(press), lines.join(QStringLiteral(" | ")));
                    }
                    return faults;
                },
                { QStringLiteral("# Dark mode") } },
            { QStringLiteral("permission card"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    if (!screen)
                        return nullptr;
                    if (app.store().state(WalkApp::kWorking).permissions().isEmpty()) {
                        PermissionRequest request;
                        request.id = WalkApp::kWorking;
                        request.requestId = QStringLiteral("walk-permission");
                        request.toolName = QStringLiteral("Bash");
                        request.title = QStringLiteral("Run the settings tests");
                        request.input = QStringLiteral(
                            R"({"command":"npm test -- settings","description":"Run the settings page tests"})");
                        request.at = app.f.clock.nowMs();
                        app.send(wire::encodeJson(ServerToApp { ServerToApp::Permission { request } }));
                    }
                    PermissionCard *card = nullptr;
                    if (!QTest::qWaitFor(
                            [&] {
                                return (card = screen->composer()->findChild<PermissionCard *>()) && card->isVisible();
                            },
                            kEventuallyMs))
                        return nullptr;
                    // A card takes answers once it has settled on screen.
                    app.f.clock.advance(600);
                    return card;
                } },
            { QStringLiteral("run panel"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    if (!screen)
                        return nullptr;
                    if (app.shell().subagents().openRunID()
                        != std::optional<QString>(QStringLiteral("toolu_fixture_agent_0")))
                        app.shell().subagents().open(QStringLiteral("toolu_fixture_agent_0"), WalkApp::kWorking);
                    return QTest::qWaitFor(
                               [&] { return screen->runPanel() && screen->runPanel()->isVisible(); }, kEventuallyMs)
                        ? screen->runPanel()
                        : nullptr;
                } },
            // A run with a run of its own: its steps' header opens the nested run.
            { QStringLiteral("nested run panel"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    if (!screen)
                        return nullptr;
                    if (app.shell().subagents().openRunID()
                        != std::optional<QString>(QStringLiteral("toolu_fixture_agent_1")))
                        app.shell().subagents().open(QStringLiteral("toolu_fixture_agent_1"), WalkApp::kWorking);
                    return QTest::qWaitFor(
                               [&] { return screen->runPanel() && screen->runPanel()->isVisible(); }, kEventuallyMs)
                        ? screen->runPanel()
                        : nullptr;
                } },
            { QStringLiteral("script panel"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::chat);
                    if (!screen)
                        return nullptr;
                    if (app.shell().subagents().openRunID() != std::optional<QString>(QStringLiteral("script:bq7x2k")))
                        app.shell().subagents().open(QStringLiteral("script:bq7x2k"), WalkApp::kWorking);
                    return QTest::qWaitFor(
                               [&] { return screen->runPanel() && screen->runPanel()->isVisible(); }, kEventuallyMs)
                        ? screen->runPanel()
                        : nullptr;
                } },
            { QStringLiteral("sidebar search"),
                [](WalkApp &app) -> QWidget * {
                    if (!walkOpen(app, PaneMode::chat))
                        return nullptr;
                    auto *field = app.window->findChild<SidebarSearchField *>(QStringLiteral("sidebar.search"));
                    if (!field)
                        return nullptr;
                    field->setQuery(QStringLiteral("dark"));
                    return field->isScopeBarShown() ? field : nullptr;
                } },
            { QStringLiteral("routine"),
                [](WalkApp &app) -> QWidget * {
                    if (!walkOpen(app, PaneMode::chat) || app.store().routines().isEmpty())
                        return nullptr;
                    const RoutineKey key { WalkApp::kServer, app.store().routines().first().id };
                    if (app.shell().shownRoutine() != std::optional<RoutineKey>(key))
                        app.shell().selectRoutine(key);
                    SessionDetail *detail = app.window->rootView()->detail();
                    return detail->shows() == SessionDetail::Shows::routine ? detail->routineScreen() : nullptr;
                } },
            { QStringLiteral("new session"),
                [](WalkApp &app) -> QWidget * { return walkSheet(app, ShellSheet::newSession, "file.newSession"); } },
            { QStringLiteral("shortcuts"),
                [](WalkApp &app) -> QWidget * { return walkSheet(app, ShellSheet::shortcuts, "help.shortcuts"); } },
            { QStringLiteral("quick open"),
                [](WalkApp &app) -> QWidget * { return walkSheet(app, ShellSheet::quickOpen, "session.quickOpen"); } },
            { QStringLiteral("compact"),
                [](WalkApp &app) -> QWidget * {
                    return walkSheet(app, ShellSheet::compact, "session.copyCompactSummary");
                } },
            { QStringLiteral("what's new"),
                [](WalkApp &app) -> QWidget * { return walkSheet(app, ShellSheet::whatsNew, "help.whatsNew"); } },
            { QStringLiteral("settings"),
                [](WalkApp &app) -> QWidget * {
                    app.shell().setSettingsPage(SettingsPage::section(SettingsSection::servers));
                    return walkSheet(app, ShellSheet::settings, "file.settings");
                },
                {},
                [](WalkApp &, QAccessibleInterface *node) {
                    return qobject_cast<SettingsPageView *>(node->object());
                } },
            { QStringLiteral("settings licences"),
                [](WalkApp &app) -> QWidget * {
                    auto *view = qobject_cast<SettingsPageView *>(
                        walkSettingsPage(app, SettingsPage::section(SettingsSection::acknowledgements)));
                    if (!view)
                        return nullptr;
                    while (view->depth() > 2)
                        view->pop();
                    if (view->depth() == 1) {
                        auto *link = view->findChild<QAbstractButton *>(QStringLiteral("licenses"));
                        if (!link)
                            return nullptr;
                        link->click();
                    }
                    return view->depth() == 2 ? view : nullptr;
                } },
            { QStringLiteral("board settings"),
                [](WalkApp &app) -> QWidget * {
                    SessionScreen *screen = walkOpen(app, PaneMode::board);
                    if (!screen)
                        return nullptr;
                    if (QWidget *shown = walkTopLevel<BoardSettingsView>())
                        return shown;
                    auto *gear = screen->boardPane()->boardPane()->findChild<QAbstractButton *>(
                        QStringLiteral("boardSettings"));
                    if (!gear)
                        return nullptr;
                    gear->click();
                    QWidget *sheet = nullptr;
                    return QTest::qWaitFor(
                               [&] { return (sheet = walkTopLevel<BoardSettingsView>()) != nullptr; }, kEventuallyMs)
                        ? sheet
                        : nullptr;
                } },
            { QStringLiteral("add server"),
                [](WalkApp &app) -> QWidget * {
                    if (!walkOpen(app, PaneMode::chat))
                        return nullptr;
                    auto shown = [] {
                        for (QWidget *top : QApplication::topLevelWidgets()) {
                            if (top->isVisible() && top->objectName() == QLatin1String("addServerDialog"))
                                return top;
                        }
                        return static_cast<QWidget *>(nullptr);
                    };
                    if (!shown())
                        walkChoose(app, "file.addServer");
                    QWidget *dialog = nullptr;
                    return QTest::qWaitFor([&] { return (dialog = shown()) != nullptr; }, kEventuallyMs) ? dialog
                                                                                                         : nullptr;
                } },
            { QStringLiteral("server page"),
                [](WalkApp &app) -> QWidget * {
                    if (!walkOpen(app, PaneMode::chat) || !ShellViewFactories::shared().serverPage)
                        return nullptr;
                    if (!walkTopLevel<ServerPageView>())
                        ShellViewFactories::shared().serverPage(app.window, WalkApp::kServer);
                    QWidget *page = nullptr;
                    return QTest::qWaitFor(
                               [&] { return (page = walkTopLevel<ServerPageView>()) != nullptr; }, kEventuallyMs)
                        ? page
                        : nullptr;
                } },
            // The confirmation a pairing link opens, as a second start hands one over.
            { QStringLiteral("pairing"),
                [](WalkApp &app) -> QWidget * {
                    if (!walkOpen(app, PaneMode::chat))
                        return nullptr;
                    if (!walkTopLevel<PairingConfirmSheet>()) {
                        // The offer a link leaves is the whole process's: an app made
                        // again starts without the one the last app was shown.
                        PairingLinkState::shared().setPending(std::nullopt);
                        LaunchArguments::parse({ walkPairingLink(app) }).apply(*app.controller, *app.windows);
                    }

                    QWidget *sheet = nullptr;
                    return QTest::qWaitFor(
                               [&] { return (sheet = walkTopLevel<PairingConfirmSheet>()) != nullptr; }, kEventuallyMs)
                        ? sheet
                        : nullptr;
                },
                {},
                // Pairing asks a relay on the network.
                [](WalkApp &, QAccessibleInterface *node) {
                    return node->object() && node->object()->objectName() == QLatin1String("pairingConfirm.pair");
                },
                [](WalkApp &, QWidget *root) -> QStringList {
                    // It comes up with the keyboard: Escape and typing reach it.
                    const bool holds = QTest::qWaitFor(
                        [&] {
                            QWidget *focus = QApplication::focusWidget();
                            return QApplication::activeWindow() == root && focus && root->isAncestorOf(focus);
                        },
                        kWalkSettleMs);
                    return holds
                        ? QStringList()
                        : QStringList { QStringLiteral("it comes up without the keyboard (the active window is %1)")
                                            .arg(QApplication::activeWindow()
                                                    ? QApplication::activeWindow()->objectName()
                                                    : QStringLiteral("none")) };
                } },
            { QStringLiteral("first run"),
                [](WalkApp &app) -> QWidget * {
                    // Shown at the start; shown again as the start shows it, once closed.
                    QWidget *window = nullptr;
                    if (!QTest::qWaitFor(
                            [&] { return (window = app.periphery->firstRun().window()) != nullptr; }, kEventuallyMs))
                        return nullptr;
                    if (!window->isVisible())
                        app.periphery->showFirstRun(app.store());
                    return QTest::qWaitFor([&] { return window->isVisible(); }, kEventuallyMs) ? window : nullptr;
                },
                { true } },
        };
        // Every page the settings sheet's menu offers here (no updates outside
        // an AppImage; the servers and pairing sections live on a server's page).
        for (const SettingsSection section :
            { SettingsSection::notifications, SettingsSection::sessions, SettingsSection::chat,
                SettingsSection::keyboard, SettingsSection::appearance, SettingsSection::screenshots,
                SettingsSection::setup, SettingsSection::privacy, SettingsSection::acknowledgements }) {
            const SettingsPage page = SettingsPage::section(section);
            out.append({ QStringLiteral("settings ") + page.id(),
                [page](WalkApp &app) -> QWidget * { return walkSettingsPage(app, page); } });
        }
        out.append({ QStringLiteral("settings server"),
            [](WalkApp &app) -> QWidget * { return walkSettingsPage(app, SettingsPage::server(WalkApp::kServer)); } });
        out.append({ QStringLiteral("settings add-server"),
            [](WalkApp &app) -> QWidget * { return walkSettingsPage(app, SettingsPage::addServer()); } });
        return out;
    }();
    return screens;
}

// The group of tests a screen is walked in: the main window's parts, the
// sheets and windows over it, the settings pages.
QString walkGroup(const QString &screen)
{
    static const QStringList sheets { QStringLiteral("new session"), QStringLiteral("shortcuts"),
        QStringLiteral("quick open"), QStringLiteral("compact"), QStringLiteral("what's new"),
        QStringLiteral("board settings"), QStringLiteral("add server"), QStringLiteral("server page"),
        QStringLiteral("first run"), QStringLiteral("settings"), QStringLiteral("settings licences"),
        QStringLiteral("pairing") };
    if (sheets.contains(screen))
        return QStringLiteral("sheets");
    return screen.startsWith(QLatin1String("settings ")) ? QStringLiteral("settings") : QStringLiteral("main");
}

// One screen's app, kept from trial to trial while it can be brought back
// to where the screen started; made afresh when it cannot.
class WalkSession
{
public:
    explicit WalkSession(const WalkScreen &screen)
        : m_screen(screen)
    {
    }

    bool build(QString *why)
    {
        m_app.reset();
        m_app = std::make_unique<WalkApp>(m_screen.options);
        ++m_builds;
        if (!m_app->isReady()) {
            *why = QStringLiteral("the app did not start");
            return false;
        }
        if (!reach(why))
            return false;
        m_baseline = state();
        m_baselineWindows.clear();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                m_baselineWindows << top;
        }
        m_focus = QApplication::focusWidget();
        m_focusText = focusText();
        return true;
    }

    // Back where the screen started; a fresh app when that fails.
    bool restore(QString *why)
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // Closing one window may take others with it: each is looked at only while it lives.
        QList<QPointer<QWidget>> shown;
        for (QWidget *top : QApplication::topLevelWidgets())
            shown << top;
        for (const QPointer<QWidget> &top : std::as_const(shown)) {
            if (!top || !top->isVisible() || m_baselineWindows.contains(top))
                continue;
            if (auto *dialog = qobject_cast<QDialog *>(top.data()))
                dialog->reject();
            else
                top->close();
        }
        for (MainWindow *window : m_app->windows->windows())
            window->shell().setFocusRingsFromKeyboard(false);
        if (reach(why)) {
            if (m_focus)
                m_focus->setFocus(Qt::OtherFocusReason);
            rest();
            (void)settle(*m_app);
            const QStringList now = state();
            if (focusText() == m_focusText && now == m_baseline)
                return true;
            if (qEnvironmentVariableIsSet("HALVERY_WALK_VERBOSE")) {
                QStringList lost;
                for (const QString &line : m_baseline) {
                    if (!now.contains(line))
                        lost << QStringLiteral("- ") + line;
                }
                for (const QString &line : now) {
                    if (!m_baseline.contains(line))
                        lost << QStringLiteral("+ ") + line;
                }
                qInfo().noquote() << "not restored:" << focusText() << "for" << m_focusText << lost.mid(0, 8);
            }
        }
        ++m_restarts;
        return build(why);
    }

    [[nodiscard]] QAccessibleInterface *root() const
    {
        return m_root ? QAccessible::queryAccessibleInterface(m_root) : nullptr;
    }
    [[nodiscard]] WalkApp &app() const { return *m_app; }
    [[nodiscard]] int builds() const { return m_builds; }
    [[nodiscard]] int restarts() const { return m_restarts; }

    // The pointer away from every window, so nothing shows for its hover.
    static void rest()
    {
        static QPointer<QWidget> spot;
        if (!spot) {
            spot = new QWidget;
            spot->setObjectName(QStringLiteral("walk.rest"));
            spot->setWindowFlag(Qt::ToolTip);
            spot->setGeometry(-200, -200, 20, 20);
            spot->show();
        }
        QTest::mouseMove(spot->windowHandle(), QPoint(10, 10));
    }

private:
    bool reach(QString *why)
    {
        m_root = m_screen.reach(*m_app);
        if (!m_root) {
            *why = QStringLiteral("the screen was not reached");
            return false;
        }
        QApplication::setActiveWindow(m_root->window());
        rest();
        if (!settle(*m_app)) {
            *why = QStringLiteral("the app did not settle on the screen");
            return false;
        }
        return true;
    }
    static QString focusText()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? QString::fromLatin1(focus->metaObject()->className()) + u':' + focus->objectName() : QString();
    }
    static QStringList state() { return shownWindows() + treeDigest(); }

    const WalkScreen &m_screen;
    std::unique_ptr<WalkApp> m_app;
    QPointer<QWidget> m_root;
    QStringList m_baseline;
    QList<QPointer<QWidget>> m_baselineWindows;
    QPointer<QWidget> m_focus;
    QString m_focusText;
    int m_builds = 0;
    int m_restarts = 0;
};

// One way of acting on one element, from the screen's start: its effect, or
// why there was none to take.
// A key acts on the element with the keyboard on it: `focused` puts it there
// first (for the keys, and for the click they are told apart from).
std::optional<Effect> walkTrial(
    WalkSession &session, const Element &element, Way way, QString *why, bool focused = false)
{
    QAccessibleInterface *root = session.root();
    if (!root) {
        *why = QStringLiteral("no screen");
        return std::nullopt;
    }
    if ((focused || way == Way::space || way == Way::enter) && !walk::focus(root, element.key, why))
        return std::nullopt;
    walk::reveal(root, element.key);
    // The widget behind the element: its own, or the one that paints it.
    QAccessibleInterface *node = find(root, element.key);
    QPointer<QObject> object;
    for (QAccessibleInterface *up = node; up && !object; up = up->parent())
        object = qobject_cast<QWidget *>(up->object());
    // A click gives the keyboard to what it lands on, or to the nearest widget
    // around it that takes a click's focus: the keyboard staying there is no move.
    QPointer<QObject> focusOwner = object;
    bool clickFocuses = false;
    if (way == Way::click) {
        for (auto *up = qobject_cast<QWidget *>(object.data()); up;
             up = up->isWindow() ? nullptr : up->parentWidget()) {
            if (up->isEnabled() && (up->focusPolicy() & Qt::ClickFocus)) {
                focusOwner = up;
                clickFocuses = true;
                break;
            }
        }
    }
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    Recorder recorder(session.app());
    // A menu or a dialog that runs a loop of its own (exec) holds the way
    // there: its effect is taken while it shows, then it is closed.
    const QWidget *popupBefore = QApplication::activePopupWidget();
    const QWidget *modalBefore = QApplication::activeModalWidget();
    std::optional<Effect> taken;
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, &guard, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        QWidget *modal = QApplication::activeModalWidget();
        const bool held = (popup && popup != popupBefore) || (modal && modal != modalBefore);
        if (taken || !held)
            return;
        guard.stop();
        taken = recorder.finish([&session] { return session.root(); }, element.key, focusOwner, focusBefore);
        while (QWidget *open = QApplication::activePopupWidget())
            open->close();
        if (QWidget *open = QApplication::activeModalWidget(); open && open != modalBefore) {
            if (auto *dialog = qobject_cast<QDialog *>(open))
                dialog->reject();
            else
                open->close();
        }
    });
    recorder.start(focusOwner, clickFocuses);
    guard.start();
    if (!act(root, element.key, way, why))
        return std::nullopt;
    // A screen reader's press clicks a button a moment later, as it draws it down.
    if (QPointer<QAbstractButton> button = qobject_cast<QAbstractButton *>(object.data()))
        (void)QTest::qWaitFor([&] { return taken || !button || !button->isDown(); }, kEventuallyMs);
    if (qEnvironmentVariableIsSet("HALVERY_WALK_VERBOSE"))
        qInfo().noquote() << "trial" << wayName(way) << element.key.section(u'/', -1)
                          << "taken while held:" << bool(taken)
                          << (node && node->actionInterface() ? node->actionInterface()->actionNames() : QStringList());
    if (taken)
        return taken;
    if (way == Way::click)
        WalkSession::rest();
    // The effect, or what showed when a loop of its own began meanwhile.
    const Effect effect = recorder.finish([&session] { return session.root(); }, element.key, focusOwner, focusBefore);
    guard.stop();
    return taken ? taken : effect;
}

struct WalkFinding
{
    QString screen;
    QString element;
    QString way;
    QString text;
};

} // namespace

class AccessibleWalkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("HALVERY_WALK_APART"))
            return;
        installProbes();
        // The server answers what it was not told to with 404s, which the
        // app logs: the walk reads the requests themselves.
        QLoggingCategory::setFilterRules(QStringLiteral("io.corbelt.quorvane.*=false"));
    }
    void cleanupTestCase()
    {
        if (qEnvironmentVariableIsSet("HALVERY_WALK_APART"))
            return;
        QLoggingCategory::setFilterRules(QString());
        removeProbes();
    }

    void everyElementDoesWhatItsClickDoes_data()
    {
        QTest::addColumn<int>("screen");
        // Run with the rest of the app's tests, the walk leaves its screens to
        // the tests of its own (app_walk_*).
        if (qEnvironmentVariableIsSet("HALVERY_WALK_APART")) {
            QTest::newRow("apart") << -1;
            return;
        }
        // ctest runs the screens in groups, each a test of its own.
        const QString group = qEnvironmentVariable("HALVERY_WALK_GROUP");
        for (qsizetype i = 0; i < walkScreens().size(); ++i) {
            if (group.isEmpty() || walkGroup(walkScreens()[i].name) == group)
                QTest::newRow(qPrintable(walkScreens()[i].name)) << int(i);
        }
    }
    void everyElementDoesWhatItsClickDoes()
    {
        QFETCH(int, screen);
        if (screen < 0)
            QSKIP("the walk runs as tests of its own (app_walk_*)");
        const WalkScreen &walked = walkScreens()[screen];
        WalkSession session(walked);
        QString why;
        QVERIFY2(session.build(&why), qPrintable(why));

        QList<WalkFinding> findings;
        if (walked.check) {
            for (const QString &fault : walked.check(session.app(), qobject_cast<QWidget *>(session.root()->object())))
                findings.append({ walked.name, QStringLiteral("screen"), QStringLiteral("check"), fault });
            QVERIFY2(session.build(&why), qPrintable(why));
        }
        const auto found = [&](const Element &element, const QString &way, const QString &text) {
            QString name = element.name;
            name.replace(u'\n', QStringLiteral(" | "));
            findings.append({ walked.name, element.key + QStringLiteral(" \"") + name + u'"', way, text });
        };
        const std::function<bool(QAccessibleInterface *)> skip
            = [&](QAccessibleInterface *node) { return walked.skip && walked.skip(session.app(), node); };
        const QList<Element> elements = walk::elements(session.root(), skip);
        QVERIFY2(!elements.isEmpty(), "the screen has nothing to act on");
        int trials = 0;
        int outOfView = 0;
        for (const Element &element : elements) {
            if (const std::optional<QString> fault = nameFault(element.name, true, walked.asSent))
                found(element, QStringLiteral("name"), *fault);
            if (!element.ways.contains(Way::click)) {
                found(element, QStringLiteral("click"), QStringLiteral("it has no place on the screen to click"));
                continue;
            }
            QVERIFY2(session.restore(&why), qPrintable(why));
            std::optional<Effect> click = walkTrial(session, element, Way::click, &why);
            ++trials;
            if (!click) {
                // A part a list paints out of its view (or a row the list
                // no longer shows there) is met when the list scrolls to it.
                if (why == QLatin1String("out of view")
                    || (why == QLatin1String("not found") && element.key.contains(QLatin1String("/ListItem:"))))
                    ++outOfView;
                else
                    found(element, QStringLiteral("click"), why);
                continue;
            }
            qInfo().noquote() << walked.name << element.key << u'"' + element.name + u'"'
                              << "click:" << click->summary();
            // The keys act on the element focused: the click they are told
            // apart from starts there too.
            std::optional<Effect> focusedClick;
            for (const Way way : element.ways) {
                if (way == Way::click)
                    continue;
                const bool key = way == Way::space || way == Way::enter;
                if (key && !focusedClick) {
                    QVERIFY2(session.restore(&why), qPrintable(why));
                    focusedClick = walkTrial(session, element, Way::click, &why, true);
                    ++trials;
                    // A part a list paints that Tab does not reach takes no keys.
                    if (!focusedClick && why.startsWith(QLatin1String("Tab ")))
                        break;
                    if (!focusedClick) {
                        found(element, wayName(way), QStringLiteral("no click with the focus on it: ") + why);
                        break;
                    }
                }
                const Effect &reference = key ? *focusedClick : *click;
                QVERIFY2(session.restore(&why), qPrintable(why));
                std::optional<Effect> other = walkTrial(session, element, way, &why);
                ++trials;
                if (other && other->matches(reference))
                    continue;
                // Told apart from the click: seen again, each from a fresh app.
                QStringList differences;
                if (other) {
                    QVERIFY2(session.build(&why), qPrintable(why));
                    const std::optional<Effect> clickAgain = walkTrial(session, element, Way::click, &why, key);
                    QVERIFY2(session.build(&why), qPrintable(why));
                    const std::optional<Effect> otherAgain = walkTrial(session, element, way, &why);
                    if (clickAgain && otherAgain && clickAgain->matches(*otherAgain))
                        continue;
                    differences = clickAgain && otherAgain ? clickAgain->differences(*otherAgain) : QStringList { why };
                    if (differences.isEmpty() && clickAgain && otherAgain)
                        differences << QStringLiteral("after the click: ") + clickAgain->summary()
                                + QStringLiteral(" / this way: ") + otherAgain->summary()
                                + QStringLiteral(" / focus %1 | %2 / %3 | %4")
                                      .arg(clickAgain->focus, clickAgain->focusWidget, otherAgain->focus,
                                          otherAgain->focusWidget);
                } else {
                    differences << why;
                }
                found(element, wayName(way), differences.mid(0, 12).join(QStringLiteral("\n    ")));
            }
        }
        // The names, and the window's title, of the screen as it starts.
        QVERIFY2(session.restore(&why), qPrintable(why));
        if (QAccessibleInterface *root = session.root()) {
            QWidget *window = qobject_cast<QWidget *>(root->object())->window();
            const QString title = window->windowTitle().trimmed();
            if (!(window->windowFlags() & Qt::Popup) && (title.isEmpty() || title == MainWindow::kProductName))
                findings.append({ walked.name, QStringLiteral("window"), QStringLiteral("name"),
                    QStringLiteral("its window is titled \"%1\"").arg(title) });
        }
        for (const QString &fault : nameFaults(session.root(), skip, walked.asSent))
            findings.append({ walked.name, fault.section(QStringLiteral(": "), 0, 0), QStringLiteral("name"),
                fault.section(QStringLiteral(": "), 1) });
        qInfo().noquote() << walked.name << ":" << elements.size() << "elements," << outOfView << "out of view,"
                          << trials << "trials," << session.builds() << "apps made," << session.restarts()
                          << "made again to restore";

        QStringList faults;
        for (const WalkFinding &finding : std::as_const(findings))
            faults << finding.element + QStringLiteral(" by ") + finding.way + QStringLiteral(":\n    ") + finding.text;
        for (const QString &line : std::as_const(faults))
            qWarning().noquote() << "WALK" << walked.name << line;
        QVERIFY2(faults.isEmpty(),
            qPrintable(QStringLiteral("%1 findings on %2 (listed above)").arg(faults.size()).arg(walked.name)));
    }
};

HALVERY_TEST(AccessibleWalkTest);
#include "tst_accessiblewalk.moc"
