/*
 * Watches the application's key events on behalf of one window and turns them into session badge
 * holds, moves between focus zones and removal of the selected session. eventFilter() drops events
 * for other windows and repeats of one event on its way up the widgets. Modifier keys then go to
 * flagsChanged(), while other keys pass keyDownHold() and keyDownConsume(). A wanted key is
 * claimed at ShortcutOverride and carried out by perform() at the key press, so both events must
 * lead to the same decision. m_seen carries the last event from one call to the next.
 */
#include "ui/sidebar/SessionBadgeHoldMonitor.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/SheetPresentation.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace halvery {

namespace {

// Other bits, such as the keypad's, are masked out, so a key from the keypad compares equal to the
// same key elsewhere.
constexpr Qt::KeyboardModifiers kWatched = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::optional<Qt::KeyboardModifier> modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return std::nullopt;
    }
}

// Zero is left out, so Ctrl+0 ends a hold where Ctrl+1 keeps it.
bool isDigit(int key)
{
    return key >= Qt::Key_1 && key <= Qt::Key_9;
}

// An editable text field or editor has the focus: Ctrl+Backspace is its own.
bool focusIsEditableText()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    // A spin box counts as editable even when read-only. Without a focus widget all the casts give
    // null and the answer is false.
    return qobject_cast<QAbstractSpinBox *>(focus) != nullptr;
}

// The key and the watched modifiers of an event, Shift+Tab as Tab.
QKeyCombination combinationOf(const QKeyEvent &event)
{
    Qt::KeyboardModifiers mods = event.modifiers() & kWatched;
    int key = event.key();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    return QKeyCombination(mods, Qt::Key(key));
}

bool matches(const QKeyEvent &event, AppShortcut shortcut)
{
    const QKeySequence sequence = ShortcutCatalog::sequence(shortcut);
    // A shortcut with no keys matches nothing, and taking the first combination below needs one to
    // exist.
    if (sequence.isEmpty())
        return false;
    // Only the first combination is compared. It gets the same Backtab treatment as the event, so
    // Shift+Tab matches whichever way it is written.
    QKeyCombination wanted = sequence[0];
    if (wanted.key() == Qt::Key_Backtab)
        wanted = QKeyCombination(wanted.keyboardModifiers() | Qt::ShiftModifier, Qt::Key_Tab);
    return combinationOf(event) == wanted;
}

std::optional<FocusZone> zoneKey(const QKeyEvent &event)
{
    static constexpr std::pair<AppShortcut, FocusZone> kZones[] = {
        { AppShortcut::goToSidebar, FocusZone::sidebar },
        { AppShortcut::goToChat, FocusZone::chat },
        { AppShortcut::goToBoard, FocusZone::board },
        { AppShortcut::goToComposer, FocusZone::composer },
    };
    for (const auto &[shortcut, zone] : kZones) {
        if (matches(event, shortcut))
            return zone;
    }
    return std::nullopt;
}

} // namespace

SessionBadgeHoldMonitor::SessionBadgeHoldMonitor(QWidget *window, ShellState &shell, StoreFn store, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_shell(&shell)
    , m_store(std::move(store))
{
    // Installed on the application because keys go to the focused widget, not to the window.
    qApp->installEventFilter(this);
}

SessionBadgeHoldMonitor::~SessionBadgeHoldMonitor()
{
    // The application object can already be gone at shutdown. The badges are reset so that none
    // stays up with nobody left to hear the release.
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_shell)
        m_shell->sessionBadges().reset();
}

bool SessionBadgeHoldMonitor::isForWindow(QObject *watched) const
{
    // Qt hands a key to the native window object before the widget; that one is no widget, so the
    // cast drops it here.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    // A window in the background of an active application hears nothing.
    return QApplication::activeWindow() == m_window || QGuiApplication::applicationState() != Qt::ApplicationActive;
}

bool SessionBadgeHoldMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // This runs for every event in the application, so the rest is turned away first.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride
        && type != QEvent::WindowDeactivate)
        return false;
    if (!m_shell)
        return false;
    // After the window loses focus the release of Ctrl may go elsewhere, and the hold would never
    // end. The event itself is passed on.
    if (type == QEvent::WindowDeactivate) {
        if (watched == m_window)
            m_shell->sessionBadges().reset();
        return false;
    }
    if (!isForWindow(watched))
        return false;
    // Only the three key event types get this far, which makes the cast valid.
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // The same event travels up to the focus widget's parents; handle it once.
    const bool seen = isSeenEvent(watched, key);
    // Stored after the comparison, and for repeats too, so the receiver follows the event upwards.
    m_seen
        = { type, key.timestamp(), key.key(), key.modifiers(), key.isAutoRepeat(), qobject_cast<QWidget *>(watched) };
    if (seen)
        return false;

    if (const std::optional<Qt::KeyboardModifier> modifier = modifierOf(key.key())) {
        // A press arrives as ShortcutOverride and then as KeyPress; counting both would start the
        // hold twice.
        if (type == QEvent::ShortcutOverride)
            return false;
        Qt::KeyboardModifiers flags = key.modifiers();
        // Platforms differ on whether modifiers() includes the key now changing, so its bit is set
        // from the event type. Releasing Ctrl with Shift down leaves only Shift.
        flags.setFlag(*modifier, type == QEvent::KeyPress);
        flagsChanged(flags, qint64(key.timestamp()));
        return false;
    }
    if (type == QEvent::KeyRelease)
        return false;

    // Done for ShortcutOverride as well: a key that fires a menu shortcut may never arrive as a
    // press, yet must end the hold.
    switch (keyDownHold(key)) {
    case HoldAction::reset:
        m_shell->sessionBadges().reset();
        break;
    case HoldAction::commandDown:
    case HoldAction::keep:
        break;
    }
    const Consume consume = keyDownConsume(key);
    if (consume == Consume::none)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed: no menu shortcut fires, the key press comes here next.
        event->accept();
        return true;
    }
    // When this is false the key press goes on to the focused widget.
    return perform(consume, key);
}

