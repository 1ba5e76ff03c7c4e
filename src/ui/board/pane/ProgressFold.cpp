/*
 * Picks the status lines to show and paints the chevron beside them. The two are not linked here,
 * so the caller passes the fold state to each.
 */
#include "ui/board/pane/ProgressFold.h"

#include "ui/kit/DisclosureChevron.h"

#include <QtGui/QPainter>

namespace halvery {

QStringList ProgressFold::visibleLines(const QStringList &lines, bool isFolded)
{
    // A single line has nothing to fold and an empty list has no first(), so both come back
    // unchanged; folded, {a, b, c} gives {a}.
    if (isFolded && lines.size() >= 2)
        return { lines.first() };
    return lines;
}

ProgressFoldChevron::ProgressFoldChevron(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("board.progress.chevron"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Status"));
    // Set by hand to match m_open's starting value, because setOpen(false) returns early on a new
    // chevron.
    setAccessibleDescription(QStringLiteral("folded"));
    setFixedSize(sizeHint());
}

void ProgressFoldChevron::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    setAccessibleDescription(open ? QStringLiteral("open") : QStringLiteral("folded"));
    update();
}

void ProgressFoldChevron::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QSize ProgressFoldChevron::sizeHint() const
{
    return QSize(int(DisclosureChevron::kFrameWidth), int(DisclosureChevron::kFrameWidth));
}

void ProgressFoldChevron::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DisclosureChevron::paint(painter, QRectF(rect()), m_open, true, m_tint);
}

} // namespace halvery
