/*
 * Paints a label from a kept QTextLayout while paintsPlainly() accepts its state, and hands over
 * to QLabel otherwise. The state is tested on every paint, so no setter has to clear the kept
 * lines. These are laid out from the top left; alignment offsets and the text colour are worked
 * out on each paint, so a palette change alone needs no new layout.
 */
#include "ui/kit/KeptTextLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QStyle>

#include <cmath>

namespace halvery {

KeptTextLabel::KeptTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

KeptTextLabel::~KeptTextLabel() = default;

bool KeptTextLabel::paintsPlainly() const
{
    const QString &shown = text();
    if (shown.isEmpty() || !isEnabled() || frameShape() != QFrame::NoFrame || frameWidth() != 0 || margin() != 0
        || indent() > 0)
        return false;
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)
        || focusPolicy() != Qt::NoFocus)
        return false;
    // A widget under a style sheet gets a private Qt style class, which can only be recognised by
    // its name.
    if (shown.isRightToLeft() || alignment() & Qt::AlignJustify || style()->inherits("QStyleSheetStyle"))
        return false;
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'\t' || u == u'\n' || u == u'\r' || u == 0x9c || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator)
            return false;
    }
    const QFont &f = font();
    return !f.underline() && !f.overline() && !f.strikeOut();
}

void KeptTextLabel::paintEvent(QPaintEvent *event)
{
    if (!paintsPlainly()) {
        // A label that leaves the fast way holds no stale lines, and the next plain paint starts
        // afresh.
        m_kept.layout.reset();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect r = contentsRect();
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight
        | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QFont &font = painter.font();
    // One difference is enough to lay out again. The size counts even for the same text, since the
    // width sets the wrapping and the height sets where the loop below stops.
    if (!m_kept.layout || m_kept.layout->text() != text() || m_kept.size != r.size() || m_kept.flags != flags
        || m_kept.dpi != logicalDpiY() || !(m_kept.layout->font() == font)) {
        m_kept.size = r.size();
        m_kept.flags = flags;
        m_kept.dpi = logicalDpiY();
        m_kept.layout = std::make_unique<QTextLayout>(text(), font);
        QTextLayout &layout = *m_kept.layout;
        layout.setCacheEnabled(true);
        QTextOption option = layout.textOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        const bool wraps = flags & Qt::TextWordWrap;
        // Without wrapping the line is given a width far beyond real text, so it is not broken.
        const qreal lineWidth = wraps ? std::max<qreal>(0, r.width()) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(font).leading();
        qreal height = -leading;
        qreal width = 0;
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            height += leading;
            // Lines sit on whole pixels.
            height = std::ceil(height);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            // The line that crosses the bottom edge is kept and those after it are not laid out,
            // so the kept height covers only the lines made.
            if (height >= r.height())
                break;
        }
        layout.endLayout();
        m_kept.width = width;
        m_kept.height = height;
    }
    const QTextLayout &layout = *m_kept.layout;
    // Goes negative when the text is taller than the box: 30 in a box of 20, centred, starts at -5
    // and is clipped at both ends.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - m_kept.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - m_kept.height) / 2;
    // This offset serves only the clipping test; the lines themselves are placed one by one below.
    qreal boundsX = 0;
    if (flags & Qt::AlignRight)
        boundsX = r.width() - m_kept.width;
    else if (flags & Qt::AlignHCenter)
        boundsX = (r.width() - m_kept.width) / 2;
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, m_kept.width, m_kept.height);
    const QPalette &pal = palette();
    painter.setPen(QPen(pal.brush(foregroundRole()), painter.pen().widthF()));
    const bool clips = !QRectF(r).contains(bounds);
    if (clips)
        painter.setClipRect(QRectF(r), Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is aligned by its own advance, so a short last line is centred by itself and
        // not with the block.
        const qreal advance = line.horizontalAdvance();
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    }
}

} // namespace halvery