// An event counts as seen when its fields equal the last one's and it is now at a parent of the
// last receiver. At the same widget it counts as new.
bool SessionBadgeHoldMonitor::isSeenEvent(QObject *watched, const QKeyEvent &event) const
{
    if (!m_seen.receiver || m_seen.type != event.type() || m_seen.timestamp != event.timestamp()
        || m_seen.key != event.key() || m_seen.modifiers != event.modifiers()
        || m_seen.autoRepeat != event.isAutoRepeat())
        return false;
    // Passed on: it now reaches one of the widgets above the last receiver.
    for (QWidget *w = m_seen.receiver->parentWidget(); w; w = w->parentWidget()) {
        if (w == watched)
            return true;
    }
    return false;
}

// Only Ctrl alone, with the sidebar shown, holds the badges. Ctrl starts a hold, adding Shift
// resets it, and letting go of Shift starts it again with the new timestamp.
void SessionBadgeHoldMonitor::flagsChanged(Qt::KeyboardModifiers flags, qint64 timestamp)
{
    SessionBadgeHold &hold = m_shell->sessionBadges();
    if (!m_shell->isSidebarShown() || (flags & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)))
        hold.reset();
    else if (flags & Qt::ControlModifier)
        hold.commandDown(timestamp);
    else
        hold.reset();
}

// With the sidebar shown, Ctrl+3 keeps the hold, while Ctrl+S or a plain 3 resets it.
SessionBadgeHoldMonitor::HoldAction SessionBadgeHoldMonitor::keyDownHold(const QKeyEvent &event) const
{
    if (!m_shell->isSidebarShown())
        return HoldAction::keep;
    if (!(event.modifiers() & Qt::ControlModifier))
        return HoldAction::reset;
    const int key = event.key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return m_shell->isSessionListFocused() ? HoldAction::keep : HoldAction::reset;
    return isDigit(key) ? HoldAction::keep : HoldAction::reset;
}

SessionBadgeHoldMonitor::Consume SessionBadgeHoldMonitor::keyDownConsume(const QKeyEvent &event) const
{
    const bool modal = SheetPresentation::activeSheet() != nullptr;
    if (modal || !m_store)
        return Consume::none;
    const int key = event.key();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Backspace is not taken.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && m_shell->isSidebarShown()
        && m_shell->isSessionListFocused() && (event.modifiers() & kWatched) == Qt::ControlModifier
        && !focusIsEditableText())
        return Consume::deleteKey;
    AppStore *store = m_store();
    if (!store)
        return Consume::none;
    // A zone that is not available leaves the key to others.
    if (const std::optional<FocusZone> zone = zoneKey(event))
        return m_shell->availableZones(*store).contains(*zone) ? Consume::zone : Consume::none;
    // With fewer than two zones there is nowhere to step.
    if (matches(event, AppShortcut::nextArea) || matches(event, AppShortcut::previousArea))
        return m_shell->availableZones(*store).size() >= 2 ? Consume::stepZone : Consume::none;
    return Consume::none;
}

bool SessionBadgeHoldMonitor::perform(Consume consume, const QKeyEvent &event)
{
    // Fetched again, since the store may have changed between the claim and the press.
    AppStore *store = m_store ? m_store() : nullptr;
    if (!store)
        return false;
    switch (consume) {
    case Consume::none:
        return false;
    case Consume::deleteKey:
        return SessionActions::archiveOrDeleteSelectedSession(*store, *m_shell);
    case Consume::zone:
        if (const std::optional<FocusZone> zone = zoneKey(event))
            m_shell->focusZone(*zone, *store);
        return true;
    case Consume::stepZone: {
        const int step = matches(event, AppShortcut::previousArea) ? -1 : 1;
        const std::optional<FocusZone> next
            = FocusZones::step(m_shell->focusedZone(*store), step, m_shell->availableZones(*store));
        // The key is consumed even when there is no next zone.
        if (next)
            m_shell->focusZone(*next, *store);
        return true;
    }
    }
    return false;
}

} // namespace halvery
