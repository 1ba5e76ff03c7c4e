/*
 * Checks how session ids become file names and how cache files are written, replaced, grouped and
 * cleaned up on a real disk folder. Most failures are injected through a test disk shared with the
 * object under test: a test first writes an old file, then limits the room or breaks the flush,
 * and writes again. What counts afterwards is the reported error together with the folder's
 * contents, since a failed write must leave neither a changed file nor a leftover.
 */
#include "store/TestCacheDisk.h"
#include "store/cache/SnapshotCache.h"
#include "store/cache/SnapshotFiles.h"
#include "support/TestMain.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Every name in the folder, temporaries included.
QStringList allNames(const QString &folder)
{
    // Reads the folder directly because SnapshotFiles::list leaves temporaries out, so a leftover
    // would not show there. Sorting by name makes exact comparison possible.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Places a file without going through SnapshotFiles, with a chosen age if one is given. A failing
// check in here returns from this helper alone: the test is marked failed but its caller runs on.
void writeRawFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    QVERIFY(f.flush()); // before the time is set: a later flush would change it
    if (modified.isValid())
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestSnapshotFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Letters, digits, dash, dot and underscore stay, and other bytes become a percent sign with
    // two upper-case hex digits; é is two UTF-8 bytes, so it becomes %C3%A9. The percent sign is
    // encoded too, which keeps the ids a/b and a%2Fb apart. A final .meta or .draft loses its
    // plain dot, because session x.meta with .json added would otherwise take the name of the meta
    // file of x.
    void fileIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileId");
        QTest::newRow("ordinary") << "sess-01.abc_X"
                                  << "sess-01.abc_X";
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        QTest::newRow("underscore stays") << "a_b"
                                          << "a_b";
        QTest::newRow("percent") << "a%2Fb"
                                 << "a%252Fb";
        QTest::newRow("dot dot") << ".."
                                 << "..";
        QTest::newRow("meta suffix") << "x.meta"
                                     << "x%2Emeta";
        QTest::newRow("draft suffix") << "x.draft"
                                      << "x%2Edraft";
        QTest::newRow("unicode") << QString::fromUtf8("é") << "%C3%A9";
        QTest::newRow("space") << "a b"
                               << "a%20b";
    }
    // Checks both directions, since the folder's file names are what a session id is recovered
    // from.
    void fileIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, fileId);
        QCOMPARE(SnapshotFiles::fileId(id), fileId);
        QCOMPARE(SnapshotFiles::sessionId(fileId), std::optional(id));
    }

    // A file name is accepted only in the form fileId would give, so one session cannot appear
    // under two names. %41 is refused because a plain A needs no encoding, a%2 because its escape
    // is cut short.
    void fileIdsRejectBadInput()
    {
        QVERIFY_THROWS_EXCEPTION(SnapshotError, (void)SnapshotFiles::fileId(QString()));
        QCOMPARE(SnapshotFiles::sessionId(QStringLiteral("a%2fb")), std::nullopt); // not canonical
        QCOMPARE(SnapshotFiles::sessionId(QStringLiteral("%41")), std::nullopt);
        QCOMPARE(SnapshotFiles::sessionId(QStringLiteral("a%2")), std::nullopt);
        QCOMPARE(SnapshotFiles::sessionId(QStringLiteral("a b")), std::nullopt);
        QCOMPARE(SnapshotFiles::sessionId(QString()), std::nullopt);
    }

    void writesArePrivateAndCreateFolders()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a/b/snapshots"));
        SnapshotFiles files(folder);
        // A folder that does not exist yet reads as empty, and a file in it as absent; neither is
        // an error. The first write creates the whole path.
        QVERIFY(files.list().isEmpty());
        QCOMPARE(files.read(QStringLiteral("x.json")), std::nullopt);
        files.write(QStringLiteral("x.json"), "{}");
        // Qt keeps one hex digit per class of user, so 0x77 covers read, write and execute for
        // group and others. A zero result means the owner alone has access.
        const QFile::Permissions groupOrOther(0x0077);
        QCOMPARE(QFile::permissions(folder) & groupOrOther, QFile::Permissions());
        // The parent was created on the way and has to be as private as the folder itself.
        QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("a/b"))) & groupOrOther, QFile::Permissions());
        QCOMPARE(QFile::permissions(folder + QStringLiteral("/x.json")) & groupOrOther, QFile::Permissions());
        QVERIFY(QFile::permissions(folder + QStringLiteral("/x.json")) & QFile::WriteOwner);
        QCOMPARE(files.read(QStringLiteral("x.json")), std::optional<QByteArray>("{}"));
        files.write(QStringLiteral("x.json"), "{\"a\":1}");
        QCOMPARE(files.list(), QStringList { "x.json" });
        QVERIFY(files.remove(QStringLiteral("x.json")));
        // Removing a name that is already gone returns false and does not throw.
        QVERIFY(!files.remove(QStringLiteral("x.json")));
    }

    void failedWriteLeavesTheOldFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("ro"));
        SnapshotFiles files(folder);
        files.write(QStringLiteral("k.json"), "old");
        // The old file itself stays writable; it is the folder that accepts no new entries. A
        // write that simply opened the old file in place would succeed here and fail the test.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(folder).isWritable())
            QSKIP("running with rights that ignore folder modes");
        QVERIFY_THROWS_EXCEPTION(SnapshotError, files.write(QStringLiteral("k.json"), "new"));
        // Write permission has to come back so that the temporary folder can be deleted at the
        // end.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(files.read(QStringLiteral("k.json")), std::optional<QByteArray>("old"));
    }

    // A full disk or a failed flush: the write reports the failure and the
    // old file stays whole, with no temporary left behind.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("failSync");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full at once") << qint64(0) << false << qt_error_string(ENOSPC);
        QTest::newRow("full midway") << qint64(10) << false << qt_error_string(ENOSPC);
        QTest::newRow("flush fails") << qint64(-1) << true << qt_error_string(EIO);
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(qint64, room);
        QFETCH(bool, failSync);
        QFETCH(QString, reason);
        // The rows share one root, so the row's name keeps their folders apart.
        const QString folder = m_dir.filePath(QStringLiteral("full-%1").arg(QTest::currentDataTag()));
        auto disk = std::make_shared<TestCacheDisk>();
        SnapshotFiles files(folder, disk);
        files.write(QStringLiteral("d.draft.json"), "{\"text\":\"old words\"}");
        // Set after the old file is in place. The disk is shared with files, so the change applies
        // to the next write.
        disk->room = room;
        disk->failSync = failSync;
        // Caught by hand because the message is checked as well: it has to carry the system's
        // reason for the failure.
        try {
            files.write(QStringLiteral("d.draft.json"), "{\"text\":\"new words that do not fit\"}");
            QFAIL("the write reported success");
        } catch (const SnapshotError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(files.read(QStringLiteral("d.draft.json")), std::optional<QByteArray>("{\"text\":\"old words\"}"));
        QCOMPARE(allNames(folder), QStringList { "d.draft.json" });
    }

    // Many files with one flush; a group that fails keeps its old files and
    // does not stop the groups before it.
    void groupsShareOneFlush()
    {
        const QString folder = m_dir.filePath(QStringLiteral("groups"));
        auto disk = std::make_shared<TestCacheDisk>();
        SnapshotFiles files(folder, disk);
        files.write(QStringLiteral("b.json"), "old b");
        // The first group uses 4 of the 8 bytes, which leaves 4 for the 5 of "new b".
        disk->room = 8; // "a1" and "a2" fit, "new b" does not
        const auto results = files.writeGroups(
            { { { "a.json", "a1" }, { "a.meta.json", "a2" } }, { { "b.json", "new b" } }, { { "c.json", "c" } } });
        QCOMPARE(results.size(), 3);
        // Counts files, not groups: the content and its meta make 2.
        QCOMPARE(results[0].written, 2);
        QVERIFY(results[0].error.isEmpty());
        QCOMPARE(results[1].written, 0);
        QVERIFY(results[1].error.contains(qt_error_string(ENOSPC)));
        // The group after the failing one is reported as failed too, and c.json does not appear in
        // the folder.
        QVERIFY(!results[2].error.isEmpty());
        QCOMPARE(allNames(folder), (QStringList { "a.json", "a.meta.json", "b.json" }));
        QCOMPARE(files.read(QStringLiteral("b.json")), std::optional<QByteArray>("old b"));
        QCOMPARE(disk->syncs.load(), 2); // the first write's and the batch's

        // A failed flush of a batch fails all of it and keeps every old file.
        disk->room = -1;
        // One flush covers both groups, so when it fails neither may replace its old file, even
        // though the bytes had room.
        disk->failSync = true;
        const auto failed = files.writeGroups({ { { "a.json", "a3" } }, { { "b.json", "b3" } } });
        QVERIFY(failed[0].error.contains(qt_error_string(EIO)));
        QVERIFY(failed[1].error.contains(qt_error_string(EIO)));
        QCOMPARE(allNames(folder), (QStringList { "a.json", "a.meta.json", "b.json" }));
        QCOMPARE(files.read(QStringLiteral("a.json")), std::optional<QByteArray>("a1"));
    }

    // A temporary is a .json name with something before it, followed by a dot and exactly six
    // letters or digits. The rule has to be narrow, because files that match it can be deleted
    // when a folder is opened.
    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("meta") << "s.meta.json.aB3xY9" << true;
        QTest::newRow("content") << "s.json.000000" << true;
        QTest::newRow("draft") << "a%2Fb.draft.json.QwErTy" << true;
        QTest::newRow("a cache file") << "s.json" << false;
        QTest::newRow("five letters") << "s.json.abcde" << false;
        QTest::newRow("seven letters") << "s.json.abcdefg" << false;
        QTest::newRow("not json") << "notes.txt.abcdef" << false;
        QTest::newRow("other signs") << "s.json.abc-ef" << false;
        QTest::newRow("nothing before") << ".json.abcdef" << false;
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(SnapshotFiles::isTemporaryName(name), temporary);
    }

    // Opening a folder clears what a process that was killed mid-write left:
    // temporaries older than this process, nothing else.
    void openingClearsStaleTemporaries()
    {
        const QString folder = m_dir.filePath(QStringLiteral("stale"));
        QDir().mkpath(folder);
        // Two days back is well before this process started, which marks a file as left over. The
        // last file below gets the current time and has to stay, as its writer may still be at
        // work.
        const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-2);
        writeRawFile(QDir(folder).filePath("s.meta.json.Ab12Cd"), "half a me", longAgo);
        writeRawFile(QDir(folder).filePath("s.json"), "{}", longAgo);
        writeRawFile(QDir(folder).filePath("notes.txt.abcdef"), "mine", longAgo);
        writeRawFile(QDir(folder).filePath("t.json.Zz99aa"), "being written now");
        SnapshotCache cache(folder);
        // The clearing runs on the cache's queue, so the folder is settled once that queue is
        // idle.
        cache.queue().waitForIdle();
        QCOMPARE(allNames(folder), (QStringList { "notes.txt.abcdef", "s.json", "t.json.Zz99aa" }));
        // The fresh temporary is still on disk but hidden from the list, while a foreign file with
        // a similar ending is listed.
        QCOMPARE(SnapshotFiles(folder).list(), (QStringList { "notes.txt.abcdef", "s.json" }));
    }
};

HALVERY_TEST(TestSnapshotFiles);
#include "tst_snapshotfiles.moc"
