#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractScrollArea;
class QScrollBar;

namespace halvery {

// Thin overlay scroll bars for a scroll area: the area's own bars are hidden and a quiet
// thumb is drawn over the edge of its viewport, taking no room from the content.
namespace QuietScrollBar {

// The scroll area for `from`: an enclosing one, else the first found depth-first in the
// subtree of its parent (skipping `from`), else in the subtree of its grandparent.
[[nodiscard]] QAbstractScrollArea *findScrollArea(QWidget *from);
[[nodiscard]] QAbstractScrollArea *firstScrollArea(QWidget *in, QWidget *skipping);
// Idempotent: a quiet area is left alone.
void quiet(QAbstractScrollArea *area);
[[nodiscard]] bool isQuiet(const QAbstractScrollArea *area);
// Finds and quiets; when nothing is found yet, tries once more on the next turn.
void apply(QWidget *from);

} // namespace QuietScrollBar

// The overlay thumb that mirrors one hidden scroll bar.
class QuietScroller : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThickness = 8;

    QuietScroller(QAbstractScrollArea *area, Qt::Orientation orientation);
    [[nodiscard]] Qt::Orientation orientation() const { return m_orientation; }
    [[nodiscard]] QRectF thumbRect() const;
    void reposition();
    // Repaints where the thumb was and where it is now (what lies beneath repaints too).
    void thumbMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QScrollBar *bar() const;

    QPointer<QAbstractScrollArea> m_area;
    // The watched area as a plain object: the filter still sees it while it is being
    // destroyed (focus leaves it from ~QWidget), when it is no scroll area any more.
    const QObject *m_watched = nullptr;
    const QObject *m_watchedViewport = nullptr;
    Qt::Orientation m_orientation;
    std::optional<double> m_dragOffset;
    bool m_hover = false;
    QRect m_paintedThumb;
};

} // namespace halvery
