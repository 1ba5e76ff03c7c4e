/*
 * Runs a child program on a temporary directory, sends it SIGTERM once it has printed "ready", and
 * checks that it exits by itself with code 0 and leaves both drafts on disk.
 */
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TestDraftQuitFlush : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sigtermFlushesBothServersAndExitsZero()
    {
        QTemporaryDir dir;
        // Declared after dir, so it is destroyed first and the directory outlives the child.
        QProcess child;
        child.start(QStringLiteral(HALVERY_QUITFLUSH_CHILD), { dir.path() });
        QVERIFY(child.waitForStarted());
        // Waits for the child to report that it is ready, not for a timeout.
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead());
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // Nothing is written yet, so the file found later comes from the shutdown.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s1.draft.json"))));
        child.terminate(); // SIGTERM
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QFile first(dir.filePath(QStringLiteral("s1.draft.json")));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll().contains("\"one\""));
        // The %2F keeps a slash inside one file name.
        QFile second(dir.filePath(QStringLiteral("server-B/s%2F2.draft.json")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(second.readAll().contains("\"two\""));
    }
};

HALVERY_TEST(TestDraftQuitFlush);
#include "tst_quitflush.moc"
