#pragma once

// A scroll area that is as tall as its content up to a maximum and scrolls
// beyond it: the input and plan boxes of a permission card stop at 180 px.
// The content is laid out at the area's width (its height-for-width).

#include <QtWidgets/QScrollArea>

namespace halvery {

class HeightCap : public QScrollArea
{
    Q_OBJECT
public:
    explicit HeightCap(double maximum, QWidget *parent = nullptr);

    [[nodiscard]] double maximum() const { return m_maximum; }
    // The content's own height at a width (its ideal height).
    [[nodiscard]] int contentHeight(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_maximum;
};

} // namespace halvery
