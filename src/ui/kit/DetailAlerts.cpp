/*
 * Turns the state of a DetailAlertsSource into a vertical stack of alert cards. Its change signal
 * runs rebuild(), which takes a snapshot of what should show and makes the cards again only if it
 * differs from the last one. One spacer item, put in or taken out of the layout as needed, holds
 * the error cards below the lasting ones, and the widget's mask cuts that strip out. Card actions
 * call the source and do not touch the cards: a card goes when the source reports a change.
 */
#include "ui/kit/DetailAlerts.h"

#include "ui/kit/AlertCard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/markdown/MarkdownText.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

namespace {
constexpr int kAlertsSideMargin = 16;
}

bool OfflineBannerText::shows(const DetailAlertsSource &source)
{
    return source.isReadOnly() || source.needsPairing();
}

QString OfflineBannerText::symbol(const DetailAlertsSource &source)
{
    // Pairing is tested first here and in message(), so a source that is both read-only and
    // unpaired gets a symbol and a text that match.
    return source.needsPairing() ? QStringLiteral("lock.slash") : QStringLiteral("wifi.slash");
}

QString OfflineBannerText::message(const DetailAlertsSource &source)
{
    if (source.needsPairing())
        return QStringLiteral("Not paired with the server.");
    const std::optional<QDateTime> cached = source.cachedAt();
    if (!cached)
        return QStringLiteral("Offline.");
    return QStringLiteral("Offline. Showing your last saved copy from ")
        + QLocale().toString(cached->toLocalTime().time(), QLocale::ShortFormat) + u'.';
}

QString OfflineBannerText::relative(const QDateTime &date, const QDateTime &now)
{
    // Positive when the date is in the past. The divisions below round down: 119 seconds give "1
    // minute ago", and -7200 give "in 2 hours".
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 s = std::abs(seconds);
    auto phrase = [past](qint64 n, const char *unit) {
        const QString units = QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s"));
        return past ? QStringLiteral("%1 %2 ago").arg(n).arg(units) : QStringLiteral("in %1 %2").arg(n).arg(units);
    };
    if (s < 60)
        return QStringLiteral("now");
    if (s < 3600)
        return phrase(s / 60, "minute");
    if (s < 86400)
        return phrase(s / 3600, "hour");
    // Days are spans of 86400 seconds, not calendar days: "yesterday" covers 24 to just under 48
    // hours, even where that reaches two calendar days back.
    const qint64 days = s / 86400;
    if (days == 1)
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (days < 7)
        return phrase(days, "day");
    if (days < 14)
        return past ? QStringLiteral("last week") : QStringLiteral("next week");
    if (days < 30)
        return phrase(days / 7, "week");
    if (days < 60)
        return past ? QStringLiteral("last month") : QStringLiteral("next month");
    // Months count as 30 days and years as 365: 89 days give 2 months, 364 give 12 months and 730
    // give 2 years.
    if (days < 365)
        return phrase(days / 30, "month");
    if (days < 730)
        return past ? QStringLiteral("last year") : QStringLiteral("next year");
    return phrase(days / 365, "year");
}

QString OfflineBannerText::help(const DetailAlertsSource &source, const QDateTime &now)
{
    const std::optional<QDateTime> cached = source.cachedAt();
    // Empty in the cases where message() speaks of no saved copy.
    if (source.needsPairing() || !cached)
        return QString();
    return QStringLiteral("Saved copy from ") + relative(*cached, now);
}

// Has to accept the same states as shownNow(): a banner added only there could have something to
// show while this still says no.
bool DetailAlerts::shows(const DetailAlertsSource &source)
{
    if (source.isReadOnly() || source.needsPairing() || source.isDemo() || source.lastError())
        return true;
    const std::optional<QString> selected = source.selectedID();
    return selected && source.sessionError(*selected).has_value();
}

DetailAlerts::DetailAlerts(DetailAlertsSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_layout(new QVBoxLayout(this))
    , m_errorsGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    m_layout->setContentsMargins(kAlertsSideMargin, 0, kAlertsSideMargin, 0);
    m_layout->setSpacing(8);
    connect(source, &DetailAlertsSource::changed, this, &DetailAlerts::rebuild);
    rebuild();
}

