/*
 * Builds the application's menu commands as named QActions, each paired with optional rules for
 * its enabled, checked, title and visible state. The rules and handlers look up the current window
 * and its store when they run, so the actions are built once and follow whichever window is
 * current. refresh() copies the rules' answers into the actions, and releaseStates() enables them
 * all again so that shortcuts get through. Because of that, a handler is reached only after its
 * enabled rule has been asked once more. Callbacks in the services are optional and are tested
 * before use.
 */
#include "ui/menus/AppMenus.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/session/SessionState.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "store/shell/WhatsNewFlag.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/PicksTrayModel.h"
#include "ui/keys/KeyFocus.h"
#include "ui/keys/Shortcuts.h"
#include "ui/settings/WhatsNew.h"
#include "wire/messages/AppToServer.h"

#include "ui/kit/SheetPresentation.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>

namespace halvery {

namespace A = SessionActions;

// The rules of one action. A missing enabled rule means always enabled, a missing checked rule
// makes the action not checkable, and a missing title or visible rule leaves that property as it
// was set. The action belongs to AppMenus as a QObject child, not to the item.
struct AppMenus::Item
{
    QAction *action = nullptr;
    std::function<bool()> enabled;
    std::function<bool()> checked;
    std::function<QString()> title;
    // Set: the item is shown only while this holds (checked when a menu opens).
    std::function<bool()> visible;
};

AppMenus::AppMenus(AppController &controller, Services services, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_services(std::move(services))
{
    build();
}

AppMenus::~AppMenus() = default;

// Asked anew on each use and null when no window is current, so handlers test it and never keep
// the pointer between runs.
ShellState *AppMenus::window() const
{
    return m_controller.windows().current();
}

// Null until the controller is built, and possibly null afterwards when nothing is selected, so
// callers test the result rather than isBuilt().
AppStore *AppMenus::store() const
{
    return m_controller.isBuilt() ? m_controller.selectedStore(window()) : nullptr;
}

// Lets a rule be answered without a window by asking a fresh ShellState, which gives the default
// answer. That state dies on return, so `fn` must not hand back a pointer into it, and changes
// made to it are lost. Use it for reading; handlers that act on a window test window() themselves.
template <class Fn> auto AppMenus::withWindowOrDefault(Fn &&fn) const
{
    if (ShellState *w = window())
        return fn(*w);
    ShellState fresh;
    return fn(fresh);
}

// Creates an action, wires its handler behind the enabled rule and registers it by name and in
// build order. The rules are only stored here: title, tick and visibility keep their initial
// values until refresh() runs. Names must be unique, since a second action with the same name
// would take the first one's place in the lookup.
QAction *AppMenus::add(const QString &name, const QString &title, std::function<void()> run,
    std::function<bool()> enabled, std::function<bool()> checked, std::function<QString()> title2)
{
    auto *action = new QAction(title, this);
    action->setObjectName(name);
    action->setShortcutContext(Qt::WindowShortcut);
    // Qt flips a checkable action's tick by itself when it is triggered, before the handler runs.
    // The tick is therefore only provisional until refresh() sets it from the rule again.
    action->setCheckable(bool(checked));
    auto item = std::make_shared<Item>();
    // An action runs only while its rule enables it at the moment it fires: a
    // shortcut reaches every action while no menu is open (see releaseStates).
    connect(action, &QAction::triggered, this, [this, run = std::move(run), rule = std::weak_ptr<Item>(item)] {
        // The rule is asked again here because releaseStates() leaves every action enabled,
        // whatever its rule says. An action without a rule runs unconditionally.
        const std::shared_ptr<Item> it = rule.lock();
        if (it && it->enabled && !it->enabled())
            return;
        run();
        // A target worked out for this press alone is not kept for the next one.
        if (m_openMenus == 0)
            m_approvalTarget.reset();
    });
    item->action = action;
    item->enabled = std::move(enabled);
    item->checked = std::move(checked);
    item->title = std::move(title2);
    m_items.append(item);
    m_byName.insert(name, action);
    return action;
}

// Besides setting the key, this records the action under its catalog shortcut, which is what
// shortcutAction() searches. Actions given a key directly, such as Close Window and Quit, are
// found by name only.
void AppMenus::addShortcut(QAction *action, int shortcut)
{
    action->setShortcut(ShortcutCatalog::sequence(AppShortcut(shortcut)));
    m_byShortcut.insert(shortcut, action);
}

// Goes from the catalog name to the shortcut and from there to the action. The result is null both
// for an unknown name and for a catalog shortcut that no action was registered for.
QAction *AppMenus::shortcutAction(const QString &shortcutName) const
{
    for (const ShortcutInfo &info : ShortcutCatalog::all()) {
        if (shortcutName == QLatin1String(info.name))
            return m_byShortcut.value(int(info.shortcut));
    }
    return nullptr;
}

QAction *AppMenus::action(const QString &name) const
{
    return m_byName.value(name);
}

QStringList AppMenus::actionNames() const
{
    QStringList names;
    for (const auto &item : m_items)
        names.append(item->action->objectName());
    return names;
}

// Brings every action in line with its rules. setChecked() and setEnabled() do not emit triggered,
// so no handler runs from here. The rules run on every call, so they should stay cheap and free of
// side effects.
void AppMenus::refresh()
{
    for (const auto &item : m_items) {
        if (item->title)
            item->action->setText(item->title());
        if (item->checked)
            item->action->setChecked(item->checked());
        item->action->setEnabled(!item->enabled || item->enabled());
        if (item->visible)
            item->action->setVisible(item->visible());
    }
}

// The update rules read these callbacks through `this` when they are evaluated, so they can be set
// or replaced after build(). The menu item shows the change at the next refresh().
void AppMenus::setUpdateItem(
    std::function<std::optional<QString>()> title, std::function<bool()> canUpdate, std::function<void()> runUpdate)
{
    m_services.updateTitle = std::move(title);
    m_services.canUpdate = std::move(canUpdate);
    m_services.runUpdate = std::move(runUpdate);
}

// Stores the rule without applying it, so an action that must start hidden also needs
// setVisible(false). Moving `visible` inside the loop is sound because add() makes one item per
// action, so at most one item matches. An action that add() did not create is ignored.
void AppMenus::showWhen(QAction *action, std::function<bool()> visible)
{
    for (const auto &item : m_items) {
        if (item->action == action)
            item->visible = std::move(visible);
    }
}

// Qt does not fire the shortcut of a disabled action, so a state left from the last refresh()
// could block a key whose rule now holds. Enabling everything removes that block, and the check in
// add() still stops an action whose rule fails.
void AppMenus::releaseStates()
{
    for (const auto &item : m_items)
        item->action->setEnabled(true);
    // An item chosen from the menu runs after the menu hides: keep the
    // captured target until then.
    QTimer::singleShot(0, this, [this] { m_approvalTarget.reset(); });
}

// The order of the add() calls is the order of m_items, and so of actionNames(). Rules and
// handlers capture `this` and look up window and store later, so neither has to exist yet.
void AppMenus::build()
{
    // File and application items.
    addShortcut(add(
                    QStringLiteral("file.newSession"), QStringLiteral("New Session"),
                    [this] {
                        ShellState *w = window();
                        AppStore *s = store();
                        // With the new session view already showing, a second press does nothing,
                        // so it cannot present it again with another prefilled folder.
                        if (!w || !s || w->showsNewSession())
                            return;
                        w->presentNewSession(ShellState::prefillFolder(A::selectedSession(*s, *w), s->recentFolders()));
                    },
                    [this] { return store() && !store()->isReadOnly(); }),
        int(AppShortcut::newSession));
    addShortcut(add(QStringLiteral("file.newWindow"), QStringLiteral("New Window"),
                    [this] {
                        if (m_services.newWindow)
                            m_services.newWindow();
                    }),
        int(AppShortcut::newWindow));
    QAction *close = add(QStringLiteral("file.closeWindow"), QStringLiteral("Close Window"), [this] {
        // The current main window, whichever it is.
        if (QWidget *w = m_services.currentWindowWidget ? m_services.currentWindowWidget() : nullptr)
            w->window()->close();
    });
    // The key that closes a sheet closes the window when no sheet is up.
    close->setShortcut(ShortcutCatalog::sequence(KitKey::closeSheet));
    add(QStringLiteral("file.addServer"), QStringLiteral("Add Server…"), [this] {
        // The current window's widget goes along as context and is null when there is none, so the
        // callback has to accept null.
        if (m_services.addServer)
            m_services.addServer(m_services.currentWindowWidget ? m_services.currentWindowWidget() : nullptr);
    });
    addShortcut(add(QStringLiteral("file.settings"), QStringLiteral("Settings…"),
                    [this] {
                        ShellState *w = window();
                        if (!w || !store())
                            return;
                        // The search focus flag is set before the settings are shown, so it is
                        // already in place when they appear.
                        w->setSettingsFocusesSearch(true);
                        w->setShowsSettings(true);
                    }),
        int(AppShortcut::settings));
    // The update item exists only while the updater runs.
    QAction *update = add(
        QStringLiteral("app.update"), QStringLiteral("Check for Updates…"),
        [this] {
            if (m_services.runUpdate)
                m_services.runUpdate();
        },
        [this] { return m_services.canUpdate && m_services.canUpdate(); }, {},
        [this] {
            // Without a title from the updater the default text is used. The visible rule below
            // hides the item in that same case, so the fallback only keeps the text from being
            // empty.
            const std::optional<QString> title = m_services.updateTitle ? m_services.updateTitle() : std::nullopt;
            return title.value_or(QStringLiteral("Check for Updates…"));
        });
    showWhen(update, [this] { return m_services.updateTitle && m_services.updateTitle().has_value(); });
    // The visible rule is first asked at a refresh(), so the item is hidden by hand until then.
    update->setVisible(false);
    QAction *quit = add(QStringLiteral("file.quit"), QStringLiteral("Quit"), [this] {
        if (m_services.quit)
            m_services.quit();
    });
    quit->setShortcut(QKeySequence(QKeySequence::Quit));
    // The role lets macOS move the item into the application menu, where users of that platform
    // expect it.
    quit->setMenuRole(QAction::QuitRole);

    // Edit: find.
    addShortcut(add(QStringLiteral("edit.find"), QStringLiteral("Find…"),
                    [this] {
                        // Find searches within a session, so without a selected one the key does
                        // nothing. The action has no enabled rule and relies on this test.
                        if (ShellState *w = window(); w && w->selectedID())
                            w->find().open();
                    }),
        int(AppShortcut::find));
    // Find Next and Previous step through the selected session's matches; they need a
    // window (its find state holds the query) and a store.
    const auto canStep = [this] {
        ShellState *w = window();
        return w && w->selectedID() && store() && !w->find().query().isEmpty();
    };
    // The step doubles as the selector: 1 builds Find Next and -1 builds Find Previous, and the
    // same number is passed to step() as the direction.
    for (const int delta : { 1, -1 }) {
        addShortcut(add(
                        delta > 0 ? QStringLiteral("edit.findNext") : QStringLiteral("edit.findPrevious"),
                        delta > 0 ? QStringLiteral("Find Next") : QStringLiteral("Find Previous"),
                        [this, delta] {
                            ShellState *w = window();
                            if (AppStore *s = w ? store() : nullptr)
                                w->find().step(delta, s);
                        },
                        canStep),
            int(delta > 0 ? AppShortcut::findNext : AppShortcut::findPrevious));
    }

    buildEdit();
    buildView();
    buildSession();
    buildSidebar();

    // Help.
    addShortcut(add(QStringLiteral("help.shortcuts"), QStringLiteral("Keyboard Shortcuts"),
                    [this] {
                        if (ShellState *w = window(); w && store())
                            w->setShowsShortcuts(true);
                    }),
        int(AppShortcut::showShortcuts));
    // Only while the app carries its release notes.
    QAction *whatsNew = add(QStringLiteral("help.whatsNew"), QStringLiteral("What's New"), [this] {
        if (ShellState *w = window())
            WhatsNewFlag::of(*w).setShown(true);
    });
    // Whether there are notes is worked out once, while building, and captured by value, so the
    // answer stays the same for the life of the menus.
    showWhen(whatsNew, [hasNotes = WhatsNew::hasNotes()] { return hasNotes; });
    add(QStringLiteral("help.about"), QStringLiteral("About Halvery"), [this] {
        QWidget *over = m_services.currentWindowWidget ? m_services.currentWindowWidget() : nullptr;
        showAbout(over ? over->window() : nullptr);
    });
}

void AppMenus::showAbout(QWidget *window)
{
    // Only one About box is open at a time: asking again brings the open one forward, even if it
    // was opened over another window.
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    const QString name = QGuiApplication::applicationDisplayName();
    const QString version = QCoreApplication::applicationVersion();
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About ") + name, name, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("aboutDialog"));
    // Closing deletes the box, and the test of m_about at the top relies on that pointer becoming
    // null with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(version.isEmpty() ? QString() : QStringLiteral("Version ") + version);
    box->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
    box->setDefaultButton(QMessageBox::Ok);
    m_about = box;
    SheetPresentation::open(box);
}

// The Edit menu's clipboard items act on the widget that holds the keyboard,
// as their keys do there: the menu item hands that widget the key, so a text
// field cuts, copies or pastes its own text, a chat or board selection is
// copied, and Undo undoes the field's typing, else the last undoable notice
// (the same key). The items show their keys but leave them to the focused
// widget, which answers them as before.
void AppMenus::buildEdit()
{
    // Builds one clipboard item. With `edits` true (Cut and Paste) the item is enabled only while
    // a text editor has the focus. The others stay enabled, since a selection outside a text field
    // can be copied and Undo can reach a notice.
    const auto editItem = [this](const QString &name, const QString &title, KitKey key, bool edits) {
        const QKeySequence sequence = ShortcutCatalog::sequence(key);
        QAction *action = add(
            name, title,
            [this, sequence] {
                // The target is looked up when the item fires. With no focused widget the key goes
                // to the current window's widget, so window-level handling of the key still gets a
                // chance.
                QWidget *target = QApplication::focusWidget();
                if (!target && m_services.currentWindowWidget)
                    target = m_services.currentWindowWidget();
                if (!target || sequence.isEmpty())
                    return;
                // Only the first combination of the sequence is sent. The emptiness test above is
                // needed for this access, as a key may have no sequence.
                const QKeyCombination combination = sequence[0];
                // Handling the press may delete the target, for example when it closes a view. The
                // guard then turns null and the release is not sent to a dead widget.
                QPointer<QWidget> guard(target);
                QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
                QCoreApplication::sendEvent(target, &press);
                if (!guard)
                    return;
                QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
                QCoreApplication::sendEvent(target, &release);
            },
            [edits] { return !edits || KeyFocus::isTextEditing(QApplication::focusWidget()); });
        action->setShortcut(sequence);
        // Shown in the menu; the key itself stays with the focused widget.
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    editItem(QStringLiteral("edit.undo"), QStringLiteral("Undo"), KitKey::undoNotice, false);
    editItem(QStringLiteral("edit.cut"), QStringLiteral("Cut"), KitKey::cut, true);
    editItem(QStringLiteral("edit.copy"), QStringLiteral("Copy"), KitKey::copy, false);
    editItem(QStringLiteral("edit.paste"), QStringLiteral("Paste"), KitKey::paste, true);
    editItem(QStringLiteral("edit.selectAll"), QStringLiteral("Select All"), KitKey::selectAll, false);
}

void AppMenus::buildView()
{
    // Shared by the pane items: a session must be selected in the current window and its board
    // must not be off. Chat is included, because without a board there is no pane to choose
    // between.
    auto hasSession = [this] {
        AppStore *s = store();
        const bool selected = s && window() && A::selectedSession(*s, *window());
        return selected && withWindowOrDefault([](ShellState &w) { return !w.isBoardOff(); });
    };
    auto paneItem = [this, hasSession](const QString &name, const QString &title, PaneMode mode, AppShortcut key) {
        addShortcut(add(
                        name, title,
                        [this, mode] {
                            ShellState *w = window();
                            // Choosing the pane that shows already changes nothing.
                            if (!w || w->shownPaneMode() == mode)
                                return;
                            // The new choice is derived from the one kept for the selected
                            // session, so choosing() can carry over what the mode does not decide.
                            w->setPaneChoice(w->paneModes().choice(w->selectedID()).choosing(mode));
                        },
                        hasSession,
                        [this, mode] {
                            return withWindowOrDefault([mode](ShellState &w) { return w.shownPaneMode() == mode; });
                        }),
            int(key));
    };
    paneItem(QStringLiteral("view.chat"), QStringLiteral("Chat"), PaneMode::chat, AppShortcut::showChat);
    paneItem(QStringLiteral("view.board"), QStringLiteral("Board"), PaneMode::board, AppShortcut::showBoard);
    addShortcut(add(
                    QStringLiteral("view.split"), QStringLiteral("Split View"),
                    [this] {
                        ShellState *w = window();
                        if (!w)
                            return;
                        const PaneChoice current = w->paneModes().choice(w->selectedID());
                        // `single` is the pane to return to when the split ends, so it must name
                        // one pane; a stored `both` becomes board. From (chat, not split) the
                        // first press gives (chat, split) and the second (chat, not split) again.
                        const PaneMode single = current.single == PaneMode::both ? PaneMode::board : current.single;
                        w->setPaneChoice(PaneChoice { single, !current.isSplit });
                    },
                    [this, hasSession] {
                        return hasSession() && withWindowOrDefault([](ShellState &w) { return w.fitsBothPanes(); });
                    },
                    [this] {
                        // The tick follows the stored choice and not the panes on screen, while
                        // the enabled rule also asks whether both panes fit.
                        return withWindowOrDefault(
                            [](ShellState &w) { return w.paneModes().choice(w.selectedID()).isSplit; });
                    }),
        int(AppShortcut::splitView));
    addShortcut(add(
                    QStringLiteral("view.togglePane"), QStringLiteral("Toggle Chat and Board"),
                    [this] {
                        if (ShellState *w = window(); w && store())
                            w->togglePane();
                    },
                    hasSession),
        int(AppShortcut::togglePane));

    // The zones that can take the focus now. Without a store the list is empty, which disables the
    // items that depend on it.
    auto zones = [this] {
        AppStore *s = store();
        return s ? withWindowOrDefault([s](ShellState &w) { return w.availableZones(*s); }) : QList<FocusZone>();
    };
    // The sidebar item gets no rule and so is always enabled, whatever zones() lists; its handler
    // still does nothing without a window and a store. The other zones are enabled only while they
    // are listed.
    auto zoneItem = [this, zones](const QString &name, const QString &title, FocusZone zone, AppShortcut key) {
        addShortcut(add(
                        name, title,
                        [this, zone] {
                            if (ShellState *w = window(); w && store())
                                w->focusZone(zone, *store());
                        },
                        zone == FocusZone::sidebar ? std::function<bool()>()
                                                   : [zones, zone] { return zones().contains(zone); }),
            int(key));
    };
    zoneItem(QStringLiteral("view.goToSidebar"), QStringLiteral("Go to Sidebar"), FocusZone::sidebar,
        AppShortcut::goToSidebar);
    zoneItem(QStringLiteral("view.goToChat"), QStringLiteral("Go to Chat"), FocusZone::chat, AppShortcut::goToChat);
    zoneItem(QStringLiteral("view.goToBoard"), QStringLiteral("Go to Board"), FocusZone::board, AppShortcut::goToBoard);
    zoneItem(QStringLiteral("view.goToComposer"), QStringLiteral("Go to Composer"), FocusZone::composer,
        AppShortcut::goToComposer);
    auto areaItem = [this, zones](const QString &name, const QString &title, int step, AppShortcut key) {
        addShortcut(add(
                        name, title,
                        [this, step] {
                            ShellState *w = window();
                            AppStore *s = store();
                            if (!w || !s)
                                return;
                            const QList<FocusZone> available = w->availableZones(*s);
                            // With fewer than two zones there is nowhere to move to. The enabled
                            // rule tests the same, but the handler works on its own fresh list.
                            if (available.size() < 2)
                                return;
                            if (auto target = FocusZones::step(w->focusedZone(*s), step, available))
                                w->focusZone(*target, *s);
                        },
                        [zones] { return zones().size() >= 2; }),
            int(key));
    };
    areaItem(QStringLiteral("view.nextArea"), QStringLiteral("Go to Next Area"), 1, AppShortcut::nextArea);
    areaItem(QStringLiteral("view.previousArea"), QStringLiteral("Go to Previous Area"), -1, AppShortcut::previousArea);

    // hub() is used only after isBuilt() has answered true, both in the handler and in the rule.
    // The rule's inner lambda captures by reference, which is fine because withWindowOrDefault()
    // calls it before returning.
    auto navItem = [this](const QString &name, const QString &title, NavigationDirection direction, AppShortcut key) {
        addShortcut(add(
                        name, title,
                        [this, direction] {
                            if (ShellState *w = window(); w && m_controller.isBuilt())
                                w->navigate(direction, m_controller.hub());
                        },
                        [this, direction] {
                            return m_controller.isBuilt() && withWindowOrDefault([&](ShellState &w) {
                                return w.canNavigate(direction, m_controller.hub());
                            });
                        }),
            int(key));
    };
    navItem(QStringLiteral("view.back"), QStringLiteral("Back"), NavigationDirection::back, AppShortcut::back);
    navItem(
        QStringLiteral("view.forward"), QStringLiteral("Forward"), NavigationDirection::forward, AppShortcut::forward);

    // `next` and `allowed` are plain function pointers, so only functions or lambdas without
    // captures fit. The stored size is read at each press and tested before `next` is applied, so
    // repeated presses build on one another and stop at the limit that `allowed` sets.
    auto fontItem = [this](const QString &name, const QString &title, AppShortcut key, double (*next)(double),
                        bool (*allowed)(double)) {
        addShortcut(add(
                        name, title,
                        [this, next, allowed] {
                            if (!m_services.fontSize || !m_services.setFontSize)
                                return;
                            const double stored = m_services.fontSize();
                            if (allowed(stored))
                                m_services.setFontSize(next(stored));
                        },
                        [this, allowed] { return m_services.fontSize && allowed(m_services.fontSize()); }),
            int(key));
    };
    fontItem(QStringLiteral("view.increaseFont"), QStringLiteral("Increase Font Size"), AppShortcut::increaseFontSize,
        &A::FontSize::increased, &A::FontSize::canIncrease);
    fontItem(QStringLiteral("view.decreaseFont"), QStringLiteral("Decrease Font Size"), AppShortcut::decreaseFontSize,
        &A::FontSize::decreased, &A::FontSize::canDecrease);
    // Here `next` ignores the current size and stores 0.0, so the reset does not depend on how the
    // size was reached.
    fontItem(
        QStringLiteral("view.defaultFont"), QStringLiteral("Default Font Size"), AppShortcut::defaultFontSize,
        [](double) { return 0.0; }, &A::FontSize::canReset);
}

} // namespace halvery
