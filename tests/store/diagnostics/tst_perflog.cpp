// The performance log: file names by control port, the line format with
// absent keys left out, rotation at the cap (exactly the cap appends, an
// empty file never rotates), a fresh folder of mode 0700, and call order
// kept across threads.

#include "store/diagnostics/PerfLog.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <thread>

using namespace halvery;

namespace {

// A file that ends in a line feed splits into one part too many: "a\nb\n" gives "a", "b" and "".
// Dropping that last empty part makes the size the number of lines. A file that can't be opened
// gives an empty list.
QByteArrayList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Filler without a line feed; a caller that needs a whole line adds its own.
QByteArray bytes(qsizetype n, char c = 'x')
{
    return QByteArray(n, c);
}

// Replaces what the file held, since WriteOnly alone truncates. A failed QVERIFY returns from this
// helper but not from the test that called it; the test is still marked as failed.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class PerfLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The port enters the name only from 1024 to 65535, both ends included. A missing port, one
    // outside that range and the default 13021 share the plain name.
    void fileNames_data()
    {
        QTest::addColumn<std::optional<qint64>>("port");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << std::optional<qint64>() << "perf.jsonl";
        QTest::newRow("default") << std::optional<qint64>(13021) << "perf.jsonl";
        QTest::newRow("80") << std::optional<qint64>(80) << "perf.jsonl";
        QTest::newRow("70000") << std::optional<qint64>(70000) << "perf.jsonl";
        QTest::newRow("1024") << std::optional<qint64>(1024) << "perf-1024.jsonl";
        QTest::newRow("14000") << std::optional<qint64>(14000) << "perf-14000.jsonl";
        QTest::newRow("65535") << std::optional<qint64>(65535) << "perf-65535.jsonl";
    }

    void fileNames()
    {
        QFETCH(std::optional<qint64>, port);
        QTEST(PerfLog::fileName(port), "name");
    }

    void folderFollowsTheStateHome()
    {
        // The variable belongs to the whole process, so it is put back at the end. An unset one
        // reads as empty here and is then left unset.
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/state/home");
        QCOMPARE(PerfLog::defaultPath(std::nullopt), QStringLiteral("/state/home/quorvane-app/perf.jsonl"));
        // The folder must be worked out at each call: a path kept from the call above would still
        // point into /state/home.
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(PerfLog::folder(), QDir::homePath() + QStringLiteral("/.local/state/quorvane-app"));
        if (!saved.isEmpty())
            qputenv("XDG_STATE_HOME", saved);
    }

    void linesLeaveAbsentKeysOut()
    {
        // Milliseconds since the epoch in UTC; the last three digits, 250, become the fraction
        // ".250Z".
        PerfEntry entry = PerfEntry::make(PerfEntry::Kind::frames, 1'772'356'502'250.0);
        QCOMPARE(entry.at, QStringLiteral("2026-03-01T09:15:02.250Z"));
        QCOMPARE(entry.platform, QStringLiteral("Linux"));
        QVERIFY(!entry.build.isEmpty());
        entry.ms = 120;
        entry.missedFrames = 4;
        const QJsonObject object = QJsonDocument::fromJson(wire::encodeJson(entry)).object();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and says
        // nothing about the order in the written line. The unset fields, such as `stack` and
        // `actions`, must leave no key at all, not a null.
        QCOMPARE(object.keys(), (QStringList { "at", "build", "kind", "missedFrames", "ms", "platform" }));
        QCOMPARE(object.value("kind").toString(), QStringLiteral("frames"));

        PerfEntry stall = PerfEntry::make(PerfEntry::Kind::stall, 0);
        stall.ms = 300;
        // The frame's last field is unset, so three keys are expected: the rule for absent keys
        // holds in nested objects too.
        stall.stack = QList<PerfFrame> { { QStringLiteral("halvery"), QStringLiteral("ab12"), 4096, std::nullopt } };
        stall.context = PerfContextSnapshot { QStringLiteral("s1"), QStringLiteral("both"), true, 12, 3 };
        // Set but empty, which is not the same as absent: the key must be written, with an empty
        // array.
        stall.actions = QList<PerfAction> {};
        const QByteArray json = wire::encodeJson(stall);
        // One entry is one line of the log, so a line feed inside the JSON would break it in two.
        // The missing ": " shows the compact form.
        QVERIFY(!json.contains('\n') && !json.contains(": "));
        const QJsonObject s = QJsonDocument::fromJson(json).object();
        QCOMPARE(s.value("stack").toArray().at(0).toObject().keys(), (QStringList { "image", "offset", "uuid" }));
        QCOMPARE(s.value("context").toObject().value("paneMode").toString(), QStringLiteral("both"));
        QVERIFY(s.value("actions").isArray());
    }

