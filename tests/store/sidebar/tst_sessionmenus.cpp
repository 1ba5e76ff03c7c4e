// Per-session and per-folder menu entries: their order, titles, symbols and
// enabled rules; the number badges and the badge hold in virtual time.

#include "SidebarSamples.h"
#include "net/Clock.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "store/sidebar/FolderEditor.h"
#include "store/sidebar/SessionMenuEntry.h"
#include "store/sidebar/SessionNumberBadges.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test::sidebar;


namespace {

// Dividers become "|", so a whole menu, grouping included, can be compared as one list of strings.
QStringList titles(const QList<SessionMenuEntry> &entries)
{
    QStringList out;
    for (const SessionMenuEntry &e : entries)
        out.append(e.kind == SessionMenuEntry::Kind::divider ? QStringLiteral("|") : e.title());
    return out;
}

// Same form for folder entries; the overload is needed because the two entry types are separate.
QStringList titles(const QList<FolderMenuEntry> &entries)
{
    QStringList out;
    for (const FolderMenuEntry &e : entries)
        out.append(e.kind == FolderMenuEntry::Kind::divider ? QStringLiteral("|") : e.title());
    return out;
}

// One item of each of two kinds. The row menu shows them in this order, right after the rename
// group.
const QList<SessionCopyItem> kCopies { { SessionCopyItem::Kind::sessionRef, QStringLiteral("fix-parser") },
    { SessionCopyItem::Kind::claudeCodeID, QStringLiteral("1a2b3c4d") } };

// Asks the items for their titles, so the menu tests check where the copy entries stand and not
// how they are worded.
QStringList copyTitles()
{
    return { kCopies[0].title(), kCopies[1].title() };
}

// Short form for kinds that need no further value. Pin, copy and compact entries carry one and are
// made by their own functions.
SessionMenuEntry entry(SessionMenuEntry::Kind kind)
{
    return SessionMenuEntry::of(kind);
}

} // namespace

class SessionMenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the full order for a live, unpinned session; the endings test below checks only what
    // changes at the bottom of the menu.
    void liveRowMenu()
    {
        const SessionInfo s = live(QStringLiteral("s"), QStringLiteral("/p"));
        const QList<SessionMenuEntry> menu = SessionMenuEntries::rowMenu(kCopies, s, true, false);
        QCOMPARE(titles(menu),
            QStringList({ "Open in New Window", "|", "Rename Session", "Generate Name", "|" }) + copyTitles()
                + QStringList(
                    { "|", "Copy compact summary", "Continue in a new session", "|", "Board", "|", "Pin", "Archive" }));
        // Counted from the end, Archive is last and Pin stands just before it. Indexes 5 and 6 are
        // the two copy entries, after open, divider, rename, generate and divider.
        QCOMPARE(menu.last().systemImage(), QStringLiteral("archivebox"));
        QCOMPARE(menu[menu.size() - 2].systemImage(), QStringLiteral("pin"));
        QCOMPARE(menu[5].systemImage(), QStringLiteral("doc.on.doc"));
        QCOMPARE(menu[6].systemImage(), QStringLiteral("number"));
    }

    // Status, archived state and pin together decide the last entries. An ended session offers
    // Delete and no Archive, and a live archived one offers Unarchive in its place.
    void rowMenuEndings_data()
    {
        QTest::addColumn<SessionInfo>("session");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("ending");
        QTest::addColumn<bool>("hasBoard");
        QTest::newRow("ended") << ended(QStringLiteral("e"), QStringLiteral("/p")) << true
                               << QStringList { "Unpin", "Delete\u2026" } << false;
        QTest::newRow("archived") << archived(QStringLiteral("a"), QStringLiteral("/p"), 5) << false
                                  << QStringList { "Unarchive", "Delete\u2026" } << true;
        SessionInfo archivedEnded = ended(QStringLiteral("ae"), QStringLiteral("/p"));
        // Ended and archived at once: neither a pin entry nor Unarchive is left, so the divider
        // comes directly before Delete.
        archivedEnded.archivedAt = 5;
        QTest::newRow("archived and ended") << archivedEnded << false << QStringList { "|", "Delete\u2026" } << false;
    }
    void rowMenuEndings()
    {
        QFETCH(SessionInfo, session);
        QFETCH(bool, pinned);
        QFETCH(QStringList, ending);
        QFETCH(bool, hasBoard);
        const QStringList menu = titles(SessionMenuEntries::rowMenu(kCopies, session, true, pinned));
        // Compares only as many entries from the end as the row expects, so the copy and rename
        // groups above do not matter here.
        QCOMPARE(menu.mid(menu.size() - ending.size()), ending);
        QCOMPARE(menu.contains(QStringLiteral("Board")), hasBoard);
        // Reads as a rule: if Archive is in the menu, the session has not ended.
        QVERIFY(!menu.contains(QStringLiteral("Archive")) || session.status != SessionStatus::ended);
    }

    void titleMenuWithoutCopies()
    {
        // With no copy items their group is empty but its dividers stay, so two stand next to each
        // other.
        const QStringList menu
            = titles(SessionMenuEntries::titleMenu({}, live(QStringLiteral("s"), QStringLiteral("/p"))));
        QCOMPARE(menu,
            QStringList({ "Rename Session", "Generate Name", "|", "|", "Copy compact summary",
                "Continue in a new session", "|", "Board" }));
        const QStringList endedMenu
            = titles(SessionMenuEntries::titleMenu({}, ended(QStringLiteral("e"), QStringLiteral("/p"))));
        // An ended session has no Board entry, and the divider before it goes too, so the menu
        // does not end in a line.
        QCOMPARE(endedMenu.last(), QStringLiteral("Continue in a new session"));
    }

    void enabledRules()
    {
        using K = SessionMenuEntry::Kind;
        const SessionInfo s = live(QStringLiteral("s"), QStringLiteral("/p"));
        const SessionInfo e = ended(QStringLiteral("e"), QStringLiteral("/p"));
        // The second argument says whether the store is read-only. Renaming and generating a name
        // need a live session and a writable store.
        for (K k : { K::rename, K::generateName }) {
            QVERIFY(entry(k).isEnabled(s, false));
            QVERIFY(!entry(k).isEnabled(s, true));
            QVERIFY(!entry(k).isEnabled(e, false));
        }
        // For these only the read-only state counts: they work on an ended session, and a live one
        // does not help when nothing can be written.
        for (K k : { K::board, K::archive, K::unarchive, K::remove }) {
            QVERIFY(entry(k).isEnabled(e, false));
            QVERIFY(!entry(k).isEnabled(s, true));
        }
        QVERIFY(!SessionMenuEntry::pin(true).isEnabled(s, true));
        // Copying changes nothing on the server, so it stays enabled in a read-only store, as does
        // opening a new window, even for an ended session.
        QVERIFY(SessionMenuEntry::copy(kCopies[0]).isEnabled(s, true));
        QVERIFY(entry(K::openInNewWindow).isEnabled(e, true));

        // No turn and no reply yet: nothing to compact, even when writable.
        SessionInfo fresh = s;
        fresh.noTurnYet = true;
        const SessionMenuEntry compact = SessionMenuEntry::compact(CompactAction::continueInNewSession);
        QVERIFY(!compact.isEnabled(fresh, false));
        // A reply on record is proof enough that there is something to compact, even with the
        // no-turn flag still set. Read-only still wins over both.
        fresh.lastReplyAt = 1;
        QVERIFY(compact.isEnabled(fresh, false));
        QVERIFY(!compact.isEnabled(fresh, true));

        QCOMPARE(SessionMenuEntry::pin(true).title(), QStringLiteral("Unpin"));
        QCOMPARE(SessionMenuEntry::pin(true).systemImage(), QStringLiteral("pin.slash"));
        // The pinned state is part of an entry's identity; otherwise Pin and Unpin would count as
        // the same entry.
        QVERIFY(SessionMenuEntry::pin(true) != SessionMenuEntry::pin(false));
        QCOMPARE(entry(K::divider), entry(K::divider));
        // Equal entries must hash alike, or lookups in a hash or set would miss them.
        QCOMPARE(qHash(SessionMenuEntry::copy(kCopies[0])), qHash(SessionMenuEntry::copy(kCopies[0])));
    }

    void folderMenu()
    {
        // The two calls give the longest and shortest form of the menu. In the short one the open
        // entries and the remove entry are gone, and Copy Path directly follows the divider.
        QCOMPARE(titles(FolderMenuEntry::visibleEntries({}, true)),
            QStringList({ "New Session in This Folder", "New Routine in This Folder", "|", "Open in File Manager",
                "Open in Terminal", "Open in Zed", "Open in VS Code", "Copy Path", "Remove from Sidebar" }));
        QCOMPARE(titles(FolderMenuEntry::visibleEntries({ FolderMenuEntry::kOpenFolderFeature }, false)),
            QStringList({ "New Session in This Folder", "New Routine in This Folder", "|", "Copy Path" }));
        // This raw value is also what goes out as the "editor" field of an open request, so
        // changing it changes the request.
        QCOMPARE(FolderEditors::rawValue(FolderEditor::vscode), QStringLiteral("vscode"));
        QCOMPARE(FolderEditors::fromRaw(QStringLiteral("zed")), std::optional<FolderEditor>(FolderEditor::zed));
        QVERIFY(!FolderEditors::fromRaw(QStringLiteral("emacs")));
        // Goes over the full entry list, so a newly added kind counts as disabled when read-only
        // unless this condition is changed along with it.
        for (const FolderMenuEntry &e : FolderMenuEntry::entries())
            QCOMPARE(e.isDisabledWhenReadOnly(),
                e.kind != FolderMenuEntry::Kind::copyPath && e.kind != FolderMenuEntry::Kind::divider);
    }

    void numberBadges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("numbers"); // per position, 0 = none
        QTest::newRow("none") << 0 << QList<int> {};
        QTest::newRow("three") << 3 << QList<int> { 1, 2, 3 };
        QTest::newRow("eight") << 8 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 };
        // The first eight rows take 1 to 8, and 9 belongs to the last row however long the list
        // is. With ten rows the ninth, at index 8, gets no number.
        QTest::newRow("ten") << 10 << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 0, 9 };
    }
    void numberBadges()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, numbers);
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(QString::number(i));
        // Starts with zeros, so a row that gets no badge keeps 0. The ids are the row indexes as
        // text, which lets each badge be put back at its position.
        QList<int> got(count, 0);
        for (const SessionNumberBadge &b : sessionNumberBadges(ids))
            got[b.id.toInt()] = b.number;
        QCOMPARE(got, numbers);
        // A repeated id keeps its first number; slot 9 is not handed on.
        QCOMPARE(sessionNumberBadges({ "a", "a" }), (QList<SessionNumberBadge> { { "a", 1 } }));
    }

    // Time moves only when the test advances the clock, so the moments just before and after the
    // delay can be hit exactly.
    void badgeHold()
    {
        VirtualClock clock;
        SessionBadgeHold hold(250, &clock);
        QSignalSpy changes(&hold, &SessionBadgeHold::changed);

        hold.commandDown();
        clock.advance(249);
        QVERIFY(!hold.isShown());
        hold.reset(); // released early: nothing shows
        // The total is now 259, past the delay of 250, so a timer that survived the reset would
        // have shown the badges.
        clock.advance(10);
        QVERIFY(!hold.isShown());

        // Pressed, released and pressed again: the first delay is stale.
        hold.commandDown();
        clock.advance(100);
        hold.reset();
        hold.commandDown();
        // Read while the delay is running, as the pending value is empty once the badges show. It
        // names the press that is meant to win.
        const qint64 second = *hold.pendingGeneration();
        // 250 after the first press but only 150 after the second: the first delay would fire now,
        // and it must not count.
        clock.advance(150);
        QVERIFY(!hold.isShown());
        // Brings the second press to its full 250, so now the badges show.
        clock.advance(100);
        QVERIFY(hold.isShown());
        QVERIFY(!hold.pendingGeneration());
        QCOMPARE(hold.generation(), second);

        // Shown: further presses change nothing; a stale generation neither.
        hold.commandDown();
        QCOMPARE(hold.generation(), second);
        // Plays a late timer from an older press; with a generation that is not the current one it
        // must not hide or restart anything.
        hold.delayElapsed(second - 1);
        QVERIFY(hold.isShown());
        hold.reset();
        QVERIFY(!hold.isShown());
        // A lower bound only, so an extra signal does not fail the test.
        QVERIFY(changes.count() >= 6);
    }
};

// The .moc include below is needed for the same reason as in any .cpp file that defines its own
// Q_OBJECT class.
HALVERY_TEST(SessionMenusTest);

#include "tst_sessionmenus.moc"
