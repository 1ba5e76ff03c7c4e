#pragma once

// "Show more" / "Show less": the link that folds and unfolds a long prompt, in the caption
// font and the accent colour, with the pointing-hand cursor.

#include <QtWidgets/QAbstractButton>

namespace halvery {

class FoldToggleButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FoldToggleButton(QWidget *parent = nullptr);

    [[nodiscard]] static QString title(bool isExpanded);

    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_isExpanded = false;
    bool m_isHovered = false;
};

} // namespace halvery
