/*
 * Works out what a board action can do right now and carries out a press. perform reads the
 * session's board and input state, gets the current phase from phase, turns it into a board key
 * with pressKey and hands that key to the store. help takes the same phases and picks the hover
 * text, so text and press agree as long as the caller passes on what phase returned. Nothing is
 * remembered here between calls; the state lives in the session and the store.
 */
#include "store/board/BoardActionCommand.h"

#include "store/board/BoardLog.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"

namespace halvery::BoardActionCommands {

QString actionWord(BoardActionCommand command)
{
    switch (command) {
    case BoardActionCommand::tldr:
        return QStringLiteral("tldr");
    case BoardActionCommand::btw:
        return QStringLiteral("btw");
    case BoardActionCommand::tidy:
        // tidy leaves the switch and shares the return below, so the function also returns a word
        // for a value outside the enum.
        break;
    }
    return QStringLiteral("tidy");
}


BoardActionPhase phase(BoardActionCommand command, const std::optional<BoardView> &board, bool isBtwOpen, bool isReadOnly)
{
    // These checks come before the btw input is looked at, so on a read-only session or a board
    // with problems even an open side question reads as unavailable and a press does not close it.
    if (isReadOnly || !board || !board->problems.isEmpty())
        return BoardActionPhase::unavailable;
    const std::optional<BoardExtras> &extras = board->extras;
    if (!extras)
        return BoardActionPhase::unavailable;
    switch (command) {
    case BoardActionCommand::btw:
        if (!extras->canBtw)
            return BoardActionPhase::unavailable;
        return isBtwOpen ? BoardActionPhase::open : BoardActionPhase::ready;
    case BoardActionCommand::tldr:
        // A result already on the board decides before canTldr is asked: with a finished summary
        // and canTldr false the phase is still again. canTldr matters only for the first run.
        if (extras->tldr) {
            // A summary being refreshed counts as running even once done.
            if (extras->tldr->state == ExtraRunState::running || extras->tldr->isRefreshing)
                return BoardActionPhase::running;
            return BoardActionPhase::again;
        }
        return extras->canTldr ? BoardActionPhase::ready : BoardActionPhase::unavailable;
    case BoardActionCommand::tidy:
        // Same order as for tldr, but without a refresh check. A failed tidy also counts as again,
        // so it can be retried.
        if (extras->tidy)
            return extras->tidy->state == ExtraRunState::running ? BoardActionPhase::running : BoardActionPhase::again;
        return extras->canTidy ? BoardActionPhase::ready : BoardActionPhase::unavailable;
    }
    return BoardActionPhase::unavailable;
}

QString help(BoardActionCommand command, BoardActionPhase phase, const QString &shortcutDisplay)
{
    QString text;
    // Cleared in the phases where perform would refuse the press, so the text does not advertise a
    // key that does nothing.
    bool withKey = true;
    switch (command) {
    case BoardActionCommand::tldr:
        switch (phase) {
        case BoardActionPhase::unavailable:
            text = QStringLiteral("Nothing to summarize yet");
            withKey = false;
            break;
        case BoardActionPhase::again:
            text = QStringLiteral("Ask tl;dr again");
            break;
        case BoardActionPhase::running:
            text = QStringLiteral("Reading the session…");
            withKey = false;
            break;
        case BoardActionPhase::ready:
        case BoardActionPhase::open:
            text = QStringLiteral("Summarize what the session is doing");
            break;
        }
        break;
    case BoardActionCommand::btw:
        // btw has no wording of its own for unavailable; it keeps the text of the ready phase and
        // just loses the key hint.
        text = phase == BoardActionPhase::open ? QStringLiteral("Close the side question")
                                               : QStringLiteral("Ask a fork of the session a side question");
        withKey = phase != BoardActionPhase::unavailable;
        break;
    case BoardActionCommand::tidy:
        switch (phase) {
        case BoardActionPhase::unavailable:
            text = QStringLiteral("Nothing to tidy yet");
            withKey = false;
            break;
        case BoardActionPhase::again:
            text = QStringLiteral("Tidy the board again");
            break;
        case BoardActionPhase::running:
            text = QStringLiteral("Tidying the board…");
            withKey = false;
            break;
        case BoardActionPhase::ready:
        case BoardActionPhase::open:
            text = QStringLiteral("Tidy the board through a fork of the session");
            break;
        }
        break;
    }
    // For example "Ask tl;dr again" with the display "Ctrl+Meta+T" becomes "Ask tl;dr again
    // (Ctrl+Meta+T)".
    if (withKey && !shortcutDisplay.isEmpty())
        text += QStringLiteral(" (") + shortcutDisplay + QLatin1Char(')');
    return text;
}

std::optional<QString> pressKey(BoardActionCommand command, BoardActionPhase phase)
{
    // First runs and repeats use different keys. featureForExtraPress compares the explain and
    // cleanup words exactly, so a respelled key would count as nothing there.
    switch (command) {
    case BoardActionCommand::tldr:
        if (phase == BoardActionPhase::ready)
            return QStringLiteral("explain");
        if (phase == BoardActionPhase::again)
            return QStringLiteral("explain-again");
        break;
    case BoardActionCommand::btw:
        // The open phase has no key: closing the side question is a local change that perform
        // makes on the session state.
        if (phase == BoardActionPhase::ready)
            return QStringLiteral("btw-open");
        break;
    case BoardActionCommand::tidy:
        if (phase == BoardActionPhase::ready)
            return QStringLiteral("cleanup");
        if (phase == BoardActionPhase::again)
            return QStringLiteral("cleanup-again");
        break;
    }
    return std::nullopt;
}

bool perform(BoardActionCommand command, AppStore &store, const QString &id)
{
    SessionState &state = store.state(id);
    // The phase is worked out anew at the press, so a button or menu entry drawn for an earlier
    // phase cannot start a run that is no longer offered.
    const BoardActionPhase now = phase(command, state.board(), state.isBtwInputOpen(), store.isReadOnly());
    if (now == BoardActionPhase::unavailable || now == BoardActionPhase::running) {
        QString reason;
        // Read-only is asked again because phase folds it into unavailable, together with a
        // missing board, and the log should tell the two apart.
        if (store.isReadOnly())
            reason = QStringLiteral("the session is read-only");
        else if (now == BoardActionPhase::running)
            reason = QStringLiteral("it is running");
        else
            reason = QStringLiteral("the board does not offer it");
        logIgnoredBoardClick(actionWord(command), reason, id);
        return false;
    }
    // Closing an open btw input yields no key, so the store is not called, yet the press still
    // counts as performed and returns true.
    if (const std::optional<QString> key = pressKey(command, now))
        store.pressExtra(id, *key);
    // The choice rests on the phase taken before pressExtra ran, so a state change made by that
    // call cannot turn an opening into a closing.
    if (command == BoardActionCommand::btw) {
        if (now == BoardActionPhase::ready)
            state.setIsBtwInputOpen(true);
        else if (now == BoardActionPhase::open)
            state.setIsBtwInputOpen(false);
    }
    return true;
}

} // namespace halvery::BoardActionCommands
