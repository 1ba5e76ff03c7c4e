/*
 * Steers the keyboard in confirmation dialogs through an event filter on the whole application. A
 * window activation leads to takeKeys, which lists the buttons, picks the cancelling one and
 * remembers the dialog and the focused index. Later key events act only on that remembered dialog.
 * The button list is built afresh for each handled key, so the remembered index refers to the
 * buttons shown, in their order at that moment.
 */
#include "ui/pointer/DialogKeys.h"

#include "ui/kit/TitledSheet.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace halvery {

namespace {

// A plain dialog of the system's kind: not one of the app's own sheets.
QDialog *plainDialog(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog || qobject_cast<TitledSheet *>(dialog))
        return nullptr;
    return dialog;
}

} // namespace

DialogKeys::DialogKeys(QObject *parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

DialogKeys::~DialogKeys()
{
    // The application object can be gone before this one at shutdown, hence the check.
    if (qApp)
        qApp->removeEventFilter(this);
}

QList<DialogKeys::Button> DialogKeys::buttons(QDialog &dialog)
{
    QList<Button> out;
    auto *box = qobject_cast<QMessageBox *>(&dialog);
    const QList<QDialogButtonBox *> boxes = dialog.findChildren<QDialogButtonBox *>();
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        // isVisibleTo asks whether the button shows whenever the dialog does, so the answer does
        // not depend on the dialog being on screen yet. Check boxes and tool buttons fail the cast
        // and drop out.
        if (!qobject_cast<QPushButton *>(button) || !button->isVisibleTo(&dialog))
            continue;
        bool destructive = box && box->buttonRole(button) == QMessageBox::DestructiveRole;
        // A button box answers InvalidRole for a button it does not hold, so every box can be
        // asked about every button.
        for (QDialogButtonBox *buttonBox : boxes)
            destructive = destructive || buttonBox->buttonRole(button) == QDialogButtonBox::DestructiveRole;
        out.append({ button, destructive, button->isEnabled() });
    }
    // Top to bottom, then left to right. Corners are mapped into the dialog because the buttons
    // may have different parents: (200,90), (20,90) and (50,40) sort as (50,40), (20,90),
    // (200,90).
    std::stable_sort(out.begin(), out.end(), [&dialog](const Button &a, const Button &b) {
        const QPoint pa = a.button->mapTo(&dialog, QPoint());
        const QPoint pb = b.button->mapTo(&dialog, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

std::optional<qsizetype> DialogKeys::cancelPick(QDialog &dialog, const QList<Button> &buttons)
{
    // Holds indexes into `buttons`, not into a filtered list, so the result can go straight to
    // focus().
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons[i].enabled && !buttons[i].destructive)
            candidates.append(i);
    }
    auto *box = qobject_cast<QMessageBox *>(&dialog);
    const QList<QDialogButtonBox *> boxes = dialog.findChildren<QDialogButtonBox *>();
    for (qsizetype i : candidates) {
        QAbstractButton *button = buttons[i].button;
        if (box && box->escapeButton() == button)
            return i;
        for (QDialogButtonBox *buttonBox : boxes) {
            if (buttonBox->buttonRole(button) == QDialogButtonBox::RejectRole)
                return i;
        }
    }
    // Without an Escape or reject button, Delete and Keep still give Keep, while Delete, Save and
    // Keep give none, and takeKeys then leaves the dialog as it is.
    if (candidates.size() == 1)
        return candidates.first();
    return std::nullopt;
}

std::optional<qsizetype> DialogKeys::nextFocus(qsizetype from, int step, const QList<Button> &buttons)
{
    const qsizetype count = buttons.size();
    for (qsizetype i = 1; i < count; ++i) {
        // A C++ remainder takes the sign of its left operand, so count is added before the second
        // one: from 0 with step -1 and 3 buttons, -1 becomes 2. An empty list never gets here, so
        // there is no division by zero.
        const qsizetype j = ((from + step * i) % count + count) % count;
        if (buttons[j].enabled)
            return j;
    }
    return std::nullopt;
}

// `index` must lie inside `buttons`; it is not checked here.
void DialogKeys::focus(const QList<Button> &buttons, qsizetype index)
{
    m_focus = index;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (auto *push = qobject_cast<QPushButton *>(buttons[i].button))
            push->setDefault(i == index);
    }
    // The Tab reason counts as a keyboard focus change, so styles that show focus frames only for
    // the keyboard draw one.
    buttons[index].button->setFocus(Qt::TabFocusReason);
}

void DialogKeys::takeKeys(QDialog &dialog)
{
    // Coming back to the same dialog from another window keeps the button the user had moved to,
    // instead of jumping back to cancel.
    if (m_dialog == &dialog)
        return;
    const QList<Button> list = buttons(dialog);
    if (std::none_of(list.cbegin(), list.cend(), [](const Button &b) { return b.destructive; }))
        return;
    const std::optional<qsizetype> cancel = cancelPick(dialog, list);
    if (!cancel)
        return;
    m_dialog = &dialog;
    focus(list, *cancel);
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::WindowActivate) {
        // Child widgets receive activation events too; only the one sent to the window itself
        // counts.
        if (widget->isWindow()) {
            if (QDialog *dialog = plainDialog(widget))
                takeKeys(*dialog);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    QDialog *dialog = plainDialog(widget->window());
    // Once the dialog is destroyed the QPointer is null, so this test fails for every other dialog
    // as well.
    if (!dialog || dialog != m_dialog)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool move = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!press && !move)
        return false;
    const QList<Button> list = buttons(*dialog);
    if (m_focus < 0 || m_focus >= list.size())
        return false;
    // Taken here, so no shortcut or default button acts on it first.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which passes
        // this filter again and is handled below.
        event->accept();
        return true;
    }
    if (press) {
        // Repeats and presses on a button that has become disabled do nothing but are still
        // swallowed, so the dialog's own default handling does not see them. Nothing from `list`
        // is used after the click, which may close the dialog.
        if (!key->isAutoRepeat() && list[m_focus].enabled)
            list[m_focus].button->click();
        return true;
    }
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held.
    const bool backward = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
    if (const std::optional<qsizetype> next = nextFocus(m_focus, backward ? -1 : 1, list))
        focus(list, *next);
    // Swallowed even when no other button is enabled, so the focus cannot wander to another
    // widget.
    return true;
}

} // namespace halvery
