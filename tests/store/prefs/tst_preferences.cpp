#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"
#include "support/TestMain.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;

class TestPreferences : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;

    std::shared_ptr<Preferences> fresh()
    {
        return std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("p%1.json").arg(++m_files)));
    }

private Q_SLOTS:
    void typesSurviveTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("typed.json"));
        {
            Preferences p(path);
            p.setValue(QStringLiteral("b"), true);
            p.setValue(QStringLiteral("i"), QVariant::fromValue<qint64>(42));
            p.setValue(QStringLiteral("d"), 1.5);
            p.setValue(QStringLiteral("s"), QStringLiteral("true"));
            p.setValue(QStringLiteral("l"), QStringList { QStringLiteral("a"), QStringLiteral("b") });
            p.setValue(QStringLiteral("m"), QVariantMap { { QStringLiteral("k"), QStringLiteral("v") } });
        }
        Preferences p(path);
        QCOMPARE(p.value(QStringLiteral("b")).metaType().id(), QMetaType::Bool);
        QVERIFY(p.boolValue(QStringLiteral("b"), false));
        QCOMPARE(p.intValue(QStringLiteral("i")), std::optional<qint64>(42));
        QCOMPARE(p.intValue(QStringLiteral("d")), std::nullopt);
        QCOMPARE(p.value(QStringLiteral("d")).toDouble(), 1.5);
        // A text "true" is not a Boolean.
        QVERIFY(!p.boolValue(QStringLiteral("s"), false));
        QCOMPARE(p.stringListValue(QStringLiteral("l")), std::optional<QStringList>({ "a", "b" }));
        QCOMPARE(p.value(QStringLiteral("m")).toMap().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
        QVERIFY(Preferences::defaultFilePath(true) != Preferences::defaultFilePath(false));
    }

    void freshFlagsAndRules()
    {
        AppPreferences prefs(fresh());
        QVERIFY(!prefs.nerdMode() && !prefs.copyOnSelect() && !prefs.pasteOnMiddleClick());
        QVERIFY(!prefs.expandBoardUpdates() && !prefs.expandHiddenMessages() && !prefs.splitToolRunsByAPICall());
        QCOMPARE(prefs.appearance(), std::optional(AppAppearance::system));
        const PushRules rules = AppPreferences::pushRules(prefs.defaults());
        QCOMPARE(rules, PushRules {});
        QCOMPARE(rules.delayMinutes, 10);
        prefs.defaults().setValue(QStringLiteral("nerdMode"), QStringLiteral("yes"));
        QVERIFY(!prefs.nerdMode());
        prefs.setNerdMode(true);
        QVERIFY(prefs.nerdMode());
        prefs.defaults().setValue(QStringLiteral("appearance"), QStringLiteral("sepia"));
        QCOMPARE(prefs.appearance(), std::nullopt);
    }

    void delayMinutes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("absent") << QVariant() << qint64(10);
        QTest::newRow("text") << QVariant(QStringLiteral("5")) << qint64(10);
        QTest::newRow("zero") << QVariant(0) << qint64(0);
        QTest::newRow("negative") << QVariant(-3) << qint64(-3);
        QTest::newRow("fraction") << QVariant(2.5) << qint64(10);
    }
    void delayMinutes()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, minutes);
        auto p = fresh();
        if (stored.isValid())
            p->setValue(QStringLiteral("waitingNotifyMinutes"), stored);
        QCOMPARE(AppPreferences::notificationDelayMinutes(*p), minutes);
    }

    void rulesRoundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("rules.json"));
        PushRules rules { false, true, false, 0, false, true, { QStringLiteral("/a"), QStringLiteral("/b c") } };
        {
            Preferences p(path);
            AppPreferences::store(rules, p);
        }
        Preferences p(path);
        QCOMPARE(AppPreferences::pushRules(p), rules);
        rules.mutedFolders.clear();
        AppPreferences::store(rules, p);
        QVERIFY(p.contains(QStringLiteral("notifyMutedFolders")));
        QCOMPARE(AppPreferences::pushRules(p), rules);
        // A list with a non-text element reads as no muted folders.
        p.setValue(QStringLiteral("notifyMutedFolders"), QVariantList { QStringLiteral("/a"), 3 });
        QVERIFY(AppPreferences::pushRules(p).mutedFolders.isEmpty());
    }

    void allows_data()
    {
        QTest::addColumn<QStringList>("muted");
        QTest::addColumn<bool>("doneOn");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<bool>("allowed");
        const int done = int(NotificationKind::done), input = int(NotificationKind::input);
        QTest::newRow("muted itself") << QStringList { "/a" } << true << done << "/a" << false;
        QTest::newRow("inside muted") << QStringList { "/a" } << true << done << "/a/b" << false;
        QTest::newRow("prefix only") << QStringList { "/a" } << true << done << "/ab" << true;
        QTest::newRow("slash muted, itself") << QStringList { "/a/" } << true << done << "/a/" << false;
        QTest::newRow("slash muted, inside") << QStringList { "/a/" } << true << done << "/a/b" << true;
        QTest::newRow("toggle off") << QStringList {} << false << done << "/x" << false;
        QTest::newRow("other kind on") << QStringList {} << false << input << "/x" << true;
    }
    void allows()
    {
        QFETCH(QStringList, muted);
        QFETCH(bool, doneOn);
        QFETCH(int, kind);
        QFETCH(QString, cwd);
        QFETCH(bool, allowed);
        PushRules rules;
        rules.mutedFolders = muted;
        rules = pushRulesSetting(rules, NotificationKind::done, doneOn);
        QCOMPARE(rules.allows(NotificationKind(kind), cwd), allowed);
    }

    void settingChangesOneToggle()
    {
        PushRules rules { true, true, true, 7, false, false, { QStringLiteral("/m") } };
        const PushRules off = pushRulesSetting(rules, NotificationKind::input, false);
        PushRules expected = rules;
        expected.input = false;
        QCOMPARE(off, expected);
        QCOMPARE(pushRulesSetting(off, NotificationKind::input, true), rules);
    }
};

HALVERY_TEST(TestPreferences);
HALVERY_TEST_MAIN()
#include "tst_preferences.moc"
