#pragma once

// The slots through which a window's root view and session screen mount the
// views that other features build: the sidebar, the session top bar, the
// find bar, the chat and board panes, the picks tray, the composer, the run
// panel, the routine screen, the start view shown while no server is
// configured, and the contents of the window's sheets.
//
// The app registers every factory once, at start-up, in
// ShellViewFactories::shared(); a feature plugs its view in by setting its
// factory there, without touching the shell. A factory that is not set
// leaves an empty widget with the slot's object name in its place
// (ShellSlots::make). Factories are called on the GUI thread; the widget
// they answer is owned by the given parent and lives as long as the
// session screen (session slots) or the root view (window slots).
//
// A slot widget learns what changes from the models it is given: the store
// and its session state, the window's ShellState (pane mode, find bar,
// focus requests, picks tray place), the app's AppController.

#include "store/app/RoutineKey.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class AppController;
class AppStore;
class ShellState;

// What a window slot is given.
struct ShellSlotContext
{
    AppController &controller;
    // The store of the window's selected server.
    AppStore &store;
    ShellState &shell;
    QWidget *parent = nullptr;
};

// What a slot of one session's screen is given.
struct SessionSlotContext
{
    AppController &controller;
    AppStore &store;
    ShellState &shell;
    QString sessionID;
    QWidget *parent = nullptr;
};

// Where the chat pane's reading column lies, in the session screen's
// coordinates: the composer lines up with it.
struct ChatColumnSpan
{
    double minX = 0;
    double width = 0;
    bool operator==(const ChatColumnSpan &) const = default;
};
using ChatColumnSpanSink = std::function<void(std::optional<ChatColumnSpan>)>;

// What the picks tray under the board does: whether it is usable, and the
// send (the composer's send rules, then the editor takes the focus).
struct PicksTrayActions
{
    std::function<bool()> isDisabled;
    std::function<void()> onSend;
};

// The window's sheets, in the order the root view attaches them.
enum class ShellSheet { newSession, settings, shortcuts, quickOpen, compact, whatsNew };

struct ShellViewFactories
{
    using WindowSlot = std::function<QWidget *(const ShellSlotContext &)>;
    using SessionSlot = std::function<QWidget *(const SessionSlotContext &)>;

    // The sidebar column ("sidebar"): the session list of every server.
    WindowSlot sidebar;
    // Shown instead of the root view while no server is configured ("addServer").
    std::function<QWidget *(AppController &, ShellState &, QWidget *parent)> addServer;
    // The screen of a routine ("routine.screen"), with the store of the
    // routine's server.
    std::function<QWidget *(const ShellSlotContext &, const RoutineKey &, AppStore &routineStore)> routineScreen;

    // One session's screen.
    SessionSlot topBar; // "session.topBar"
    SessionSlot findBar; // "findBar"
    // The chat pane ("chat.pane"); it reports its reading column.
    std::function<QWidget *(const SessionSlotContext &, ChatColumnSpanSink)> chatPane;
    SessionSlot boardPane; // "board.pane"
    std::function<QWidget *(const SessionSlotContext &, PicksTrayActions)> picksTray; // "picks.tray"
    SessionSlot composer; // "composer"
    SessionSlot runPanel; // "run.panel"

    // The body of a sheet ("sheet.<name>"); it closes itself by hiding its
    // window or through ShellSheets::close.
    std::function<QWidget *(const ShellSlotContext &, ShellSheet)> sheet;

    // The composer's rules the picks tray sends with: whether the session can
    // take a prompt, whether the draft can be sent now, and sending it.
    std::function<bool(AppStore &, const QString &id)> canCompose;
    std::function<bool(AppStore &, const QString &id)> canSend;
    std::function<void(AppStore &, const QString &id)> send;

    // Runs an app command by its shortcut's name ("newSession", ...) for the
    // window, as its menu item does (a quick-open command row).
    std::function<void(const QString &name, AppStore *store, ShellState &window)> runCommand;
    // Opens a server's page over `window` (the sidebar's server header).
    std::function<void(QWidget *window, const QString &entryID)> serverPage;

    // The app's factories.
    static ShellViewFactories &shared();
};

namespace ShellSlots {
// The factory's widget, or an empty placeholder; either way named `objectName`.
[[nodiscard]] QWidget *make(QWidget *made, const QString &objectName, QWidget *parent);
[[nodiscard]] QString sheetName(ShellSheet sheet);
} // namespace ShellSlots

} // namespace halvery
