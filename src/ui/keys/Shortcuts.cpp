/*
 * Holds the app's shortcut table and turns its abstract modifiers into key sequences for Linux
 * desktops. Sequences and display texts come from combination(), apart from the two kit keys
 * without modifiers, so what is bound and what is shown agree. For a shortcut with Control,
 * combination() tries candidate modifiers in order and asks isDesktopReserved() about each.
 * boundKeys() then gathers the table, the kit keys, the screenshot chord and the board keys into
 * one list with contexts, and clash() compares two of its entries. The only shared state is the
 * table, built once and constant afterwards.
 */
#include "ui/keys/Shortcuts.h"

#include "ui/keys/GlobalChords.h"

namespace halvery {

namespace {

// Made on first use: one title carries a key hint, written by the display rule.
const QList<ShortcutInfo> &table()
{
    // The rows stand in the order of the AppShortcut enumerators, because info() uses the
    // enumerator's value as the index; a new shortcut needs its row at the same position as its
    // enumerator. While this list is being built, the selectSession title calls display(int, ...),
    // which works from its arguments alone. Calling sequence(AppShortcut) or info() here would
    // enter table() again during its own initialization, which is undefined. Rows with equal
    // titles, such as previousSession and previousSessionBracket, share one line in the shortcuts
    // sheet, so their titles must change together.
    static const QList<ShortcutInfo> shortcuts = {
        { AppShortcut::showShortcuts, "showShortcuts", QStringLiteral("Keyboard Shortcuts"), Qt::Key_Slash, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::quickOpen, "quickOpen", QStringLiteral("Quick Open…"), Qt::Key_P, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::newSession, "newSession", QStringLiteral("New session"), Qt::Key_N, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::newWindow, "newWindow", QStringLiteral("New window"), Qt::Key_N, ModShift | ModCommand,
            ShortcutGroup::app },
        { AppShortcut::settings, "settings", QStringLiteral("Settings"), Qt::Key_Comma, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::renameSession, "renameSession", QStringLiteral("Rename Session"), Qt::Key_R,
            ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::generateName, "generateName", QStringLiteral("Generate Name"), Qt::Key_R,
            ModOption | ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::copyCompactSummary, "copyCompactSummary", QStringLiteral("Copy compact summary"), Qt::Key_C,
            ModOption | ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::continueInNewSession, "continueInNewSession", QStringLiteral("Continue in a new session"),
            Qt::Key_N, ModOption | ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::compactConversation, "compactConversation", QStringLiteral("Compact conversation"), Qt::Key_K,
            ModCommand, ShortcutGroup::sessions },
        { AppShortcut::copySessionRef, "copySessionRef", QStringLiteral("Copy Session Ref"), Qt::Key_C,
            ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::previousSession, "previousSession", QStringLiteral("Previous session"), Qt::Key_Tab,
            ModControl | ModShift, ShortcutGroup::sessions },
        { AppShortcut::nextSession, "nextSession", QStringLiteral("Next session"), Qt::Key_Tab, ModControl,
            ShortcutGroup::sessions },
        { AppShortcut::previousSessionBracket, "previousSessionBracket", QStringLiteral("Previous session"),
            Qt::Key_BracketLeft, ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::nextSessionBracket, "nextSessionBracket", QStringLiteral("Next session"), Qt::Key_BracketRight,
            ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::moveSessionUp, "moveSessionUp", QStringLiteral("Move session up"), Qt::Key_BracketLeft,
            ModOption | ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::moveSessionDown, "moveSessionDown", QStringLiteral("Move session down"), Qt::Key_BracketRight,
            ModOption | ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::selectSession, "selectSession",
            QStringLiteral("Select the session at that place in the list (")
                + ShortcutCatalog::display(Qt::Key_9, ModCommand) + QStringLiteral(": the last)"),
            Qt::Key_1, ModCommand, ShortcutGroup::sessions },
        { AppShortcut::deleteSession, "deleteSession", QStringLiteral("Delete the selected archived session"),
            Qt::Key_Backspace, ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::interrupt, "interrupt", QStringLiteral("Interrupt the working session"), Qt::Key_Period,
            ModCommand, ShortcutGroup::sessions },
        { AppShortcut::sendToBackground, "sendToBackground", QStringLiteral("Send to Background"), Qt::Key_B,
            ModControl | ModShift, ShortcutGroup::sessions },
        { AppShortcut::sendQueuedNow, "sendQueuedNow", QStringLiteral("Send Queued Message Now"), Qt::Key_Return,
            ModControl, ShortcutGroup::sessions },
        { AppShortcut::archiveSession, "archiveSession", QStringLiteral("Archive Session"), Qt::Key_Period,
            ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::focusSubagents, "focusSubagents", QStringLiteral("Show Subagents"), Qt::Key_A,
            ModShift | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::nextApproval, "nextApproval", QStringLiteral("Next Session Needing Approval"), Qt::Key_A,
            ModOption | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::focusPicks, "focusPicks", QStringLiteral("Focus Picks"), Qt::Key_P, ModShift | ModCommand,
            ShortcutGroup::sessions },
        { AppShortcut::focusBoard, "focusBoard", QStringLiteral("Focus Board"), Qt::Key_B, ModShift | ModCommand,
            ShortcutGroup::board },
        { AppShortcut::focusComposer, "focusComposer", QStringLiteral("Put the caret in the composer"), Qt::Key_L,
            ModCommand, ShortcutGroup::sessions },
        { AppShortcut::showArchivedSessions, "showArchivedSessions",
            QStringLiteral("Show or hide archived sessions in every folder"), Qt::Key_E, ModShift | ModCommand,
            ShortcutGroup::sidebar },
        { AppShortcut::showChat, "showChat", QStringLiteral("Show the chat alone"), Qt::Key_BracketLeft, ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::showBoard, "showBoard", QStringLiteral("Show the board alone"), Qt::Key_BracketRight, ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::splitView, "splitView", QStringLiteral("Split view: chat and board side by side"),
            Qt::Key_Backslash, ModCommand, ShortcutGroup::panes },
        { AppShortcut::togglePane, "togglePane", QStringLiteral("Toggle Chat and Board"), Qt::Key_B, ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::goToSidebar, "goToSidebar", QStringLiteral("Go to Sidebar"), Qt::Key_1, ModOption | ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::goToChat, "goToChat", QStringLiteral("Go to Chat"), Qt::Key_2, ModOption | ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::goToBoard, "goToBoard", QStringLiteral("Go to Board"), Qt::Key_3, ModOption | ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::goToComposer, "goToComposer", QStringLiteral("Go to Composer"), Qt::Key_4,
            ModOption | ModCommand, ShortcutGroup::panes },
        { AppShortcut::nextArea, "nextArea", QStringLiteral("Go to Next Area"), Qt::Key_Tab, ModControl | ModOption,
            ShortcutGroup::panes },
        { AppShortcut::previousArea, "previousArea", QStringLiteral("Go to Previous Area"), Qt::Key_Tab,
            ModControl | ModOption | ModShift, ShortcutGroup::panes },
        { AppShortcut::back, "back", QStringLiteral("Back to the previous session or pane"), Qt::Key_Left,
            ModControl | ModCommand, ShortcutGroup::sessions },
        { AppShortcut::forward, "forward", QStringLiteral("Forward"), Qt::Key_Right, ModControl | ModCommand,
            ShortcutGroup::sessions },
        { AppShortcut::toggleToolCalls, "toggleToolCalls", QStringLiteral("Expand or collapse all tool calls"),
            Qt::Key_O, ModControl, ShortcutGroup::panes },
        { AppShortcut::openLastToolCall, "openLastToolCall", QStringLiteral("Open or close the last tool call"),
            Qt::Key_O, ModControl | ModShift, ShortcutGroup::panes },
        { AppShortcut::toggleAllChatDetails, "toggleAllChatDetails",
            QStringLiteral("Expand or collapse all tool calls and results"), Qt::Key_O, ModControl | ModCommand,
            ShortcutGroup::panes },
        { AppShortcut::increaseFontSize, "increaseFontSize", QStringLiteral("Larger text"), Qt::Key_Equal, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::decreaseFontSize, "decreaseFontSize", QStringLiteral("Smaller text"), Qt::Key_Minus, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::defaultFontSize, "defaultFontSize", QStringLiteral("Default text size"), Qt::Key_0, ModCommand,
            ShortcutGroup::app },
        { AppShortcut::find, "find", QStringLiteral("Find in the chat and the board"), Qt::Key_F, ModCommand,
            ShortcutGroup::find },
        { AppShortcut::findNext, "findNext", QStringLiteral("Next match"), Qt::Key_G, ModCommand, ShortcutGroup::find },
        { AppShortcut::findPrevious, "findPrevious", QStringLiteral("Previous match"), Qt::Key_G, ModShift | ModCommand,
            ShortcutGroup::find },
        { AppShortcut::earlierBoardSnapshot, "earlierBoardSnapshot", QStringLiteral("Show the earlier board snapshot"),
            Qt::Key_Z, ModOption | ModCommand, ShortcutGroup::board },
        { AppShortcut::laterBoardSnapshot, "laterBoardSnapshot",
            QStringLiteral("Show the later board snapshot (from the newest, the current board)"), Qt::Key_Z,
            ModOption | ModShift | ModCommand, ShortcutGroup::board },
        { AppShortcut::applyBoardSnapshot, "applyBoardSnapshot", QStringLiteral("Apply the shown board snapshot"),
            Qt::Key_Return, ModOption | ModCommand, ShortcutGroup::board },
        { AppShortcut::leaveBoardSnapshot, "leaveBoardSnapshot",
            QStringLiteral("Back to the current board (while a snapshot shows)"), Qt::Key_Escape, 0,
            ShortcutGroup::board },
        { AppShortcut::askTldr, "askTldr", QStringLiteral("Ask tl;dr"), Qt::Key_T, ModControl | ModCommand,
            ShortcutGroup::board },
        { AppShortcut::toggleBtw, "toggleBtw", QStringLiteral("Ask or close btw"), Qt::Key_B, ModControl | ModCommand,
            ShortcutGroup::board },
        { AppShortcut::tidyBoard, "tidyBoard", QStringLiteral("Tidy Board"), Qt::Key_Y, ModControl | ModCommand,
            ShortcutGroup::board },
        { AppShortcut::allowPermission, "allowPermission", QStringLiteral("Allow the first pending permission"),
            Qt::Key_Return, ModCommand, ShortcutGroup::composer },
        { AppShortcut::denyPermission, "denyPermission", QStringLiteral("Deny the first pending permission"),
            Qt::Key_Return, ModShift | ModCommand, ShortcutGroup::composer },
    };
    return shortcuts;
}

} // namespace

// Hands out the static list itself, so the reference and those to its rows stay valid until the
// program's statics are destroyed.
const QList<ShortcutInfo> &ShortcutCatalog::all()
{
    return table();
}

const ShortcutInfo &ShortcutCatalog::info(AppShortcut shortcut)
{
    // A plain index without a search: quickOpen has the value 1 and so reads the second row. A row
    // out of place would give a command the title and keys of its neighbour, with no error to show
    // it.
    return table()[int(shortcut)];
}

namespace {

// Keys the Linux desktops keep for themselves with the Super (Meta) key:
// window switching, tiling and workspaces, the launcher, lock, notifications.
bool superKeyReserved(Qt::Key key)
{
    // Further modifiers don't count here: Super+Shift+N is treated as kept just like Super+N.
    // Backtab is listed next to Tab because Qt reports Tab with Shift held as Key_Backtab.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_A:
    case Qt::Key_D:
    case Qt::Key_E:
    case Qt::Key_H:
    case Qt::Key_L:
    case Qt::Key_N:
    case Qt::Key_P:
    case Qt::Key_S:
    case Qt::Key_V:
        return true;
    default:
        // Key_0 to Key_9 have consecutive values in Qt, so the range covers the ten digits.
        return key >= Qt::Key_0 && key <= Qt::Key_9;
    }
}

// Keys the desktops keep with Ctrl+Alt: switching, workspaces, terminal,
// lock, show desktop, log out, virtual terminals.
bool ctrlAltKeyReserved(Qt::Key key)
{
    // Tab, the four arrows, L and D stand in this list and in the Super list. A shortcut with
    // Control and Command on one of them therefore finds both its candidates kept and ends in the
    // fallbacks of combination().
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_T:
    case Qt::Key_L:
    case Qt::Key_D:
        return true;
    default:
        // The function keys are consecutive in Qt too; F13 and above count as free.
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Translates every modifier except ModControl, which has no fixed counterpart and is left for
// combination() to place. ModOption | ModShift | ModCommand gives Ctrl+Alt+Shift, while ModControl
// alone gives no modifiers at all.
Qt::KeyboardModifiers plainModifiers(ShortcutModifiers modifiers)
{
    Qt::KeyboardModifiers mods;
    if (modifiers & ModCommand)
        mods |= Qt::ControlModifier;
    if (modifiers & ModOption)
        mods |= Qt::AltModifier;
    if (modifiers & ModShift)
        mods |= Qt::ShiftModifier;
    return mods;
}

} // namespace

bool ShortcutCatalog::isDesktopReserved(QKeyCombination combination)
{
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const Qt::Key key = combination.key();
    // Super is tested first, so a combination with Super is judged by the Super list alone,
    // whatever else is held: Ctrl+Super+Left is kept because Left is on that list.
    if (mods & Qt::MetaModifier)
        return superKeyReserved(key);
    // This has to come before the test for Alt alone. Otherwise Ctrl+Alt+T would be checked
    // against the short Alt list and pass as free.
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier))
        return ctrlAltKeyReserved(key);
    if (mods & Qt::AltModifier)
        return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F4 || key == Qt::Key_Escape;
    // Without Super and Alt nothing counts as kept, so combinations with just Ctrl, just Shift,
    // both or neither are always free. The last candidate in combination() relies on this.
    return false;
}

