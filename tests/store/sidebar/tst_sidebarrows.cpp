// Sidebar rows: folds, paging, kept selection, routine lines and cards, the
// stored fold state and its one owner, the footer texts.

#include "store/prefs/DefaultsStore.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarFooter.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"
#include "store/sidebar/SidebarSamples.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test::sidebar;

namespace {

constexpr double kRowsNow = 100 * kDayMs;

QStringList rowIDs(const QList<SidebarItem> &items)
{
    QStringList out;
    for (const SidebarItem &i : items)
        out.append(i.id());
    return out;
}

QList<SessionInfo> twelveArchived()
{
    QList<SessionInfo> sessions { live("l", "/w", 0) };
    for (int i = 0; i < 12; ++i)
        sessions.append(archived(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), "/w", 100 - i, kRowsNow));
    return sessions;
}

} // namespace

class SidebarRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldedFolderShowsOnlyItsHeader()
    {
        const QList<SessionInfo> sessions { live("a", "/w", 1), live("b", "/w", 2), live("c", "/x", 3) };
        const QSet<QString> folded { "folder:/w" };
        const SidebarLayout layout(sessions, {}, {}, {}, kRowsNow);
        QCOMPARE(rowIDs(SidebarRows::folderItems(layout, folded, QString("a"), {}, true)),
            QStringList({ "header:/w", "header:/x", "c" }));
        const SidebarLayout searching(sessions, "title", {}, {}, kRowsNow);
        QCOMPARE(rowIDs(SidebarRows::folderItems(searching, folded, QString("a"), {}, true)),
            QStringList({ "header:/w", "b", "a", "header:/x", "c" }));
    }

    // 12 archived: 5 and 7; count 15: 12 and 0 with a paging row; count 3: 5.
    void paging_data()
    {
        QTest::addColumn<std::optional<qint64>>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("remaining");
        QTest::newRow("default") << std::optional<qint64>() << 5 << qint64(7);
        QTest::newRow("count 15") << std::optional<qint64>(15) << 12 << qint64(0);
        QTest::newRow("count 3") << std::optional<qint64>(3) << 5 << qint64(7);
        QTest::newRow("count 10") << std::optional<qint64>(10) << 10 << qint64(2);
    }
    void paging()
    {
        QFETCH(std::optional<qint64>, shown);
        QFETCH(int, rows);
        QFETCH(qint64, remaining);
        const SidebarLayout layout(twelveArchived(), {}, {}, {}, kRowsNow);
        SidebarRows::PagingCounts counts;
        if (shown)
            counts.insert("archived:/w", *shown);
        const QList<SidebarItem> items = SidebarRows::folderItems(layout, { "open:archived:/w" }, {}, counts, true);
        QCOMPARE(items.size(), 3 + rows + 1);
        QVERIFY(items[2].as<SidebarItem::ArchivedLine>()->isOpen);
        const auto *paging = items.last().as<SidebarItem::Paging>();
        QVERIFY(paging);
        QCOMPARE(paging->remaining, remaining);
        QCOMPARE(items.last().id(), QStringLiteral("paging:archived:/w"));

        const SidebarRows::Page few = SidebarRows::page(layout.groups[0].archived.mid(0, 5), true, false, {}, shown);
        QCOMPARE(few.rows.size(), 5);
        QVERIFY(!few.hasPaging);
    }

    void closedArchivedKeepsTheSelection()
    {
        const SidebarLayout layout(twelveArchived(), {}, {}, {}, kRowsNow);
        QCOMPARE(rowIDs(SidebarRows::folderItems(layout, {}, QString("a04"), {}, true)),
            QStringList({ "header:/w", "l", "a04" }));
        QCOMPARE(rowIDs(SidebarRows::folderItems(layout, {}, QString("a04"), {}, false)),
            QStringList({ "header:/w", "l", "archivedLine:/w", "a04" }));
        QCOMPARE(SidebarRows::closedArchivedFolders(layout, {}), QSet<QString>({ "/w" }));
        QCOMPARE(SidebarRows::closedArchivedFolders(layout, { "folder:/w" }), QSet<QString>());
        QCOMPARE(SidebarRows::archivedOpenKeys(layout), QStringList({ "open:archived:/w" }));
        QCOMPARE(SidebarRows::visibleSessionIDs(layout, { "open:archived:/w" }, {}).size(), 6); // default page
        QCOMPARE(SidebarRows::archivedButtonTitle("/p/web", false), QStringLiteral("Show Archived Sessions in web"));
        QCOMPARE(SidebarRows::archivedButtonTitle("/p/web", true), QStringLiteral("Hide Archived Sessions in web"));
    }

    // Routines line closed: only the routine holding the selection, with that
    // run (or its paged runs when the routine is open); attention prefers the
    // permission light. End routines use the folder "".
    void routines()
    {
        const QList<RoutineInfo> routines { routine("r1", "Alpha", "/w"), routine("r2", "Beta", "/w"),
            routine("bad", "Broken", "/w", true) };
        QList<SessionInfo> sessions;
        for (int i = 0; i < 7; ++i)
            sessions.append(run(QStringLiteral("r1-%1").arg(i), "r1", "/w", 100 - i));
        SessionInfo input = run("r2-input", "r2", "/w", 50);
        input.attention = SessionAttention::input;
        SessionInfo permission = run("r2-perm", "r2", "/w", 40);
        permission.status = SessionStatus::permission;
        sessions << input << permission;
        const SidebarLayout layout(sessions, {}, {}, routines, kRowsNow);

        const QList<SidebarItem> closed = SidebarRows::folderItems(layout, {}, QString("r1-3"), {}, true);
        QCOMPARE(rowIDs(closed), QStringList({ "header:/w", "routines:/w", "routine:r1", "r1-3" }));
        QCOMPARE(closed[1].as<SidebarItem::RoutinesLine>()->attention->id, QStringLiteral("r2-perm"));
        QCOMPARE(closed[1].as<SidebarItem::RoutinesLine>()->count, 2);

        const QList<SidebarItem> open
            = SidebarRows::folderItems(layout, { "open:routine:r1" }, QString("r1-3"), {}, true);
        QCOMPARE(rowIDs(open),
            QStringList({ "header:/w", "routines:/w", "routine:r1", "r1-0", "r1-1", "r1-2", "r1-3", "r1-4",
                "paging:routine:r1" }));
        QCOMPARE(SidebarRows::cardSegments(open),
            QList<SidebarCardSegment>({ SidebarCardSegment::none, SidebarCardSegment::none, SidebarCardSegment::top,
                SidebarCardSegment::middle, SidebarCardSegment::middle, SidebarCardSegment::middle,
                SidebarCardSegment::middle, SidebarCardSegment::middle, SidebarCardSegment::bottom }));

        const QList<SidebarItem> lineOpen = SidebarRows::folderItems(layout, { "open:routines:/w" }, {}, {}, true);
        QCOMPARE(rowIDs(lineOpen), QStringList({ "header:/w", "routines:/w", "routine:r1", "routine:r2" }));
        QVERIFY(!lineOpen[1].as<SidebarItem::RoutinesLine>()->attention);
        QCOMPARE(lineOpen[3].as<SidebarItem::Routine>()->attention->id, QStringLiteral("r2-perm"));

        const QList<SidebarItem> end
            = SidebarRows::routineItems(layout, QString(), layout.endRoutines, { "open:routines:" }, {}, {});
        QCOMPARE(rowIDs(end), QStringList({ "routines:", "routine:bad" }));
        QCOMPARE(SidebarRows::cardSegments(end), QList<SidebarCardSegment>(2, SidebarCardSegment::none));
        const QList<SidebarItem> endOpen = SidebarRows::routineItems(
            layout, QString(), layout.endRoutines, { "open:routines:", "open:routine:bad" }, {}, {});
        QCOMPARE(SidebarRows::cardSegments(endOpen),
            QList<SidebarCardSegment>({ SidebarCardSegment::none, SidebarCardSegment::single }));
    }

    void scopedIDs()
    {
        const SidebarLayout layout({ live("s", "/w") }, {}, {}, {}, kRowsNow);
        const QList<SidebarItem> items = SidebarRows::folderItems(layout, {}, {}, {}, true);
        QCOMPARE(items[1].scopedID("E2", true), QStringLiteral("s"));
        QCOMPARE(items[1].scopedID("E2", false), QStringLiteral("E2/s"));
        QCOMPARE(items[0].scopedID("E2", false), QStringLiteral("E2/header:/w"));
    }

    void collapseStoredForm()
    {
        const QString key = SidebarCollapse::scoped("open:archived:/x", "E2", false);
        QCOMPARE(key, QStringLiteral("E2/open:archived:/x"));
        QCOMPARE(SidebarCollapse::scoped("server:E2", "E2", false), QStringLiteral("server:E2"));
        const QString stored = SidebarCollapse::toggled(key, QString());
        QCOMPARE(stored, QStringLiteral(R"(["E2\/open:archived:\/x"])"));
        QCOMPARE(SidebarCollapse::decode(stored), QSet<QString>({ key }));
        QCOMPARE(SidebarCollapse::toggled(key, stored), QStringLiteral("[]"));

        // Sorted whatever the insertion order: toggling twice gives back the same string.
        const QString many = SidebarCollapse::encode({ "b", "a\"q", "é", "Z" });
        QCOMPARE(many, QStringLiteral("[\"Z\",\"a\\\"q\",\"b\",\"é\"]"));
        QCOMPARE(SidebarCollapse::toggled("x", SidebarCollapse::toggled("x", many)), many);

        QCOMPARE(SidebarCollapse::decode("not json"), QSet<QString>());
        QCOMPARE(SidebarCollapse::decode(R"(["a",1])"), QSet<QString>());
        QCOMPARE(SidebarCollapse::decode(R"({"a":1})"), QSet<QString>());
        QCOMPARE(SidebarCollapse::unprefixed({ "E2/folder:/a", "folder:/b", "E3/folder:/c", "server:E2" }, "E2"),
            QSet<QString>({ "folder:/a" }));

        QCOMPARE(SidebarCollapse::togglingArchived({ "A" }, { "A", "B" }), QSet<QString>({ "A", "B" }));
        QCOMPARE(SidebarCollapse::togglingArchived({ "A", "B", "C" }, { "A", "B" }), QSet<QString>({ "C" }));
        QCOMPARE(SidebarCollapse::togglingArchived({ "A" }, {}), QSet<QString>({ "A" }));
    }

    void foldStoreIsTheOneWriter()
    {
        MemoryDefaultsStore defaults;
        SidebarFoldStore folds(&defaults);
        QSignalSpy changed(&folds, &SidebarFoldStore::changed);
        folds.toggle("folder:/a");
        folds.toggle("E2/folder:/b");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(defaults.string(SidebarFoldStore::kDefaultsKey), QStringLiteral(R"(["E2\/folder:\/b","folder:\/a"])"));
        QCOMPARE(folds.keys("E2", false), QSet<QString>({ "folder:/b" }));
        QCOMPARE(folds.keys("E2", true).size(), 2);
        folds.setKeys(folds.keys());
        QCOMPARE(changed.size(), 2);
        folds.remove({ "folder:/a" });
        QCOMPARE(folds.keys(), QSet<QString>({ "E2/folder:/b" }));
        QCOMPARE(changed.size(), 3);
    }

    void footer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("help");
        QTest::newRow("direct") << "http://192.168.1.20:7420"
                                << "192.168.1.20"
                                << "http://192.168.1.20:7420";
        QTest::newRow("relay") << "https://ab12cd.relay.halvery.invalid"
                               << "Halvery relay"
                               << "Halvery relay";
        QTest::newRow("not http") << "ftp://files.example"
                                  << "ftp://files.example"
                                  << "ftp://files.example";
        QTest::newRow("plain text") << "my server"
                                    << "my server"
                                    << "my server";
        QTest::newRow("credentials") << "https://alice:s3cret@box.example:8443/"
                                     << "box.example"
                                     << "https://box.example:8443/";
    }
    void footer()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, help);
        QCOMPARE(SidebarFooter::hostName(url), host);
        QCOMPARE(SidebarFooter::help(url), help);
    }
};

HALVERY_TEST(SidebarRowsTest);

#include "tst_sidebarrows.moc"
