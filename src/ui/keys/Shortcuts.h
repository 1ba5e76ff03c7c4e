#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

namespace halvery {

// Modifier keys as the shortcut catalog names them. On this platform Command is Ctrl,
// Option is Alt and Control mostly the Meta (Super) key: see combination().
enum ShortcutModifier : unsigned {
    ModControl = 1u << 0,
    ModOption = 1u << 1,
    ModShift = 1u << 2,
    ModCommand = 1u << 3,
};
using ShortcutModifiers = unsigned;

enum class ShortcutGroup { app, newSession, sessions, panes, board, find, vim, composer, sidebar };

// Every app command that has a keyboard shortcut.
enum class AppShortcut {
    showShortcuts,
    quickOpen,
    newSession,
    newWindow,
    settings,
    renameSession,
    generateName,
    copyCompactSummary,
    continueInNewSession,
    compactConversation,
    copySessionRef,
    previousSession,
    nextSession,
    previousSessionBracket,
    nextSessionBracket,
    moveSessionUp,
    moveSessionDown,
    selectSession,
    deleteSession,
    interrupt,
    sendToBackground,
    sendQueuedNow,
    archiveSession,
    focusSubagents,
    nextApproval,
    focusPicks,
    focusBoard,
    focusComposer,
    showArchivedSessions,
    showChat,
    showBoard,
    splitView,
    togglePane,
    goToSidebar,
    goToChat,
    goToBoard,
    goToComposer,
    nextArea,
    previousArea,
    back,
    forward,
    toggleToolCalls,
    openLastToolCall,
    toggleAllChatDetails,
    increaseFontSize,
    decreaseFontSize,
    defaultFontSize,
    find,
    findNext,
    findPrevious,
    earlierBoardSnapshot,
    laterBoardSnapshot,
    applyBoardSnapshot,
    leaveBoardSnapshot,
    askTldr,
    toggleBtw,
    tidyBoard,
    allowPermission,
    denyPermission,
};

// Keys the UI kit itself binds (sheets, notices, copy boxes, the Edit menu's
// items, which the focused widget answers: Undo there, else a notice's undo).
enum class KitKey { undoNotice, closeSheet, cancelSheet, defaultAction, copy, savePrompt, cut, paste, selectAll };

struct ShortcutInfo
{
    AppShortcut shortcut;
    const char *name;
    QString title;
    int key; // Qt::Key
    ShortcutModifiers modifiers;
    ShortcutGroup group;
};

namespace ShortcutCatalog {

[[nodiscard]] const QList<ShortcutInfo> &all();
[[nodiscard]] const ShortcutInfo &info(AppShortcut shortcut);
// The Linux key sequence of a catalog shortcut; the rule is stated above the
// definition.
[[nodiscard]] QKeyCombination combination(int key, ShortcutModifiers modifiers);
// Whether Linux desktops commonly keep the sequence for themselves (window
// switching, workspaces, the launcher, lock): the app never binds one.
[[nodiscard]] bool isDesktopReserved(QKeyCombination combination);
[[nodiscard]] QKeySequence sequence(AppShortcut shortcut);
[[nodiscard]] QKeySequence sequence(KitKey key);
// The text shown for a shortcut, in the desktop's own form ("Ctrl+Shift+R").
[[nodiscard]] QString display(int key, ShortcutModifiers modifiers);
[[nodiscard]] QString display(KitKey key);

// One line of the table of every key sequence the app binds: app shortcuts and kit keys.
// Where a binding is live: app keys everywhere in a window, the others only in their own
// context (a sheet, the board), where they may share a key with another context.
// Board focus keys act only while the board holds keyboard focus, ahead of the app's
// keys (Ctrl+C copies the focused copy box there, not the selection).
enum class KeyContext { app, sheet, board, boardFocus };
struct BoundKey
{
    QString name;
    QKeySequence sequence;
    KeyContext context = KeyContext::app;
};
// The keys of the board while it holds keyboard focus (Ctrl for Command, Backspace for
// Delete), each named after the action it performs.
[[nodiscard]] QList<BoundKey> boardFocusKeys();
// Two bindings clash when they share a sequence and share a context or one is app-wide
// (board focus keys stand in front of the app's keys and clash only among themselves).
[[nodiscard]] bool clash(const BoundKey &a, const BoundKey &b);
[[nodiscard]] QList<BoundKey> boundKeys();

} // namespace ShortcutCatalog

} // namespace halvery
