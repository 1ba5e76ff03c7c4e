/*
 * Checks how option keys, prompt keys, choices and values are turned into the words shown to the
 * user. The functions under test are static and depend only on their arguments, so each case
 * builds a bare setting with the few fields that matter and compares the resulting text. The cases
 * share one pattern: a known key or value gets fixed wording, and anything else falls back to what
 * the server supplied. Values and reset texts also draw on the setting's kind and key, for choice
 * labels and units.
 */
#include "store/boardsettings/BoardSettingNames.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

#include <limits>

using namespace halvery;

namespace {

// Fills key, name and kind only. Tests that read a value, an inherited value or a reason must set
// it themselves.
BoardConfigSetting setting(const QString &key, const QString &name = QString(),
    BoardConfigSettingKind kind = BoardConfigSettingKind::number)
{
    BoardConfigSetting s;
    s.key = key;
    s.name = name;
    s.kind = kind;
    return s;
}

} // namespace

class BoardSettingNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingTitles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // A listed key has its own title, and the server's name for it is not used.
        QTest::newRow("listed") << "activityAutoReload" << "ignored" << "Replace shown tl;dr at once";
        QTest::newRow("repeated title") << "tidyMode" << "" << "Ask with";
        QTest::newRow("timeout") << "forkTimeoutSeconds" << "" << "Fork and agent";
        QTest::newRow("unlisted") << "maxWait" << "max wait" << "Max wait";
        // The fallback is the name with its first letter raised, as in "max wait" to "Max wait".
        // The key is not a second fallback, so an empty name gives an empty title.
        QTest::newRow("unlisted, empty name") << "other" << "" << "";
        // "BtwMode" is not the listed "btwMode", so the title comes from the name.
        QTest::newRow("case matters") << "BtwMode" << "btw mode" << "Btw mode";
    }
    void settingTitles()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(BoardSettingNames::title(setting(key, name)), title);
    }

    void prompts()
    {
        using P = BoardSettingNames::Prompt;
        // Each expected value holds the section, the title within it and the full title. The
        // parentheses around it are needed because QCOMPARE is a macro and would split its
        // arguments at the commas inside the braces.
        QCOMPARE(BoardSettingNames::prompt(setting(QStringLiteral("passageQuestionPrompt"))),
            (P { "Passages", "Session question", "Passage question to the session" }));
        QCOMPARE(BoardSettingNames::prompt(setting(QStringLiteral("followUpTail"))),
            (P { "Side threads", "Follow-up ending", "Follow-up ending" }));
        // An unlisted prompt goes to "Other", and its capitalised name serves as both titles.
        QCOMPARE(BoardSettingNames::prompt(setting(QStringLiteral("newPrompt"), QStringLiteral("welcome note"))),
            (P { "Other", "Welcome note", "Welcome note" }));
    }

    void choices_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("label");
        QTest::newRow("fork") << "fork" << "Fork of this session";
        QTest::newRow("agent") << "agent" << "Separate agent";
        QTest::newRow("inherit") << "inherit" << "Session model";
        QTest::newRow("opus") << "opus" << "Opus";
        QTest::newRow("Sonnet unchanged") << "Sonnet" << "Sonnet";
        // Only the exact lower-case word gets a label. Other spellings are shown as they came,
        // without being brought to a common case.
        QTest::newRow("HAIKU unchanged") << "HAIKU" << "HAIKU";
        // For ids beginning with "claude-" the label is the next part, capitalised: "sonnet" from
        // "claude-sonnet-4-5".
        QTest::newRow("model id") << "claude-sonnet-4-5" << "Sonnet";
        // The doubled hyphen leaves an empty part behind the prefix, which is skipped to reach
        // "haiku". If no part is left, as in the next row, the id is shown whole.
        QTest::newRow("doubled hyphen") << "claude--haiku-3" << "Haiku";
        QTest::newRow("prefix alone") << "claude-" << "claude-";
        QTest::newRow("other vendor") << "gpt-4o-mini" << "gpt-4o-mini";
    }
    void choices()
    {
        QFETCH(QString, raw);
        QFETCH(QString, label);
        QCOMPARE(BoardSettingNames::choice(raw), label);
    }

    void unusedReasons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // A null QString stands for "no reason" in both columns. It is told apart from an empty
        // string by isNull() in the test.
        QTest::newRow("none") << "agentModel" << QString() << QString();
        // For this key the reason's wording is replaced, so that the user reads the label
        // "Separate agent" and not the raw names. It only matters that a reason is present, as the
        // "x" in the next rows shows.
        QTest::newRow("agent model") << "agentModel" << "when btwMode is agent" << "Used only with Separate agent";
        QTest::newRow("tidy agent model") << "tidyAgentModel" << "x" << "Used only with Separate agent";
        QTest::newRow("auto reload") << "activityAutoReload" << "x" << "Used only with Auto update on";
        QTest::newRow("every") << "autoUpdateSeconds" << "x" << "Used only with Auto update on";
        // For other keys the server's reason is kept and "Used " is put in front.
        QTest::newRow("other") << "summaryModel" << "with threads" << "Used with threads";
    }
    void unusedReasons()
    {
        QFETCH(QString, key);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        BoardConfigSetting s = setting(key);
        if (!reason.isNull())
            s.disabledReason = reason;
        const std::optional<QString> result = BoardSettingNames::unusedReason(s);
        QCOMPARE(result.has_value(), !shown.isNull());
        if (result)
            QCOMPARE(*result, shown);
    }

    void values_data()
    {
        QTest::addColumn<QString>("key");
        // Enums are passed as int and cast back in values(), so these columns need no metatype for
        // them.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("valueKind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const int num = int(BoardConfigValue::Kind::number);
        const int text = int(BoardConfigValue::Kind::text);
        const int flag = int(BoardConfigValue::Kind::flag);
        const int choice = int(BoardConfigSettingKind::choice);
        const int number = int(BoardConfigSettingKind::number);
        const int plain = int(BoardConfigSettingKind::text);
        QTest::newRow("tokens") << "activityMaxTokens" << number << num << 8000.0 << "" << "8000 tokens";
        QTest::newRow("seconds") << "forkTimeoutSeconds" << number << num << 30.0 << "" << "30 s";
        QTest::newRow("toward zero") << "count" << number << num << 2.9 << "" << "2";
        // Fractions are cut off, not rounded down: -2.9 becomes -2, where rounding down would give
        // -3.
        QTest::newRow("negative toward zero") << "count" << number << num << -2.9 << "" << "-2";
        QTest::newRow("not finite") << "count" << number << num << std::numeric_limits<double>::infinity() << ""
                                    << "inf";
        // 1e20 is beyond the largest 64-bit integer, about 9.2e18, so it is written in
        // floating-point form instead of being converted. The unit is still added.
        QTest::newRow("past 64 bits") << "summaryMaxTokens" << number << num << 1e20 << "" << "1e+20 tokens";
        QTest::newRow("on") << "showTurnFiles" << int(BoardConfigSettingKind::boolean) << flag << 1.0 << "" << "On";
        QTest::newRow("off") << "showTurnFiles" << int(BoardConfigSettingKind::boolean) << flag << 0.0 << "" << "Off";
        QTest::newRow("choice") << "btwMode" << choice << text << 0.0 << "fork" << "Fork of this session";
        // The same "fork" as in the row above, but the option is plain text, so it is not replaced
        // by a choice label.
        QTest::newRow("not a choice") << "btwPrompt" << plain << text << 0.0 << "fork" << "fork";
    }
    void values()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(int, valueKind);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const BoardConfigSetting s = setting(key, QString(), BoardConfigSettingKind(kind));
        BoardConfigValue v;
        // All the fields are filled, and the kind alone says which one counts. The flag is taken
        // from the number column, hence 1.0 for on and 0.0 for off.
        v.kind = BoardConfigValue::Kind(valueKind);
        v.number = number;
        v.flag = number != 0;
        v.text = text;
        QCOMPARE(BoardSettingNames::value(v, s), shown);
    }

    void resets()
    {
        BoardConfigSetting s = setting(QStringLiteral("showEarlierFiles"), QString(), BoardConfigSettingKind::boolean);
        s.inherited = BoardConfigValue::fromFlag(true);
        QCOMPARE(BoardSettingNames::reset(s, BoardConfigScope::project), QStringLiteral("Use All projects value (On)"));
        BoardConfigSetting t = setting(QStringLiteral("activityMaxTokens"));
        // Only the inherited value is set, not the default. The 400 in the text shows that the
        // global wording reads the inherited value too.
        t.inherited = BoardConfigValue::fromNumber(400);
        QCOMPARE(BoardSettingNames::reset(t, BoardConfigScope::global), QStringLiteral("Reset to default (400 tokens)"));
    }
};

HALVERY_TEST(BoardSettingNamesTest);
#include "tst_boardsettingnames.moc"
