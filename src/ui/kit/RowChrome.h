#pragma once

#include <QtCore/QMargins>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

namespace halvery {

// Row looks painted by the lists that own the rows (no widget per row).
namespace RowChrome {

// Rows of lists inside sheets: padding 6 leading/trailing and 3 top/bottom, the accent at
// 0.2 behind a selected row (radius 6), a 2-point accent ring inside a focused row.
inline constexpr QMargins kFolderRowPadding { 6, 3, 6, 3 };
void paintFolderRow(QPainter &painter, const QRectF &row, bool isSelected, bool isFocused, const QColor &accent);

// Rows of keyboard-driven lists: padding 8 leading/trailing and 4 top/bottom, the accent at
// 0.2 behind the highlighted row (radius 6). Highlighted or not, the row has the same size.
inline constexpr QMargins kKeyboardRowPadding { 8, 4, 8, 4 };
void paintKeyboardRow(QPainter &painter, const QRectF &row, bool isHighlighted, const QColor &accent);

} // namespace RowChrome

// A keyboard list row around a real content widget, for short lists that need live
// widgets: clicks anywhere on the row reach the row (clicked()), never the content.
class KeyboardListRow : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardListRow(QWidget *content, QWidget *parent = nullptr);
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] QWidget *content() const { return m_content; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_content;
    bool m_highlighted = false;
};

} // namespace halvery
