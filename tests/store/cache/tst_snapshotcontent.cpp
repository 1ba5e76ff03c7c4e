/*
 * Saves board, chat, meta and draft records in real temporary folders and checks what comes back,
 * then drives the delayed writer with a clock that moves when a test advances it. The cache tests
 * save and load directly. The writer tests schedule saves, advance the clock, wait for the writes
 * and then look at the recorded file accesses and the folder. That order matters, since an access
 * list read before the wait could miss a write still under way.
 */
#include "store/StoreSamples.h"
#include "net/Clock.h"
#include "store/session/SessionState.h"
#include "store/cache/SnapshotCache.h"
#include "store/cache/SnapshotWriter.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>

using namespace halvery;
using namespace halvery::test;

namespace {

// Gives the same values on each call, so a test can compare a loaded board with a fresh one
// instead of keeping what it saved, as chatCap does.
BoardView sampleBoard()
{
    BoardView board;
    board.id = QStringLiteral("b1");
    board.path = QStringLiteral("/home/u/proj/BOARD.md");
    board.updatedAt = 1'700'000'000'123.0;
    board.progress = QStringLiteral("3/5");
    board.text = QStringLiteral("# Plan\n- one\n- two\n");
    board.problems = { QStringLiteral("line 3: unclosed section") };
    board.changedLines = { 1, 2 };
    return board;
}

// Cycles through three kinds of item by index: a chat of 7 has people at 0, 3 and 6, tool calls at
// 1 and 4 and items with a cost at 2 and 5. The ids count up from i0, which lets chatCap tell by
// id which items were kept.
QList<ChatItem> sampleChat(int n)
{
    QList<ChatItem> chat;
    for (int i = 0; i < n; ++i) {
        ChatItem it = i % 3 == 0 ? person(QStringLiteral("i%1").arg(i))
            : i % 3 == 1 ? toolCall(QStringLiteral("i%1").arg(i), QStringLiteral("u%1").arg(i), QStringLiteral("ok"))
                         : withCost(item(QStringLiteral("i%1").arg(i)));
        it.at += i;
        chat.append(it);
    }
    return chat;
}

} // namespace

class TestSnapshotContent : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    // Raised before use, so the folders are s1, s2 and so on under one root. Data rows share this
    // object and would otherwise find the files of the row before.
    int m_folders = 0;
    QString freshFolder() { return m_root.filePath(QStringLiteral("s%1").arg(++m_folders)); }