// The rule that turns a catalog shortcut into a Linux key sequence:
//  1. Command is Ctrl, Option is Alt, Shift is Shift.
//  2. Control is the Meta (Super) key, unless the desktops keep that Super
//     key for themselves; then Control is Ctrl+Alt, unless the desktops keep
//     that one too; then, for a shortcut without Command, Control is Ctrl.
//  3. Where every form of step 2 is kept by the desktops, the desktop's own
//     key for the command: F6 and Shift+F6 move between areas, Alt+Left and
//     Alt+Right go back and forward.
QKeyCombination ShortcutCatalog::combination(int key, ShortcutModifiers modifiers)
{
    const Qt::Key k = Qt::Key(key);
    const Qt::KeyboardModifiers plain = plainModifiers(modifiers);
    // Without Control there is one possible form, and it is returned without asking
    // isDesktopReserved(). The choice of key in the table has to avoid kept keys itself: Key_T
    // with ModOption | ModCommand would come out as Ctrl+Alt+T, which is on the kept list.
    if (!(modifiers & ModControl))
        return QKeyCombination(plain, k);
    // With Command, plain already holds Ctrl, so adding Alt is enough for the Ctrl+Alt form. There
    // is no third candidate in that case because Ctrl for Control would merge with Ctrl for
    // Command: toggleBtw (Control, Command, B) would turn into Ctrl+B, the key of togglePane.
    const QList<Qt::KeyboardModifiers> candidates = (modifiers & ModCommand)
        ? QList<Qt::KeyboardModifiers> { plain | Qt::MetaModifier, plain | Qt::AltModifier }
        : QList<Qt::KeyboardModifiers> { plain | Qt::MetaModifier, plain | Qt::ControlModifier | Qt::AltModifier,
              plain | Qt::ControlModifier };
    // The first free candidate wins, so the order above is the order of preference.
    // sendToBackground gets Super+Shift+B at once. previousSession (Control, Shift, Tab) loses
    // Super+Shift+Tab and Ctrl+Alt+Shift+Tab and settles on Ctrl+Shift+Tab.
    for (const Qt::KeyboardModifiers mods : candidates) {
        if (!isDesktopReserved(QKeyCombination(mods, k)))
            return QKeyCombination(mods, k);
    }
    // Reached by nextArea and previousArea: their Option puts Alt in plain, so the third candidate
    // is Ctrl+Alt+Tab again and is kept as well. Only Shift is carried over, which keeps the two
    // directions apart as F6 and Shift+F6.
    if (k == Qt::Key_Tab)
        return QKeyCombination(plain & Qt::ShiftModifier, Qt::Key_F6);
    // back and forward arrive here, since Left and Right are kept with Super and with Ctrl+Alt.
    // Ctrl is dropped and Alt set, so Control, Command and Left become Alt+Left.
    if (k == Qt::Key_Left || k == Qt::Key_Right)
        return QKeyCombination(Qt::AltModifier | (plain & Qt::ShiftModifier), k);
    // No row of the table gets this far. A row with Control, Command and D would, and would
    // receive Ctrl+Super+D although the desktops keep it, so check the result when adding a
    // Control shortcut on a key that is in both lists.
    return QKeyCombination(plain | Qt::MetaModifier, k);
}

