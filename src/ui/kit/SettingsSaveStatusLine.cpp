/*
 * Shows one of two optional messages in a label, the error before the status, and hides when
 * neither is given. setMessages() records the kind in m_isError, which applyLook() reads for the
 * colour, then and on each look change.
 */
#include "ui/kit/SettingsSaveStatusLine.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

namespace halvery {

SettingsSaveStatusLine::SettingsSaveStatusLine(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("settingsSaveStatus"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(appFont(TextStyle::caption));
    setVisible(false);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SettingsSaveStatusLine::applyLook);
}

void SettingsSaveStatusLine::setMessages(
    const std::optional<QString> &errorMessage, const std::optional<QString> &statusMessage)
{
    // Presence decides, not content: an empty error string still displaces the status and leaves a
    // blank, visible line. This must be set before applyLook() runs below.
    m_isError = errorMessage.has_value();
    const std::optional<QString> &shown = errorMessage ? errorMessage : statusMessage;
    setText(shown.value_or(QString()));
    setTextInteractionFlags(m_isError ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    applyLook();
    setVisible(shown.has_value());
}

void SettingsSaveStatusLine::applyLook()
{
    const bool dark = AppLook::current().isDark();
    QPalette p = palette();
    p.setColor(QPalette::WindowText,
        m_isError ? AppPalette::color(PaletteColor::red, dark) : AppPalette::system(SystemColor::secondaryLabel, dark));
    setPalette(p);
}

} // namespace halvery
