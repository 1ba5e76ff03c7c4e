/*
 * Lets a click outside a sheet close it, and holds back input to the window beneath. An
 * application-wide event filter finds the window an event is meant for, follows the sheets stacked
 * over it and lets the topmost decide. A left press picks a route and opens a gesture; the
 * matching release ends it and, if it still counts as a click, runs the sheet's close action or
 * clicks the dialog's cancel button. Other input is swallowed while a registered sheet is visible
 * over the window. The order of the sheet list stands for stacking, latest last, so showing a
 * sheet moves it to the end.
 */
#include "ui/kit/OutsideClickCloser.h"

#include "ui/kit/TitledSheet.h"
#include "ui/pointer/DialogKeys.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include <algorithm>

namespace halvery {

namespace {

// The input a window under a sheet does not get.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// The top-level widget an event goes to: the platform delivers to the
// window first, then the window hands the event to its widgets.
QWidget *windowOf(QObject *watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window();
    // Native windows are matched by handle. One without a top-level widget yields null, and the
    // filter then lets its event pass.
    if (watched->isWindowType()) {
        const auto *handle = static_cast<QWindow *>(watched);
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (top->windowHandle() == handle)
                return top;
        }
    }
    return nullptr;
}

// A dialog of the system's kind: a message box or a dialog with a button box,
// not one of the app's own sheets and not a file dialog.
QDialog *systemDialog(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    // Sheets and file dialogs may be dialogs with a button box too, so they are ruled out before
    // that test.
    if (!dialog || qobject_cast<TitledSheet *>(dialog) || qobject_cast<QFileDialog *>(dialog))
        return nullptr;
    if (qobject_cast<QMessageBox *>(dialog) || dialog->findChild<QDialogButtonBox *>())
        return dialog;
    return nullptr;
}

bool isOnButton(QWidget *window, QPointF global)
{
    // The deepest widget under the point may be a child of a button, such as an icon label, so the
    // walk goes up through the parents until it reaches the window.
    for (QWidget *hit = window->childAt(window->mapFromGlobal(global.toPoint())); hit && hit != window;
         hit = hit->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(hit))
            return true;
    }
    return false;
}

} // namespace

// Picks the route from plain values, without touching a window. An empty list means the click
// landed on the topmost window itself; otherwise the last element is the topmost sheet. With an
// enabled app sheet below and a dialog without cancel on top, the answer is block: the lower sheet
// does not get to close.
OutsideClickRoute OutsideClickRoute::resolve(
    const std::optional<OutsideClickSheetKind> &clicked, const QList<OutsideClickSheetKind> &sheetsAbove)
{
    using Sheet = OutsideClickSheetKind::Kind;
    if (sheetsAbove.isEmpty()) {
        if (!clicked)
            return { Kind::ignore };
        const bool closes = clicked->kind == Sheet::appSheet && clicked->isEnabled && clicked->closesOnInsideClick;
        return { Kind::insideSheet, closes };
    }
    // Only the topmost sheet decides.
    const OutsideClickSheetKind &top = sheetsAbove.last();
    switch (top.kind) {
    case Sheet::appSheet:
        return { top.isEnabled ? Kind::closeSheet : Kind::block };
    case Sheet::dialog:
        return { top.hasCancel ? Kind::cancelDialog : Kind::block };
    // A foreign window on top is left to its own handling: nothing is swallowed or closed.
    case Sheet::foreign:
        break;
    }
    return { Kind::ignore };
}

OutsideClickCloser &OutsideClickCloser::shared()
{
    static OutsideClickCloser closer;
    return closer;
}

void OutsideClickCloser::install()
{
    // Without an application object the flag stays false, so a later call tries again.
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

// Registers a window's close action, or replaces the earlier one, so a window has at most one
// entry. Adding it again keeps its place in the stacking order, unlike attach(), which moves it to
// the end.
void OutsideClickCloser::add(QWidget *window, bool isEnabled, bool closesOnInsideClick, std::function<void()> perform)
{
    install();
    m_entries.removeIf([](const Entry &e) { return !e.window; });
    m_sheets.removeIf([](const QPointer<QWidget> &s) { return !s; });
    const Entry made { window, isEnabled, closesOnInsideClick, std::move(perform) };
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [window](const Entry &e) { return e.window == window; });
    if (it != m_entries.end())
        *it = made;
    else
        m_entries.append(made);
    if (!m_sheets.contains(window))
        m_sheets.append(window);
}

// Drops the close action but leaves a living window in the sheet list. While visible it still
// blocks the window beneath, and kind() then treats it as a dialog or as a disabled app sheet.
void OutsideClickCloser::remove(QWidget *window)
{
    m_entries.removeIf([window](const Entry &e) { return !e.window || e.window == window; });
    m_sheets.removeIf([](const QPointer<QWidget> &s) { return !s; });
}

