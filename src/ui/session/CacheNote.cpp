/*
 * Shows one line of text that takes up no height while it does not apply. redraw() alone decides
 * whether the note is shown, and sets the tool tip, accessible name and height to match;
 * paintEvent() only reads that decision. Changes of session or draft, a font change and the timer
 * all go through it.
 */
#include "ui/session/CacheNote.h"

#include "store/app/CacheWarning.h"
#include "store/session/CacheClock.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {

// Top 0, leading and trailing 10, bottom 4.
const QMargins kInsets(10, 0, 10, 4);

} // namespace

CacheNote::CacheNote(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("cache.note"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    // Settles the height and the shown state before the owner sets a session.
    redraw();
}

CacheNote::~CacheNote()
{
    // The pending callback captures `this`, so it must not outlive the note.
    m_timer.cancel();
}

void CacheNote::setSession(const SessionInfo &session)
{
    if (session == m_session)
        return;
    m_session = session;
    redraw();
}

void CacheNote::setLocalCommandDraft(bool isLocalCommandDraft)
{
    if (m_isLocalCommandDraft == isLocalCommandDraft)
        return;
    m_isLocalCommandDraft = isLocalCommandDraft;
    redraw();
}

QString CacheNote::text() const
{
    return CacheWarning::noteText(m_session);
}

void CacheNote::redraw()
{
    // Each pass replaces the pending shot, since a new session may expire at another time.
    m_timer.cancel();
    const double now = m_clock.nowMs();
    m_shown = CacheWarning::showsNote(m_session, m_isLocalCommandDraft, now);
    setToolTip(m_shown ? CacheWarning::tooltip(m_session) : QString());
    setAccessibleName(m_shown ? text() : QString());
    // Height does the hiding, not visibility, so the note stays in its parent's layout and opens
    // in place.
    setFixedHeight(m_shown ? sizeHint().height() : 0);
    update();
    // The note's dates: the touch, the expiry plus one second, then none.
    if (const std::optional<CacheClock> clock = CacheClock::from(m_session)) {
        // The shot is set even while the note is hidden, which is how it appears without any
        // input. With expiry at 300000 and now at 299400.5, due is 301000 and the delay 1599.5,
        // rounded up to 1600 ms. Once that moment has passed, no further shot is set.
        const double due = clock->expiryMs() + 1000.0;
        if (due > now)
            m_timer = m_clock.schedule(qint64(std::ceil(due - now)), [this] { redraw(); });
    }
}

void CacheNote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Its height is one line of the font it is given, which follows the text size.
    if (event->type() == QEvent::FontChange)
        redraw();
}

QSize CacheNote::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // One line height is added to the width as room for the triangle and the gap after it. A text
    // height of 16.3 gives 17 + 0 + 4 = 21.
    return { int(std::ceil(metrics.horizontalAdvance(text()) + metrics.height() + kInsets.left() + kInsets.right())),
        int(std::ceil(metrics.height())) + kInsets.top() + kInsets.bottom() };
}

void CacheNote::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    const bool dark = AppLook::current().isDark();
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(kInsets));
    const QFontMetricsF metrics(font());
    // The triangle is a square as tall as the font's ascent, so it scales with the text.
    const double glyph = std::round(metrics.ascent());
    Symbols::paint(painter, QRectF(area.left(), area.center().y() - glyph / 2, glyph, glyph),
        QStringLiteral("exclamationmark.triangle.fill"), AppPalette::color(PaletteColor::cacheWarning, dark));
    const double textLeft = glyph + metrics.horizontalAdvance(QLatin1Char(' '));
    painter.setPen(AppPalette::system(SystemColor::secondaryLabel, dark));
    const QRectF textRect = area.adjusted(textLeft, 0, 0, 0);
    // The layout may make the note narrower than its hint, so the text is elided to the width left
    // beside the triangle.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace halvery
