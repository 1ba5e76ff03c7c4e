#pragma once

// A full-width sidebar action (the column's New Session button): a symbol in
// a 20-point frame, the title, and the shortcut hint at the trailing end,
// padded 10 points left and right and 6 top and bottom, with the row hover
// fill under the pointer. The title is cut with "…" before the hint gives
// way, so the button never widens the column.

#include <QtWidgets/QAbstractButton>

namespace halvery {

class SidebarActionButton final : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarActionButton(QString title, QString symbol, QString hint, QWidget *parent = nullptr);

    [[nodiscard]] QString hint() const { return m_hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_ringFromKeyboard = false;
    QString m_symbol;
    QString m_hint;
};

} // namespace halvery