// While the gap is in the layout, the layout deletes it; deleting it here too would free it twice.
DetailAlerts::~DetailAlerts()
{
    // Out of the layout, the gap is this widget's own.
    if (m_layout->indexOf(m_errorsGap) < 0)
        delete m_errorsGap;
}

DetailAlerts::Shown DetailAlerts::shownNow() const
{
    const DetailAlertsSource &source = *m_source;
    Shown shown;
    if (OfflineBannerText::shows(source)) {
        // The help text depends on the current time and is part of the comparison, so a signal
        // that comes after "5 minutes ago" has turned into 6 makes the cards again.
        shown.offline = QStringList { OfflineBannerText::symbol(source), OfflineBannerText::message(source),
            OfflineBannerText::help(source, QDateTime::currentDateTime()) };
    }
    shown.demo = source.isDemo();
    // The retry flag belongs to the snapshot because it chooses between the Retry and Dismiss
    // buttons, so a change of it alone must rebuild.
    if (const std::optional<QString> error = source.lastError())
        shown.serverError = std::pair { *error, source.hasErrorRetry() };
    if (const std::optional<QString> selected = source.selectedID()) {
        if (const std::optional<QString> message = source.sessionError(*selected))
            shown.sessionError = std::pair { *selected, *message };
    }
    return shown;
}

void DetailAlerts::rebuild()
{
    // The source says it changed for many reasons (a start changes the
    // connection several times): the banners are made again only when what
    // they show differs.
    Shown shown = shownNow();
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    // removeItem() gives the gap back without deleting it, so placeErrorsGap() can insert the same
    // item again.
    if (m_layout->indexOf(m_errorsGap) >= 0)
        m_layout->removeItem(m_errorsGap);
    for (AlertCard **card : { &m_offline, &m_demo, &m_serverError, &m_sessionError }) {
        // A card's own action can lead here, since dismissing may emit changed() at once. The card
        // must survive until that call returns, so it leaves the layout now and is deleted later
        // from the event loop.
        if (*card) {
            m_layout->removeWidget(*card);
            (*card)->deleteLater();
            *card = nullptr;
        }
    }
    // The actions keep this bare pointer, so the source has to outlive the cards.
    DetailAlertsSource *source = m_source;
    if (const std::optional<QStringList> &offline = m_shown->offline) {
        const QString &message = offline->at(1);
        const QString &help = offline->at(2);
        m_offline = new AlertCard(AlertCardKind::caution, offline->at(0), this);
        m_offline->setObjectName(QStringLiteral("offlineBanner"));
        m_offline->setAnnouncement(message);
        m_offline->setText(message);
        m_offline->setHelp(help.isEmpty() ? std::nullopt : std::optional<QString>(help));
        m_offline->setAction(QStringLiteral("Settings"), [source] { source->openServerSettings(); });
        m_layout->addWidget(m_offline);
    }
    if (m_shown->demo) {
        m_demo = new AlertCard(AlertCardKind::notice, QStringLiteral("info.circle"), this);
        m_demo->setObjectName(QStringLiteral("demoBanner"));
        m_demo->setAnnouncement(kDemoMessage);
        m_demo->setText(kDemoMessage);
        m_demo->setAction(QStringLiteral("Leave Demo"), [source] { source->leaveDemo(); });
        m_layout->addWidget(m_demo);
    }
    if (const auto &error = m_shown->serverError) {
        m_serverError = new AlertCard(AlertCardKind::error, QStringLiteral("exclamationmark.triangle.fill"), this);
        m_serverError->setObjectName(QStringLiteral("serverErrorCard"));
        m_serverError->setFloating(m_errorsFloat);
        m_serverError->setAnnouncement(error->first);
        m_serverError->setText(error->first);
        if (error->second)
            m_serverError->setAction(QStringLiteral("Retry"), [source] { source->retry(); });
        else
            m_serverError->setAction(
                QStringLiteral("Dismiss"), [source] { source->dismissError(); },
                ButtonHelpText::help(ButtonHelp::dismissError));
        m_layout->addWidget(m_serverError);
    }
    if (const auto &error = m_shown->sessionError) {
        const auto &[id, message] = *error;
        m_sessionError = new AlertCard(AlertCardKind::error, QStringLiteral("exclamationmark.triangle.fill"), this);
        m_sessionError->setObjectName(QStringLiteral("sessionErrorCard"));
        m_sessionError->setFloating(m_errorsFloat);
        m_sessionError->setAnnouncement(message);
        // Session errors may carry Markdown (paths, code, links): shown as the
        // chat shows it, selectable, its links opened as the chat's are.
        auto *text = new MarkdownText(message, MarkdownText::Look::chat);
        text->setObjectName(QStringLiteral("sessionErrorText"));
        text->setTone(MarkdownTextTone::standard);
        text->setSelectable(true);
        m_sessionError->setContent(text);
        // The session's id is captured by value, so the button dismisses the error it was built
        // for, whatever is selected by then.
        m_sessionError->setAction(
            QStringLiteral("Dismiss"), [source, id] { source->dismissSessionError(id); },
            ButtonHelpText::help(ButtonHelp::dismissError));
        m_layout->addWidget(m_sessionError);
    }
    // Comes after the cards are made, because the gap's place depends on which error card is
    // first.
    placeErrorsGap();
    updateGeometry();
    updateMask();
}

