/*
 * Checks the rules behind one row of the board settings: what a typed number does when committed,
 * which texts a number field shows, and which entries a choice offers. The rules are static
 * functions that take a setting and return a decision, so no store is involved. Committing a
 * number gives an action, a value that counts only when setting, and an optional problem to show.
 * Picking a choice gives a value to send, or nothing if it would repeat what is set. Two builders
 * supply the number and choice settings that the cases vary.
 */
#include "store/boardsettings/BoardSettingRowRules.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

#include <limits>

using namespace halvery;
using Action = BoardSettingRowRules::NumberCommit::Action;

// Lets the enum be used as a test column. The macro has to stand outside any namespace and ahead
// of the first use of the type in addColumn.
Q_DECLARE_METATYPE(BoardSettingRowRules::NumberCommit::Action)

namespace {

// Without a value the setting carries its default, as an option that was never set would. The
// inherited value equals the default as well, so tests that need to tell them apart must change
// one.
BoardConfigSetting number(std::optional<double> value, bool isSet, std::optional<double> min = std::nullopt,
    std::optional<double> max = std::nullopt, double defaultValue = 30)
{
    BoardConfigSetting s;
    s.key = QStringLiteral("autoUpdateSeconds");
    s.kind = BoardConfigSettingKind::number;
    s.value = value ? BoardConfigValue::fromNumber(*value) : BoardConfigValue::fromNumber(defaultValue);
    s.defaultValue = BoardConfigValue::fromNumber(defaultValue);
    s.inherited = BoardConfigValue::fromNumber(defaultValue);
    s.isSet = isSet;
    s.min = min;
    s.max = max;
    return s;
}

// The value may be one that is not among the two choices; the cases with "opus" and with an empty
// value rely on this.
BoardConfigSetting choice(const QString &value, bool isSet = true)
{
    BoardConfigSetting s;
    s.key = QStringLiteral("summaryModel");
    s.kind = BoardConfigSettingKind::choice;
    s.choices = { QStringLiteral("haiku"), QStringLiteral("sonnet") };
    s.value = BoardConfigValue::fromText(value);
    s.defaultValue = BoardConfigValue::fromText(QStringLiteral("haiku"));
    s.isSet = isSet;
    return s;
}

} // namespace

class BoardSettingRowRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberCommits_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<Action>("action");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("problem");
        const QString whole = QStringLiteral("A whole number");
        // Spaces and tabs around the number are dropped. A line break is not, which is why "42\n"
        // further down is refused.
        QTest::newRow("spaces around") << " 42\t" << false << false << false << Action::set << 42.0 << QString();
        QTest::newRow("plus sign") << "+7" << false << false << false << Action::set << 7.0 << QString();
        QTest::newRow("negative") << "-3" << false << true << false << Action::set << -3.0 << QString();
        QTest::newRow("lone minus") << "-" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("fraction") << "4.5" << false << false << false << Action::none << 0.0 << whole;
        // Only an optional sign followed by the digits 0 to 9 passes. Forms that a general number
        // parser might take, such as exponents, group separators or digits of other scripts, are
        // refused.
        QTest::newRow("exponent") << "1e3" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("thousands") << "1,000" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("two signs") << "+-1" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("arabic digits") << "٤٢" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("line break kept") << "42\n" << false << false << false << Action::none << 0.0 << whole;
        // The largest value that is accepted. As a double it rounds to 9223372036854775808, so the
        // value column holds the rounded number.
        QTest::newRow("int64 max") << "9223372036854775807" << false << false << false << Action::set
                                   << 9223372036854775807.0 << QString();
        QTest::newRow("int64 min") << "-9223372036854775808" << false << false << false << Action::set
                                   << -9223372036854775808.0 << QString();
        // One more than the largest accepted value. As doubles the two are the same number, so the
        // limit has to be checked on the integer before it is converted.
        QTest::newRow("past int64") << "9223372036854775808" << false << false << false << Action::none << 0.0 << whole;
        QTest::newRow("lower bound") << "1" << false << false << true << Action::set << 1.0 << QString();
        QTest::newRow("upper bound") << "10" << false << false << true << Action::set << 10.0 << QString();
        QTest::newRow("above") << "11" << false << false << true << Action::none << 0.0 << "Between 1 and 10";
        // An empty field means "no own value". If none is set there is nothing to do; if one is
        // set, as in the next row, it is reset.
        QTest::newRow("empty, unset") << "  " << false << false << false << Action::none << 0.0 << QString();
        QTest::newRow("empty, set") << "" << true << false << false << Action::reset << 0.0 << QString();
        // 45 is the value the test gives to each option that is set, so this repeats it and
        // nothing needs sending.
        QTest::newRow("own value again") << "45" << true << true << false << Action::none << 0.0 << QString();
        // Typing the default into an option that is not set, in the global scope, does not set it.
        // The next row differs only in the scope: in a project the same 30 is set, which fixes it
        // there even though it equals the inherited value.
        QTest::newRow("default, global, unset") << "30" << false << false << false << Action::sync << 0.0 << QString();
        QTest::newRow("inherited, project, unset") << "30" << false << true << false << Action::set << 30.0 << QString();
    }
    void numberCommits()
    {
        QFETCH(QString, draft);
        QFETCH(bool, isSet);
        QFETCH(bool, project);
        QFETCH(bool, bounded);
        QFETCH(Action, action);
        QFETCH(double, value);
        QFETCH(QString, problem);
        const BoardConfigSetting s = number(isSet ? std::optional(45.0) : std::nullopt, isSet,
            bounded ? std::optional(1.0) : std::nullopt, bounded ? std::optional(10.0) : std::nullopt);
        const auto commit = BoardSettingRowRules::commitNumber(
            draft, s, project ? BoardConfigScope::project : BoardConfigScope::global);
        QCOMPARE(commit.action, action);
        // In rows with another action the 0.0 in the value column is only a filler and is not
        // compared.
        if (action == Action::set)
            QCOMPARE(commit.value, value);
        QCOMPARE(commit.problem.value_or(QString()), problem);
    }

    void boundsThatCannotBeChecked_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        const double inf = std::numeric_limits<double>::infinity();
        // The column is a plain double, so NaN stands for "no maximum" and is turned into an empty
        // optional in the test.
        QTest::newRow("only a minimum") << 5.0 << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite maximum") << 5.0 << inf;
        // 1000 is above the maximum of 2 and is still accepted. The minimum of -1e30 does not fit
        // a 64-bit integer, and one bound that cannot be used switches off the check of both.
        QTest::newRow("huge minimum") << -1e30 << 2.0;
    }
    void boundsThatCannotBeChecked()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        BoardConfigSetting s = number(std::nullopt, false, min, std::isnan(max) ? std::nullopt : std::optional(max));
        const auto commit = BoardSettingRowRules::commitNumber(QStringLiteral("1000"), s, BoardConfigScope::global);
        QCOMPARE(commit.action, Action::set);
        QVERIFY(!commit.problem);
    }

    void numberFieldTexts_data()
    {
        QTest::addColumn<double>("inherited");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("whole") << 8000.0 << "8000";
        QTest::newRow("fraction toward zero") << -2.9 << "-2";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("past int64") << 1e20 << "1e+20";
    }
    void numberFieldTexts()
    {
        QFETCH(double, inherited);
        QFETCH(QString, placeholder);
        BoardConfigSetting s = number(std::nullopt, false);
        // The default stays at 30 while the inherited value changes, so the check shows that the
        // placeholder follows the inherited one.
        s.inherited = BoardConfigValue::fromNumber(inherited);
        QCOMPARE(BoardSettingRowRules::placeholder(s), placeholder);
        // An option that is not set keeps an empty draft, which leaves the placeholder visible in
        // the field.
        QCOMPARE(BoardSettingRowRules::syncedDraft(s), QString());
        s.isSet = true;
        s.value = BoardConfigValue::fromNumber(inherited);
        // Once set, the option's own value is written by the same rules as the placeholder: -2.9
        // becomes "-2" and 1e20 becomes "1e+20".
        QCOMPARE(BoardSettingRowRules::syncedDraft(s), placeholder);
    }

    void units_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unit");
        QTest::newRow("passage tokens") << "passageShortMaxTokens" << "tokens";
        QTest::newRow("summary tokens") << "summaryMaxTokens" << "tokens";
        QTest::newRow("timeout") << "smallModelTimeoutSeconds" << "s";
        QTest::newRow("auto update") << "autoUpdateSeconds" << "s";
        QTest::newRow("none") << "activityModel" << "";
        // The unit depends on the key's exact spelling, so the lower-case form has none.
        QTest::newRow("case matters") << "maxtokens" << "";
    }
    void units()
    {
        QFETCH(QString, key);
        QFETCH(QString, unit);
        QCOMPARE(BoardSettingRowRules::unit(key), unit);
    }

    void indentsAndDescriptions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("described");
        QTest::newRow("agentModel") << "agentModel" << true << false;
        QTest::newRow("tidyAgentModel") << "tidyAgentModel" << true << false;
        QTest::newRow("activityAutoReload") << "activityAutoReload" << true << false;
        QTest::newRow("autoUpdateSeconds") << "autoUpdateSeconds" << true << false;
        QTest::newRow("btwMode") << "btwMode" << false << true;
        QTest::newRow("forkTimeoutSeconds") << "forkTimeoutSeconds" << false << true;
        // Being indented and being described are separate questions. This key is neither, so one
        // cannot be derived from the other.
        QTest::newRow("activityModel") << "activityModel" << false << false;
    }
    void indentsAndDescriptions()
    {
        QFETCH(QString, key);
        QFETCH(bool, sub);
        QFETCH(bool, described);
        QCOMPARE(BoardSettingRowRules::isSubOption(key), sub);
        QCOMPARE(BoardSettingRowRules::isDescribed(key), described);
    }

    void choiceEntries_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("labels");
        // The entry equal to the default value gets "(default)" behind its label, whether or not
        // it is the current one.
        QTest::newRow("listed") << "sonnet" << QStringList { "haiku", "sonnet" }
                                << QStringList { "Haiku (default)", "Sonnet" };
        // A current value that is not among the choices is put in front of them. Without it the
        // row could not show what is in force.
        QTest::newRow("unlisted first") << "opus" << QStringList { "opus", "haiku", "sonnet" }
                                        << QStringList { "Opus", "Haiku (default)", "Sonnet" };
        // An empty value adds no blank entry, but shownChoice() still returns it unchanged.
        QTest::newRow("empty adds nothing") << "" << QStringList { "haiku", "sonnet" }
                                            << QStringList { "Haiku (default)", "Sonnet" };
    }
    void choiceEntries()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, labels);
        const BoardConfigSetting s = choice(value);
        QCOMPARE(BoardSettingRowRules::entries(s), entries);
        QStringList shown;
        for (const QString &raw : entries)
            shown.append(BoardSettingRowRules::entryLabel(s, raw));
        QCOMPARE(shown, labels);
        QCOMPARE(BoardSettingRowRules::shownChoice(s), value);
    }

    void pickingSendsUnlessItRepeats()
    {
        // "sonnet" is already set, so picking it again gives no value and nothing would be sent.
        QVERIFY(!BoardSettingRowRules::pick(choice(QStringLiteral("sonnet")), QStringLiteral("sonnet")));
        QCOMPARE(BoardSettingRowRules::pick(choice(QStringLiteral("sonnet")), QStringLiteral("haiku")),
            std::optional(BoardConfigValue::fromText(QStringLiteral("haiku"))));
        // The shown value of an option that is not set sets it in the shown scope.
        QCOMPARE(BoardSettingRowRules::pick(choice(QStringLiteral("haiku"), false), QStringLiteral("haiku")),
            std::optional(BoardConfigValue::fromText(QStringLiteral("haiku"))));
    }

    void helpText()
    {
        BoardConfigSetting s = choice(QStringLiteral("haiku"));
        QCOMPARE(BoardSettingRowRules::help(s), QString());
        s.description = QStringLiteral("Model for summaries.");
        QCOMPARE(BoardSettingRowRules::help(s), QStringLiteral("Model for summaries."));
        s.disabledReason = QStringLiteral("by the side thread");
        // The reason goes on a line of its own below the description, with "Used " in front of the
        // server's words.
        QCOMPARE(BoardSettingRowRules::help(s), QStringLiteral("Model for summaries.\nUsed by the side thread"));
    }
};

HALVERY_TEST(BoardSettingRowRulesTest);
#include "tst_boardsettingrowrules.moc"
