/*
 * Stacks a wrapping error label over a button whose click is passed on as retry(). The row neither
 * hides itself nor clears its text then, so that is left to whoever handles the signal. The red
 * text is set by applyLook(), run at the end of construction and again on each look change.
 */
#include "ui/kit/RetryErrorRow.h"

#include "ui/kit/KitButton.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

RetryErrorRow::RetryErrorRow(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_tryAgain(new KitButton(KitButton::Look::bordered, this))
{
    setObjectName(QStringLiteral("retryErrorRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_message->setObjectName(QStringLiteral("retryErrorRow.message"));
    // Keeps markup in an error, such as "<b>", on screen as typed; the label's default format
    // detection could render it instead.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setFont(appFont(TextStyle::caption));
    layout->addWidget(m_message);
    m_tryAgain->setObjectName(QStringLiteral("retryErrorRow.tryAgain"));
    m_tryAgain->setText(QStringLiteral("Try again"));
    m_tryAgain->setTextStyle(TextStyle::caption);
    layout->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    connect(m_tryAgain, &QAbstractButton::clicked, this, &RetryErrorRow::retry);
    applyLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &RetryErrorRow::applyLook);
}

void RetryErrorRow::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString RetryErrorRow::message() const
{
    return m_message->text();
}

void RetryErrorRow::applyLook()
{
    // Starts from the label's current palette so that only the text role changes.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, AppPalette::color(PaletteColor::red));
    m_message->setPalette(palette);
}

} // namespace halvery
