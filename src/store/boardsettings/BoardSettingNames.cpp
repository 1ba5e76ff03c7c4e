/*
 * Turns option keys, raw choice values and typed values into display text. Fixed tables are asked
 * first, and what they lack is derived from the setting itself, so an unknown key still gets a
 * readable text. The functions build on one another: prompt falls back to title, while reset
 * formats through value, which uses choice and wholeNumber. Nothing is kept between calls except
 * the constant tables.
 */
#include "store/boardsettings/BoardSettingNames.h"

#include <QtCore/QHash>

#include <cmath>

namespace halvery {

namespace {

const QHash<QString, QString> &optionTitles()
{
    // Built on the first call and then shared, so the returned reference stays valid and iterators
    // from separate calls belong to the same table.
    static const QHash<QString, QString> titles {
        { QStringLiteral("btwMode"), QStringLiteral("Ask with") },
        { QStringLiteral("agentModel"), QStringLiteral("Agent model") },
        { QStringLiteral("tidyMode"), QStringLiteral("Ask with") },
        { QStringLiteral("tidyAgentModel"), QStringLiteral("Agent model") },
        { QStringLiteral("activityModel"), QStringLiteral("Model") },
        { QStringLiteral("activityMaxTokens"), QStringLiteral("Max length") },
        { QStringLiteral("activityAutoUpdate"), QStringLiteral("Auto update") },
        { QStringLiteral("activityOpenAtStart"), QStringLiteral("Open from the start") },
        { QStringLiteral("activityAutoReload"), QStringLiteral("Replace shown tl;dr at once") },
        { QStringLiteral("autoUpdateSeconds"), QStringLiteral("Every") },
        { QStringLiteral("showTurnFiles"), QStringLiteral("This turn") },
        { QStringLiteral("showEarlierFiles"), QStringLiteral("Earlier turns") },
        { QStringLiteral("summaryModel"), QStringLiteral("First model") },
        { QStringLiteral("summaryMaxTokens"), QStringLiteral("Max length") },
        { QStringLiteral("passageShortModel"), QStringLiteral("Short model") },
        { QStringLiteral("passageDetailModel"), QStringLiteral("Detail model") },
        { QStringLiteral("passageShortMaxTokens"), QStringLiteral("Short max length") },
        { QStringLiteral("passageDetailMaxTokens"), QStringLiteral("Detail max length") },
        { QStringLiteral("smallModelTimeoutSeconds"), QStringLiteral("Small model") },
        { QStringLiteral("forkTimeoutSeconds"), QStringLiteral("Fork and agent") },
    };
    return titles;
}

const QHash<QString, BoardSettingNames::Prompt> &promptNames()
{
    using P = BoardSettingNames::Prompt;
    // The first text is the section, and prompts are grouped by comparing it, so entries meant to
    // stand together must spell it identically. The second is the short title within the section;
    // the third stands alone, as in the question before leaving an edit.
    static const QHash<QString, P> names {
        { QStringLiteral("btwPrompt"), P { "Btw questions", "Question", "Btw question" } },
        { QStringLiteral("cleanupPrompt"), P { "Tidy board", "Tidy request", "Tidy request" } },
        { QStringLiteral("activitySystem"), P { "Tl;dr", "System prompt", "Tl;dr system prompt" } },
        { QStringLiteral("passageShortSystem"), P { "Passages", "Short", "Short passage explanation" } },
        { QStringLiteral("passageDetailSystem"), P { "Passages", "Detail", "Detailed passage explanation" } },
        { QStringLiteral("passageQuestionSystem"), P { "Passages", "Question", "Passage question" } },
        { QStringLiteral("passagePrompt"), P { "Passages", "Session depth", "Passage at session depth" } },
        { QStringLiteral("passageQuestionPrompt"),
            P { "Passages", "Session question", "Passage question to the session" } },
        { QStringLiteral("summarySystem"), P { "Side threads", "Summary", "Side thread summary" } },
        { QStringLiteral("followUpTail"), P { "Side threads", "Follow-up ending", "Follow-up ending" } },
    };
    return names;
}

QString capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The first character as written (a surrogate pair stays whole).
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // Only the start is changed, so "maxLength" becomes "MaxLength". Upper-casing may lengthen the
    // text, which is why the rest is appended and not written in place.
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace

// A whole number toward zero; a value that is not finite or past the 64-bit
// range shows as Qt writes the double, never cast.
QString BoardSettingNames::wholeNumber(double x)
{
    // This is 2 to the power 63. The limit itself is excluded above but allowed below, because a
    // signed 64-bit integer reaches -2^63 and only 2^63 - 1. Casting a double outside that range
    // is undefined behaviour.
    constexpr double kLimit = 9.2233720368547758e18;
    if (!std::isfinite(x) || x >= kLimit || x < -kLimit)
        return QString::number(x);
    // Cuts the fraction without rounding: 2.7 gives "2" and -2.7 gives "-2".
    return QString::number(qint64(std::trunc(x)));
}

QString BoardSettingNames::title(const BoardConfigSetting &setting)
{
    const auto it = optionTitles().constFind(setting.key);
    // The server's name is used only for keys missing from the table, with its first letter raised
    // to match the listed titles.
    return it != optionTitles().cend() ? *it : capitalized(setting.name);
}

BoardSettingNames::Prompt BoardSettingNames::prompt(const BoardConfigSetting &setting)
{
    const auto it = promptNames().constFind(setting.key);
    if (it != promptNames().cend())
        return *it;
    // Prompts missing from the table share the section "Other", and one name serves as both short
    // and full title.
    const QString name = title(setting);
    return Prompt { QStringLiteral("Other"), name, name };
}

QString BoardSettingNames::choice(const QString &raw)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("fork"), QStringLiteral("Fork of this session") },
        { QStringLiteral("agent"), QStringLiteral("Separate agent") },
        { QStringLiteral("inherit"), QStringLiteral("Session model") },
        { QStringLiteral("haiku"), QStringLiteral("Haiku") },
        { QStringLiteral("sonnet"), QStringLiteral("Sonnet") },
        { QStringLiteral("opus"), QStringLiteral("Opus") },
    };
    // Exact values come first; the prefix rule below handles only what the table lacks.
    if (const auto it = labels.constFind(raw); it != labels.cend())
        return *it;
    if (raw.startsWith(QStringLiteral("claude-"))) {
        const QStringList pieces = raw.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        // Takes the piece after the prefix, so "claude-sonnet-x" shows as "Sonnet". A bare
        // "claude-" leaves a single piece, as empty ones are skipped, and is returned unchanged.
        return pieces.size() >= 2 ? capitalized(pieces.at(1)) : raw;
    }
    return raw;
}

