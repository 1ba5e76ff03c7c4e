/*
 * Drives the settings stores against real files in one temporary folder, then checks what
 * AppPreferences and PushRules make of the stored values. A test changes a store and reads the
 * result back two ways: from the object, which answers at once, or from the disk, which the writer
 * fills later. So a disk check first waits, by sync(), by a QTRY macro that keeps the event loop
 * turning, or by ending the store's scope. DiskWriter::Hold keeps the writer back while a test
 * looks at the state before a write. The failure report is process-wide, so the test that sets it
 * also clears it.
 */
#include "net/DiskWriter.h"
#include "store/hub/ServerList.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/DefaultsStore.h"
#include "store/prefs/Preferences.h"
#include "store/prefs/SettingsFile.h"
#include "support/FlushWatch.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRect>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>

using namespace halvery;
using namespace halvery::test;

namespace {

// The file as a reader of the disk sees it.
QJsonObject onDisk(const QString &path)
{
    // A file that cannot be opened gives an empty object, and so does text that is not a JSON
    // object. That lets a test use isEmpty() for "nothing written yet" without asking whether the
    // file exists.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Turns of the real event loop: `count` ticks of a 1 ms timer.
int spin(int count)
{
    // `count` must be at least 1: the first tick already makes `ticks` 1, so a count of 0 would
    // never match and the loop would run to the time limit below.
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (++ticks == count)
            loop.quit();
    });
    timer.start();
    // The limit for a starved loop: after 10 s it ends anyway, and the caller sees a result below
    // `count` instead of a hang. With `loop` as the context, a shot still pending when spin()
    // returns is dropped with it.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    return ticks;
}

} // namespace

// Qt Test runs the slots on one object, so m_dir and its files outlive a single test. A test that
// needs an untouched file must pick a name no other test uses.
class TestPreferences : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter goes up before the name is built, giving p1.json, p2.json and so on, so a call
    // starts on a path that has no file yet.
    std::shared_ptr<Preferences> fresh()
    {
        return std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("p%1.json").arg(++m_files)));
    }

