#pragma once

#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <optional>

namespace halvery {

// One image in a magnifiable view: zoom between 1x and 8x (pinch, or Ctrl+wheel), smart zoom
// (the touchpad gesture, or a double click) toggles 2.5x around the pointer, dragging pans
// while zoomed, a smaller image stays centred, scroll bars show only while zoomed.
class ZoomableImageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double kMinimumMagnification = 1.0;
    static constexpr double kMaximumMagnification = 8.0;
    static constexpr double kSmartMagnification = 2.5;

    explicit ZoomableImageView(QWidget *parent = nullptr);

    // The frame of the image at 1x; a new size resets the zoom to 1x.
    void setImage(const QImage &image, const QSizeF &size);
    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] QSizeF imageSize() const { return m_size; }
    [[nodiscard]] double magnification() const { return m_magnification; }
    [[nodiscard]] bool isZoomed() const;

    // Magnifies around a point of the viewport, clamped to 1...8.
    void setMagnification(double magnification, std::optional<QPointF> centre = std::nullopt);
    void smartMagnify(const QPointF &at);
    // Where the image is drawn in viewport coordinates.
    [[nodiscard]] QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateScrollBars();
    void refreshScrollers();

    QImage m_image;
    QSizeF m_size;
    double m_magnification = 1.0;
    std::optional<QPointF> m_lastDrag;
};

} // namespace halvery
