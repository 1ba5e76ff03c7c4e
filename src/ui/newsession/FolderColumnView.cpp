#include "ui/newsession/FolderColumnView.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace halvery {

FolderColumnView::FolderColumnView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("newSessionFolderColumn"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        m_layout.invalidate();
        updateRange();
        viewport()->update();
    });
    QuietScrollBar::quiet(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FolderColumnView::placed);
}

void FolderColumnView::setRows(QList<FolderColumnRow> rows)
{
    if (rows == m_layout.rows())
        return;
    m_layout.setRows(std::move(rows));
    updateRange();
    viewport()->update();
    Q_EMIT placed();
}

void FolderColumnView::updateRange()
{
    m_layout.setWidth(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, m_layout.totalHeight() - viewport()->height()));
}

QRect FolderColumnView::visualRect(qsizetype index) const
{
    return m_layout.rowRect(index).translated(0, -verticalScrollBar()->value());
}

void FolderColumnView::scrollToStop(const NewSessionStop &stop)
{
    const qsizetype index = m_layout.indexOf(stop);
    if (index < 0)
        return;
    const QRect rect = m_layout.rowRect(index);
    const int target = std::clamp(rect.center().y() - viewport()->height() / 2, 0, verticalScrollBar()->maximum());
    m_scroll->stop();
    if (!AppLook::current().animationsEnabled() || !isVisible()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    m_scroll->setStartValue(verticalScrollBar()->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void FolderColumnView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const AppLook &look = AppLook::current();
    const int offset = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    qsizetype index = m_layout.rowAt(dirty.top() + offset);
    for (; index >= 0 && index < m_layout.rows().size(); ++index) {
        const QRect rect = m_layout.rowRect(index).translated(0, -offset);
        if (rect.top() > dirty.bottom())
            break;
        m_layout.paint(painter, index, rect, look.isDark(), look.accent());
    }
}

void FolderColumnView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    Q_EMIT placed();
}

QList<std::pair<QString, QRectF>> FolderColumnView::frames() const
{
    const QPoint origin = viewport()->geometry().topLeft() - QPoint(0, verticalScrollBar()->value());
    const int side = FolderColumnLayout::kSidePadding;
    QList<std::pair<QString, QRectF>> out { { QStringLiteral("newSessionFolderColumn"),
        QRectF(origin.x() + side, origin.y(), std::max(0, m_layout.width() - 2 * side), m_layout.totalHeight()) } };
    const QList<FolderColumnRow> &rows = m_layout.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).stop)
            continue;
        const NewSessionStop &stop = *rows.at(i).stop;
        QString name;
        if (stop.kind == NewSessionStop::Kind::scratch)
            name = QStringLiteral("newSessionScratchRow");
        else if (stop.kind == NewSessionStop::Kind::routine)
            name = QStringLiteral("newSessionRoutineRow");
        else if (stop.kind == NewSessionStop::Kind::recent)
            name = QStringLiteral("newSessionRecentRow:") + stop.path;
        if (!name.isEmpty())
            out.append({ name, QRectF(m_layout.rowRect(i).translated(origin)) });
    }
    return out;
}

void FolderColumnView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = m_layout.hit(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    event->accept();
}

void FolderColumnView::mouseReleaseEvent(QMouseEvent *event)
{
    const FolderColumnHit hit = m_layout.hit(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    const bool same = hit == m_pressed && hit.row >= 0;
    m_pressed = {};
    if (same && event->button() == Qt::LeftButton)
        Q_EMIT clicked(hit);
    event->accept();
}

void FolderColumnView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void FolderColumnView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void FolderColumnView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layout.invalidate();
        updateRange();
    }
}


bool FolderColumnView::viewportEvent(QEvent *event)
{
    // The path bar's Up button is a painted area: its help shows on hover.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const FolderColumnHit hit = m_layout.hit(help->pos() + QPoint(0, verticalScrollBar()->value()));
        if (hit.row >= 0 && hit.part == FolderColumnHit::Part::up)
            QToolTip::showText(help->globalPos(), ButtonHelpText::help(ButtonHelp::folderUp), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace halvery