private Q_SLOTS:
    void roundTripOfEveryRecord()
    {
        SnapshotCache cache(freshFolder());
        // A slash cannot stand in a file name, so this id also has to survive being encoded and
        // decoded.
        const SessionMeta meta { sampleInfo(QStringLiteral("a/b")), 1'700'000'000'250.0 };
        cache.saveMeta(meta);
        QCOMPARE(cache.loadMetas(), QList<SessionMeta> { meta });

        const SessionContent content { sampleBoard(), sampleChat(7), 1'700'000'001'000.0 };
        cache.saveContent(QStringLiteral("a/b"), content);
        QCOMPARE(cache.loadContent(QStringLiteral("a/b")), std::optional(content));
        // No board and an empty chat have to come back as just that; a board with empty fields
        // would not equal nullopt.
        const SessionContent boardless { std::nullopt, {}, 1'700'000'002'000.0 };
        cache.saveContent(QStringLiteral("c"), boardless);
        QCOMPARE(cache.loadContent(QStringLiteral("c")), std::optional(boardless));

        CachedDraft draft;
        draft.text = QStringLiteral("half a thought");
        draft.images = { CachedDraftImage { ImageMediaType::webp, QStringLiteral("AAEC"), 3, 4 } };
        draft.files = { ChatFile { QStringLiteral("f1"), QStringLiteral("notes.txt"), 12 } };
        draft.baseUpdatedAt = 1'700'000'000'500.0;
        // False has to be stored to survive: draftDefaults shows that a missing typedOffline loads
        // as true.
        draft.typedOffline = false;
        cache.saveDraft(draft, QStringLiteral("a/b"));
        QCOMPARE(cache.loadDraft(QStringLiteral("a/b")), std::optional(draft));
        const auto drafts = cache.loadDrafts();
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts[0].first, QStringLiteral("a/b"));
        QCOMPARE(drafts[0].second, draft);
        cache.discardDraft(QStringLiteral("a/b"));
        QVERIFY(cache.loadDrafts().isEmpty());
    }

    // The rows fix which fields a stored draft may lack. Without typedOffline it loads as true,
    // without unsent the draft is refused, and one image of an unsupported type refuses the whole
    // draft, text included.
    void draftDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("typedOffline");
        QTest::newRow("minimal") << QByteArray(R"({"text":"x","unsent":true})") << true << true;
        QTest::newRow("typed online") << QByteArray(R"({"text":"x","unsent":false,"typedOffline":false})") << true
                                      << false;
        QTest::newRow("no unsent") << QByteArray(R"({"text":"x"})") << false << false;
        QTest::newRow("bad image") << QByteArray(
            R"({"text":"x","unsent":true,"images":[{"mediaType":"image/bmp","data":"","pixelWidth":1,"pixelHeight":1}]})")
                                   << false << false;
    }
    // Writes the JSON by hand to control which fields exist, then lets the cache load the folder.
    // A draft that cannot be read is skipped with a warning and leaves an empty list, not an
    // exception.
    void draftDefaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, loads);
        QFETCH(bool, typedOffline);
        const QString folder = freshFolder();
        // QFile does not create folders, and no cache has written here yet.
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("d.draft.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        // Closed before loading, so the buffered bytes are in the file when the cache reads it.
        f.close();
        // Has to come before the load, since messages are matched as they arrive. It also fails
        // the test if the warning does not appear.
        if (!loads)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skipping unreadable")));
        const auto drafts = SnapshotCache(folder).loadDrafts();
        QCOMPARE(drafts.size(), loads ? 1 : 0);
        if (loads) {
            QVERIFY(drafts[0].second.images.isEmpty() && drafts[0].second.files.isEmpty());
            QCOMPARE(drafts[0].second.typedOffline, typedOffline);
        }
    }

    // The cap keeps the newest 200 items, so the first kept index is the count minus 200: 201
    // items start at i1 and 450 at i250.
    void chatCap_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("firstKept");
        QTest::newRow("200 whole") << 200 << "i0";
        QTest::newRow("201 drops the oldest") << 201 << "i1";
        QTest::newRow("450") << 450 << "i250";
    }
    void chatCap()
    {
        QFETCH(int, items);
        QFETCH(QString, firstKept);
        SnapshotCache cache(freshFolder());
        cache.saveContent(QStringLiteral("s"), { sampleBoard(), sampleChat(items), 1 });
        const auto loaded = cache.loadContent(QStringLiteral("s"));
        QVERIFY(loaded);
        QCOMPARE(loaded->chat.size(), std::min(items, 200));
        QCOMPARE(loaded->chat.first().id, firstKept);
        QCOMPARE(loaded->chat.last().id, QStringLiteral("i%1").arg(items - 1));
        // The cap shortens the chat alone; the board saved with it comes back whole.
        QCOMPARE(loaded->board, std::optional(sampleBoard()));
    }

    void unencodableContentThrows()
    {
        SnapshotCache cache(freshFolder());
        QList<ChatItem> chat = sampleChat(1);
        // JSON has no number for NaN, so the save has to throw instead of storing a time that
        // could not be read back.
        chat[0].at = std::nan("");
        QVERIFY_THROWS_EXCEPTION(SnapshotError, cache.saveContent(QStringLiteral("s"), { std::nullopt, chat, 1 }));
        QVERIFY_THROWS_EXCEPTION(SnapshotError, cache.saveMeta({ sampleInfo(QString()), 1 }));
    }

    // ------------------------------------------------------------ delayed writes

    void infoWritesAreDebounced()
    {
        VirtualClock clock;
        QList<SnapshotFileAccess> accesses;
        SnapshotCache cache(freshFolder(), [&](const SnapshotFileAccess &a) { accesses.append(a); });
        SessionInfo info = sampleInfo(QStringLiteral("s1"));
        bool live = true;
        // The callbacks tell the writer whether a session is live, what its info is and where its
        // state is. The first two capture by reference, so later changes to live and info reach
        // it. The third can return null because this test schedules no content save.
        SnapshotWriter writer(cache, clock,
            { [&](const QString &) { return live; }, [&](const QString &) { return info; },
                [](const QString &) { return nullptr; } });
        // Requests fall at 0, 200, 400, 600 and 800 ms, and the loop ends at 1000. A new request
        // restarts the one-second delay, so 799 ms more gives 1799, one short of 800 + 1000, and
        // the next millisecond brings the single write.
        for (int i = 0; i < 5; ++i) {
            info.title = QStringLiteral("title %1").arg(i);
            writer.scheduleInfoSave(QStringLiteral("s1"));
            clock.advance(200);
        }
        clock.advance(799);
        // Without this wait an early write could still be running, and the empty list would prove
        // nothing.
        writer.waitForWrites();
        QVERIFY(accesses.isEmpty());
        clock.advance(1);
        writer.waitForWrites();
        QCOMPARE(accesses.size(), 1);
        QCOMPARE(accesses[0],
            (SnapshotFileAccess { SnapshotFileAccess::Kind::meta, SnapshotFileAccess::Operation::write, false }));
        QCOMPARE(cache.loadMetas().value(0).info.title, QStringLiteral("title 4"));
        QCOMPARE(cache.loadMetas().value(0).savedAt, clock.nowMs());

        // An unchanged info is not written again; a session that is not live
        // keeps the copy it has current, and one without a copy never gets one.
        accesses.clear();
        writer.scheduleInfoSave(QStringLiteral("s1"));
        clock.advance(1000);
        writer.waitForWrites();
        QVERIFY(accesses.isEmpty());
        // Stays false to the end. The unsaved s2 therefore gets no file, while the later change to
        // s1 is written because s1 already has a copy.
        live = false;
        info = sampleInfo(QStringLiteral("s2"));
        writer.scheduleInfoSave(QStringLiteral("s2"));
        clock.advance(1000);
        writer.waitForWrites();
        QVERIFY(accesses.isEmpty());
        info = sampleInfo(QStringLiteral("s1"));
        info.title = QStringLiteral("changed");
        writer.scheduleInfoSave(QStringLiteral("s1"));
        clock.advance(1000);
        writer.waitForWrites();
        QCOMPARE(accesses.size(), 1);
        const QList<SessionMeta> metas = cache.loadMetas();
        QCOMPARE(metas.size(), 1);
        QCOMPARE(metas[0].info.title, QStringLiteral("changed"));
    }

    // A content save writes the content and then the meta, both with one saved time. The info save
    // scheduled beside it finds that meta current, so two requests end in two file writes and one
    // result.
    void contentBeforeMetaWithOneTime()
    {
        VirtualClock clock;
        QList<SnapshotFileAccess> accesses;
        SnapshotCache cache(freshFolder(), [&](const SnapshotFileAccess &a) { accesses.append(a); });
        auto prefs = std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(m_root.filePath(QStringLiteral("p.json"))));
        SessionState state(prefs);
        state.setChat(sampleChat(3));
        state.setBoard(sampleBoard());
        const SessionInfo info = sampleInfo(QStringLiteral("s"));
        SnapshotWriter writer(cache, clock,
            { [](const QString &) { return true; }, [&](const QString &) { return info; },
                [&](const QString &) { return &state; } });
        QList<bool> results;
        // With this object as context, a signal emitted on another thread is queued to this one;
        // processEvents delivers it before the results are compared.
        connect(&writer, &SnapshotWriter::written, this,
            [&](const QString &, bool ok, const QString &) { results.append(ok); });
        writer.scheduleContentSave(QStringLiteral("s"));
        writer.scheduleInfoSave(QStringLiteral("s"));
        clock.advance(1000);
        writer.waitForWrites();
        QCoreApplication::processEvents();
        using K = SnapshotFileAccess::Kind;
        using O = SnapshotFileAccess::Operation;
        QCOMPARE(
            accesses, (QList<SnapshotFileAccess> { { K::content, O::write, false }, { K::meta, O::write, false } }));
        QCOMPARE(results, QList<bool> { true }); // the info write found it already saved
        const auto content = cache.loadContent(QStringLiteral("s"));
        QVERIFY(content);
        QCOMPARE(content->chat, state.chat());
        QCOMPARE(cache.loadMetas().value(0).savedAt, content->savedAt);

        // A failing content write writes no meta.
        accesses.clear();
        QList<ChatItem> bad = sampleChat(1);
        // NaN makes the encoding fail before a file is touched, so the access list stays empty
        // while the signal still reports false.
        bad[0].at = std::nan("");
        state.setChat(bad);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Saving snapshot s failed")));
        writer.scheduleContentSave(QStringLiteral("s"));
        clock.advance(1000);
        writer.waitForWrites();
        QCoreApplication::processEvents();
        QVERIFY(accesses.isEmpty());
        QCOMPARE(results, (QList<bool> { true, false }));
    }

    void sessionOrder()
    {
        // The larger number comes first and ties go by id: c, then a before b. The input has b
        // ahead of a, so a sort that kept ties in their given order would fail.
        const QList<SessionInfo> sorted = SnapshotWriter::sortedNewestFirst({ sampleInfo(QStringLiteral("b"), 1),
            sampleInfo(QStringLiteral("c"), 2), sampleInfo(QStringLiteral("a"), 1) });
        QStringList ids;
        for (const SessionInfo &s : sorted)
            ids.append(s.id);
        QCOMPARE(ids, (QStringList { "c", "a", "b" }));
    }
};

HALVERY_TEST(TestSnapshotContent);
#include "tst_snapshotcontent.moc"
