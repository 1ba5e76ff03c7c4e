/*
 * Maps a clock, a session and a given moment to a colour and to English sentences with localised
 * times. Nothing here reads the current time: callers pass it in milliseconds since the epoch, so
 * one moment can serve colour and text alike. helpText() builds on replyTimeText() for both the
 * reply and the expiry, and that falls back to ICU's month and day pattern for days other than
 * today and yesterday.
 */
#include "ui/session/CacheClockLook.h"

#include "ui/theme/AppPalette.h"

#include <QtCore/QDateTime>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace halvery::CacheClockLook {

namespace {

QColor fromParts(const ColorParts &parts)
{
    return QColor::fromRgbF(float(parts.red), float(parts.green), float(parts.blue));
}

// Both libraries store UTF-16, so the units are copied as they are. The length is passed because
// ICU's buffer need not end in a null.
QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toICU(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Abbreviated month, day, hour (with the AM/PM marker where the locale uses
// one) and minute, in the locale's own order.
QString monthDayTime(double atMs, const QLocale &locale, const QTimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return QDateTime::fromMSecsSinceEpoch(qint64(atMs), zone).toString(QStringLiteral("MMM d HH:mm"));
    // The skeleton names the fields, not their order; "j" asks for the locale's preferred hour
    // cycle. ICU calls do nothing once the status holds a failure, so the single check after the
    // formatter covers this call too.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMdjmm"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return QDateTime::fromMSecsSinceEpoch(qint64(atMs), zone).toString(QStringLiteral("MMM d HH:mm"));
    // The format takes ownership of the zone, so it must not be deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toICU(QString::fromUtf8(zone.id()))));
    icu::UnicodeString out;
    format.format(UDate(atMs), out);
    return toQString(out);
}

} // namespace

QColor expiredColor(bool isDark)
{
    // The blend at 0 is worked out once per appearance and then reused.
    static const QColor light = fromParts(AppPalette::cacheRiskParts(0, false));
    static const QColor dark = fromParts(AppPalette::cacheRiskParts(0, true));
    return isDark ? dark : light;
}

QColor color(const CacheClock &clock, double nowMs, bool isDark)
{
    if (clock.isExpired(nowMs))
        return expiredColor(isDark);
    // A lifetime of zero or less counts as nothing left. Exactly 0.5 is still quiet, while 0.49
    // already takes the risk blend.
    const double left = clock.lifetimeSeconds > 0 ? clock.fractionLeft(nowMs) : 0.0;
    if (left >= 0.5)
        return AppPalette::color(PaletteColor::cacheQuiet, isDark);
    return fromParts(AppPalette::cacheRiskParts(left, isDark));
}

QString replyTimeText(double atMs, double nowMs, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(atMs), zone);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(nowMs), zone);
    const QString time = locale.toString(at.time(), QLocale::ShortFormat);
    // Calendar days in `zone` are compared, not elapsed hours: at 00:10, a reply from 23:50 is
    // "yesterday" although only 20 minutes old. An expiry just after the coming midnight matches
    // neither test and gets month, day and time.
    if (at.date() == now.date())
        return time;
    if (at.date() == now.date().addDays(-1))
        return QStringLiteral("yesterday ") + time;
    return monthDayTime(atMs, locale, zone);
}

QString helpText(
    const CacheClock &clock, const SessionInfo &session, double nowMs, const QLocale &locale, const QTimeZone &zone)
{
    // Each sentence stands by itself, so a session without a last reply or a rewrite text simply
    // gives a shorter help.
    QStringList sentences;
    if (session.lastReplyAt)
        sentences << QStringLiteral("Last reply ") + replyTimeText(*session.lastReplyAt, nowMs, locale, zone)
                + QLatin1Char('.');
    const QString expiry = replyTimeText(clock.expiryMs(), nowMs, locale, zone);
    const bool expired = clock.isExpired(nowMs);
    if (expired)
        sentences << clock.lifetimeName() + QStringLiteral(", expired ") + expiry + QLatin1Char('.');
    else
        sentences << clock.lifetimeName() + QStringLiteral(", expires ") + expiry + QStringLiteral(" (")
                + clock.minutesText(nowMs, false).value_or(QString()) + QStringLiteral(" left).");
    if (const std::optional<QString> rewrite = CacheClock::rewriteText(session))
        sentences << (expired ? QStringLiteral("The next message re-writes ")
                              : QStringLiteral("After that the next message re-writes "))
                + *rewrite + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

} // namespace halvery::CacheClockLook
