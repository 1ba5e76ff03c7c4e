/*
 * A plain text editor that is as tall as its text up to a limit, and that hands Return and Escape
 * to callbacks instead of the document. Edits, resizes and look changes each measure the text with
 * fittedHeight() and fix the height to the result. Text set by the host passes through the same
 * path, but a flag keeps it from being reported back as an edit. A wish for focus is retried over
 * turns of the event loop until it succeeds, is replaced or runs out of attempts.
 */
#include "ui/composer/picks/PickCommentField.h"

#include "ui/kit/LaidOutLine.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvery {

PickCommentField::PickCommentField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("picks.commentField"));
    setAccessibleName(QStringLiteral("Comment"));
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // fittedHeight() adds up lines only, so any margin here would leave the field too short for
    // its text.
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setPlaceholderText(QStringLiteral("Comment"));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &PickCommentField::applyLook);
    connect(this, &QPlainTextEdit::textChanged, this, &PickCommentField::textEdited);
}

void PickCommentField::applyLook()
{
    // The font comes first because fittedHeight() measures with it.
    setFont(AppLook::current().font(TextStyle::callout));
    const bool dark = AppLook::current().isDark();
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, AppPalette::system(SystemColor::label, dark));
    p.setColor(QPalette::PlaceholderText, AppPalette::system(SystemColor::tertiaryLabel, dark));
    setPalette(p);
    updateGeometry();
    const int fitted = fittedHeight(width());
    if (height() != fitted)
        setFixedHeight(fitted);
}

double PickCommentField::lineHeight() const
{
    // A line as the field lays it out (whole pixels): a height of unrounded
    // spacings is short of its lines, and the first scrolls out of view.
    return laidOutLineHeight(font());
}

int PickCommentField::fittedHeight(int width) const
{
    // The text laid out off screen at the width, line by line in the field's font.
    const double line = lineHeight();
    const double w = std::max(0, width);
    int lines = 0;
    const QStringList paragraphs = toPlainText().split(QLatin1Char('\n'));
    // QTextLayout does not break at a newline character, so each paragraph is laid out on its own,
    // as the editor does with its blocks.
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(w);
            ++count;
        }
        layout.endLayout();
        // An empty paragraph still takes a line: "a", an empty line and "b" count 3.
        lines += std::max(1, count);
        // The paragraphs after this one are not laid out, which spares work on a long text at
        // every keystroke.
        if (lines >= kMaximumLines)
            break;
    }
    const double used = std::ceil(std::max(1, lines) * line);
    return int(std::ceil(std::clamp(used, line, maximumHeight())));
}

QSize PickCommentField::sizeHint() const
{
    // Before the field has a width, 200 stands in, so the text is not measured at zero.
    const int w = width() > 0 ? width() : 200;
    return { w, fittedHeight(w) };
}

QSize PickCommentField::minimumSizeHint() const
{
    return { 40, int(std::ceil(lineHeight())) };
}

void PickCommentField::setText(const QString &text)
{
    // Setting the same text again would move the cursor and clear the undo history.
    if (toPlainText() == text)
        return;
    // textChanged is emitted inside setPlainText, so textEdited() runs while the flag is up: it
    // fits the height but does not call onTextChanged.
    m_settingText = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_settingText = false;
    updateGeometry();
}

void PickCommentField::setDisabled(bool disabled)
{
    // The widget itself stays enabled, so its text can still be selected with the mouse.
    // setReadOnly sets interaction flags of its own, so the line below has to come second.
    setReadOnly(disabled);
    setTextInteractionFlags(disabled ? Qt::TextSelectableByMouse : Qt::TextEditorInteraction);
}

void PickCommentField::textEdited()
{
    updateGeometry();
    if (height() != fittedHeight(width()))
        setFixedHeight(fittedHeight(width()));
    // Comes after the height change, which can alter what part of the text is in view.
    ensureCursorVisible();
    if (!m_settingText && onTextChanged)
        onTextChanged(toPlainText());
}

void PickCommentField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const int fitted = fittedHeight(width());
    // Setting the height resizes the field and leads back here. The comparison ends that, as the
    // fitted height depends on width, text and font but not on the height.
    if (height() != fitted)
        setFixedHeight(fitted);
    ensureCursorVisible();
}

void PickCommentField::setWantsFocus(bool wants)
{
    m_wantsFocus = wants;
    // Raised on every call, so a retry still queued for an earlier wish finds another number and
    // drops out.
    ++m_focusGeneration;
    if (wants && !hasFocus()) {
        m_focusTries = 0;
        giveFocus(kFocusAttempts);
    }
}

void PickCommentField::giveFocus(int attempts)
{
    if (!m_wantsFocus)
        return;
    ++m_focusTries;
    if (window() && isVisible() && !hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        // setFocus may not take effect at once, for instance in a window that is not active, so
        // the result is checked and a miss falls through to the retry.
        if (hasFocus())
            return;
    } else if (hasFocus()) {
        return;
    }
    // The number counts retries after the first try: starting at 2, it runs with 2, 1 and 0, three
    // tries in all.
    if (attempts < 1)
        return;
    // Not in a shown window yet: try again on the next turn, while still wanted.
    QTimer::singleShot(0, this, [this, attempts, generation = m_focusGeneration] {
        if (generation == m_focusGeneration)
            giveFocus(attempts - 1);
    });
}

bool PickCommentField::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Newlines and Escape are the field's before any window shortcut.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent().
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void PickCommentField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With any modifier: sends, inserts nothing.
        event->accept();
        // The key is used up even when no callback is set, so it neither inserts a newline nor
        // travels on to the parent.
        if (onSend)
            onSend();
        return;
    case Qt::Key_Escape:
        event->accept();
        if (onEscape)
            onEscape();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void PickCommentField::focusInEvent(QFocusEvent *event)
{
    // The base class goes first, so the editor has dealt with the focus change before the callback
    // runs.
    QPlainTextEdit::focusInEvent(event);
    if (onFocusChange)
        onFocusChange(true);
}

void PickCommentField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (onFocusChange)
        onFocusChange(false);
}

} // namespace halvery
