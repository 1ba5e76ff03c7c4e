/*
 * Counts Escapes per main window and acts on a pair. The application filter sees a key first as a
 * shortcut check, where escapePressed() decides it, and then as a press, which reuses the outcome
 * kept in m_decided. escapePressed() sorts the Escape into a kind, feeds it to the shared
 * EscapeSequence and, on a pair, interrupts the session or opens the rewind picker. Windows must
 * be registered first; an Escape elsewhere passes on.
 */
#include "ui/keys/EscapePairMonitor.h"

#include "net/socket/MessageSource.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/board/BoardSnapshotCommand.h"
#include "store/composer/ComposerModel.h"
#include "store/keys/EscapeSequence.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "ui/keys/KeyFocus.h"
#include "ui/keys/VimKeyEventRouter.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace halvery {

EscapePairMonitor &EscapePairMonitor::shared()
{
    // Never deleted, so no destructor runs at exit, when the application object may be gone
    // already.
    static auto *monitor = new EscapePairMonitor;
    return *monitor;
}

void EscapePairMonitor::install()
{
    // Without an application nothing is marked as installed, so a later call can still succeed.
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void EscapePairMonitor::registerWindow(QWidget *window, ShellState &shell, StoreResolver store)
{
    unregisterWindow(window);
    m_handlers.append({ window, &shell, std::move(store) });
}

void EscapePairMonitor::unregisterWindow(QWidget *window)
{
    // Entries whose window has been destroyed are dropped on the way, so they do not pile up.
    m_handlers.removeIf([window](const Handler &h) { return !h.window || h.window == window; });
}

EscapePairMonitor::Handler *EscapePairMonitor::handler(const QWidget *window)
{
    for (Handler &h : m_handlers) {
        if (h.window && h.window == window)
            return &h;
    }
    return nullptr;
}

bool EscapePairMonitor::hasHandler(const QWidget *window) const
{
    return std::any_of(
        m_handlers.cbegin(), m_handlers.cend(), [window](const Handler &h) { return h.window == window; });
}

bool EscapePairMonitor::escapePressed(QWidget *window, const QKeyEvent &event, qint64 atMs)
{
    Handler *h = handler(window);
    if (!h || !h->shell || !h->store)
        return false;
    // Held weakly, as the calls below can run code that destroys the store or changes m_handlers;
    // h is not used after this.
    QPointer<ShellState> shell = h->shell;
    QPointer<AppStore> store = h->store();
    if (!store)
        return false;
    const std::optional<QString> id = shell->selectedID();
    if (!id)
        return false;

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const BoardKeyboardFocus &board = shell->boardKeys();
    EscapeSequence::Press kind = EscapeSequence::Press::plain;
    // The order matters: perform() carries the command out as well as testing it, so it must run
    // only when neither the find bar nor the chat claims the key.
    if (shell->find().isShown()) {
        kind = EscapeSequence::Press::findBarShown;
    } else if (plain && shell->isChatFocused() && !board.isFocused(store->state(*id))
        && !KeyFocus::isTextEditing(KeyFocus::focusIn(window))) {
        kind = EscapeSequence::Press::chatToComposer;
    } else if (BoardSnapshotCommands::perform(BoardSnapshotCommand::current, *store, *id)) {
        kind = EscapeSequence::Press::snapshotLeft;
    }
    switch (EscapeSequence::shared().press(kind, atMs)) {
    case EscapeSequence::Outcome::ignored:
        return false;
    case EscapeSequence::Outcome::handled:
        return true;
    case EscapeSequence::Outcome::pair:
        break;
    }
    if (!store)
        return false;
    // A read-only store sends no interrupt, yet the key is still taken and the composer focused.
    if (ComposerModel(*store, *id).canInterrupt()) {
        if (!store->isReadOnly())
            store->source().send(AppToServer { AppToServer::Interrupt { *id } });
        SessionActions::focusComposer(*id, *store);
        return true;
    }
    if (store->canOpenRewindPicker(*id)) {
        store->openRewindPicker(*id);
        return true;
    }
    return false;
}

bool EscapePairMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A held Escape repeats; counting the repeats would turn one long press into a pair.
    if (key->key() != Qt::Key_Escape || key->isAutoRepeat())
        return false;
    QWidget *window = firstKeyReceiverWindow(watched);
    if (!window)
        return false;
    // The press of a key decided at its shortcut check goes where the focus
    // is now: a pair that opened the rewind picker gave it the focus, and the
    // same Escape must not close it again.
    if (type == QEvent::KeyPress && m_decided && m_decided->window != window
        && m_decided->timestamp == key->timestamp()) {
        const bool swallowed = m_decided->swallowed;
        m_decided.reset();
        return swallowed;
    }
    // Asked only after the step above, since the window that has just taken the focus may have no
    // handler.
    if (!handler(window))
        return false;
    // One key may be checked for shortcuts more than once (a key sent by the app
    // itself is checked again): it is decided once, at its first check.
    if (m_decided && m_decided->window == window && m_decided->timestamp == key->timestamp()) {
        const bool swallowed = m_decided->swallowed;
        if (type == QEvent::KeyPress)
            m_decided.reset();
        else if (swallowed)
            key->accept();
        return swallowed;
    }
    const bool swallowed = escapePressed(window, *key, qint64(key->timestamp()));
    if (type == QEvent::ShortcutOverride) {
        // Kept even when not swallowed: deciding the same key again at its press would feed
        // EscapeSequence twice and could make a pair of one Escape.
        m_decided = Decided { window, key->timestamp(), swallowed };
        if (swallowed)
            key->accept();
    }
    return swallowed;
}

} // namespace halvery
