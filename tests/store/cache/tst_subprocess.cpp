/*
 * Starts a helper program, waits for a line it prints, ends it with a signal and then reads the
 * folder it left to see what reached the disk. Two tests ask it to quit and expect a normal exit
 * with everything saved; the third kills it during a write and expects one whole file. The printed
 * line marks the moment to send the signal.
 */
#include "store/StoreSamples.h"
#include "store/cache/SnapshotCache.h"
#include "store/prefs/Preferences.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// Waits until the child prints `line`, not for a timeout.
bool waitForLine(QProcess &child, const QByteArray &line)
{
    // Buffered lines are drained before waiting, because a line that has already arrived would
    // bring no new data to wake the wait. The result is false when the child ends without printing
    // the line.
    for (;;) {
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == line)
                return true;
        }
        if (!child.waitForReadyRead(-1))
            return false;
    }
}

} // namespace

class TestStoreSubprocesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sigtermFlushesBothServersAndExitsZero()
    {
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Moves the child's data folder into the temporary one, so the user's own data stays
        // untouched.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(HALVERY_STORE_TEST_CHILD), { QStringLiteral("quitflush") });
        QVERIFY(waitForLine(child, "ready"));
        const QString base = dir.path() + QStringLiteral("/store_test_child/snapshots");
        // Nothing is stored before the signal, so the drafts found later must come from the quit.
        QVERIFY(SnapshotCache(base).loadDrafts().isEmpty());
        child.terminate(); // SIGTERM
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const auto first = SnapshotCache(base).loadDrafts();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].first, QStringLiteral("s1"));
        QCOMPARE(first[0].second.text, QStringLiteral("one"));
        // The second server's snapshots lie in a folder inside the first one's, and neither load
        // may pick up the other's draft.
        const auto second = SnapshotCache(base + QStringLiteral("/server-B")).loadDrafts();
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].first, QStringLiteral("s/2"));
        QCOMPARE(second[0].second.text, QStringLiteral("two"));
    }

    // Settings changed as the app quits (its quit flush) are on disk when
    // the process has ended: the end waits for the settings writer.
    void settingsChangedAtQuitReachTheDisk()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QStringLiteral(HALVERY_STORE_TEST_CHILD), { QStringLiteral("settingsquit"), dir.path() });
        QVERIFY(waitForLine(child, "ready"));
        child.terminate(); // SIGTERM
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        // The JSON preferences and the INI state are separate files, so both are checked. The 64
        // KiB strings show that large values arrived uncut.
        QCOMPARE(prefs.intValue(QStringLiteral("last")), std::optional<qint64>(40));
        QCOMPARE(prefs.stringValue(QStringLiteral("part39"))->size(), 64 * 1024);
        const QSettings state(dir.filePath(QStringLiteral("state.ini")), QSettings::IniFormat);
        QCOMPARE(state.value(QStringLiteral("last")).toInt(), 40);
        QCOMPARE(state.value(QStringLiteral("part39")).toString().size(), 64 * 1024);
    }

    // The child counts its writes from 0, so "writing 1" announces the second. One write is
    // complete by then, and a whole file must be found after the kill.
    void writeKilledMidwayLeavesAWholeFile_data()
    {
        QTest::addColumn<QByteArray>("killAt");
        QTest::newRow("second write") << QByteArray("writing 1");
        QTest::newRow("fifth write") << QByteArray("writing 4");
    }
    void writeKilledMidwayLeavesAWholeFile()
    {
        QFETCH(QByteArray, killAt);
        QTemporaryDir dir;
        QProcess child;
        child.start(QStringLiteral(HALVERY_STORE_TEST_CHILD), { QStringLiteral("cachewrite"), dir.path() });
        QVERIFY(waitForLine(child, killAt));
        child.kill(); // SIGKILL while the next file is being written
        QVERIFY(child.waitForFinished());
        const QList<SessionMeta> metas = SnapshotCache(dir.path()).loadMetas();
        QCOMPARE(metas.size(), 1);
        const QString title = metas[0].info.title;
        // The title is 8,388,608 copies of one character. A cut file would be shorter or
        // unreadable, and a mixture of two writes would contain a second character.
        QCOMPARE(title.size(), 8 * 1024 * 1024);
        QVERIFY(title.count(title.at(0)) == title.size());
    }
};

HALVERY_TEST(TestStoreSubprocesses);
#include "tst_subprocess.moc"
