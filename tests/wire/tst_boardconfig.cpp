/*
 * Checks what the board configuration view derives from its settings and prompts: the grouping,
 * the count of edited prompts, and whether a setting differs from its default. The first two are
 * tested on views built in memory, the last on decoded JSON.
 */
#include "wire/board/BoardConfigView.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes boardconfigTypes {
    { "BoardConfigView", &roundTrip<BoardConfigView> },
    { "BoardConfigSetting", &roundTrip<BoardConfigSetting> },
    { "BoardConfigValue", &roundTrip<BoardConfigValue> },
};

namespace {
// Fills just the fields that grouping and counting look at; the others keep their defaults.
BoardConfigSetting setting(const QString &key, const QString &group, bool isSet = false)
{
    BoardConfigSetting s;
    s.key = key;
    s.group = group;
    s.isSet = isSet;
    return s;
}
} // namespace

class BoardConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsInOrderOfFirstAppearance()
    {
        BoardConfigView view;
        view.settings
            = { setting("1", "A"), setting("2", "B"), setting("3", "A"), setting("4", "C"), setting("5", "") };
        // Prompts take no part in grouping, so Z must not show up among the titles.
        view.prompts = { setting("p", "Z") };
        const auto groups = view.groups();
        QStringList titles;
        for (const auto &g : groups)
            titles << g.title;
        // Setting 3 joins the existing group A instead of opening a second one. An empty group
        // name forms a group of its own with an empty title.
        QCOMPARE(titles, QStringList({ "A", "B", "C", "" }));
        QCOMPARE(groups[0].settings.size(), 2);
        QCOMPARE(groups[0].settings[1].key, QStringLiteral("3"));
        QVERIFY(BoardConfigView {}.groups().isEmpty());
    }

    void editedPromptCount()
    {
        BoardConfigView view;
        // This set setting must not be counted: the expected 2 comes from prompts a and c.
        view.settings = { setting("s", "A", true) };
        view.prompts = { setting("a", "", true), setting("b", "", false), setting("c", "", true) };
        QCOMPARE(view.editedPromptCount(), 2);
    }

    void valueKinds()
    {
        using K = BoardConfigValue::Kind;
        // The JSON gives no isSet; it follows from comparing value with default. Text "30" and
        // number 30 are different kinds, so the setting counts as set.
        QCOMPARE(wire::decodeJson<BoardConfigSetting>(R"({"key":"k","group":"g","name":"n","label":"l",
            "description":"d","kind":"number","value":"30","defaultValue":30})")
                     .isSet,
            true);
        QCOMPARE(wire::Codec<BoardConfigValue>::decode(true).kind, K::flag);
        QCOMPARE(wire::Codec<BoardConfigValue>::decode(1).kind, K::number);
        QCOMPARE(wire::Codec<BoardConfigValue>::decode(QStringLiteral("1")).kind, K::text);
        // Equality includes the kind, so values that look alike, such as "1", 1 and true, stay
        // distinct.
        QVERIFY(!(BoardConfigValue::fromText("1") == BoardConfigValue::fromNumber(1)));
        QVERIFY(!(BoardConfigValue::fromFlag(true) == BoardConfigValue::fromNumber(1)));
    }
};

HALVERY_TEST(BoardConfigTest);

#include "tst_boardconfig.moc"
