/*
 * Paints row backgrounds for lists, and wraps a content widget in a row that uses the keyboard
 * variant. KeyboardListRow derives its size hints and its content's geometry from one padding
 * constant, so the space it asks for matches the space it gives the content. The highlight is set
 * from outside through setHighlighted(); a click emits clicked() and does not change it.
 */
#include "ui/kit/RowChrome.h"

#include "ui/theme/AppLook.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace halvery {

namespace {

QColor tinted(QColor accent)
{
    // Replaces the alpha rather than scaling it: an accent already at 0.5 also ends at 0.2.
    accent.setAlphaF(0.2f);
    return accent;
}

} // namespace

void RowChrome::paintFolderRow(
    QPainter &painter, const QRectF &row, bool isSelected, bool isFocused, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tinted(accent));
        painter.drawRoundedRect(row, 6, 6);
    }
    if (isFocused) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-wide pen is centred on its path, so an inset of 1 makes the stroke cover 0 to 2
        // from the edge and stay within the row.
        painter.drawRoundedRect(row.adjusted(1, 1, -1, -1), 5, 5);
    }
    painter.restore();
}

void RowChrome::paintKeyboardRow(QPainter &painter, const QRectF &row, bool isHighlighted, const QColor &accent)
{
    if (!isHighlighted)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tinted(accent));
    painter.drawRoundedRect(row, 6, 6);
    painter.restore();
}

KeyboardListRow::KeyboardListRow(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    content->setParent(this);
    // Clicks land on the row, not on links or buttons inside the content.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The accent is read at paint time, so a repaint is enough to pick up a new one.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

void KeyboardListRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

bool KeyboardListRow::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int KeyboardListRow::heightForWidth(int width) const
{
    const QMargins m = RowChrome::kKeyboardRowPadding;
    // At width 200 the content is asked about 184, and a content height of 40 gives 48. Below 16
    // the inner width stops at 0 instead of going negative.
    const int inner = std::max(0, width - m.left() - m.right());
    const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
    return h + m.top() + m.bottom();
}

QSize KeyboardListRow::sizeHint() const
{
    const QMargins m = RowChrome::kKeyboardRowPadding;
    const QSize inner = m_content->sizeHint();
    return QSize(inner.width() + m.left() + m.right(), inner.height() + m.top() + m.bottom());
}

void KeyboardListRow::resizeEvent(QResizeEvent *)
{
    m_content->setGeometry(rect().marginsRemoved(RowChrome::kKeyboardRowPadding));
}

void KeyboardListRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    RowChrome::paintKeyboardRow(p, QRectF(rect()), m_highlighted, AppLook::current().accent());
}

void KeyboardListRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release can arrive after the pointer was dragged off the row, and then it does not count
    // as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace halvery
