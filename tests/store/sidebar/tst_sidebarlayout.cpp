// The sidebar's layout: zones, sort keys and their ties, the manual order,
// search with folder names and accents, search-time archived groups, the
// seven-day rule for archived-only folders, routines, attention and counts.

#include "store/app/SessionRowTitle.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarPointerEvent.h"
#include "store/sidebar/SidebarSamples.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test::sidebar;

namespace {

// One hundred days in milliseconds. Subtracting ages of up to eight days stays well above zero,
// and the small session times used below, such as 5 or 90, are only meant to be compared with one
// another.
constexpr double kLayoutNow = 100 * kDayMs;

// Reduces a layout to its folder paths in display order, so a test can compare the whole order at
// once.
QStringList folders(const SidebarLayout &layout)
{
    QStringList out;
    for (const SidebarGroup &g : layout.groups)
        out.append(g.cwd);
    return out;
}

} // namespace

// A layout is computed completely in its constructor from the sessions, the search text, the
// manual order, the routines and the current time, in that order. An empty pair of braces in the
// calls below leaves out the input at that position. Nothing carries over from one layout to the
// next.
class SidebarLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three rules are covered: entering sets the current folder, even to none; leaving a folder's
    // rows changes nothing by itself; leaving the list clears it. An empty string stands for "no
    // folder" in these columns, because the table holds plain strings.
    void pointerFolder_data()
    {
        QTest::addColumn<int>("event"); // 0 entered, 1 exited, 2 left the list
        QTest::addColumn<QString>("eventFolder"); // empty: none
        QTest::addColumn<QString>("before"); // empty: none
        QTest::addColumn<QString>("after"); // empty: none
        QTest::newRow("entering a folder") << 0 << "/a"
                                           << "/b"
                                           << "/a";
        // Rows that belong to no folder also replace the current one, so "/b" does not stay
        // current while the pointer is elsewhere in the list.
        QTest::newRow("entering rows of no folder") << 0 << ""
                                                    << "/b"
                                                    << "";
        QTest::newRow("leaving a folder's rows") << 1 << "/a"
                                                 << "/a"
                                                 << "/a";
        // An exit that names "/a" after "/b" has become current must not disturb "/b", so the
        // order in which exit and enter arrive does not matter.
        QTest::newRow("leaving with another current") << 1 << "/a"
                                                      << "/b"
                                                      << "/b";
        QTest::newRow("leaving the list") << 2 << ""
                                          << "/b"
                                          << "";
    }
    void pointerFolder()
    {
        QFETCH(int, event);
        QFETCH(QString, eventFolder);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Turns the table's empty string into a missing folder and places all others on the same
        // server, so only the path can make two keys differ.
        const auto key = [](const QString &path) {
            return path.isEmpty() ? std::nullopt : std::optional(SidebarFolderKey { QStringLiteral("s1"), path });
        };
        const SidebarPointerEvent e = event == 0 ? SidebarPointerEvent::entered(key(eventFolder))
            : event == 1                         ? SidebarPointerEvent::exited(key(eventFolder))
                                                 : SidebarPointerEvent::leftList();
        // Compares the optionals themselves, so two missing folders count as equal.
        QVERIFY(e.folderAfter(key(before)) == key(after));
    }

    // The name is the last part of the path. A slash at the end is ignored, and a path without any
    // slash is its own name.
    void folderName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/u/app"
                               << "app";
        QTest::newRow("trailing slash") << "/home/u/app/"
                                        << "app";
        // The root has no last part, so it keeps its slash instead of becoming an empty name.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("relative") << "app"
                                  << "app";
        QTest::newRow("empty") << ""
                               << "";
        // The tilde is treated like any other path part and is not expanded.
        QTest::newRow("tilde") << "~/Projects/web"
                               << "web";
    }
    void folderName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(SidebarLayout::folderName(path), name);
    }

    void displayTitleUsesFolderName()
    {
        // The path ends in a slash on purpose: the title "app" can only be recognised as the
        // folder name if the slash is removed first.
        SessionInfo s = live("a", "/w/app/", 0, "app");
        QCOMPARE(SessionRowTitle::displayTitle(s), QStringLiteral("New session"));
        s.title = QStringLiteral("Fix it");
        QCOMPARE(SessionRowTitle::displayTitle(s), QStringLiteral("Fix it"));
    }

    // Zones: a session is in one place; pinned finished sessions stay pinned,
    // pinned archived ones are only archived.
    void zones()
    {
        SidebarOrder order;
        // "p-live" is pinned twice and must still be listed once. "p-arch" is pinned as well as
        // archived, and the archived state wins.
        order.pinned = { "p-fin", "p-arch", "p-live", "p-live" };
        const QList<SessionInfo> sessions { live("a", "/w", 10), finished("f", "/w", 5), ended("e", "/w", 3),
            archived("x", "/w", 9), finished("p-fin", "/w", 7), archived("p-arch", "/w", 8), live("p-live", "/w", 1) };
        const SidebarLayout layout(sessions, {}, order, {}, kLayoutNow);
        QCOMPARE(layout.groups.size(), 1);
        const SidebarGroup &g = layout.groups.first();
        QCOMPARE(ids(g.pinned), QStringList({ "p-fin", "p-live" }));
        QCOMPARE(ids(g.sessions), QStringList({ "a" }));
        QCOMPARE(ids(g.finished), QStringList({ "f" }));
        QCOMPARE(ids(g.ended), QStringList({ "e" }));
        QCOMPARE(ids(g.archived), QStringList({ "x", "p-arch" }));
        // Only live sessions are counted, pinned or not: "p-live" and "a" make 2, while the pinned
        // but finished "p-fin" is left out.
        QCOMPARE(g.count(), std::optional<qint64>(2));
        QVERIFY(!layout.isSearching);
    }

    // Sort keys: live folders by their oldest live time (liveSince first),
    // settled folders by newest update, code-point ties by path.
    void folderOrder()
    {
        SessionInfo late = live("l", "/late", 50);
        SessionInfo liveSince = live("s", "/since", 90);
        // This session was created at 90 but has been live since 5, and the earlier value places
        // its folder. Going by creation, "/since" would come after "/late" at 50.
        liveSince.liveSince = 5;
        // The two ties are given with the later path first, so the expected order cannot come from
        // the order of the input.
        const QList<SessionInfo> sessions { late, liveSince, live("t1", "/tieB", 20), live("t2", "/tieA", 20),
            finished("f1", "/old", 30), ended("e1", "/new", 40), finished("f2", "/tieZ", 35),
            ended("e2", "/tieY", 35) };
        const SidebarLayout layout(sessions, {}, {}, {}, kLayoutNow);
        // Folders with live sessions come first, oldest first: 5, 20, 20, 50. The settled ones
        // follow, newest first: 40, 35, 35, 30. Finished and ended sessions are treated alike
        // here.
        QCOMPARE(
            folders(layout), QStringList({ "/since", "/tieA", "/tieB", "/late", "/new", "/tieY", "/tieZ", "/old" }));
        QCOMPARE(layout.liveFolderIDs(), QStringList({ "/since", "/tieA", "/tieB", "/late" }));
    }

    // Within a folder: live by creation, newest first, store order for ties;
    // finished by finish time with ties by id; ended in store order.
    void sessionOrder()
    {
        // The tied sessions are given in reverse order of their ids, so store order and id order
        // differ. For live and ended sessions "b" must stay before "a" and "e2" before "e1", while
        // the finished "fa" has to move ahead of "fz".
        const QList<SessionInfo> sessions { live("b", "/w", 10), live("a", "/w", 10), live("c", "/w", 30),
            finished("fz", "/w", 5), finished("fa", "/w", 5), finished("fn", "/w", 8), ended("e2", "/w"),
            ended("e1", "/w") };
        const SidebarGroup g = SidebarLayout(sessions, {}, {}, {}, kLayoutNow).groups.first();
        QCOMPARE(ids(g.sessions), QStringList({ "c", "b", "a" }));
        QCOMPARE(ids(g.finished), QStringList({ "fn", "fa", "fz" }));
        QCOMPARE(ids(g.ended), QStringList({ "e2", "e1" }));
    }

    // The manual order: folders known first within each half, new ones after;
    // sessions new first; pins in pin order.
    void manualOrder()
    {
        SidebarOrder order;
        // "/gone" has no sessions and must not produce an empty group. "/c" is missing from the
        // list although it has a live session.
        order.folders = { "/b", "/gone", "/a", "/s2", "/s1" };
        // "x" does not exist and is passed over, and "a2" is not in the list, so it counts as new.
        order.sessions.insert("/a", { "a1", "x", "a3" });
        order.sessions.insert("/s1", { "e2", "e1" });
        const QList<SessionInfo> sessions { live("a1", "/a", 1), live("a2", "/a", 2), live("a3", "/a", 3),
            live("b1", "/b", 5), live("c1", "/c", 0), ended("e1", "/s1", 9), ended("e2", "/s1", 9),
            ended("z", "/s2", 1) };
        const SidebarLayout layout(sessions, {}, order, {}, kLayoutNow);
        // "/c" comes after the known live folders, although its time of 0 would put it first by
        // age, and yet before the settled half. The manual order also puts "/s2" ahead of "/s1",
        // which has the newer update.
        QCOMPARE(folders(layout), QStringList({ "/b", "/a", "/c", "/s2", "/s1" }));
        QCOMPARE(ids(layout.group("/a")->sessions), QStringList({ "a2", "a1", "a3" }));
        // The stored order replaces the store order, which would give "e1" first.
        QCOMPARE(ids(layout.group("/s1")->ended), QStringList({ "e2", "e1" }));
    }

    // Search: trimmed, case and accent folded; titles, else folder names.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("blank is no search") << " \n\t " << QStringList { "1", "2", "3" };
        QTest::newRow("capitals without accents") << "  CAFE" << QStringList { "1" };
        // The query only has to be part of the folder name: "proj" is found in "project". The
        // sessions there are titled "x" and "y", so the title cannot be the reason.
        QTest::newRow("folder name") << "proj" << QStringList { "2", "3" };
        // All three paths contain "home", but it is not the last part of any of them.
        QTest::newRow("not the path beyond the name") << "home" << QStringList {};
        QTest::newRow("not the id") << "3" << QStringList {};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<SessionInfo> sessions { live("1", "/home/other", 0, "Le café"), live("2", "/home/project", 0, "x"),
            live("3", "/home/project", 1, "y") };
        const QList<SessionInfo> hits = SidebarLayout::filter(sessions, query);
        QStringList got = ids(hits);
        // The order of the hits is left to other tests. Sorting makes the comparison depend only
        // on which sessions were found.
        got.sort();
        QCOMPARE(got, found);
        // A query of nothing but whitespace must not put the layout into its search state, so the
        // flag has to agree with the trimmed text.
        QCOMPARE(SidebarLayout(sessions, query, {}, {}, kLayoutNow).isSearching, !query.trimmed().isEmpty());
    }

    // While searching, a folder whose archived sessions match but whose live
    // ones do not is listed after the matching folders, with empty live zones.
    void searchTimeArchivedGroup()
    {
        const QList<SessionInfo> sessions { live("m", "/match", 1, "needle"), live("o", "/other", 0, "hay"),
            archived("oa", "/other", 5), live("z", "/z", 0, "hay") };
        // The session list is constant, so the archived session is copied, given a matching title
        // and put back in the same place below.
        SessionInfo found = sessions[2];
        found.title = QStringLiteral("needle old");
        const SidebarLayout layout({ sessions[0], sessions[1], found, sessions[3] }, "needle", {}, {}, kLayoutNow);
        // "/z" matches neither by title nor by name and has no archived match, so it is missing.
        // "/other" is there only because of its archived session.
        QCOMPARE(folders(layout), QStringList({ "/match", "/other" }));
        const SidebarGroup &g = layout.groups[1];
        QVERIFY(g.sessions.isEmpty() && g.pinned.isEmpty());
        QCOMPARE(ids(g.archived), QStringList({ "oa" }));
    }

    // Archived-only folders: the seven-day rule and removal.
    void archivedOnlyFolders_data()
    {
        // Both ages are counted back from kLayoutNow, so a smaller removal age means a later
        // removal.
        QTest::addColumn<double>("ageDays");
        QTest::addColumn<std::optional<double>>("removedAgeDays");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("listed");
        QTest::newRow("6 days") << 6.0 << std::optional<double>() << QString() << true;
        QTest::newRow("8 days") << 8.0 << std::optional<double>() << QString() << false;
        QTest::newRow("8 days while searching") << 8.0 << std::optional<double>() << "title" << true;
        // The limit belongs to the listed side: a folder disappears only after more than seven
        // days.
        QTest::newRow("exactly 7 days") << 7.0 << std::optional<double>() << QString() << true;
        QTest::newRow("6 days, removed after") << 6.0 << std::optional<double>(5.0) << QString() << false;
        // A removal at the very moment of the last update still hides the folder. It comes back
        // only when a session is updated later than the removal, as in the next row, where 6 days
        // ago is after 6.5 days ago.
        QTest::newRow("6 days, removed at the update") << 6.0 << std::optional<double>(6.0) << QString() << false;
        QTest::newRow("6 days, removed before") << 6.0 << std::optional<double>(6.5) << QString() << true;
    }
    void archivedOnlyFolders()
    {
        QFETCH(double, ageDays);
        QFETCH(std::optional<double>, removedAgeDays);
        QFETCH(QString, query);
        QFETCH(bool, listed);
        SidebarOrder order;
        // The removal is stored as a point in time rather than a flag, which is what lets a later
        // update bring the folder back.
        if (removedAgeDays)
            order.removed.insert("/old", kLayoutNow - *removedAgeDays * kDayMs);
        const QList<SessionInfo> sessions { live("l", "/live", 0),
            archived("x", "/old", 1, kLayoutNow - ageDays * kDayMs) };
        const SidebarLayout layout(sessions, query, order, {}, kLayoutNow);
        QCOMPARE(layout.group("/old") != nullptr, listed);
        // Where the folder is shown at all, it has to come after the folder with the live session.
        if (listed)
            QCOMPARE(folders(layout).last(), QStringLiteral("/old"));
    }

    void archivedOnlyOrder()
    {
        // The last argument is the update time and orders the folders by their newest session:
        // "/c" is 5 ms old, "/a" and "/b" are both 10 ms old and fall back to the path. The older
        // session "4" does not pull "/a" down.
        const QList<SessionInfo> sessions { archived("1", "/b", 1, kLayoutNow - 10),
            archived("2", "/a", 1, kLayoutNow - 10), archived("3", "/c", 1, kLayoutNow - 5),
            archived("4", "/a", 3, kLayoutNow - 20) };
        const SidebarLayout layout(sessions, {}, {}, {}, kLayoutNow);
        QCOMPARE(folders(layout), QStringList({ "/c", "/a", "/b" }));
        // Inside the folder the third argument decides, 3 before 1, even though session "4" has
        // the older update.
        QCOMPARE(ids(layout.group("/a")->archived), QStringList({ "4", "2" }));
        QVERIFY(layout.liveFolderIDs().isEmpty());
        QCOMPARE(layout.listedFolderIDs(), QStringList({ "/c", "/a", "/b" }));
    }

    // Routines: a matching routine keeps all runs; otherwise only matching runs,
    // and it disappears with none. Runs of unknown routines are ordinary.
    void routines()
    {
        // "r3" carries the extra flag and is expected in the list at the end instead of in its
        // folder. "r4" is in a folder that has no sessions.
        const QList<RoutineInfo> routines { routine("r1", "Nightly build", "/w"), routine("r2", "Éclair report", "/w"),
            routine("r3", "broken", "/w", true), routine("r4", "Alpha", "/only") };
        const QList<SessionInfo> sessions { run("n1", "r1", "/w", 1), run("n2", "r1", "/w", 2),
            run("e1", "r2", "/w", 1), run("o1", "unknown", "/w", 3), live("a", "/w", 0) };

        const SidebarLayout all(sessions, {}, {}, routines, kLayoutNow);
        QCOMPARE(folders(all), QStringList({ "/w", "/only" }));
        const SidebarGroup &w = all.groups.first();
        // "o1" belongs to a routine that is not in the list, so it is sorted among the ordinary
        // live sessions, newest first.
        QCOMPARE(ids(w.sessions), QStringList({ "o1", "a" }));
        // Routines are ordered by title with accents folded: "Éclair" comes before "Nightly".
        // Comparing code points would put it last.
        QCOMPARE(ids(w.routines), QStringList({ "r2", "r1" }));
        QCOMPARE(ids(w.routineSessions.value("r1")), QStringList({ "n2", "n1" }));
        QCOMPARE(ids(all.endRoutines), QStringList({ "r3" }));
        // "/only" has a group because of its routine but no session, so it is not among the listed
        // folder ids.
        QCOMPARE(all.listedFolderIDs(), QStringList({ "/w" }));

        SessionInfo titled = sessions[1];
        titled.title = QStringLiteral("eclair inside");
        const SidebarLayout search(
            { sessions[0], titled, sessions[2], sessions[3], sessions[4] }, "eclair", {}, routines, kLayoutNow);
        // "r2" matches by its own title, accent ignored, and keeps its run. "r1" does not match,
        // so it keeps only "n2", whose title was changed above to contain the word.
        QCOMPARE(ids(search.routineSessionsByID.value("r2")), QStringList({ "e1" }));
        QCOMPARE(ids(search.routineSessionsByID.value("r1")), QStringList({ "n2" }));
        QVERIFY(!search.routineSessionsByID.contains("r4"));
        // The only routine in the folder did not match, so the folder goes with it.
        QVERIFY(!search.group("/only"));
    }

    void attention()
    {
        SessionInfo input = live("input", "/w");
        input.attention = SessionAttention::input;
        SessionInfo permission = live("perm", "/w");
        permission.status = SessionStatus::permission;
        SessionInfo archivedPermission = archived("ap", "/w", 1);
        archivedPermission.status = SessionStatus::permission;
        archivedPermission.finishedAt = 1;
        // This copy and the next one still ask for input, but one is finished and the other has a
        // task running in the background. Either should be enough to stop the session from asking
        // for attention.
        SessionInfo finishedInput = input;
        finishedInput.id = QStringLiteral("fi");
        finishedInput.finishedAt = 1;
        SessionInfo backgroundInput = input;
        backgroundInput.id = QStringLiteral("bi");
        backgroundInput.background = QList<BackgroundTask> { BackgroundTask {} };
        SessionInfo endedOne = ended("e", "/w");

        // A permission request goes before a request for input, although the session with input
        // comes earlier in the list.
        QCOMPARE(SidebarLayout::attention({ endedOne, input, permission })->id, QStringLiteral("perm"));
        QCOMPARE(SidebarLayout::attention({ finishedInput, backgroundInput, input })->id, QStringLiteral("input"));
        // The two exclusions apply to input only: a permission request counts even when its
        // session is finished and archived.
        QCOMPARE(SidebarLayout::attention({ input, archivedPermission })->id, QStringLiteral("ap"));
        QVERIFY(!SidebarLayout::attention({ finishedInput, backgroundInput, endedOne }));
    }

    void groupQuestions()
    {
        SidebarOrder order;
        order.pinned = { "p1", "p2", "pe" };
        const QList<SessionInfo> sessions { live("p1", "/w"), live("p2", "/w"), ended("pe", "/w"), live("a", "/w"),
            live("b", "/w"), live("c", "/w"), ended("e", "/done"), finished("f", "/fin", 1),
            ended("pe2", "/pinEnded") };
        // Has to happen before the layout is built, since the layout reads the pins in its
        // constructor.
        order.pinned.append("pe2");
        const SidebarLayout layout(sessions, {}, order, {}, kLayoutNow);
        // The pinned "p1" and "p2" and the three others make 5; the ended "pe" is not counted
        // although it is pinned. A folder without live sessions has no count at all rather than 0.
        QCOMPARE(layout.group("/w")->count(), std::optional<qint64>(5));
        QCOMPARE(layout.group("/done")->count(), std::nullopt);
        QVERIFY(layout.group("/w")->holdsSession({ "p1" }));
        // A pinned session that has ended is shown in the group, but the group does not count as
        // holding it.
        QVERIFY(!layout.group("/w")->holdsSession({ "pe" }));
        QVERIFY(!layout.group("/w")->canRemoveFromSidebar());
        // Folders with only ended sessions can be removed, pinned or not. A live session prevents
        // it, and so does a finished one, as "/fin" shows.
        QVERIFY(layout.group("/done")->canRemoveFromSidebar());
        QVERIFY(layout.group("/pinEnded")->canRemoveFromSidebar());
        QVERIFY(!layout.group("/fin")->canRemoveFromSidebar());
        // Pinned sessions come first, in pin order, followed by the rest. Folders without live
        // sessions have no entry, so the map holds "/w" alone.
        QCOMPARE(layout.liveSessionIDsByFolder().value("/w"), QStringList({ "p1", "p2", "a", "b", "c" }));
        QCOMPARE(layout.liveSessionIDsByFolder().size(), 1);
    }
};

HALVERY_TEST(SidebarLayoutTest);

#include "tst_sidebarlayout.moc"
