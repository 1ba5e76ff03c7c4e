/*
 * Starts one child program in two modes, named by its first argument, and checks what it leaves in
 * a temporary directory when a signal ends it. The child's printed lines set the moment of the
 * signal, so the tests need no sleeps. SIGTERM must let it save its drafts and exit with 0;
 * SIGKILL gives it no chance to clean up, so the cache file must be whole at that moment.
 */
#include "StoreSamples.h"
#include "store/SnapshotCache.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// Waits until the child prints `line`, not for a timeout.
bool waitForLine(QProcess &child, const QByteArray &line)
{
    for (;;) {
        // Takes all buffered lines before waiting again: one read may bring several, and the wait
        // is only for new data.
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == line)
                return true;
        }
        // With -1 there is no time limit; false means that no more output can come, as when the
        // child has ended.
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
        child.start(QStringLiteral(HALVERY_STORE_TEST_CHILD), { QStringLiteral("quitflush"), dir.path() });
        QVERIFY(waitForLine(child, "ready"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s1.draft.json"))));
        child.terminate(); // SIGTERM
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QFile first(dir.filePath(QStringLiteral("s1.draft.json")));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll().contains("\"one\""));
        QFile second(dir.filePath(QStringLiteral("server-B/s%2F2.draft.json")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(second.readAll().contains("\"two\""));
    }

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
        QCOMPARE(title.size(), 8 * 1024 * 1024);
        // The title must be one character repeated over its full 8 MiB, so a short file or a mix
        // of different letters fails.
        QVERIFY(title.count(title.at(0)) == title.size());
    }
};

HALVERY_TEST(TestStoreSubprocesses);
#include "tst_subprocess.moc"
