#include "ui/composer/ComposerPane.h"

// The pane's focus operations, its answers to permission requests and the
// actions its key table calls.

#include "store/app/AppStore.h"
#include "store/composer/PermissionModeCycle.h"
#include "store/permissions/PermissionAnswerGate.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/PicksTrayModel.h"
#include "ui/composer/ComposerCaretRow.h"
#include "ui/composer/ComposerEditor.h"

#include <QtCore/QTimer>

namespace halvery {

// ---------------------------------------------------------------- focus

bool ComposerPane::boardFocusRestsHere() const
{
    if (!m_shell)
        return false;
    const BoardKeyboardFocus &board = m_shell->boardKeys();
    return board.focusedTarget().has_value() && board.focusedState() == m_state;
}

void ComposerPane::focusEditor()
{
    if (isHidden() || !m_shell)
        return;
    if (boardFocusRestsHere())
        m_shell->boardKeys().drop();
    PicksTrayModel &tray = m_shell->picksTray();
    if (tray.isTrayFocused() && tray.focusedState() == m_state)
        tray.dropFocus();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void ComposerPane::focusEditorOnOpen()
{
    if (isHidden() || !m_shell || m_shell->isSessionListFocused() || m_shell->isChatFocused() || boardFocusRestsHere())
        return;
    focusEditor();
}

void ComposerPane::focusStartedSession()
{
    if (!m_shell || !m_shell->takeComposerFocusOnOpen(m_id))
        return;
    QPointer<SessionState> state = m_state;
    QTimer::singleShot(0, this, [state] {
        if (state)
            state->incrementEditorFocusRequest();
    });
}

void ComposerPane::editorFocusChanged(bool focused)
{
    // A focus change inside the window only; losing the window keeps the
    // editor as the window's focus.
    if (!focused && !window()->isActiveWindow() && m_editor == window()->focusWidget()) {
        updateEditing();
        return;
    }
    m_editorFocused = focused;
    updateEditing();
    if (m_shell)
        m_shell->setIsComposerFocused(focused);
    if (focused && boardFocusRestsHere())
        m_shell->boardKeys().drop();
}

void ComposerPane::updateEditing()
{
    // Editing: the user has typed here since the pane opened and the editor
    // has the focus of the active window. A focused composer nobody typed in
    // yet (the one a click on a session opens) takes a server draft at once.
    if (m_state)
        m_state->setIsComposerEditing(m_typedSinceOpen && m_editorFocused && window()->isActiveWindow());
}

void ComposerPane::answerShownPermission(bool allow)
{
    if (m_shownRequestID)
        answerPermission(*m_shownRequestID, allow);
}

void ComposerPane::answerPermission(const QString &requestID, bool allow)
{
    if (!m_state || !m_gate || m_gate->answer(requestID, allow) != PermissionAnswerGate::Outcome::sent)
        return;
    QPointer<SessionState> state = m_state;
    QTimer::singleShot(0, this, [state] {
        if (state)
            state->incrementEditorFocusRequest();
    });
}

void ComposerPane::sendAction()
{
    const ComposerModel composer = model();
    composer.send();
    if (composer.canCompose())
        focusEditor();
}

ComposerKeyActions ComposerPane::keyActions()
{
    ComposerKeyActions actions;
    const ComposerModel composer = model();
    actions.matchCount = composer.canCompose() ? composer.suggestions().size() : 0;
    // The card's keys are live only while its answers are: with the editor
    // focused they come here, to the same gate as the card's buttons.
    actions.hasPermissionCard = m_state && m_store && !m_state->permissions().isEmpty() && !m_store->isReadOnly();
    actions.answerPermission = [this](bool allow) { answerShownPermission(allow); };
    actions.moveHighlight = [this](int step) { model().moveHighlight(step); };
    actions.acceptHighlighted = [this] {
        model().acceptHighlighted();
        focusEditor();
    };
    const ComposerModel::CaretRowTest caretRow = [this](bool toEnd) {
        return ComposerCaretRow::compare(m_editor, m_state ? m_state->draftText() : QString(), toEnd);
    };
    actions.recallOlderPrompt = [this, caretRow] {
        if (!model().recallOlderPrompt(caretRow))
            return false;
        setDismissedDraft(m_state->draftText());
        return true;
    };
    actions.recallNewerPrompt = [this, caretRow] {
        if (!model().recallNewerPrompt(caretRow))
            return false;
        setDismissedDraft(m_state->draftText());
        return true;
    };
    actions.escape = [this] {
        const ComposerModel composer = model();
        if (composer.cancelConfirmation() || !m_shell)
            return;
        if (composer.escape(*m_shell) != ComposerEscape::dismissedSuggestions)
            m_editor->clearFocus();
    };
    actions.toggleLastSent = [this] {
        const ComposerModel composer = model();
        if (!composer.canExpandLastSent())
            return false;
        composer.toggleLastSentExpanded();
        return true;
    };
    actions.cyclePermissionMode = [this] {
        if (m_state && m_store && m_shell)
            PermissionModeCycle::cycle(m_state->info(), *m_store, *m_shell);
    };
    actions.openModelMenu = [this] { model().openOptionsPopover(OptionsPopover::modelChoices, true); };
    actions.openEffortMenu = [this] { model().openEffortMenu(true); };
    actions.send = [this] {
        if (!model().confirmConfirmation())
            sendAction();
    };
    return actions;
}

} // namespace halvery
