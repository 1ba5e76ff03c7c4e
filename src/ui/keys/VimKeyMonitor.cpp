/*
 * Decides whether a key belongs to this window and, when asked to act, carries it out. consumes()
 * is the entry: after checking the window it tries board keys, navigation keys, the two uses of
 * Escape and last the Vim keys, and the first step that decides the key ends the walk. The act
 * flag runs through all the steps, so the question asked before a shortcut and the later press
 * follow the same path. The shell state supplies the selected session, the focus flags and the Vim
 * prefix that the steps share.
 */
#include "ui/keys/VimKeyMonitor.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/keys/EscapeSequence.h"
#include "store/keys/NavigationKeys.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/VimKeysState.h"
#include "ui/keys/KeyFocus.h"
#include "ui/keys/VimKeyEventRouter.h"
#include "ui/kit/Clipboard.h"
#include "ui/markdown/FormattedCopy.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace halvery {

namespace {

struct Mods
{
    bool command; // Ctrl
    bool option; // Alt
    bool control; // Meta
    bool shift;
};

Mods modsOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    return { m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier), m.testFlag(Qt::MetaModifier),
        m.testFlag(Qt::ShiftModifier) };
}

// Maps a board key to its action, or to nothing when the modifiers don't fit, which leaves the key
// to the later steps. Alt and Meta needn't be tested, as boardKey() has refused them by then.
std::optional<BoardKeyAction> boardAction(BoardKey::Kind key, const Mods &m, bool escapeAllowed)
{
    using K = BoardKeyAction::Kind;
    const bool bare = !m.command && !m.shift;
    switch (key) {
    case BoardKey::up:
        return bare ? std::optional(BoardKeyAction::moveFocus(-1)) : std::nullopt;
    case BoardKey::down:
        return bare ? std::optional(BoardKeyAction::moveFocus(1)) : std::nullopt;
    case BoardKey::left:
        return bare ? std::optional(BoardKeyAction::of(K::collapse)) : std::nullopt;
    case BoardKey::right:
        return bare ? std::optional(BoardKeyAction::of(K::expand)) : std::nullopt;
    case BoardKey::home:
        return bare ? std::optional(BoardKeyAction::of(K::focusFirst)) : std::nullopt;
    case BoardKey::end:
        return bare ? std::optional(BoardKeyAction::of(K::focusLast)) : std::nullopt;
    case BoardKey::space:
        return bare ? std::optional(BoardKeyAction::of(K::activate)) : std::nullopt;
    case BoardKey::enter:
        if (m.shift)
            return std::nullopt;
        // Ctrl+Enter sends now and plain Enter activates; Shift+Enter was turned away above.
        return BoardKeyAction::of(m.command ? K::sendNow : K::activate);
    case BoardKey::copy:
        return m.command && !m.shift ? std::optional(BoardKeyAction::of(K::copyFocused)) : std::nullopt;
    case BoardKey::delete_:
        return bare ? std::optional(BoardKeyAction::of(K::deleteFocused)) : std::nullopt;
    case BoardKey::escape:
        return bare && escapeAllowed ? std::optional(BoardKeyAction::of(K::leave)) : std::nullopt;
    }
    return std::nullopt;
}

// Maps a scroll key to a command. Ctrl with Up or Down jumps to an end in whichever pane is in
// use, while a plain arrow scrolls a line just for the chat pane. An empty result lets consumes()
// go on to the Escape and Vim steps.
std::optional<VimCommand> navigationCommand(ScrollKey key, const Mods &m, FindPane paneInUse)
{
    using K = VimCommand::Kind;
    switch (key) {
    case ScrollKey::up:
    case ScrollKey::down: {
        if (m.shift)
            return std::nullopt;
        const bool up = key == ScrollKey::up;
        if (m.command)
            return VimCommand::of(up ? K::scrollTop : K::scrollBottom);
        if (paneInUse != FindPane::chat)
            return std::nullopt;
        return VimCommand::scrollLine(up ? -1 : 1);
    }
    case ScrollKey::pageUp:
    case ScrollKey::pageDown:
        if (m.command || m.shift)
            return std::nullopt;
        return VimCommand::scrollPage(key == ScrollKey::pageUp ? -1 : 1);
    case ScrollKey::space:
        if (m.command)
            return std::nullopt;
        // Space is the one scroll key here that takes Shift: it turns a page down into a page up.
        return VimCommand::scrollPage(m.shift ? -1 : 1);
    case ScrollKey::home:
    case ScrollKey::end:
        if (m.command || m.shift)
            return std::nullopt;
        return VimCommand::of(key == ScrollKey::home ? K::scrollTop : K::scrollBottom);
    }
    return std::nullopt;
}

} // namespace

