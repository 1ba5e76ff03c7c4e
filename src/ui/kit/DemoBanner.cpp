/*
 * Holds a notice card that exists only while demo mode is on: setDemo() creates or deletes it and
 * shows or hides the widget along with it.
 */
#include "ui/kit/DemoBanner.h"

#include "ui/kit/AlertCard.h"

#include <QtWidgets/QVBoxLayout>

namespace halvery {

DemoBanner::DemoBanner(QString message, std::function<void()> leaveDemo, QWidget *parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_leaveDemo(std::move(leaveDemo))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setVisible(false);
}

void DemoBanner::setDemo(bool isDemo)
{
    // A repeated state must stop here, or a second card would join the first in the layout.
    if (isDemo == m_isDemo)
        return;
    m_isDemo = isDemo;
    if (!isDemo) {
        // The QPointer turns null with this delete, so card() returns null from here on.
        delete m_card;
        setVisible(false);
        return;
    }
    m_card = new AlertCard(AlertCardKind::notice, QStringLiteral("info.circle"), this);
    m_card->setObjectName(QStringLiteral("demoBanner"));
    m_card->setAnnouncement(m_message);
    m_card->setText(m_message);
    // The callback may drop this banner: call a copy.
    m_card->setAction(kLeaveTitle, [leave = m_leaveDemo] {
        if (leave)
            leave();
    });
    layout()->addWidget(m_card);
    setVisible(true);
}

} // namespace halvery