private Q_SLOTS:
    // The preferences and the server list (a settings file) are the user's
    // alone, whatever the umask, from their first write on; a file that an
    // older build left readable is narrowed.
    void filesOfTheAppsDataArePrivate_data()
    {
        QTest::addColumn<bool>("serverList");
        QTest::addColumn<bool>("existing");
        QTest::newRow("preferences") << false << false;
        QTest::newRow("preferences left readable") << false << true;
        QTest::newRow("server list") << true << false;
        QTest::newRow("server list left readable") << true << true;
    }
    void filesOfTheAppsDataArePrivate()
    {
        QFETCH(bool, serverList);
        QFETCH(bool, existing);
        // The rows share m_dir, so the row's tag names a folder of its own. Where `existing` is
        // false, neither "config" nor "halvery" is there yet and the store has to make both.
        const QString folder = m_dir.filePath(QStringLiteral("%1/config/halvery").arg(QTest::currentDataTag()));
        const QString path = folder + (serverList ? QStringLiteral("/halvery.conf") : QStringLiteral("/prefs.json"));
        // Under mask 022 an ordinary create gives 0644 for a file and 0755 for a folder, both
        // readable by others. The checks below can then pass only if the store narrows the rights
        // itself. The mask belongs to the whole process, so the old one is put back after the
        // writes.
        const mode_t oldMask = ::umask(022);
        // Plays the older build: folder and file are made with ordinary rights, and the file is
        // left empty so that a later size above zero proves the store wrote to it.
        if (existing) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
        }
        // Neither branch calls sync(). The store dies at the end of its branch and the checks read
        // the disk right after, so the change must be written by the time the store is gone.
        if (serverList) {
            SettingsDefaultsStore defaults(path);
            ServerEntry entry;
            entry.id = QStringLiteral("e");
            entry.name = QStringLiteral("Relay");
            entry.url = QUrl(QStringLiteral("http://room.relay.invalid"));
            ServerList::save({ entry }, defaults);
        } else {
            Preferences prefs(path);
            prefs.setValue(QStringLiteral("nerdMode"), true);
        }
        ::umask(oldMask);
        constexpr auto groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // Comes before the permission checks because a missing file reports no permissions and
        // would pass them.
        QVERIFY(QFile(path).size() > 0);
        QCOMPARE(QFile::permissions(path) & groupOrOther, QFile::Permissions());
        QCOMPARE(QFile::permissions(folder) & groupOrOther, QFile::Permissions());
        // The parent folder is checked only where the store made it. In the other rows the test's
        // own mkpath() made it, and narrowing is expected of the file and its direct folder alone.
        if (!existing)
            QCOMPARE(QFile::permissions(QFileInfo(folder).path()) & groupOrOther, QFile::Permissions());
    }

    // Every change goes to the disk off the GUI thread: while the writer is
    // held at its gate the GUI thread's loop goes on, the values read back
    // at once and the file is as it was; let go, the file holds the last of
    // each, written together, and no flush was made on the GUI thread.
    void writesLeaveTheGuiThread()
    {
        // Started on the GUI thread before the first change, so that no flush goes uncounted.
        FlushWatch::start();
        const QString path = m_dir.filePath(QStringLiteral("gui.json"));
        Preferences prefs(path);
        DiskWriter::Hold hold;
        // Stores 13, 14 and so on up to 37; the last one is what memory and, later, the file must
        // hold.
        for (int step = 1; step <= 25; ++step) // font size steps
            prefs.setValue(QStringLiteral("fontSize"), 12 + step);
        prefs.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        prefs.setValue(QStringLiteral("selected"), QStringLiteral("s1"));
        // All 20 ticks must arrive while the writer is held. A setValue() that waited for the disk
        // would have stuck before this line, and a blocked loop would return fewer ticks.
        QCOMPARE(spin(20), 20);
        QCOMPARE(prefs.intValue(QStringLiteral("fontSize")), std::optional<qint64>(37));
        QVERIFY(onDisk(path).isEmpty());
        hold.release();
        // Only the first comparison waits. The next two read the file at once, so they also check
        // that the three settings arrived in the same write.
        QTRY_COMPARE(onDisk(path).value(QStringLiteral("fontSize")).toInteger(), 37);
        QCOMPARE(onDisk(path).value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
        QCOMPARE(onDisk(path).value(QStringLiteral("selected")).toString(), QStringLiteral("s1"));
        // More changes on the real loop, each written soon after it.
        for (int step = 0; step < 5; ++step) {
            prefs.setValue(QStringLiteral("selected"), QStringLiteral("s%1").arg(step));
            spin(2);
        }
        QTRY_COMPARE(onDisk(path).value(QStringLiteral("selected")).toString(), QStringLiteral("s4"));
        QCOMPARE(FlushWatch::onWatchedThread(), 0);
        // One write for the held batch and at least one for the later changes. How many of those
        // five share a write depends on timing, so the exact number is left open.
        QVERIFY(FlushWatch::elsewhere() >= 2);
    }

    // The changes of a file reach it in the order they were made, removals
    // and clears among them, and the files in the order they were changed;
    // an INI file the same.
    void changesKeepTheirOrder()
    {
        const QString first = m_dir.filePath(QStringLiteral("order.json"));
        const QString second = m_dir.filePath(QStringLiteral("order.ini"));
        {
            Preferences prefs(first);
            SettingsFile state(second, SettingsFile::Format::ini);
            DiskWriter::Hold hold;
            prefs.setValue(QStringLiteral("k"), 1);
            prefs.remove(QStringLiteral("k"));
            prefs.setValue(QStringLiteral("k"), 2);
            prefs.setValue(QStringLiteral("gone"), true);
            state.setValue(QStringLiteral("window/area"), QRect(1, 2, 3, 4));
            state.setValue(QStringLiteral("window/maximized"), true);
            // Removing "window" takes the whole group, area and maximized alike. Were it skipped,
            // window/area would still be in the file; were it applied after the next line, no key
            // would be left.
            state.remove(QStringLiteral("window"));
            state.setValue(QStringLiteral("window/maximized"), false);
            // Drops k (by now 2) and gone, so that "after", set next, is the one key left in the
            // JSON file.
            prefs.clear();
            prefs.setValue(QStringLiteral("after"), QStringLiteral("clear"));
            hold.release();
            QVERIFY(prefs.sync());
            QVERIFY(state.sync());
        }
        QCOMPARE(onDisk(first), QJsonObject({ { QStringLiteral("after"), QStringLiteral("clear") } }));
        const QSettings ini(second, QSettings::IniFormat);
        // The key list is compared first because toBool() on a missing key is false too and would
        // prove nothing by itself.
        QCOMPARE(ini.allKeys(), QStringList { QStringLiteral("window/maximized") });
        QCOMPARE(ini.value(QStringLiteral("window/maximized")).toBool(), false);
    }

    // A settings file the writer cannot write is told to the failure report
    // on the GUI thread (the app shows it where errors show), and sync says so.
    void aFailedWriteIsReported()
    {
        const QString folder = m_dir.filePath(QStringLiteral("taken"));
        // Makes a folder with the very name of the settings file. A file cannot be written over
        // it, whatever rights the user running the tests has.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/prefs.json")));
        QStringList reports;
        QThread *reportedOn = nullptr;
        DiskWriter::setFailureReport([&](const QString &text) {
            reports << text;
            reportedOn = QThread::currentThread();
        });
        Preferences prefs(folder + QStringLiteral("/prefs.json"));
        prefs.setValue(QStringLiteral("fontSize"), 14);
        QVERIFY(!prefs.sync());
        // The report arrives through the GUI thread's event loop, which QTRY keeps turning.
        // Comparing the whole list also checks that one failed change gives exactly one report,
        // naming the file without its folder.
        QTRY_COMPARE(reports,
            QStringList { QStringLiteral("Could not save the settings (prefs.json): the file could not be written.") });
        QCOMPARE(reportedOn, QThread::currentThread());
        // The callback refers to this test's local variables, so it must be taken off before they
        // go away.
        DiskWriter::setFailureReport({});
    }

    // A preferences file that holds no JSON object starts empty, and the
    // next change writes it anew, whole: the settings are saved again, and
    // what the file held is kept beside it (before, no change was ever
    // written over it).
    void aBrokenFileIsWrittenAnew()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.json"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
        broken.close();
        {
            // Both warnings must appear, in addition to being silenced: Qt Test fails a test whose
            // expected message never comes. They are announced before the store is made because
            // loading may already warn.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a JSON object")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kept the unreadable")));
            Preferences prefs(path);
            QVERIFY(!prefs.contains(QStringLiteral("fontSize")));
            prefs.setValue(QStringLiteral("fontSize"), 14);
            QVERIFY(prefs.sync());
        }
        QCOMPARE(onDisk(path), QJsonObject({ { QStringLiteral("fontSize"), 14 } }));
        QFile aside(path + QStringLiteral(".broken"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{ not json"));
    }

    // One object writes and a second one on the same path reads, so the types checked are those
    // that came back through JSON and not the values kept in memory.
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
        // 1.5 is not a whole number, so asking for an integer gives nothing instead of a rounded
        // 1.
        QCOMPARE(p.intValue(QStringLiteral("d")), std::nullopt);
        QCOMPARE(p.value(QStringLiteral("d")).toDouble(), 1.5);
        // A text "true" is not a Boolean.
        QVERIFY(!p.boolValue(QStringLiteral("s"), false));
        QCOMPARE(p.stringListValue(QStringLiteral("l")), std::optional<QStringList>({ "a", "b" }));
        QCOMPARE(p.value(QStringLiteral("m")).toMap().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
        QVERIFY(Preferences::defaultFilePath(true) != Preferences::defaultFilePath(false));
    }

    // Starts from a path without a file, so the first checks see pure defaults. Later ones write
    // through defaults(), past the typed setters, to plant values a setter would not store.
    void freshFlagsAndRules()
    {
        AppPreferences prefs(fresh());
        QVERIFY(!prefs.nerdMode() && !prefs.copyOnSelect() && !prefs.pasteOnMiddleClick());
        QVERIFY(!prefs.expandBoardUpdates() && !prefs.expandHiddenMessages() && !prefs.splitToolRunsByAPICall());
        QCOMPARE(prefs.appearance(), std::optional(AppAppearance::system));
        const PushRules rules = AppPreferences::pushRules(prefs.defaults());
        QCOMPARE(rules, PushRules {});
        QCOMPARE(rules.delayMinutes, 10);
        // A value of the wrong type counts as absent: the text "yes" leaves the flag off.
        prefs.defaults().setValue(QStringLiteral("nerdMode"), QStringLiteral("yes"));
        QVERIFY(!prefs.nerdMode());
        prefs.setNerdMode(true);
        QVERIFY(prefs.nerdMode());
        prefs.defaults().setValue(QStringLiteral("appearance"), QStringLiteral("sepia"));
        // An absent appearance reads as system, but an unknown text gives no value, so callers
        // must handle the empty optional.
        QCOMPARE(prefs.appearance(), std::nullopt);
    }

    // Whole numbers come back as stored, zero and negatives included, without clamping. Anything
    // else, such as the text "5" or 2.5, falls back to 10. An invalid QVariant means the key is
    // not written.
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
        // An emptied list must still be stored under its key. Were the key left alone, the old
        // folders "/a" and "/b c" would come back on the next read.
        rules.mutedFolders.clear();
        AppPreferences::store(rules, p);
        QVERIFY(p.contains(QStringLiteral("notifyMutedFolders")));
        QCOMPARE(AppPreferences::pushRules(p), rules);
        // A list with a non-text element reads as no muted folders.
        p.setValue(QStringLiteral("notifyMutedFolders"), QVariantList { QStringLiteral("/a"), 3 });
        QVERIFY(AppPreferences::pushRules(p).mutedFolders.isEmpty());
    }

    // A folder is muted when it equals the entry or continues it after a slash: "/a" covers "/a/b"
    // but not "/ab". The entry is not normalized, so "/a/" matches itself and not "/a/b".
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
        // Sets the done toggle alone; input keeps its default, which is why the last row is
        // allowed although done is off.
        rules = pushRulesSetting(rules, NotificationKind::done, doneOn);
        QCOMPARE(rules.allows(NotificationKind(kind), cwd), allowed);
    }

    // pushRulesSetting() returns a changed copy. `rules` itself must stay as it was, since the
    // last comparison turns the toggle back on and expects the original set, delay and muted
    // folders included.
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
