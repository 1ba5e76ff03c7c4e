/*
 * Works out the copied state, the button's offset and the menu texts from plain values, with no
 * widget or clock of its own. Copy times go in through copied(); endsAt() derives the end of the
 * state from them, and isShown() asks endsAt(), so the two cannot disagree.
 */
#include "ui/kit/CopyCornerRules.h"

#include "net/text/GraphemeCut.h"

#include <algorithm>

namespace halvery {

namespace {
constexpr qsizetype kKeptCopies = 16;
}

void CopyConfirmation::copied(double nowMs)
{
    m_copies << nowMs;
    if (m_copies.size() > kKeptCopies)
        m_copies.remove(0, m_copies.size() - kKeptCopies);
}

std::optional<double> CopyConfirmation::endsAt(double nowMs) const
{
    // The latest copy at or before now, and the first timer to end after it.
    std::optional<double> latest;
    for (double c : m_copies) {
        if (c <= nowMs)
            latest = std::max(latest.value_or(c), c);
    }
    if (!latest)
        return std::nullopt;
    // With copies at 0 and 1000, asked at 1200, the latest is 1000 and the timer from 0 ends at
    // 1500, so the result is 1500 and not 2500.
    double firstEnd = *latest + kDurationMs;
    for (double c : m_copies) {
        const double end = c + kDurationMs;
        if (end > *latest)
            firstEnd = std::min(firstEnd, end);
    }
    return firstEnd > nowMs ? std::optional<double>(firstEnd) : std::nullopt;
}

bool CopyConfirmation::isShown(double nowMs) const
{
    return endsAt(nowMs).has_value();
}

namespace CopyCorner {

double guide(double height, std::optional<bool> isOneLine, double firstBaseline, double lastBaseline)
{
    const double centred = (height - kButtonSize) / 2;
    if (isOneLine)
        return *isOneLine ? centred : 0;
    if (height > 60)
        return 0;
    if (std::abs(lastBaseline - firstBaseline) > 0.5)
        return 0;
    return lastBaseline < height - 0.5 ? centred : 0;
}

static QList<qsizetype> graphemeStarts(const QString &text)
{
    QList<qsizetype> starts = GraphemeCut::boundaries(text);
    starts.removeLast();
    return starts;
}

QString commandTitle(const QString &command)
{
    const QList<qsizetype> starts = graphemeStarts(command);
    QString shown = command;
    // With 41 characters, starts[19] ends the first 19 and starts[21] begins the last 20, so two
    // give way to the ellipsis. Cutting at these starts keeps a character of several code units
    // whole.
    if (starts.size() > 40)
        shown = command.left(starts[19]) + QStringLiteral("…") + command.mid(starts[starts.size() - 20]);
    return QStringLiteral("Copy \"") + shown + u'"';
}

QList<MenuItem> commandMenu(const QStringList &commands)
{
    QList<MenuItem> items;
    if (commands.size() < 2)
        return items;
    for (const QString &command : commands)
        items << MenuItem { commandTitle(command), command };
    return items;
}

} // namespace CopyCorner

} // namespace halvery
