#pragma once

// The composer's round icon buttons (send, stop): a 28-px disc with a 13-pt
// semibold symbol, drawn at 0.4 opacity while disabled and 0.7 while
// pressed. The widget is the 44 × 44 hit square centred on the disc, so a
// click up to 8 px beyond the disc's edge presses it; hosts place it with
// faceRect() where the disc goes. No hover look.

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace halvery {

class RoundButton final : public QAbstractButton
{
    Q_OBJECT
public:
    // A symbol name of the kit's table, or "stop.fill" (a rounded square).
    explicit RoundButton(QString symbol, QWidget *parent = nullptr);

    // The disc's colour, resolved at paint time; none draws the secondary
    // colour at 18 % with the symbol in the primary colour.
    void setFill(std::function<std::optional<QColor>()> fill);
    // Places the button so that its disc covers `face` (parent coordinates).
    void placeFace(const QRectF &face);
    [[nodiscard]] QRectF faceRect() const;
    [[nodiscard]] double faceOpacity() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    std::function<std::optional<QColor>()> m_fill;
};

} // namespace halvery
