#pragma once

// A small chip button of the side cards and strips: its label (or only its
// symbol) in the caption style at medium weight, 8 points of padding left and
// right and 4 above and below, on a rounded rectangle (radius 4) filled with
// its colour at 0.14: amber while pending, accent for the chip that moves
// things on, secondary otherwise. Disabled chips dim. The painted board cards
// draw the same chip through `paintChip`.

#include <QtWidgets/QAbstractButton>

namespace halvery {

class SideChip : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 4;
    static constexpr double kRadius = 4;
    static constexpr double kFillOpacity = 0.14;

    SideChip(const QString &label, bool isAccent, QWidget *parent = nullptr);

    void setHelp(const QString &help);
    [[nodiscard]] QString help() const { return m_help; }
    [[nodiscard]] bool isAccent() const { return m_accent; }
    void setPending(bool pending);
    [[nodiscard]] bool isPending() const { return m_pending; }
    // Shows the symbol in place of the label; the label stays the accessible name.
    void setSystemImage(const QString &name);
    [[nodiscard]] const QString &systemImage() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    [[nodiscard]] static QFont labelFont();
    // The chip's size for a label, or for a symbol when one is given.
    [[nodiscard]] static QSizeF chipSize(const QString &label, const QString &symbol, const QFont &font);
    // Amber when pending, else the accent when accented, else secondary.
    [[nodiscard]] static QColor ink(bool isAccent, bool isPending, bool isDark, const QColor &accent);
    static void paintChip(QPainter &painter, const QRectF &rect, const QString &label, const QString &symbol,
        const QFont &font, const QColor &ink, bool isEnabled, bool isPressed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_accent = false;
    bool m_pending = false;
    QString m_symbol;
    QString m_help;
};

} // namespace halvery