VimKeyMonitor::VimKeyMonitor(ShellState &shell, AppStore &store, QWidget *host)
    : QObject(host)
    , m_host(host)
    , m_shell(&shell)
    , m_store(&store)
{
    setObjectName(QStringLiteral("keys.vimMonitor"));
    // From here on the router may offer keys to this monitor; the destructor takes it off the list
    // again.
    VimKeyEventRouter::shared().add(this);
    // A copy box copied from the keyboard goes out as rich text, like a copy of the Markdown.
    shell.boardKeys().setCopier(
        this, [](const QString &markdown) { Clipboard::copyFormatted(FormattedCopy::make(markdown)); });
}

VimKeyMonitor::~VimKeyMonitor()
{
    VimKeyEventRouter::shared().remove(this);
}

QWidget *VimKeyMonitor::window() const
{
    // Looked up at each call, so the answer stays right if the host moves to another window.
    return m_host ? m_host->window() : nullptr;
}

// Returns true when the board takes the key. A false result lets consumes() go on, and
// skipNavigation tells it to leave out the navigation step.
bool VimKeyMonitor::boardKey(const QKeyEvent &event, QWidget *window, QWidget *focus, bool act, bool &skipNavigation)
{
    const std::optional<BoardKey::Kind> key = BoardKey::decode(event.key(), event.text());
    const std::optional<QString> id = m_shell->selectedID();
    if (!key || !id)
        return false;
    SessionState &state = m_store->state(*id);
    BoardKeyboardFocus &board = m_shell->boardKeys();
    if (!board.isFocused(state))
        return false;
    if (KeyFocus::isTextEditing(focus)) {
        // The keyboard focus is on the board but the user is typing, so arrows, Home and Space
        // must stay with the text.
        skipNavigation = true;
        return false;
    }
    // A list's button that holds the Tab ring takes its own Space and Return.
    if ((*key == BoardKey::space || *key == BoardKey::enter) && KeyFocus::holdsFocusedPart(focus))
        return false;
    const Mods m = modsOf(event);
    // The board gives way to an attached sheet, to a widget that holds the focus while the session
    // list is focused, to a list that owns the keys, and to Alt or Meta.
    const bool allowed = !KeyFocus::hasAttachedSheet(window)
        && !(m_shell->isSessionListFocused() && focus && focus != window)
        && !VimKeysState::listOwnsKeys(*m_shell, *m_store) && !m.option && !m.control;
    if (!allowed)
        return false;
    // With the find bar shown, Escape isn't a board key, so it falls through to the step in
    // consumes() that closes the bar.
    const bool escapeAllowed = !m_shell->find().isShown() && !(state.board() && state.board()->snapshot);
    const std::optional<BoardKeyAction> action = boardAction(*key, m, escapeAllowed);
    if (!action)
        return false;
    // The question ends here: any mapped action counts as taken. At the press, the result is what
    // perform() reports.
    if (!act)
        return true;
    // The action may delete this monitor or the shell state, so both are checked before a member
    // is used again.
    QPointer<VimKeyMonitor> self(this);
    const bool done = board.perform(*action, state, *id, *m_store);
    if (!self || !m_shell)
        return done;
    // A half-typed Vim command is dropped, so that its prefix can't join with a key pressed after
    // the board action.
    if (done)
        m_shell->vim().clearPrefix();
    return done;
}

