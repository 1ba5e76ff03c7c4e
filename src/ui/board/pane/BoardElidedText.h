#pragma once

// One line of text that gives up its width first: it asks for none and is cut
// (at the tail or in the middle) to whatever width it is given.

#include "ui/theme/AppTypography.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class BoardElidedText : public QWidget
{
    Q_OBJECT
public:
    BoardElidedText(Qt::TextElideMode mode, TextStyle style, std::optional<FontWeight> weight = std::nullopt,
        QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }
    // The text as it shows at the current width.
    [[nodiscard]] QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont textFont() const;

    Qt::TextElideMode m_mode;
    TextStyle m_style;
    std::optional<FontWeight> m_weight;
    QString m_text;
};

} // namespace halvery
