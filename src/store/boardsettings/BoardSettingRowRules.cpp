/*
 * Decides what an option row shows and what an edit in it does, as pure functions of the setting
 * passed in. A picked entry becomes a value to send or nothing; a typed number is trimmed, parsed,
 * checked against the bounds and compared with the current state before it becomes an action. The
 * functions send nothing and keep no state, so the caller has to carry out the result. Labels and
 * number texts come from BoardSettingNames.
 */
#include "store/boardsettings/BoardSettingRowRules.h"

#include "store/boardsettings/BoardSettingNames.h"

#include <QtCore/QSet>

#include <cmath>
#include <limits>

namespace halvery {

namespace {

bool isRowHorizontalSpace(QChar c)
{
    // The space category includes the no-break space but no line breaks, so a draft with a newline
    // keeps it and fails as a number.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString rowTrimmedHorizontally(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isRowHorizontalSpace(text.at(from)))
        ++from;
    while (to > from && isRowHorizontalSpace(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// An optional sign, then ASCII digits only, within the signed 64-bit range.
std::optional<qint64> wholeNumber(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Rejects an empty text and a lone sign, which would otherwise pass the loop as 0.
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number, which reaches the one value more.
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which makes the limit exact: at n = -922337203685477580 the digit 8 still fits and
        // reaches the minimum, while 9 is refused.
        if (n < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        n = n * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 is accepted only with a
        // minus sign.
        if (n == std::numeric_limits<qint64>::min())
            return std::nullopt;
        n = -n;
    }
    return n;
}

// A bound usable for the range check: finite and within the 64-bit range.
bool isUsableBound(const std::optional<double> &bound)
{
    constexpr double kLimit = 9.2233720368547758e18;
    return bound && std::isfinite(*bound) && *bound < kLimit && *bound >= -kLimit;
}

} // namespace

bool BoardSettingRowRules::isSubOption(const QString &key)
{
    // BoardSettingNames::unusedReason has its own wording for these same keys; a new dependent
    // option may need an entry in both.
    static const QSet<QString> keys { QStringLiteral("agentModel"), QStringLiteral("tidyAgentModel"),
        QStringLiteral("activityAutoReload"), QStringLiteral("autoUpdateSeconds") };
    return keys.contains(key);
}

bool BoardSettingRowRules::isDescribed(const QString &key)
{
    static const QSet<QString> keys { QStringLiteral("btwMode"), QStringLiteral("tidyMode"),
        QStringLiteral("activityAutoUpdate"), QStringLiteral("activityOpenAtStart"), QStringLiteral("showTurnFiles"),
        QStringLiteral("showEarlierFiles"), QStringLiteral("summaryModel"), QStringLiteral("smallModelTimeoutSeconds"),
        QStringLiteral("forkTimeoutSeconds") };
    return keys.contains(key);
}

QString BoardSettingRowRules::help(const BoardConfigSetting &setting)
{
    QStringList lines { setting.description };
    if (const std::optional<QString> reason = BoardSettingNames::unusedReason(setting))
        lines.append(*reason);
    return lines.join(QLatin1Char('\n'));
}

QStringList BoardSettingRowRules::entries(const BoardConfigSetting &setting)
{
    QStringList list = setting.choices;
    // Keeps the value that shownChoice returns among the entries, so the picker has a row to
    // select. With choices "haiku" and "sonnet" and the value "opus", the list is "opus", "haiku",
    // "sonnet".
    if (setting.value.kind == BoardConfigValue::Kind::text && !setting.value.text.isEmpty()
        && !list.contains(setting.value.text))
        list.prepend(setting.value.text);
    return list;
}

QString BoardSettingRowRules::entryLabel(const BoardConfigSetting &setting, const QString &raw)
{
    const QString label = BoardSettingNames::choice(raw);
    // Compares raw values and not labels, because different raw values can share a label.
    const bool isDefault
        = setting.defaultValue.kind == BoardConfigValue::Kind::text && setting.defaultValue.text == raw;
    return isDefault ? label + QStringLiteral(" (default)") : label;
}

QString BoardSettingRowRules::shownChoice(const BoardConfigSetting &setting)
{
    return setting.value.kind == BoardConfigValue::Kind::text ? setting.value.text : QString();
}

std::optional<BoardConfigValue> BoardSettingRowRules::pick(const BoardConfigSetting &setting, const QString &raw)
{
    // A value that is merely inherited does not count as a repeat: picking it sends it and makes
    // it the option's own.
    if (setting.isSet && setting.value.kind == BoardConfigValue::Kind::text && setting.value.text == raw)
        return std::nullopt;
    return BoardConfigValue::fromText(raw);
}

bool BoardSettingRowRules::shownFlag(const BoardConfigSetting &setting)
{
    return setting.value.kind == BoardConfigValue::Kind::flag && setting.value.flag;
}

QString BoardSettingRowRules::placeholder(const BoardConfigSetting &setting)
{
    if (setting.inherited.kind != BoardConfigValue::Kind::number)
        return {};
    return BoardSettingNames::wholeNumber(setting.inherited.number);
}

QString BoardSettingRowRules::unit(const QString &key)
{
    if (key.endsWith(QLatin1String("MaxTokens")))
        return QStringLiteral("tokens");
    if (key.endsWith(QLatin1String("Seconds")))
        return QStringLiteral("s");
    return {};
}

QString BoardSettingRowRules::syncedDraft(const BoardConfigSetting &setting)
{
    if (setting.isSet && setting.value.kind == BoardConfigValue::Kind::number)
        return BoardSettingNames::wholeNumber(setting.value.number);
    // An option without its own number leaves the field empty, which lets the placeholder show the
    // inherited one.
    return {};
}

BoardSettingRowRules::NumberCommit BoardSettingRowRules::commitNumber(
    const QString &draft, const BoardConfigSetting &setting, BoardConfigScope scope)
{
    using Action = NumberCommit::Action;
    const QString text = rowTrimmedHorizontally(draft);
    // Clearing the field gives up the option's own value; with none set there is nothing to undo.
    if (text.isEmpty())
        return { setting.isSet ? Action::reset : Action::none, 0, std::nullopt };
    const std::optional<qint64> n = wholeNumber(text);
    if (!n)
        return { Action::none, 0, QStringLiteral("A whole number") };
    // The range applies only when both bounds are usable, since the message names both. The ends
    // are allowed: with 10 and 600, "600" passes and "700" gives "Between 10 and 600".
    if (isUsableBound(setting.min) && isUsableBound(setting.max)
        && (double(*n) < *setting.min || double(*n) > *setting.max)) {
        const QString range = QStringLiteral("Between ") + BoardSettingNames::wholeNumber(*setting.min)
            + QStringLiteral(" and ") + BoardSettingNames::wholeNumber(*setting.max);
        return { Action::none, 0, range };
    }
    const auto isNumber
        = [&](const BoardConfigValue &v) { return v.kind == BoardConfigValue::Kind::number && v.number == double(*n); };
    // Committing the number already set sends nothing, and the empty result also clears an earlier
    // problem message.
    if (setting.isSet && isNumber(setting.value))
        return {};
    // Typing the default into an unset global option does not store it: with default 300, "300"
    // only asks for the field to be synchronised, which empties it again. In project scope the
    // same "300" is set, because the value for all projects may differ from the default.
    if (scope == BoardConfigScope::global && !setting.isSet && isNumber(setting.defaultValue))
        return { Action::sync, 0, std::nullopt };
    return { Action::set, double(*n), std::nullopt };
}

} // namespace halvery
