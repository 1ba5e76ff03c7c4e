#pragma once

// The app's menu commands: one shared set of actions and a menu bar per main
// window. Every action resolves its target when it runs: the registry's
// current window and the store of that window's selected server (else the
// first server). Titles, check marks and enabled states are worked out when
// a menu opens; while no menu is open every action stays enabled so that its
// shortcut reaches it, and an action whose rule does not enable it when it
// fires does nothing.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace halvery {

class AppController;
class AppStore;
class ShellState;

class AppMenus : public QObject
{
    Q_OBJECT
public:
    // What the menus ask of the app around them.
    struct Services
    {
        // The stored font size (0 or less: the default size) and its writer.
        std::function<double()> fontSize;
        std::function<void(double)> setFontSize;
        std::function<void()> newWindow;
        std::function<void()> quit;
        // The add-server form and a server's page, window-modal over `window`.
        std::function<void(QWidget *window)> addServer;
        std::function<void(QWidget *window, const QString &entryID)> serverPage;
        // Puts plain text on the clipboard.
        std::function<void(const QString &)> copyText;
        // The widget of the registry's current window (dialogs open over it).
        std::function<QWidget *()> currentWindowWidget;
        // The update item's title ("Check for Updates…", "Update to X…");
        // none while the updater does not run, when the item is absent.
        std::function<std::optional<QString>()> updateTitle;
        std::function<bool()> canUpdate;
        std::function<void()> runUpdate;
    };

    AppMenus(AppController &controller, Services services, QObject *parent = nullptr);
    ~AppMenus() override;

    // A new menu bar for one window, over the shared actions.
    [[nodiscard]] QMenuBar *makeMenuBar(QWidget *window);

    // The action named `name` ("session.archive", "view.chat", …).
    [[nodiscard]] QAction *action(const QString &name) const;
    [[nodiscard]] QStringList actionNames() const;
    // The action bound to a shortcut, by the shortcut's name ("newSession").
    [[nodiscard]] QAction *shortcutAction(const QString &shortcutName) const;
    // Sets the update item's services (the updater comes after the menus).
    void setUpdateItem(std::function<std::optional<QString>()> title, std::function<bool()> canUpdate,
        std::function<void()> runUpdate);
    // Works out every title, check mark and enabled state now.
    void refresh();
    // Enables every action again (after a menu closes).
    void releaseStates();

private:
    struct Item;
    QAction *add(const QString &name, const QString &title, std::function<void()> run,
        std::function<bool()> enabled = {}, std::function<bool()> checked = {}, std::function<QString()> title2 = {});
    void addShortcut(QAction *action, int shortcut);
    void showWhen(QAction *action, std::function<bool()> visible);
    void build();
    void buildEdit();
    // The About box over `window`: the app's name and version.
    void showAbout(QWidget *window);
    void buildSession();
    void buildSidebar();
    void buildView();
    void fillServers(QMenu *menu);

    [[nodiscard]] ShellState *window() const;
    [[nodiscard]] AppStore *store() const;
    // Runs `fn` with the window or, without one, a fresh default window state.
    template <class Fn> auto withWindowOrDefault(Fn &&fn) const;

    AppController &m_controller;
    Services m_services;
    QList<std::shared_ptr<Item>> m_items;
    QHash<QString, QAction *> m_byName;
    QHash<int, QAction *> m_byShortcut;
    // The "next session needing approval" target worked out when the menu
    // opened ({server, session}; empty: none), kept until the menu has gone.
    std::optional<QStringList> m_approvalTarget;
    // How many of the menus are open now.
    int m_openMenus = 0;
    // The About box while it shows.
    QPointer<QWidget> m_about;
};

} // namespace halvery
