#pragma once

// A whole widget row (or header) that answers a plain click: while enabled, a
// left click without modifiers anywhere in the row's rectangle (its empty
// parts and its text included) runs the action, the pointer is a pointing
// hand over the row, and Markdown text inside gives its clicks to the row.
// Selectable labels inside keep their selection: a click that does not drag
// runs the action too (once the label has had it). Inner controls that take
// the click themselves (buttons, fields) keep it. Disabled, the row does none
// of this and its text takes clicks and selections again.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class PlainTap final : public QObject
{
    Q_OBJECT
public:
    void setEnabled(bool isEnabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setAction(std::function<void()> perform) { m_perform = std::move(perform); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend PlainTap *onPlainTap(QWidget *row, bool isEnabled, std::function<void()> perform);
    explicit PlainTap(QWidget *row);
    // Watches the selectable labels inside the row (again as children come).
    void watchLabels();
    bool labelEvent(QObject *watched, QEvent *event);

    QPointer<QWidget> m_row;
    std::function<void()> m_perform;
    bool m_enabled = false;
    bool m_pressed = false;
    // A plain press on a selectable label, where it went down (global).
    std::optional<QPointF> m_labelPress;
};

// The row's tap (made once per row; again, it takes the new flag and action).
PlainTap *onPlainTap(QWidget *row, bool isEnabled, std::function<void()> perform);

// Markdown text inside `row`, now and later, takes no mouse clicks (they go to
// the row); with `noMouse` false it takes them again.
void rowTextTakesNoMouse(QWidget *row, bool noMouse = true);

} // namespace halvery