std::optional<QString> BoardSettingNames::unusedReason(const BoardConfigSetting &setting)
{
    // Whether the option is unused is decided by the server's reason alone; the keys below only
    // choose the wording.
    if (!setting.disabledReason)
        return std::nullopt;
    // The label comes from choice, so the sentence, here "Used only with Separate agent", keeps
    // the wording of the picker entry.
    if (setting.key == QStringLiteral("agentModel") || setting.key == QStringLiteral("tidyAgentModel"))
        return QStringLiteral("Used only with ") + choice(QStringLiteral("agent"));
    if (setting.key == QStringLiteral("activityAutoReload") || setting.key == QStringLiteral("autoUpdateSeconds"))
        return QStringLiteral("Used only with Auto update on");
    // The server's reason continues the sentence and so has to read on from "Used": "only with X"
    // gives "Used only with X".
    return QStringLiteral("Used ") + *setting.disabledReason;
}

QString BoardSettingNames::value(const BoardConfigValue &value, const BoardConfigSetting &setting)
{
    switch (value.kind) {
    case BoardConfigValue::Kind::flag:
        return value.flag ? QStringLiteral("On") : QStringLiteral("Off");
    case BoardConfigValue::Kind::number: {
        const QString number = wholeNumber(value.number);
        // The unit follows from the key's ending, case included: 512 under "summaryMaxTokens"
        // shows as "512 tokens", and 90 under "forkTimeoutSeconds" as "90 s".
        // BoardSettingRowRules::unit tests the same endings for the number field, so change both
        // together.
        if (setting.key.endsWith(QStringLiteral("MaxTokens")))
            return number + QStringLiteral(" tokens");
        if (setting.key.endsWith(QStringLiteral("Seconds")))
            return number + QStringLiteral(" s");
        return number;
    }
    case BoardConfigValue::Kind::text:
        // Only a choice setting has its text relabelled. A free text that happens to be "agent" is
        // shown as written.
        return setting.kind == BoardConfigSettingKind::choice ? choice(value.text) : value.text;
    }
    return value.text;
}

QString BoardSettingNames::reset(const BoardConfigSetting &setting, BoardConfigScope scope)
{
    const QString lead = scope == BoardConfigScope::global ? QStringLiteral("Reset to default (")
                                                            : QStringLiteral("Use All projects value (");
    // Shows the inherited value, which is what applies once the option's own is removed, in the
    // option's own format: an inherited 300 for "forkTimeoutSeconds" in global scope gives "Reset
    // to default (300 s)".
    return lead + value(setting.inherited, setting) + QStringLiteral(")");
}

} // namespace halvery
