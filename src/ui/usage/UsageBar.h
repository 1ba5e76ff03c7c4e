#pragma once

// A thin capsule bar showing a percentage: the track, and over it from the
// leading edge a fill of percent / 100 of the width (clamped to 0 … 1), red
// above 80 and the accent colour otherwise. Hidden from accessibility.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace halvery {

class UsageBar final : public QWidget
{
    Q_OBJECT
public:
    // `width` none: takes the width offered.
    UsageBar(double percent, std::optional<int> width, int height, std::optional<QColor> track = std::nullopt,
        QWidget *parent = nullptr);

    void setPercent(double percent);
    [[nodiscard]] double percent() const { return m_percent; }

    // Paints the bar into `rect` for the current look.
    static void paint(QPainter &painter, const QRectF &rect, double percent, const std::optional<QColor> &track);
    // The fill's colour: red above 80 %, else the accent.
    [[nodiscard]] static QColor fillColor(double percent);
    // The platform's quaternary label style, the default track.
    [[nodiscard]] static QColor quaternary(bool isDark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_percent;
    std::optional<int> m_width;
    int m_height;
    std::optional<QColor> m_track;
};

} // namespace halvery