QKeySequence ShortcutCatalog::sequence(AppShortcut shortcut)
{
    // The row supplies just the key and the abstract modifiers; renameSession (R, Shift, Command)
    // becomes Ctrl+Shift+R.
    const ShortcutInfo &i = info(shortcut);
    return QKeySequence(combination(i.key, i.modifiers));
}

QKeySequence ShortcutCatalog::sequence(KitKey key)
{
    // The switch has no default, so compilers that check enum switches can point out a KitKey
    // added without a case.
    switch (key) {
    case KitKey::undoNotice:
        return QKeySequence(combination(Qt::Key_Z, ModCommand));
    case KitKey::closeSheet:
        return QKeySequence(combination(Qt::Key_W, ModCommand));
    case KitKey::cancelSheet:
        // Escape and Return carry no modifiers, so there is nothing for combination() to
        // translate.
        return QKeySequence(Qt::Key_Escape);
    case KitKey::defaultAction:
        return QKeySequence(Qt::Key_Return);
    case KitKey::copy:
        return QKeySequence(combination(Qt::Key_C, ModCommand));
    case KitKey::savePrompt:
        return QKeySequence(combination(Qt::Key_S, ModCommand));
    case KitKey::cut:
        return QKeySequence(combination(Qt::Key_X, ModCommand));
    case KitKey::paste:
        return QKeySequence(combination(Qt::Key_V, ModCommand));
    case KitKey::selectAll:
        return QKeySequence(combination(Qt::Key_A, ModCommand));
    }
    // Reached only with a value outside the enumerators; the result is an empty sequence.
    return {};
}

