/*
 * Shows how much of the context budget a session has used, as a ring button that opens the usage
 * popover. Store and session signals and a repeating timer all lead to refresh, which copies the
 * session's numbers into the widget, updates the help texts, asks for a repaint and sets the timer
 * again. Painting and the popover use those copies but read the budget afresh. The store is held
 * weakly, so the ring checks for it before each later use.
 */
#include "ui/usage/ContextRing.h"

#include "store/app/AppStore.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/ContextBudget.h"
#include "store/session/ContextBudgetSettings.h"
#include "store/session/SessionState.h"
#include "ui/kit/PopupPlacement.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/ContextBudgetColor.h"
#include "ui/usage/UsageBar.h"
#include "ui/usage/UsageLimitsPopover.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

ContextRing::ContextRing(AppStore &store, std::optional<QString> sessionID, QWidget *parent,
    std::shared_ptr<AppPreferences> preferences)
    : QAbstractButton(parent)
    , m_store(&store)
    , m_preferences(preferences ? std::move(preferences) : AppPreferences::shared())
    , m_sessionID(std::move(sessionID))
{
    setObjectName(QStringLiteral("composer.contextRing"));
    setAccessibleName(QStringLiteral("Context budget"));
    setFixedSize(kFrame, kFrame);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ContextRing::open);
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::limits || field == AppStore::Field::sessions)
            refresh();
    });
    if (m_sessionID) {
        connect(&store.state(*m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
            if (field == SessionState::Field::info)
                refresh();
        });
    }
    // Neither signal changes the copied session numbers, so a repaint is enough for the ring:
    // paintEvent reads both the look and the budget anew.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    connect(&ContextBudgetSettings::notifier(), &ContextBudgetSettings::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

ContextRing::~ContextRing()
{
    m_refresh.cancel();
    // The pointer clears itself when the popup is closed and deleted, so this deletes an open
    // popup or does nothing.
    delete m_popup;
}

qint64 ContextRing::budgetTokens() const
{
    return ContextBudget::budgetTokens(m_preferences->defaults());
}

void ContextRing::refresh()
{
    // Emptied first, so that a missing store, session or info leaves an empty ring and "No data
    // yet", not the previous numbers.
    m_context.reset();
    m_cacheWriteTokens.reset();
    if (m_store && m_sessionID) {
        if (SessionState *state = m_store->existingState(*m_sessionID); state && state->info()) {
            m_context = state->info()->context;
            m_cacheWriteTokens = state->info()->cacheWriteTokens;
        }
    }
    const qint64 budget = budgetTokens();
    const QString help = m_context ? ContextBudget::helpText(*m_context, budget) : QStringLiteral("Context budget");
    setToolTip(help);
    setAccessibleDescription(m_context ? help : QStringLiteral("No data yet"));
    update();
    scheduleRefresh();
}

void ContextRing::scheduleRefresh()
{
    // At most one timer is pending, and any refresh restarts the wait: one caused by a change 40
    // seconds in moves the next timed one to 100 seconds.
    m_refresh.cancel();
    if (!m_store)
        return;
    // The weak pointer lets a callback that outlives the ring end without touching it.
    QPointer<ContextRing> self(this);
    m_refresh = m_store->clock().schedule(kRefreshMs, [self] {
        if (self)
            self->refresh();
    });
}

void ContextRing::open()
{
    if (m_onOpen) {
        m_onOpen();
        return;
    }
    if (!m_store)
        return;
    // A popup still open from an earlier click goes first, so there is never more than one. The
    // new one deletes itself on closing and shows the numbers as they were at the click.
    delete m_popup;
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("composer.contextRing.popup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new UsageLimitsPopover(
        m_store->limits(), m_store->clock().nowMs(), m_context, m_cacheWriteTokens, budgetTokens(), popup));
    popup->adjustSize();
    PopupPlacement::place(popup, this, PopupPlacement::Side::below);
    m_popup = popup;
    popup->show();
}

void ContextRing::paintGauge(QPainter &painter, const QRectF &rect, double share)
{
    const bool dark = AppLook::current().isDark();
    // Splits the share into whole budgets and the rest: 1.25 is one lap and 0.25. Negative,
    // infinite and NaN shares give 0 for both and leave the plain track.
    const double laps = std::isfinite(share) && share > 0 ? std::floor(share) : 0;
    const double remainder = std::isfinite(share) && share > 0 ? share - laps : 0;
    // The pen is centred on its path, so half the stroke is taken off each side to keep the ring
    // within the rect: 16 points become a 13.5-point circle.
    const QRectF circle = rect.adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QColor track = UsageBar::quaternary(dark);
    if (laps > 0) {
        track = AppPalette::color(PaletteColor::red, dark);
        track.setAlphaF(0.35f);
    }
    painter.setPen(QPen(track, kStroke, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // At exactly 1 nothing remains, and the red-tinted track alone shows the full budget.
    if (remainder > 0) {
        // Coloured by the whole share, not the remainder, so the arc stays red on every lap after
        // the first.
        painter.setPen(QPen(ContextBudget::color(share, dark), kStroke, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run counter-clockwise from three o'clock in 1/16 degrees.
        painter.drawArc(circle, 90 * 16, -int(std::lround(remainder * 360.0 * 16.0)));
    }
    painter.restore();
}

void ContextRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF gauge((width() - kGauge) / 2.0, (height() - kGauge) / 2.0, kGauge, kGauge);
    paintGauge(painter, gauge, ContextBudget::usedShare(m_context, budgetTokens()));
}

} // namespace halvery
