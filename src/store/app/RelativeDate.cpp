/*
 * Puts the distance between two moments into words in the user's language. The ICU objects are
 * built once, on first use, and shared by later calls; one that ICU cannot build stays null, and
 * the text is then empty. Each call moves the shared calendar, so two calls must not overlap.
 */
#include "store/app/RelativeDate.h"

#include <QtCore/QLocale>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace halvery::RelativeDate {

namespace {

icu::Locale userLocale()
{
    // The "C" locale names no language, so it reads as English.
    const QString name = QLocale().name(); // "de_DE", or "C"
    if (name == QLatin1String("C") || name.isEmpty())
        return icu::Locale::getEnglish();
    return icu::Locale(name.toLatin1().constData());
}

struct Formatters
{
    icu::Locale locale = userLocale();
    std::unique_ptr<icu::RelativeDateTimeFormatter> wide;
    std::unique_ptr<icu::RelativeDateTimeFormatter> abbreviated;
    std::unique_ptr<icu::Calendar> calendar;

    Formatters()
    {
        UErrorCode status = U_ZERO_ERROR;
        wide = std::make_unique<icu::RelativeDateTimeFormatter>(
            locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            wide.reset();
        // ICU calls do nothing when handed a failed status, so without this reset one failed
        // formatter would take the next down with it.
        status = U_ZERO_ERROR;
        abbreviated = std::make_unique<icu::RelativeDateTimeFormatter>(
            locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            abbreviated.reset();
        status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(locale, status));
        if (U_FAILURE(status))
            calendar.reset();
    }
};

Formatters &formatters()
{
    // The locale is read during this one construction, so a later language change has no effect
    // here.
    static Formatters instance;
    return instance;
}

} // namespace

void prepare()
{
    formatters();
}

QString named(double atMs, double nowMs, Width width)
{
    Formatters &f = formatters();
    icu::RelativeDateTimeFormatter *formatter = width == Width::wide ? f.wide.get() : f.abbreviated.get();
    if (!formatter || !f.calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    f.calendar->setTime(nowMs, status);
    // The differences unit by unit, each taken off before the next, as a
    // calendar computes date components; the first non-zero one is shown.
    static constexpr std::pair<UCalendarDateFields, URelativeDateTimeUnit> kUnits[] = {
        { UCAL_YEAR, UDAT_REL_UNIT_YEAR },
        { UCAL_MONTH, UDAT_REL_UNIT_MONTH },
        { UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK },
        { UCAL_DATE, UDAT_REL_UNIT_DAY },
        { UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR },
        { UCAL_MINUTE, UDAT_REL_UNIT_MINUTE },
        { UCAL_SECOND, UDAT_REL_UNIT_SECOND },
    };
    // These values stand when no unit differs: zero seconds, which reads as "now".
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto &[field, relativeUnit] : kUnits) {
        // fieldDifference also moves the calendar towards atMs by what it returns. From 12:00 back
        // to 09:30 the same day, years to days give 0 and hours give -2, so the text is "2 hours
        // ago" and the other 30 minutes are dropped.
        const int32_t difference = f.calendar->fieldDifference(atMs, field, status);
        if (U_FAILURE(status))
            return {};
        if (difference != 0) {
            offset = difference;
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString text;
    formatter->format(offset, unit, text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace halvery::RelativeDate
