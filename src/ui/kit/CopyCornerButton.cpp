/*
 * Keeps a copy button on a host widget's right edge and works out from the row's hover, the host's
 * hover and the copied flag whether it can be seen. Host events arrive through an event filter,
 * which updates the hover flag or the position; a click runs copy(), which starts a timer on the
 * given clock. Each change of these flags ends in refresh(), which sets the enabled state and
 * accessible name and asks for a repaint. An unseen button is not hidden as a widget: it is
 * disabled and paints nothing.
 */
#include "ui/kit/CopyCornerButton.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QPainter>

namespace halvery {

CopyCornerButton::CopyCornerButton(QWidget *host, Options options, Clock &clock)
    : QAbstractButton(host)
    , m_host(host)
    , m_options(std::move(options))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("copyCornerButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_options.accessibilityLabel);
    hoverHelp(this, ButtonHelpText::copy(m_options.accessibilityLabel, m_options.isCopyBox));
    // The filter brings in the host's hover, resize and layout events; WA_Hover is what makes Qt
    // send the hover ones.
    host->installEventFilter(this);
    host->setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &CopyCornerButton::copy);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    reposition();
    refresh();
}

void CopyCornerButton::setRowHover(std::optional<bool> hover)
{
    m_options.rowHover = hover;
    refresh();
}

bool CopyCornerButton::isShown() const
{
    // A row's hover, once given, replaces the host's own: with rowHover false the button stays
    // unseen even under the pointer, unless m_copied is set.
    const bool hover = m_options.rowHover.value_or(m_hostHover);
    return hover || m_copied;
}

bool CopyCornerButton::centredVertically() const
{
    if (m_options.isOneLine)
        return *m_options.isOneLine;
    if (!m_host || m_host->height() > 60)
        return false;
    return m_options.hostIsSingleLine && m_options.hostIsSingleLine();
}

void CopyCornerButton::reposition()
{
    if (!m_host)
        return;
    const int x = m_host->width() - kSize;
    // A one-line host 40 high gives (40 - 30) / 2 = 5; a multi-line one gives 0.
    const int y = centredVertically() ? (m_host->height() - kSize) / 2 : 0;
    move(x, y);
    raise();
}

void CopyCornerButton::resetCopied()
{
    m_copiedTimers.cancelAll();
    m_copied = false;
    refresh();
}

void CopyCornerButton::copy()
{
    if (!m_options.text)
        return;
    const QString text = m_options.text();
    if (m_options.isCopyBox && m_options.copyFormatted)
        m_options.copyFormatted(text);
    else
        Clipboard::copyText(text);
    m_copied = true;
    // Every copy runs its own timer and none is cancelled: the first to end clears the
    // check mark, as painted copy corners do (CopyConfirmation).
    QPointer<CopyCornerButton> self(this);
    // With copies at 0 and 1000 ms, the first timer clears the mark at 1500, only 500 ms after the
    // second copy.
    m_copiedTimers.add(m_clock.schedule(qint64(CopyConfirmation::kDurationMs), [self] {
        if (self) {
            self->m_copied = false;
            self->refresh();
        }
    }));
    refresh();
}

void CopyCornerButton::refresh()
{
    const bool shown = isShown();
    setEnabled(shown);
    setAccessibleName(m_copied ? m_options.copiedAccessibilityLabel : m_options.accessibilityLabel);
    update();
}

bool CopyCornerButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            m_hostHover = true;
            refresh();
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            m_hostHover = false;
            refresh();
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            reposition();
            break;
        default:
            break;
        }
    }
    // The filter only observes: returning false lets the host handle its events as usual.
    return false;
}

void CopyCornerButton::paintEvent(QPaintEvent *)
{
    if (!isShown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tertiary = AppPalette::system(SystemColor::tertiaryLabel, AppLook::current().isDark());
    QColor strong = tertiary;
    // Raises the tertiary alpha 2.2 times, capped at 1: 0.25 becomes 0.55, while 0.5 would pass 1
    // and stays at 1.
    strong.setAlphaF(std::min(1.0f, tertiary.alphaF() * 2.2f));
    const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
    Symbols::paint(
        p, frame.adjusted(6, 6, -6, -6), m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), strong);
}

} // namespace halvery