QString ShortcutCatalog::display(int key, ShortcutModifiers modifiers)
{
    // Goes through the same combination() as the bindings, so the text follows any change of the
    // rule. It must stay independent of table(), which calls it while being built.
    return QKeySequence(combination(key, modifiers)).toString(QKeySequence::NativeText);
}

QString ShortcutCatalog::display(KitKey key)
{
    return sequence(key).toString(QKeySequence::NativeText);
}

QList<ShortcutCatalog::BoundKey> ShortcutCatalog::boundKeys()
{
    QList<BoundKey> keys;
    // With the board context, plain Escape here and the Escape of cancelSheet don't clash. In the
    // app context they would, because an app key clashes with sheet keys on the same sequence.
    for (const ShortcutInfo &i : table()) {
        // Plain Escape leaves a board snapshot only while the board shows one.
        const KeyContext context = i.shortcut == AppShortcut::leaveBoardSnapshot ? KeyContext::board : KeyContext::app;
        keys.append({ QString::fromLatin1(i.name), sequence(i.shortcut), context });
    }
    // The Edit keys are listed as app keys, so a table row on Ctrl+Z, C, X, V or A would clash
    // with them.
    keys.append({ QStringLiteral("kit.undoNotice"), sequence(KitKey::undoNotice), KeyContext::app });
    keys.append({ QStringLiteral("kit.copy"), sequence(KitKey::copy), KeyContext::app });
    keys.append({ QStringLiteral("kit.cut"), sequence(KitKey::cut), KeyContext::app });
    keys.append({ QStringLiteral("kit.paste"), sequence(KitKey::paste), KeyContext::app });
    keys.append({ QStringLiteral("kit.selectAll"), sequence(KitKey::selectAll), KeyContext::app });
    // Sheet keys clash with each other and with app keys. Return for defaultAction can therefore
    // coexist with Return among the board focus keys, but not with an app shortcut on plain
    // Return.
    keys.append({ QStringLiteral("kit.closeSheet"), sequence(KitKey::closeSheet), KeyContext::sheet });
    keys.append({ QStringLiteral("kit.cancelSheet"), sequence(KitKey::cancelSheet), KeyContext::sheet });
    keys.append({ QStringLiteral("kit.defaultAction"), sequence(KitKey::defaultAction), KeyContext::sheet });
    keys.append({ QStringLiteral("kit.savePrompt"), sequence(KitKey::savePrompt), KeyContext::sheet });
    // The chord is stored as key and abstract modifiers, so it passes through combination() like a
    // table row. Listing it as an app key lets clash() report an app, sheet or board binding on
    // the same sequence.
    const GlobalChord screenshot = screenshotHotkey();
    keys.append({ QStringLiteral("global.screenshotHotkey"),
        QKeySequence(combination(screenshot.key, screenshot.modifiers)), KeyContext::app });
    keys.append(boardFocusKeys());
    return keys;
}

