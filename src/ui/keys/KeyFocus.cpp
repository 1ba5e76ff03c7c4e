/*
 * Answers questions about the focused widget by its class, for key handling that must know whether
 * a key belongs to text, a control or a dialog. The functions keep no state, and each accepts
 * null, giving false or null for it.
 */
#include "ui/keys/KeyFocus.h"

#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace halvery::KeyFocus {

bool isTextEditing(const QWidget *focus)
{
    // The casts give null for a null or unrelated widget, so such a focus falls through to false.
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    return false;
}

bool isAnyText(const QWidget *focus)
{
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const MarkdownTextView *>(focus)
        || qobject_cast<const MarkdownText *>(focus);
}

bool isControl(const QWidget *focus)
{
    return qobject_cast<const QAbstractButton *>(focus) || qobject_cast<const QComboBox *>(focus)
        || qobject_cast<const QAbstractSlider *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus)
        || holdsFocusedPart(focus);
}

bool holdsFocusedPart(const QWidget *focus)
{
    // FocusedParts is no QObject, so qobject_cast cannot find it; dynamic_cast reaches it from the
    // widget's other base.
    const auto *parts = dynamic_cast<const FocusedParts *>(focus);
    return parts && parts->holdsFocusedPart();
}

bool hasAttachedSheet(const QWidget *window)
{
    if (!window)
        return false;
    // The search goes through all descendants, so a dialog opened from another dialog counts;
    // isWindow() leaves out dialogs embedded as plain widgets.
    const QList<QDialog *> dialogs = window->findChildren<QDialog *>();
    return std::any_of(
        dialogs.cbegin(), dialogs.cend(), [](const QDialog *d) { return d->isWindow() && d->isVisible(); });
}

QWidget *focusIn(const QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    // The application has one focus widget, which may lie in another window. A window that holds
    // the focus itself also counts, as its window() is itself.
    return focus && window && focus->window() == window ? focus : nullptr;
}

} // namespace halvery::KeyFocus