void OutsideClickCloser::attach(QWidget *sheet)
{
    install();
    m_sheets.removeIf([sheet](const QPointer<QWidget> &s) { return !s || s == sheet; });
    m_sheets.append(sheet);
}

// The pointer leads into the entry list, so it must not be kept across add() or remove(), which
// can shift the entries.
const OutsideClickCloser::Entry *OutsideClickCloser::entry(const QWidget *window) const
{
    for (const Entry &e : m_entries) {
        if (e.window == window)
            return &e;
    }
    return nullptr;
}

// A window without a parent lies over nothing and so is no sheet, even when registered or modal.
bool OutsideClickCloser::isSheet(QWidget *window) const
{
    return window->parentWidget() && (m_sheets.contains(window) || window->windowModality() != Qt::NonModal);
}

QWidget *OutsideClickCloser::attachedSheet(QWidget *window) const
{
    // The latest shown of the sheets over this window.
    for (auto it = m_sheets.crbegin(); it != m_sheets.crend(); ++it) {
        QWidget *sheet = *it;
        if (sheet && sheet != window && sheet->isVisible() && sheet->parentWidget()
            && sheet->parentWidget()->window() == window)
            return sheet;
    }
    // A window the platform holds modal over this one (a file dialog).
    for (QObject *child : window->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        if (widget->isWindow() && widget->isVisible() && widget->windowModality() != Qt::NonModal)
            return widget;
    }
    return nullptr;
}

// Follows sheets upwards from the window: with A over the window and B over A the result is A, B,
// and last() is the topmost. The test for repeats guarantees an end should two windows ever lead
// to each other.
QList<QWidget *> OutsideClickCloser::sheetChain(QWidget *window) const
{
    QList<QWidget *> chain;
    for (QWidget *at = attachedSheet(window); at && !chain.contains(at); at = attachedSheet(at))
        chain.append(at);
    return chain;
}

OutsideClickSheetKind OutsideClickCloser::kind(QWidget *sheet) const
{
    // A registered close action comes first, so a dialog added through add() counts as an app
    // sheet and closes by its own function.
    if (const Entry *e = entry(sheet))
        return OutsideClickSheetKind::appSheet(e->enabled, e->insideToo);
    if (!m_sheets.contains(sheet))
        return OutsideClickSheetKind::foreign();
    if (QDialog *dialog = systemDialog(sheet))
        return OutsideClickSheetKind::dialog(DialogKeys::cancelPick(*dialog, DialogKeys::buttons(*dialog)).has_value());
    // Shown as a sheet without registering a close: its window stays held, as
    // under a modal sheet.
    return OutsideClickSheetKind::appSheet(false, false);
}

// Looks at the registered sheets alone. A modal window found only among the children, such as a
// file dialog, does not make this filter swallow input.
bool OutsideClickCloser::isBlocked(QWidget *window) const
{
    for (const QPointer<QWidget> &sheet : m_sheets) {
        if (sheet && sheet != window && sheet->isVisible() && sheet->parentWidget()
            && sheet->parentWidget()->window() == window)
            return true;
    }
    return false;
}

void OutsideClickCloser::bringForward(QWidget *sheet)
{
    if (!sheet || sheet->isActiveWindow())
        return;
    sheet->raise();
    sheet->activateWindow();
}

bool OutsideClickCloser::handleDown(QWidget *window, const QMouseEvent &event)
{
    // One press reaches the filter at its window and at every widget it
    // propagates to: it is decided once.
    const QPointF global = event.globalPosition();
    // The answer given first is repeated for the same press. Deciding again could start a second
    // gesture or, once a sheet has come forward, reach another result.
    if (m_lastPress && m_lastPress->timestamp == event.timestamp() && m_lastPress->global == global
        && m_lastPress->button == int(event.button()))
        return m_lastPress->swallowed;
    m_gesture.reset();
    const QList<QWidget *> chain = sheetChain(window);
    QList<OutsideClickSheetKind> above;
    for (QWidget *sheet : chain)
        above.append(kind(sheet));
    // Stays empty for an ordinary window, which lets resolve() tell a click in a sheet from one in
    // a window with nothing above it.
    const std::optional<OutsideClickSheetKind> clicked = isSheet(window) ? std::optional(kind(window)) : std::nullopt;
    const OutsideClickRoute route = OutsideClickRoute::resolve(clicked, above);
    bool swallowed = false;
    switch (route.kind) {
    case OutsideClickRoute::Kind::ignore:
        m_click = {};
        break;
    case OutsideClickRoute::Kind::insideSheet:
        m_click = {};
        if (!route.closesOnClick)
            break;
        // A press on a button does not start a closing click, as the button has its own action.
        // The gesture is opened all the same, without consuming, so widgets in the sheet still get
        // the press and release.
        if (!isOnButton(window, global))
            m_click.press(global);
        m_gesture = Gesture { false, window, false };
        break;
    case OutsideClickRoute::Kind::closeSheet:
    case OutsideClickRoute::Kind::cancelDialog:
        m_click.press(global);
        // The action waits for the release; until then the gesture holds the target and takes the
        // drag and release away from the window beneath.
        m_gesture = Gesture { true, chain.last(), route.kind == OutsideClickRoute::Kind::cancelDialog };
        swallowed = true;
        break;
    case OutsideClickRoute::Kind::block:
        m_click = {};
        // With no target the release performs nothing, yet it is still consumed, so the window
        // does not see a release without its press.
        m_gesture = Gesture { true, nullptr, false };
        swallowed = true;
        break;
    }
    // Swallowing routes arise only from a non-empty list of sheets above, so the chain has a last
    // element here.
    if (swallowed)
        bringForward(chain.last());
    m_lastPress = PressMark { event.timestamp(), global, int(event.button()), swallowed };
    return swallowed;
}