void DetailAlerts::placeErrorsGap()
{
    if (m_layout->indexOf(m_errorsGap) >= 0)
        m_layout->removeItem(m_errorsGap);
    // The server error stands above the session's, so with both present a single gap before it
    // moves both down.
    AlertCard *firstError = m_serverError ? m_serverError : m_sessionError;
    if (m_errorsOffset > 0 && firstError)
        m_layout->insertItem(m_layout->indexOf(firstError), m_errorsGap);
}

void DetailAlerts::setErrorsFloat(bool floating)
{
    if (m_errorsFloat == floating)
        return;
    m_errorsFloat = floating;
    // Only existing cards are changed here; those made later take m_errorsFloat in rebuild().
    for (AlertCard *card : { m_serverError, m_sessionError }) {
        if (card)
            card->setFloating(floating);
    }
}

void DetailAlerts::setLeadingClearance(int clearance)
{
    const QMargins margins = m_layout->contentsMargins();
    // The larger of the two counts, not their sum: a clearance of 10 leaves the margin at 16, one
    // of 70 makes it 70.
    const int leading = std::max(kAlertsSideMargin, clearance);
    if (margins.left() == leading)
        return;
    m_layout->setContentsMargins(leading, margins.top(), margins.right(), margins.bottom());
    updateGeometry();
}

void DetailAlerts::setErrorsOffset(int offset)
{
    offset = std::max(0, offset);
    if (m_errorsOffset == offset)
        return;
    m_errorsOffset = offset;
    // A spacer does not tell its layout about a new size; without the invalidate() below, the
    // layout could go on using the old one.
    m_errorsGap->changeSize(0, offset, QSizePolicy::Minimum, QSizePolicy::Fixed);
    placeErrorsGap();
    m_layout->invalidate();
    updateGeometry();
}

bool DetailAlerts::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Both events can go with a moved or resized gap, and the mask is cut from the gap's geometry.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        updateMask();
    return handled;
}

void DetailAlerts::updateMask()
{
    const QRect gap = m_errorsGap->geometry();
    // Outside the layout the gap keeps its last geometry, so its height alone proves nothing:
    // without the indexOf() test an old strip could stay cut out of the cards.
    if (m_errorsOffset <= 0 || m_layout->indexOf(m_errorsGap) < 0 || gap.height() <= 0) {
        clearMask();
        return;
    }
    // A gap 40 high at top 60 takes rows 60 to 99 out of the widget, across its full width.
    setMask(QRegion(rect()) - QRegion(0, gap.top(), width(), gap.height()));
}

int DetailAlerts::steadyHeight(int width) const
{
    const QMargins margins = m_layout->contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    int height = 0;
    int cards = 0;
    for (const AlertCard *card : { m_offline, m_demo }) {
        if (!card)
            continue;
        // A card whose text wraps grows taller as the width shrinks, so it is measured at the
        // width left between the margins.
        height += card->hasHeightForWidth() ? card->heightForWidth(inner) : card->sizeHint().height();
        ++cards;
    }
    if (cards == 0)
        return 0;
    // Spacing counts only between cards: heights of 40 and 50 with a spacing of 8 and no vertical
    // margins give 98.
    return margins.top() + height + m_layout->spacing() * (cards - 1) + margins.bottom();
}

} // namespace halvery
