/*
 * Turns a preview, the session's activity and the current time into the caption's words, and works
 * out when those words will next differ. parts is the entry point and builds on label, which
 * builds on relativeAge; redrawDelayMs mirrors their choices. All functions take the time as an
 * argument and keep no state, so the caller should pass the same nowMs for the text and the delay.
 */
#include "ui/composer/LastSentCaption.h"

#include "store/sidebar/SessionRowText.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/kit/RelativeDate.h"

#include <cmath>

namespace halvery::LastSentCaption {

namespace {

const QString kDot = QStringLiteral(" · ");
constexpr qint64 kSteps[] = { 1, 5, 10, 15, 30, 60 };

} // namespace

QString relativeAge(double atMs, double nowMs)
{
    const double seconds = (nowMs - atMs) / 1000;
    // An age of 7.4 s is shown as 5 and one of 0.4 s as 1. A send time ahead of nowMs gives a
    // negative age, skips the steps and is named as it is.
    if (seconds >= 0 && seconds < 60) {
        qint64 shown = 1;
        for (const qint64 step : kSteps) {
            if (step < 60 && seconds >= step)
                shown = step;
        }
        return RelativeDate::named(nowMs - double(shown) * 1000, nowMs);
    }
    return RelativeDate::named(atMs, nowMs);
}

QString label(const LastSentPreview &preview, double nowMs, bool joined)
{
    // The order is the priority: sending hides the queue count, and a queue hides the time of
    // sending.
    if (preview.isSending)
        return QStringLiteral("Sending");
    if (preview.queuedCount == 1)
        return QStringLiteral("Queued");
    if (preview.queuedCount >= 2)
        return QString::number(preview.queuedCount) + QStringLiteral(" queued");
    if (!preview.sentAt)
        return QStringLiteral("Last sent");
    return (joined ? QStringLiteral("Last sent ") : QStringLiteral("Last sent · "))
        + relativeAge(*preview.sentAt, nowMs);
}

QString clock(double sinceMs, double nowMs)
{
    return WorkingStatus::clock(sinceMs, nowMs);
}

std::optional<QString> Parts::spoken() const
{
    if (!isWorking)
        return std::nullopt;
    QString text = QStringLiteral("The session is working: ") + line();
    // line() leaves the send-now text out, so it is added here for the screen reader.
    if (sendNow)
        text += kDot + *sendNow;
    return text;
}

Parts parts(const LastSentPreview &preview, bool working, const WorkingActivity &activity, double nowMs,
    const std::optional<QString> &sendNowText)
{
    Parts out;
    out.isWorking = working;
    out.isQueued = preview.isQueued();
    const QString editHint = preview.isQueued() && !preview.isSending ? QStringLiteral(" · ↑ to edit") : QString();
    // When idle, activity and sendNow stay empty and the tail is the whole line.
    if (!working) {
        out.tail = label(preview, nowMs, false) + editHint;
        return out;
    }
    out.activity = activity.isCompacting ? QStringLiteral("Compacting the conversation") : QStringLiteral("Thinking");
    // The same count as the chat's working line.
    const std::optional<double> since = activity.workingSince();
    if (since)
        out.tail += kDot + clock(*since, nowMs);
    // The tail brings its own leading dots, so line() can simply join: "Thinking" and " · 1:05 · 2
    // queued · ↑ to edit".
    out.tail += kDot + label(preview, nowMs, true) + editHint;
    if (sendNowText && preview.isQueued())
        out.sendNow = *sendNowText;
    return out;
}

qint64 redrawDelayMs(
    const LastSentPreview &preview, bool working, const std::optional<double> &workingSince, double nowMs)
{
    if (working) {
        if (!workingSince || !std::isfinite(*workingSince) || !std::isfinite(nowMs))
            return 1000;
        // The clock shows whole seconds since the start: it changes when the
        // time since the start next passes a whole second (not before 1 s).
        const double elapsed = nowMs - *workingSince;
        const double next = std::max(1.0, std::floor(elapsed / 1000) + 1) * 1000;
        // At 2300 ms elapsed next is 3000 and the delay 700. A start 400 ms in the future gives
        // 1400, which is cut to 1000; the lower bound of 1 keeps a tiny remainder from becoming an
        // immediate redraw.
        return std::clamp<qint64>(qint64(std::ceil(next - elapsed)), 1, 1000);
    }
    // These are the cases in which label shows no age, so nothing in the text moves with time.
    if (!preview.sentAt || preview.isSending || preview.isQueued())
        return 30'000;
    // The relative-time schedule from the send: the first moment after now.
    RelativeTimeSchedule::Entries moments = RelativeTimeSchedule { *preview.sentAt }.entries(nowMs);
    (void)moments.next(); // now itself
    // At least 1 ms, so that a moment already reached cannot make the caller redraw without pause.
    return std::max<qint64>(1, qint64(std::ceil(moments.next() - nowMs)));
}

} // namespace halvery::LastSentCaption
