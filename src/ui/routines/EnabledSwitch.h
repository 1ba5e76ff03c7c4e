#pragma once

// A small painted on/off switch with its label ("Enabled"): a rounded track
// in the accent colour while on, a white knob. Checkable; Space toggles.

#include <QtWidgets/QAbstractButton>

namespace halvery {

class EnabledSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit EnabledSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kTrackWidth = 26;
    static constexpr int kTrackHeight = 15;
};

} // namespace halvery
