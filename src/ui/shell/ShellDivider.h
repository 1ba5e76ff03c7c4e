#pragma once

// A one-pixel separator line in the look's separator colour, across (a
// horizontal line) or along (a vertical line) its parent.

#include <QtWidgets/QWidget>

namespace halvery {

class ShellDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ShellDivider(Qt::Orientation orientation, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
};

} // namespace halvery