ShortcutCatalog::GlobalChord ShortcutCatalog::screenshotHotkey()
{
    // combination() makes this Ctrl+Shift+4. boundKeys() reads the chord from here, so a change
    // shows up in the clash list as well.
    return { Qt::Key_4, ModShift | ModCommand };
}

QList<ShortcutCatalog::BoundKey> ShortcutCatalog::boardFocusKeys()
{
    // The modifiers default to none, so most rows give just a key. The context is fixed to
    // boardFocus, which keeps these bindings out of clashes with the app's keys.
    const auto key = [](const char *name, int k, ShortcutModifiers modifiers = {}) {
        return BoundKey { QString::fromLatin1(name), QKeySequence(combination(k, modifiers)), KeyContext::boardFocus };
    };
    // Return and Enter get separate rows because Qt gives the keypad's Enter a key code of its
    // own; with one row alone, the other key would match no binding.
    return {
        key("board.moveFocusUp", Qt::Key_Up),
        key("board.moveFocusDown", Qt::Key_Down),
        key("board.collapse", Qt::Key_Left),
        key("board.expand", Qt::Key_Right),
        key("board.focusFirst", Qt::Key_Home),
        key("board.focusLast", Qt::Key_End),
        key("board.activate", Qt::Key_Space),
        key("board.activateReturn", Qt::Key_Return),
        key("board.activateEnter", Qt::Key_Enter),
        key("board.sendNowReturn", Qt::Key_Return, ModCommand),
        key("board.sendNowEnter", Qt::Key_Enter, ModCommand),
        key("board.copyFocused", Qt::Key_C, ModCommand),
        key("board.deleteFocused", Qt::Key_Backspace),
        key("board.leave", Qt::Key_Escape),
    };
}

bool ShortcutCatalog::clash(const BoundKey &a, const BoundKey &b)
{
    // Different sequences never clash, whatever their contexts. An entry compared with itself does
    // clash, so a caller walking boundKeys() must pair each entry with the others only.
    if (a.sequence != b.sequence)
        return false;
    // If exactly one of the two is a board focus key, there is no clash even against an app key:
    // allowPermission and board.sendNowReturn are both Ctrl+Return. This must precede the last
    // test, where the app context would match.
    if ((a.context == KeyContext::boardFocus) != (b.context == KeyContext::boardFocus))
        return false;
    // By now both or neither are board focus keys. Two of them have equal contexts and clash;
    // otherwise a sheet key and a board key on the same sequence pass, while an app key clashes
    // with either.
    return a.context == b.context || a.context == KeyContext::app || b.context == KeyContext::app;
}

} // namespace halvery
