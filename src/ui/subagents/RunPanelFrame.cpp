/*
 * Stacks a header, a thin divider and either a run's body or a message in one column without gaps.
 * setBody() supplies the body, and showRun() switches between run and message and reapplies the
 * look's colours.
 */
#include "ui/subagents/RunPanelFrame.h"

#include "ui/subagents/RunPanelHeader.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace halvery {

RunPanelFrame::RunPanelFrame(AppStore &store, const QString &missingText, QWidget *parent)
    : QWidget(parent)
    , m_header(new RunPanelHeader(store, this))
    , m_divider(new QWidget(this))
    , m_missing(new QLabel(missingText, this))
{
    m_divider->setObjectName(QStringLiteral("runPanel.divider"));
    m_divider->setFixedHeight(1);
    // Lets the divider paint its palette's Window colour, which showRun() sets.
    m_divider->setAutoFillBackground(true);
    m_missing->setMargin(12);
    m_missing->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_missing->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_divider);
    column->addWidget(m_missing, 1);
}

void RunPanelFrame::styleMessage(QLabel *label)
{
    label->setFont(appFont(TextStyle::callout));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
    label->setPalette(palette);
}

void RunPanelFrame::setBody(QWidget *body)
{
    m_body = body;
    // Index 2 puts the body after the header and divider and before the message. The cast relies
    // on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, body, 1);
}

void RunPanelFrame::showRun(bool shown)
{
    m_header->setVisible(shown);
    m_divider->setVisible(shown);
    if (m_body)
        m_body->setVisible(shown);
    m_missing->setVisible(!shown);
    // Colours and font are read from the look at each call, so a changed look reaches the message
    // and divider when showRun() runs again.
    styleMessage(m_missing);
    QPalette palette = m_divider->palette();
    palette.setColor(QPalette::Window, AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
    m_divider->setPalette(palette);
}

std::function<void()> RunPanelFrame::closeAction()
{
    // The guarded pointer makes the callable do nothing once the frame is destroyed. m_onClose is
    // looked up when it is called, so a handler set later still takes effect.
    return [self = QPointer<RunPanelFrame>(this)] {
        if (self && self->m_onClose)
            self->m_onClose();
    };
}

} // namespace halvery
