#include "ui/kit/LaunchOptionRow.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

LaunchOptionLabel::LaunchOptionLabel(const QString &title, QWidget *parent)
    : QLabel(title, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QSize LaunchOptionLabel::sizeHint() const
{
    const QSize natural = QLabel::sizeHint();
    return { std::max(kWidth, natural.width()), natural.height() };
}

LaunchOptionRow::LaunchOptionRow(const QString &title, const QString &frame, QWidget *parent)
    : QWidget(parent)
    , m_label(new LaunchOptionLabel(title))
    , m_labelCell(new QWidget(this))
    , m_content(new QVBoxLayout)
{
    if (!frame.isEmpty())
        m_label->setObjectName(QStringLiteral("newSessionLabel.") + frame);
    auto *cell = new QVBoxLayout(m_labelCell);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->setSpacing(0);
    m_label->setParent(m_labelCell);
    cell->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
    cell->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kColumnSpacing);
    layout->addWidget(m_labelCell, 0);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(kContentSpacing);
    layout->addLayout(m_content, 1);
    // A row given more height than it asks for keeps its controls at its top,
    // where the label's offset puts the label beside the first one.
    layout->setAlignment(m_content, Qt::AlignTop);
}

void LaunchOptionRow::addContent(QWidget *content)
{
    content->setParent(this);
    m_content->addWidget(content);
    if (!m_first) {
        m_first = content;
        alignLabel();
    }
}

bool LaunchOptionRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        alignLabel();
    return QWidget::event(event);
}

void LaunchOptionRow::alignLabel()
{
    // A single-line control draws its text centred in its height; putting
    // the label's centre there lines up the two first baselines.
    if (!m_first)
        return;
    const int controlHeight = m_first->sizeHint().height();
    const int labelHeight = m_label->sizeHint().height();
    const int top = std::max(0, (controlHeight - labelHeight) / 2);
    auto *cell = static_cast<QVBoxLayout *>(m_labelCell->layout());
    if (cell->contentsMargins().top() != top)
        cell->setContentsMargins(0, top, 0, 0);
}

} // namespace halvery