    void rotation_data()
    {
        QTest::addColumn<QByteArray>("existing"); // the current file before; "-" for none
        QTest::addColumn<qsizetype>("lineSize"); // with its line feed
        QTest::addColumn<bool>("rotates");
        // Has to match the literal cap that rotation() passes to writeLine().
        const qint64 cap = 100;
        QTest::newRow("fresh") << QByteArray("-") << qsizetype(10) << false;
        QTest::newRow("fits") << bytes(50) << qsizetype(40) << false;
        // 60 + 40 = 100 bytes, just the cap, still goes into the same file; the next row makes it
        // 101 and rotates.
        QTest::newRow("exactly the cap") << bytes(60) << qsizetype(cap - 60) << false;
        QTest::newRow("one past the cap") << bytes(60) << qsizetype(cap - 60 + 1) << true;
        // The file exists but is empty. Rotating it would gain nothing, so the 300-byte line is
        // written although it is three times the cap.
        QTest::newRow("empty file, huge line") << QByteArray() << qsizetype(3 * cap) << false;
    }

    void rotation()
    {
        QFETCH(QByteArray, existing);
        QFETCH(qsizetype, lineSize);
        QFETCH(bool, rotates);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs/perf.jsonl"));
        // For "-" not even the folder is made, so writeLine() has to create it.
        if (existing != "-") {
            QDir().mkpath(dir.filePath(QStringLiteral("logs")));
            write(path, existing);
            // An older rotated file is already in the way. Rotation must replace it: the check
            // below wants the former current file in ".1", not "older".
            write(path + QStringLiteral(".1"), "older\n");
        }
        // `lineSize` counts the line feed, hence one byte less of filler.
        const QByteArray line = bytes(lineSize - 1, 'y') + '\n';
        PerfLog::writeLine(path, line, 100);
        QFile current(path);
        QVERIFY(current.open(QIODevice::ReadOnly));
        if (rotates) {
            // After rotation the new line stands alone in the current file.
            QCOMPARE(current.readAll(), line);
            QFile older(path + QStringLiteral(".1"));
            QVERIFY(older.open(QIODevice::ReadOnly));
            QCOMPARE(older.readAll(), existing);
        } else {
            QCOMPARE(current.readAll(), (existing == "-" ? QByteArray() : existing) + line);
        }
        if (existing == "-") {
            // Qt keeps permissions as hex digits for owner, current user, group and others, so
            // 0x7777 masks them all. Mode 0700 reads as 0x7700 because the folder's owner is also
            // the current user.
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("logs"))).permissions() & 0x7777,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                    | QFileDevice::WriteUser | QFileDevice::ExeUser);
        }
    }

    // The log is private whatever was there: a new file, one after rotation
    // and one left readable by others are all 0600, the folder 0700.
    void privateWhateverWasThere_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<bool>("rotates");
        QTest::newRow("fresh file in an open folder") << false << false;
        QTest::newRow("open file") << true << false;
        QTest::newRow("rotated") << true << true;
    }
    void privateWhateverWasThere()
    {
        QFETCH(bool, existed);
        QFETCH(bool, rotates);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("state"));
        const QString path = folder + QStringLiteral("/perf.jsonl");
        // Mode 0755 in Qt's digits: others may list the folder until writeLine() tightens it.
        QVERIFY(QDir().mkdir(folder, QFileDevice::Permissions(0x7755)));
        if (existed) {
            write(path, "old\n");
            // Mode 0644. An append alone would leave it so, hence the "open file" row.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
        }
        // With the 4 bytes of "old\n", 200 more pass the cap of 100 and rotate; "x\n" makes 6 and
        // is appended.
        PerfLog::writeLine(path, rotates ? bytes(200) : QByteArray("x\n"), 100);
        const auto owner
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QCOMPARE(QFileInfo(path).permissions() & 0x7777, owner);
        // The folder was there before the write, so setting the mode at creation alone would not
        // give this result.
        QCOMPARE(QFileInfo(folder).permissions() & 0x7777, owner | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }

    void keepsCallOrderAcrossThreads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("perf.jsonl"));
        {
            // The cap of 1 MiB is far above what 51 short entries take, so no rotation moves lines
            // out of the file that is read below.
            PerfLog log(path, 1 << 20);
            // A first append from another thread, then one from here: the
            // second waits for the first to be queued.
            std::thread other([&log] {
                PerfEntry first = PerfEntry::make(PerfEntry::Kind::stall, 0);
                first.ms = 1;
                log.append(first);
            });
            // Joining before the loop settles the order: entry 1 is queued before entry 2 is made.
            other.join();
            for (qint64 i = 2; i <= 50; ++i) {
                PerfEntry entry = PerfEntry::make(PerfEntry::Kind::frames, 0);
                entry.ms = i;
                log.append(entry);
            }
            bool done = false;
            // `done` is declared after `log` and so is destroyed before it. flush() has to run the
            // callback while the flag still exists, and the plain bool can be read only because
            // flush() has waited.
            log.append(PerfEntry::make(PerfEntry::Kind::metrickit, 0), [&done] { done = true; });
            log.flush();
            QVERIFY(done);
        }
        const QByteArrayList lines = linesOf(path);
        // One entry from the other thread, 49 from the loop and the last one with the callback.
        QCOMPARE(lines.size(), 51);
        // Stops at 50 because the last entry has no `ms`; line i must hold i + 1.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(QJsonDocument::fromJson(lines[i]).object().value("ms").toInt(), i + 1);
    }
};

HALVERY_TEST(PerfLogTest);
#include "tst_perflog.moc"
