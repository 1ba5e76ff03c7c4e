/*
 * Checks how SnapshotCache stores session metas on disk, by saving and loading through the cache
 * and by placing or reading files behind its back. Each test works in its own folder under one
 * temporary directory, so files left by one cannot show up in another's listing. Some tests pass a
 * callback that records file accesses, to show how a result was reached and not only what it was.
 * Together they fix the file names, the date form, the move from old single files to separate
 * metas, the listing order and the handling of unreadable files.
 */
#include "store/StoreSamples.h"
#include "store/cache/SnapshotCache.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Writes bytes past the cache's own encoding and naming, to set up old or broken files. It creates
// the folder itself, as a cache does not do so when built. A failed QVERIFY here ends only this
// helper: the failure is recorded, but the calling test goes on.
void writeRaw(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened or does not hold a JSON object gives an empty object, so a caller's
// comparison of a value fails without a separate check.
QJsonObject readObject(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

class TestSnapshotCache : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    int m_folders = 0;
    // Gives c1/deeper, c2/deeper and so on. Neither level exists yet, so a save also has to create
    // the parent folder.
    QString freshFolder() { return m_root.filePath(QStringLiteral("c%1/deeper").arg(++m_folders)); }

private Q_SLOTS:
    void metaRoundTripAndDateForm()
    {
        const QString folder = freshFolder();
        QList<SnapshotFileAccess> accesses;
        SnapshotCache cache(folder, [&](const SnapshotFileAccess &a) { accesses.append(a); });
        QVERIFY(cache.loadMetas().isEmpty());
        // Loading from an absent folder gives an empty list and must not create the folder.
        QVERIFY(!QDir(folder).exists());
        const SessionMeta meta { sampleInfo(QStringLiteral("a/b")), 1'700'000'000'500.0 };
        cache.saveMeta(meta);
        QCOMPARE(cache.loadMetas(), QList<SessionMeta> { meta });
        const QJsonObject stored = readObject(QDir(folder).filePath(QStringLiteral("a%2Fb.meta.json")));
        // In memory savedAt counts milliseconds; on disk it is in seconds, less a fixed offset.
        // Here 1'700'000'000'500 becomes 1'700'000'000.5 and then 721'692'800.5, so the half
        // second has to survive as well.
        QCOMPARE(stored.value(QStringLiteral("savedAt")).toDouble(), 1'700'000'000.5 - 978'307'200.0);
        using K = SnapshotFileAccess::Kind;
        using O = SnapshotFileAccess::Operation;
        // The first load found no file and so recorded nothing. readObject() does not go through
        // the cache and is not recorded either.
        QCOMPARE(accesses, (QList<SnapshotFileAccess> { { K::meta, O::write, true }, { K::meta, O::read, true } }));
    }

    void legacyMigration()
    {
        const QString folder = freshFolder();
        QList<SnapshotFileAccess> accesses;
        SnapshotCache cache(folder, [&](const SnapshotFileAccess &a) { accesses.append(a); });
        QJsonObject legacy = wire::Codec<SessionMeta>::encodeObject({ sampleInfo(QStringLiteral("x")), 1e12 });
        // The "chat" key makes this an old single file, with meta and content together. Loading it
        // writes a separate meta but keeps x.json.
        legacy.insert(QStringLiteral("chat"), QJsonArray());
        writeRaw(folder, QStringLiteral("x.json"), QJsonDocument(legacy).toJson());
        const QList<SessionMeta> first = cache.loadMetas();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].info.id, QStringLiteral("x"));
        QCOMPARE(first[0].savedAt, 1e12);
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("x.meta.json"))));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("x.json"))));
        accesses.clear();
        QCOMPARE(cache.loadMetas(), first);
        using K = SnapshotFileAccess::Kind;
        using O = SnapshotFileAccess::Operation;
        // The second load reads just the small meta: once it exists, the old file is not opened
        // for the listing again.
        QCOMPARE(accesses, (QList<SnapshotFileAccess> { { K::meta, O::read, true } }));
    }

    void legacyFileOfAnIdWithASlash()
    {
        const QString folder = freshFolder();
        SnapshotCache cache(folder);
        writeRaw(folder, QStringLiteral("a_b.json"),
            wire::encodeJson(SessionMeta { sampleInfo(QStringLiteral("a/b")), 1e12 }));
        // The id comes from the file's content, as "a_b" could stand for more than one id. The
        // first pass migrates to names with %2F, and the second shows that the session is then
        // listed once, not twice.
        for (int pass = 0; pass < 2; ++pass) {
            const QList<SessionMeta> metas = cache.loadMetas();
            QCOMPARE(metas.size(), 1);
            QCOMPARE(metas[0].info.id, QStringLiteral("a/b"));
        }
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("a%2Fb.meta.json"))));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("a%2Fb.json"))));
    }

    void listingRules()
    {
        const QString folder = freshFolder();
        SnapshotCache cache(folder);
        const double t = 1'700'000'000'000.0;
        cache.saveMeta({ sampleInfo(QStringLiteral("b"), t), 1 });
        // One unit later than "b", so it is listed first. The order goes by the time in the info,
        // not by savedAt: "a" has the larger savedAt of 2 and still comes last.
        cache.saveMeta({ sampleInfo(QStringLiteral("c"), t + 1), 1 });
        // An old single file with the same time as "b" comes after it.
        writeRaw(
            folder, QStringLiteral("a.json"), wire::encodeJson(SessionMeta { sampleInfo(QStringLiteral("a"), t), 2 }));
        // A current content file without a meta is no session.
        writeRaw(folder, QStringLiteral("d.json"), R"({"chat":[],"savedAt":1})");
        // A meta that does not decode keeps its session out and its ".json" unmigrated.
        writeRaw(folder, QStringLiteral("e.meta.json"), R"({"info":{"id":"e"},"savedAt":1})");
        writeRaw(
            folder, QStringLiteral("e.json"), wire::encodeJson(SessionMeta { sampleInfo(QStringLiteral("e")), 2 }));
        // Drafts, other extensions, leftovers of an interrupted write and subfolders are not metas.
        writeRaw(folder, QStringLiteral("f.draft.json"),
            wire::encodeJson(SessionMeta { sampleInfo(QStringLiteral("f")), 2 }));
        writeRaw(folder, QStringLiteral("g.txt"), "{}");
        writeRaw(folder, QStringLiteral("h.meta.json.Xa12Bc"), "{\"info\":");
        SnapshotCache(QDir(folder).filePath(QStringLiteral("server-2")))
            .saveMeta({ sampleInfo(QStringLiteral("z")), 1 });

        // Has to be set before loadMetas() runs. Qt Test also fails the test if the expected
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable.*e.meta.json")));
        QStringList ids;
        for (const SessionMeta &m : cache.loadMetas())
            ids.append(m.info.id);
        QCOMPARE(ids, (QStringList { "c", "b", "a" }));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("e.meta.json.tmp"))));
    }

    void corruptFilesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray(R"({"info":{"id":"q","sessionId":"s")");
        // The length is given because the first byte is zero: without it the text would end there
        // and the row would repeat "empty".
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe binary", 10);
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("savedAt text") << QByteArray(R"({"info":{},"savedAt":"now"})");
    }
    void corruptFilesAreSkipped()
    {
        QFETCH(QByteArray, bytes);
        const QString folder = freshFolder();
        SnapshotCache cache(folder);
        cache.saveMeta({ sampleInfo(QStringLiteral("good")), 1 });
        // The same bytes go in once as a meta and once as an old single file, so both ways of
        // reading are covered, with one warning expected for each.
        writeRaw(folder, QStringLiteral("bad.meta.json"), bytes);
        writeRaw(folder, QStringLiteral("worse.json"), bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skipping unreadable cache file.*bad")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skipping unreadable.*worse")));
        const QList<SessionMeta> metas = cache.loadMetas();
        QCOMPARE(metas.size(), 1);
        QCOMPARE(metas[0].info.id, QStringLiteral("good"));
        // The good meta and both broken files remain: skipping neither deletes a file nor writes a
        // new meta for it.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    }

    void removeDeletesAllThreeFiles()
    {
        const QString folder = freshFolder();
        SnapshotCache cache(folder);
        cache.saveMeta({ sampleInfo(QStringLiteral("r/1")), 1 });
        writeRaw(folder, QStringLiteral("r%2F1.json"), "{}");
        writeRaw(folder, QStringLiteral("r%2F1.draft.json"), "{}");
        // Differs from "r/1" only in the character that replaces the slash, so it shows that
        // remove() does not take a similar id's files along. Removing an id without files has no
        // effect.
        cache.saveMeta({ sampleInfo(QStringLiteral("r_1")), 1 });
        cache.remove(QStringLiteral("r/1"));
        cache.remove(QStringLiteral("missing"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { "r_1.meta.json" });
    }

    void folders()
    {
        const QString base = SnapshotCache::defaultDirectory();
        QVERIFY(base.endsWith(QStringLiteral("/snapshots")));
        QCOMPARE(SnapshotCache::defaultDirectory(QStringLiteral("E1"), true), base);
        QCOMPARE(SnapshotCache::defaultDirectory(QStringLiteral("E1"), false), base + QStringLiteral("/server-E1"));
        // The slash in the id is encoded, so "../x" stays a single folder name below the base and
        // does not lead out of it.
        QCOMPARE(
            SnapshotCache::defaultDirectory(QStringLiteral("../x"), false), base + QStringLiteral("/server-..%2Fx"));
    }
};

HALVERY_TEST(TestSnapshotCache);
#include "tst_snapshotcache.moc"