// Needs an open gesture, which the caller checks before dereferencing it here.
bool OutsideClickCloser::handleUp(QWidget *, const QMouseEvent &event)
{
    m_lastPress.reset();
    const bool completed = m_click.release(event.globalPosition());
    // The gesture is taken out before the action runs. Closing can start an event loop or more
    // input, and that must not find the old gesture still open.
    const Gesture gesture = *std::exchange(m_gesture, std::nullopt);
    if (completed)
        perform(gesture);
    return gesture.consumes;
}

void OutsideClickCloser::perform(const Gesture &gesture)
{
    // The target is null for a blocked press or when the sheet was destroyed between press and
    // release.
    if (!gesture.target)
        return;
    if (gesture.targetIsDialog) {
        auto *dialog = qobject_cast<QDialog *>(gesture.target.data());
        if (!dialog)
            return;
        // The buttons are looked up again at release, since the dialog may have changed since the
        // press. Clicking the real button runs whatever the dialog has tied to it.
        const QList<DialogKeys::Button> buttons = DialogKeys::buttons(*dialog);
        if (const std::optional<qsizetype> cancel = DialogKeys::cancelPick(*dialog, buttons))
            buttons[*cancel].button->click();
        return;
    }
    if (const Entry *e = entry(gesture.target); e && e->enabled) {
        // A copy, because the close action may call remove() and so destroy the entry that holds
        // the function while it runs.
        const std::function<void()> close = e->perform;
        close();
    }
}

bool OutsideClickCloser::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType()) {
        // A sheet shown again is the latest over its window.
        const qsizetype at = m_sheets.indexOf(static_cast<QWidget *>(watched));
        if (at >= 0)
            m_sheets.move(at, m_sheets.size() - 1);
        return false;
    }
    if (!isInput(type))
        return false;
    // A quick way out for ordinary input while no sheet is visible. An open gesture, a press mark
    // or a held button still gets through, so a release is dealt with even if the sheet vanished
    // meanwhile.
    if (!m_gesture && !m_lastPress && !m_held
        && std::none_of(m_sheets.cbegin(), m_sheets.cend(), [](const QPointer<QWidget> &s) { return s && s->isVisible(); }))
        return false;
    QWidget *window = windowOf(watched);
    if (!window)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Left presses are decided completely in handleDown(); other buttons go on to the blocking
        // test below.
        if (mouse->button() == Qt::LeftButton)
            return handleDown(window, *mouse);
        break;
    }
    case QEvent::MouseMove:
        if (m_gesture) {
            m_click.drag(static_cast<QMouseEvent *>(event)->globalPosition());
            if (m_gesture->consumes)
                return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_gesture)
            return handleUp(window, *mouse);
        // Without a gesture the mark of the last press still has to go, so that the next press is
        // decided anew.
        if (mouse->button() == Qt::LeftButton)
            m_lastPress.reset();
        // A release goes where its press went: a press before the sheet came
        // reaches its widget, a held one is taken with it.
        if (m_held.testFlag(mouse->button())) {
            m_held.setFlag(mouse->button(), false);
            return true;
        }
        return false;
    }
    case QEvent::NativeGesture:
        if (m_gesture && static_cast<QNativeGestureEvent *>(event)->gestureType() == Qt::ZoomNativeGesture)
            m_click.magnify();
        break;
    default:
        break;
    }
    if (!isBlocked(window))
        return false;
    // An accepted override keeps Qt from firing a shortcut for the key. It arrives as a key press
    // instead, which is swallowed here as well.
    if (type == QEvent::ShortcutOverride)
        event->accept();
    // Remembers the swallowed button so that its release is taken too, even if the sheet is gone
    // by then.
    if (type == QEvent::MouseButtonPress)
        m_held.setFlag(static_cast<QMouseEvent *>(event)->button());
    // Deliberate input brings the topmost sheet forward to show what holds the window; mere moves
    // and releases do not.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel
        || type == QEvent::ContextMenu) {
        const QList<QWidget *> chain = sheetChain(window);
        if (!chain.isEmpty())
            bringForward(chain.last());
    }
    return true;
}

} // namespace halvery
