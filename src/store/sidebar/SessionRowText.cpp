/*
 * Turns a session's state into the strings its list row shows and speaks. The functions of
 * SessionRow pick and clean the raw text by priority, and the SessionRowText constructor marks
 * their results and stores them. Only the time-dependent strings change afterwards, through
 * refreshTime(), and nextRedraw() tells when the relative time next needs it. The spoken text is
 * put together on request from the stored parts.
 */
#include "store/sidebar/SessionRowText.h"

#include "net/text/HiddenMarks.h"
#include "store/app/RelativeDate.h"
#include "store/app/SessionRowTitle.h"
#include "store/session/CacheClock.h"
#include "store/sidebar/SidebarLayout.h"

#include <cmath>

namespace halvery {

namespace {

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool isCompacting(const SessionInfo &info)
{
    return info.activity == SessionActivity::compacting || info.activity == SessionActivity::compactSummary;
}

} // namespace

QString SessionRow::cleanTitle(const QString &title)
{
    return SessionRowTitle::cleanTitle(title);
}

QString SessionRow::displayTitle(const SessionInfo &info)
{
    return SessionRowTitle::displayTitle(info);
}

// Under a minute the age is rounded down to 1, 5, 10, 15 or 30 seconds, so 22 seconds reads as 15
// and the text does not change every second. Dates in the future and ages of a minute or more are
// passed on unrounded.
QString SessionRow::relativeTime(double dateMs, double nowMs)
{
    const double elapsed = (nowMs - dateMs) / 1000.0;
    double shownMs = dateMs;
    if (elapsed >= 0 && elapsed < 60) {
        const double step = elapsed >= 30 ? 30 : elapsed >= 15 ? 15 : elapsed >= 10 ? 10 : elapsed >= 5 ? 5 : 1;
        shownMs = nowMs - step * 1000.0;
    }
    return RelativeDate::named(shownMs, nowMs, RelativeDate::Width::abbreviated);
}

// Returns the moment the age enters its next step, which is always later than afterMs. At an age
// of 22 seconds that is forMs plus 30 seconds; at 130 it is plus 180. The limits below a minute
// must match the steps in relativeTime(), or a row would redraw too late or for nothing.
double SessionRow::nextRedraw(double afterMs, double forMs)
{
    const double elapsed = (afterMs - forMs) / 1000.0;
    double step;
    if (elapsed < 1)
        step = 1;
    else if (elapsed < 5)
        step = 5;
    else if (elapsed < 10)
        step = 10;
    else if (elapsed < 15)
        step = 15;
    else if (elapsed < 30)
        step = 30;
    else if (elapsed < 60)
        step = 60;
    else
        step = std::floor(elapsed / 60) * 60 + 60;
    return forMs + step * 1000.0;
}

std::optional<QString> SessionRow::previewText(const SessionInfo &info)
{
    if (info.preview && !isBlank(*info.preview))
        return info.preview;
    return std::nullopt;
}

// Empty also when the session is waiting but has no preview to show; the row then falls back to
// its progress lines.
std::optional<QString> SessionRow::waitingPreview(const SessionInfo &info)
{
    if (info.permission || (info.waitingReason && !isBlank(*info.waitingReason)))
        return previewText(info);
    return std::nullopt;
}

QStringList SessionRow::statusLines(const SessionInfo &info)
{
    QStringList lines;
    if (!info.progress)
        return lines;
    for (const QString &piece : info.progress->split(u'\n')) {
        const QString cleaned = cleanTitle(piece);
        // Pieces that are empty after cleaning do not use up one of the two lines.
        if (cleaned.isEmpty())
            continue;
        lines.append(cleaned);
        if (lines.size() == 2)
            break;
    }
    return lines;
}

// The first source with text wins: compaction, the preview of a waiting session, progress, then
// any preview.
QStringList SessionRow::lineTexts(const SessionInfo &info)
{
    if (info.activity == SessionActivity::compacting)
        return { kCompacting };
    if (info.activity == SessionActivity::compactSummary)
        return { kWritingSummary };
    if (const std::optional<QString> waiting = waitingPreview(info))
        return { *waiting };
    if (QStringList progress = statusLines(info); !progress.isEmpty())
        return progress;
    if (const std::optional<QString> preview = previewText(info))
        return { *preview };
    return {};
}

// Has to keep the order of lineTexts(), since it describes the line chosen there. Attention for
// input counts only with progress lines present; a plain preview does not make it a waiting line.
bool SessionRow::showsWaitingLine(const SessionInfo &info)
{
    if (isCompacting(info))
        return false;
    if (waitingPreview(info))
        return true;
    return info.attention == SessionAttention::input && !statusLines(info).isEmpty();
}

SessionRowText::SessionRowText(const SessionInfo &info, bool boardUpdate, double nowMs)
    : title(MarkedText::name(SessionRow::displayTitle(info)))
    , isModelText(!isCompacting(info))
    , showsWaitingLine(SessionRow::showsWaitingLine(info))
    , folderName(MarkedText::name(SidebarLayout::folderName(info.cwd)))
    , hasBoardUpdate(boardUpdate)
{
    if (info.routine)
        routineName = MarkedText::name(SessionRow::cleanTitle(info.routine->name));
    // The preview and progress are the server's prose: emoji stay whole,
    // every other hidden character shows as its mark.
    for (const QString &line : SessionRow::lineTexts(info))
        lines.append(MarkedText::prose(line));
    if (!lines.isEmpty())
        spokenLine = MarkedText::joined(lines, u", ").shown();
    // Runs last because the tooltip is built from folderName.
    refreshTime(info, nowMs);
}

// Renews only what depends on the clock, so a tick need not clean and mark the titles and lines
// again.
void SessionRowText::refreshTime(const SessionInfo &info, double nowMs)
{
    time = SessionRow::relativeTime(info.updatedAt, nowMs);
    cacheText = CacheClock::listSpokenText(info, nowMs);
    tooltip = folderName.shown() + QStringLiteral(" · ") + time;
}

// Speaks the time as of the last refreshTime(). Optional parts are left out entirely, so no empty
// item appears between commas.
QString SessionRowText::accessibilityText(StatusLight light, const SessionInfo &session, bool isPinned) const
{
    QStringList parts { title.shown() };
    if (spokenLine)
        parts.append(*spokenLine);
    parts.append(folderName.shown());
    parts.append(light.text(session).shown());
    parts.append(time);
    if (hasBoardUpdate)
        parts.append(QStringLiteral("board updated"));
    if (cacheText)
        parts.append(*cacheText);
    if (routineName)
        parts.append(QStringLiteral("routine ") + routineName->shown());
    if (isPinned)
        parts.append(QStringLiteral("Pinned"));
    return parts.join(QStringLiteral(", "));
}

} // namespace halvery
