#include "ui/kit/FocusReturn.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

namespace halvery {

namespace {

bool takesTyping(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    return false;
}

} // namespace

FocusReturn::FocusReturn(QWidget *control, std::function<void()> fallback, Control kind)
    : QObject(control)
    , m_control(control)
    , m_fallback(std::move(fallback))
{
    // A click on a button leaves the focus where it is.
    if (kind == Control::button)
        control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::ClickFocus));
    // The field the focus left for the control counts too: the control may
    // come with the focus already in a field (a field that takes the focus as it appears).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        for (QWidget *w : { old, now }) {
            if (w && m_control && w->window() == m_control->window() && w != m_control && !m_control->isAncestorOf(w)
                && takesTyping(w))
                m_field = w;
        }
    });
}

QWidget *FocusReturn::field() const
{
    return m_field && m_field->isVisible() && m_field->isEnabled() ? m_field.data() : nullptr;
}

bool FocusReturn::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return m_control && focus && (focus == m_control || m_control->isAncestorOf(focus));
}

bool FocusReturn::giveBack()
{
    if (!holdsFocus())
        return false;
    if (QWidget *back = field())
        back->setFocus(Qt::OtherFocusReason);
    else if (m_fallback)
        m_fallback();
    return true;
}

void FocusReturn::hide()
{
    if (!m_control || m_control->isHidden())
        return;
    giveBack();
    m_control->hide();
}

} // namespace halvery
