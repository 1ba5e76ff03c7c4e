/*
 * Stateless helpers that join, shorten and trim texts and convert seconds. Absent or unusable
 * input gives an empty text, none or 0, so callers need no error path.
 */
#include "store/subagents/RunTexts.h"

#include "store/session/SessionStats.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace halvery::RunTexts {

namespace {

constexpr char16_t kSeparatorText[] = u" \u00b7 ";

} // namespace

QString joined(const QStringList &parts)
{
    return parts.join(kSeparator);
}

MarkedText joined(const QList<MarkedText> &parts)
{
    return MarkedText::joined(parts, kSeparatorText);
}

QString costText(const std::optional<double> &usd)
{
    // The negated comparison also catches NaN, which is never greater than 0.
    if (!usd || !(*usd > 0))
        return {};
    return SessionStats::costText(*usd);
}

std::optional<QString> shortModelName(const std::optional<QString> &model)
{
    if (!model || model->isEmpty())
        return std::nullopt;
    static const QRegularExpression trailingDate(QStringLiteral("-[0-9]{8}$"));
    QString name = *model;
    if (name.startsWith(QLatin1String("claude-")))
        name.remove(0, 7);
    const QRegularExpressionMatch match = trailingDate.match(name);
    if (match.hasMatch())
        name.remove(match.capturedStart(), match.capturedLength());
    return name;
}

std::optional<MarkedText> shortModelName(const std::optional<MarkedText> &model)
{
    if (!model)
        return std::nullopt;
    // The explicit optional type selects the plain-text overload, so the name is shortened on its
    // source text and marked afterwards.
    const std::optional<QString> name = shortModelName(std::optional<QString>(model->source()));
    return name ? std::optional<MarkedText>(MarkedText::name(*name)) : std::nullopt;
}

std::optional<MarkedText> markedProse(const std::optional<QString> &text)
{
    return text ? std::optional<MarkedText>(MarkedText::prose(*text)) : std::nullopt;
}

bool isBlank(QChar c)
{
    // A tab is a control character, not a space separator, so it needs its own test; line feeds
    // are control characters too and stay excluded.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype first = 0, last = text.size();
    // For a text of blanks only, first meets last and the result is empty.
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

qint64 wholeSeconds(double seconds)
{
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(seconds))
        return 0;
    const double floored = std::floor(seconds);
    // The bounds differ because -2^63 fits a qint64 and 2^63 does not. The check uses the floored
    // value, which is what gets converted: -0.5 becomes -1.
    if (floored >= kLimit || floored < -kLimit)
        return 0;
    return qint64(floored);
}

} // namespace halvery::RunTexts