// The return value says whether the key was decided here, and handled says whether it is consumed.
// Page Down with no selected session is decided but not consumed when act is false: consumes()
// then returns false without trying the Vim keys.
bool VimKeyMonitor::navigationKey(const QKeyEvent &event, QWidget *window, QWidget *focus, bool act, bool &handled)
{
    const std::optional<ScrollKey> key = scrollKey(event.key());
    if (!key)
        return false;
    const Mods m = modsOf(event);
    // Space on a focused control stays with that control; the other scroll keys aren't held back
    // by it.
    if (KeyFocus::hasAttachedSheet(window) || KeyFocus::isTextEditing(focus)
        || (m_shell->isSessionListFocused() && focus && focus != window)
        || (*key == ScrollKey::space && KeyFocus::isControl(focus)) || VimKeysState::listOwnsKeys(*m_shell, *m_store)
        || m.option || m.control)
        return false;
    const std::optional<VimCommand> command = navigationCommand(*key, m, m_shell->find().paneInUse());
    if (!command)
        return false;
    handled = act ? m_shell->vim().handleScrollKey(*command, *m_shell, *m_store) : m_shell->selectedID().has_value();
    return true;
}

bool VimKeyMonitor::consumes(const QKeyEvent &event, const QWidget *eventWindow, bool act)
{
    QWidget *window = this->window();
    if (!m_shell || !m_store || !window || eventWindow != window)
        return false;
    // The active window is compared just while the application is active. Otherwise the match with
    // eventWindow above is enough.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() != window)
        return false;
    QWidget *focus = KeyFocus::focusIn(window);
    const Mods m = modsOf(event);

    // Board keys, then navigation keys.
    bool skipNavigation = false;
    if (boardKey(event, window, focus, act, skipNavigation))
        return true;
    if (!m_shell || !m_store)
        return false;
    if (!skipNavigation) {
        bool handled = false;
        if (navigationKey(event, window, focus, act, handled))
            return handled;
    }
    // With a sheet attached, Escape and the Vim keys are left to others.
    if (KeyFocus::hasAttachedSheet(window))
        return false;

    // Shift isn't tested, so Shift+Escape counts as a plain Escape too.
    const bool plainEscape = event.key() == Qt::Key_Escape && !m.command && !m.option && !m.control;
    const bool editing = KeyFocus::isTextEditing(focus);
    FindBarState &find = m_shell->find();
    // Escape closes the find bar.
    if (plainEscape && find.isShown() && !editing) {
        if (act)
            find.dismiss(m_store);
        return true;
    }
    // Escape leaves the chat list for the composer.
    const std::optional<QString> id = m_shell->selectedID();
    // The find bar has to be closed first, and the board must not hold the keyboard focus. With
    // both a find bar and a focused chat list, one Escape closes the bar and the next one goes to
    // the composer.
    if (plainEscape && !find.isShown() && m_shell->isChatFocused() && id
        && !m_shell->boardKeys().isFocused(m_store->state(*id)) && !editing) {
        if (act) {
            m_shell->vim().clearPrefix();
            m_shell->setIsChatFocused(false);
            SessionActions::focusComposer(*id, *m_store);
            EscapeSequence::shared().setLastPress(qint64(event.timestamp()));
        }
        return true;
    }

    // The Vim keys.
    if (KeyFocus::isAnyText(focus) || m.command || m.option || m.control)
        return false;
    VimKeyInput input;
    if (event.key() == Qt::Key_Escape)
        input = VimKeyInput::escape();
    else if (event.text().size() == 1 && event.text().at(0).isPrint())
        input = VimKeyInput::typed(event.text());
    else
        return false;
    VimKeysState &vim = m_shell->vim();
    // Asks without feeding the key, so the check before a shortcut leaves the prefix as it was.
    if (!vim.wouldHandle(input, *m_shell))
        return false;
    if (act) {
        // feed() may return no command, as when the key just extends a prefix. The key is still
        // taken.
        if (const std::optional<VimCommand> command = vim.feed(input))
            vim.perform(*command, *m_shell, *m_store);
    }
    return true;
}

} // namespace halvery
