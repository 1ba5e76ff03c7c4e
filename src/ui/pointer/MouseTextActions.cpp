/*
 * Watches mouse presses and releases across the application and turns them into copies and pastes.
 * A left release asks selectableText for the text under the pointer and copies it if it differs
 * from the last one. A middle press tries pasteAt, and the outcome is kept so that the matching
 * release is treated the same way. Left button events are passed on, so the widgets still do their
 * own handling.
 */
#include "ui/pointer/MouseTextActions.h"

#include "store/prefs/AppPreferences.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <utility>

namespace halvery {

MouseTextActions::MouseTextActions(QObject *parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

MouseTextActions::~MouseTextActions()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// The event often lands on an inner widget, such as a text edit's viewport, so the search climbs
// through the parents up to and including the window. The first text field met decides, even if
// the answer is none; a label without a selection lets the climb go on.
std::optional<QString> MouseTextActions::selectableText(QWidget *hit)
{
    const auto nonEmpty = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return std::nullopt;
        return text;
    };
    for (QWidget *w = hit; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // Tested before the general text classes, so the view is ruled out whatever its base class
        // is.
        if (qobject_cast<MarkdownTextView *>(w))
            return std::nullopt;
        // selectedText separates paragraphs with U+2029 instead of a newline, which other programs
        // may not treat as a line break, so it is replaced.
        if (auto *edit = qobject_cast<QTextEdit *>(w))
            return edit->isReadOnly() ? nonEmpty(edit->textCursor().selectedText().replace(QChar(0x2029), u'\n'))
                                      : std::nullopt;
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            return edit->isReadOnly() ? nonEmpty(edit->textCursor().selectedText().replace(QChar(0x2029), u'\n'))
                                      : std::nullopt;
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line->isReadOnly() ? nonEmpty(line->selectedText()) : std::nullopt;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->textInteractionFlags() & Qt::TextSelectableByMouse) {
            if (std::optional<QString> text = nonEmpty(label->selectedText()))
                return text;
        }
    }
    return std::nullopt;
}

// Climbs like selectableText. The first field met ends the search: if it is read-only or disabled
// the result is false, and the press goes on to the widget.
bool MouseTextActions::pasteAt(QWidget *hit, const QPoint &globalPos)
{
    for (QWidget *w = hit; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            if (line->isReadOnly() || !line->isEnabled())
                return false;
            line->setFocus(Qt::MouseFocusReason);
            // The cursor moves before the paste, so the text goes in at the click and not at the
            // old position. The move also drops an existing selection, which the paste would
            // otherwise replace.
            line->setCursorPosition(line->cursorPositionAt(line->mapFromGlobal(globalPos)));
            line->paste();
            return true;
        }
        if (auto *edit = qobject_cast<QTextEdit *>(w)) {
            if (edit->isReadOnly() || !edit->isEnabled())
                return false;
            edit->setFocus(Qt::MouseFocusReason);
            // cursorForPosition takes viewport coordinates, which can differ from the edit's own
            // by its frame and margins.
            edit->setTextCursor(edit->cursorForPosition(edit->viewport()->mapFromGlobal(globalPos)));
            edit->paste();
            return true;
        }
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
            if (edit->isReadOnly() || !edit->isEnabled())
                return false;
            edit->setFocus(Qt::MouseFocusReason);
            edit->setTextCursor(edit->cursorForPosition(edit->viewport()->mapFromGlobal(globalPos)));
            edit->paste();
            return true;
        }
    }
    return false;
}

bool MouseTextActions::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The widget test also leaves out QWindow objects, which get the same mouse events before the
    // widgets do, so one click is not handled twice.
    if ((type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        if (!AppPreferences::shared()->copyOnSelect()) {
            m_lastCopied.reset();
            return false;
        }
        // The filter runs before the widget sees the release, so this reads the selection as the
        // presses and the drag left it.
        const std::optional<QString> text = selectableText(widget);
        if (!text) {
            // A release without a selection ends the duplicate check: selecting a word, clicking
            // it away and selecting it again copies it twice.
            m_lastCopied.reset();
            return false;
        }
        if (text != m_lastCopied) {
            m_lastCopied = text;
            QGuiApplication::clipboard()->setText(*text, QClipboard::Clipboard);
        }
        return false;
    }
    if (mouse->button() != Qt::MiddleButton)
        return false;
    // Reads and clears the flag in one step, so one press swallows at most one release.
    if (type == QEvent::MouseButtonRelease)
        return std::exchange(m_pastedOnPress, false);
    // With the preference off, pasteAt is not called at all. Each middle press writes the flag
    // anew, so a true left over from a release that never arrived does not survive.
    m_pastedOnPress
        = AppPreferences::shared()->pasteOnMiddleClick() && pasteAt(widget, mouse->globalPosition().toPoint());
    return m_pastedOnPress;
}

} // namespace halvery
