/*
 * Turns parsed key commands into actions on the window's find bar, panes and composer. Scrolling
 * is only published as a numbered request with a signal, for observers to carry out. wouldHandle
 * asks the same parser that feed advances, but works on a copy.
 */
#include "store/shell/window/VimKeysState.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/PicksTrayModel.h"
#include "store/shell/window/SubagentPanelModel.h"

namespace halvery {

bool VimKeysState::isOn(const Preferences &defaults)
{
    return defaults.boolValue(QStringLiteral("vimKeys"), false);
}

bool VimKeysState::isOn() const
{
    return isOn(m_defaults ? *m_defaults : AppPreferences::shared()->defaults());
}

void VimKeysState::requestPane(FindPane pane)
{
    m_paneRequest = VimPaneRequest { ++m_paneSequence, pane };
    Q_EMIT paneRequestChanged();
}

void VimKeysState::requestScroll(const QString &sessionID, FindPane pane, const VimCommand &command)
{
    m_scrollRequest = VimScrollRequest { ++m_scrollSequence, sessionID, pane, command };
    Q_EMIT scrollRequestChanged();
}

bool VimKeysState::wouldHandle(const VimKeyInput &input, const ShellState &shell) const
{
    if (!isOn())
        return false;
    if (input.isEscape)
        return shell.find().isShown() || m_parser.pending().has_value();
    // Feeding a copy leaves the real prefix alone. A key counts as taken when it completes a
    // command or leaves a prefix waiting, as a first "g" does.
    VimKeyParser copy = m_parser;
    return copy.feed(input).has_value() || copy.pending().has_value();
}

void VimKeysState::perform(const VimCommand &command, ShellState &shell, AppStore &store)
{
    using K = VimCommand::Kind;
    FindBarState &find = shell.find();
    // Handled before the selection check, so escape closes the find bar even with no session
    // selected.
    if (command.kind == K::escape) {
        if (find.isShown())
            find.dismiss(&store);
        return;
    }
    const std::optional<QString> id = shell.selectedID();
    if (!id)
        return;
    if (command.isScroll()) {
        requestScroll(*id, find.paneInUse(), command);
        return;
    }
    switch (command.kind) {
    // The find bar switches to the pane in any case; a pane request goes out only when that pane
    // isn't among the shown ones.
    case K::focusPane:
        find.usePane(command.pane);
        if (!find.shownPanes().contains(command.pane))
            requestPane(command.pane);
        return;
    case K::find:
        find.open();
        return;
    case K::focusComposer:
        SessionActions::focusComposer(*id, store);
        return;
    default:
        return;
    }
}

bool VimKeysState::handleScrollKey(const VimCommand &command, ShellState &shell, AppStore &store)
{
    using K = VimCommand::Kind;
    // Both refusals come before clearPrefix, so a command that isn't taken here leaves a waiting
    // prefix as it was.
    if (command.kind != K::scrollLine && command.kind != K::scrollPage && command.kind != K::scrollTop
        && command.kind != K::scrollBottom)
        return false;
    if (!shell.selectedID())
        return false;
    clearPrefix();
    perform(command, shell, store);
    return true;
}

bool VimKeysState::listOwnsKeys(const ShellState &shell, AppStore &store)
{
    // Strip and tray focus belong to the window, so they count even when no session is selected.
    if (shell.subagents().isStripFocused() || shell.picksTray().isTrayFocused())
        return true;
    const std::optional<QString> id = shell.selectedID();
    if (!id)
        return false;
    const SessionState &state = store.state(*id);
    return state.rewindPicker().has_value() || state.optionsPopover().has_value();
}

} // namespace halvery
