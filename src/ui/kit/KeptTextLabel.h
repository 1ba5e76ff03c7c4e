#pragma once

// A label that keeps its plain text laid out between paints. QLabel draws
// plain text through QPainter::drawText, which lays the text out and shapes
// it again on every paint; a page of forms repaints a few dozen of them each
// time it shows. This one keeps the shaped lines for its text, font, flags
// and size, and draws them where QPainter::drawText puts its own lines, so
// the pixels are QLabel's. Anything the fast way does not cover (rich or
// selectable text, mnemonics, tabs, line breaks, right-to-left text, frames,
// margins, indents, decorated fonts, style sheets) is painted by QLabel.

#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>

#include <memory>

namespace halvery {

class KeptTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KeptTextLabel(const QString &text, QWidget *parent = nullptr);
    ~KeptTextLabel() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] bool paintsPlainly() const;

    // The laid-out lines, and what the layout's own text and font do not
    // say of how they were laid out.
    struct Kept
    {
        QSize size;
        int flags = 0;
        // The font's sizes in points turn into pixels at the screen's dots per
        // inch, which a font compares equal without.
        int dpi = 0;
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;
        qreal height = 0;
    };
    Kept m_kept;
};

} // namespace halvery
