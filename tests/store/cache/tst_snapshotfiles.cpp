#include "store/cache/SnapshotFiles.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;

class TestSnapshotFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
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
    void fileIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, fileId);
        QCOMPARE(SnapshotFiles::fileId(id), fileId);
        QCOMPARE(SnapshotFiles::sessionId(fileId), std::optional(id));
    }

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
        QVERIFY(files.list().isEmpty());
        QCOMPARE(files.read(QStringLiteral("x.json")), std::nullopt);
        files.write(QStringLiteral("x.json"), "{}");
        const QFile::Permissions groupOrOther(0x0077);
        QCOMPARE(QFile::permissions(folder) & groupOrOther, QFile::Permissions());
        QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("a/b"))) & groupOrOther, QFile::Permissions());
        QCOMPARE(QFile::permissions(folder + QStringLiteral("/x.json")) & groupOrOther, QFile::Permissions());
        QVERIFY(QFile::permissions(folder + QStringLiteral("/x.json")) & QFile::WriteOwner);
        QCOMPARE(files.read(QStringLiteral("x.json")), std::optional<QByteArray>("{}"));
        files.write(QStringLiteral("x.json"), "{\"a\":1}");
        QCOMPARE(files.list(), QStringList { "x.json" });
        QVERIFY(files.remove(QStringLiteral("x.json")));
        QVERIFY(!files.remove(QStringLiteral("x.json")));
    }

    void failedWriteLeavesTheOldFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("ro"));
        SnapshotFiles files(folder);
        files.write(QStringLiteral("k.json"), "old");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(folder).isWritable())
            QSKIP("running with rights that ignore folder modes");
        QVERIFY_THROWS_EXCEPTION(SnapshotError, files.write(QStringLiteral("k.json"), "new"));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(files.read(QStringLiteral("k.json")), std::optional<QByteArray>("old"));
    }
};

HALVERY_TEST(TestSnapshotFiles);
#include "tst_snapshotfiles.moc"
