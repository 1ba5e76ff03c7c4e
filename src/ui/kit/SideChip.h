#pragma once

// A small chip button beside a strip's text: its label in the caption style
// at medium weight, 8 points of padding left and right and 4 above and below,
// on a capsule: accent-tinted for the chip that moves things on, quiet
// otherwise. Disabled chips dim to 45 %.

#include <QtWidgets/QAbstractButton>

namespace halvery {

class SideChip : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 4;

    SideChip(const QString &label, bool isAccent, QWidget *parent = nullptr);

    void setHelp(const QString &help);
    [[nodiscard]] QString help() const { return m_help; }
    [[nodiscard]] bool isAccent() const { return m_accent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;

    bool m_accent = false;
    QString m_help;
};

} // namespace halvery
