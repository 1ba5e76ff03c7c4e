// The sidebar's keyboard over two servers and two windows: the stops in
// screen order, clamped stepping, sessions other windows show, folding by
// Left/Right/Option/Return with the later server's key prefix, the paging
// lines, and the paging counts themselves.

#include "SidebarKeysFixture.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::sidebar;

namespace {

// Server A: folder /p (two live sessions, a routine with one run, seven
// archived sessions), folder /q (one live session). Server B: folder /p (one
// live session).
struct TwoServers : KeysFixture
{
    explicit TwoServers(bool second = true)
    {
        QList<SessionInfo> a { live(QStringLiteral("a1"), QStringLiteral("/p"), 9 * kDayMs),
            live(QStringLiteral("a2"), QStringLiteral("/p"), 8 * kDayMs),
            live(QStringLiteral("q1"), QStringLiteral("/q"), 9.5 * kDayMs),
            run(QStringLiteral("r1"), QStringLiteral("rt"), QStringLiteral("/p"), 9 * kDayMs) };
        for (int i = 1; i <= 7; ++i)
            a.append(archived(QStringLiteral("x%1").arg(i), QStringLiteral("/p"), 9 * kDayMs + i, 9 * kDayMs));
        addServer(
            QStringLiteral("A"), a, { routine(QStringLiteral("rt"), QStringLiteral("Nightly"), QStringLiteral("/p")) });
        if (second)
            addServer(QStringLiteral("B"), { live(QStringLiteral("b1"), QStringLiteral("/p"), 9 * kDayMs) });
    }
    QStringList described() const { return describe(stops()); }
};

} // namespace

class SidebarKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopsInScreenOrder()
    {
        TwoServers f;
        const QStringList base { "server A", "folder A /p", "archived A /p", "routines A /p", "session A a1",
            "session A a2", "folder A /q", "session A q1", "server B", "folder B /p", "session B b1" };
        QCOMPARE(f.described(), base);

        // An open archived line is a row of its own, then five rows, then
        // the show-more and hide lines; 15 shown leaves only the hide line.
        f.folds.setKeys({ QStringLiteral("open:archived:/p"), QStringLiteral("B/folder:/p") });
        QStringList open = f.described();
        QCOMPARE(open.mid(1, 11),
            (QStringList { "folder A /p", "routines A /p", "session A a1", "session A a2", "archived A /p",
                "session A x7", "session A x6", "session A x5", "session A x4", "session A x3",
                "more A archived:/p" }));
        QCOMPARE(open.mid(12),
            (QStringList { "hide A archived:/p", "folder A /q", "session A q1", "server B", "folder B /p" }));
        f.window.sidebarPaging().showMore(QStringLiteral("A"), SidebarFoldScope::archived(QStringLiteral("/p")));
        open = f.described();
        QVERIFY(!open.contains("more A archived:/p"));
        QVERIFY(open.contains("hide A archived:/p"));
        QVERIFY(open.contains("session A x1"));

        // A closed server section is its header only; a single server has no header.
        f.folds.setKeys({ QStringLiteral("server:A") });
        QCOMPARE(f.described(), (QStringList { "server A", "server B", "folder B /p", "session B b1" }));
        TwoServers single(false);
        single.folds.setKeys({ QStringLiteral("server:A") });
        QVERIFY(single.stops().isEmpty());
        for (SidebarKey key : { SidebarKey::up, SidebarKey::down, SidebarKey::home, SidebarKey::returnKey })
            QVERIFY(!single.press(key));
    }

    void stepping()
    {
        TwoServers f;
        // No focus, no selection: Up, Down and Home all go to the first stop.
        for (SidebarKey key : { SidebarKey::up, SidebarKey::down, SidebarKey::home }) {
            f.window.sidebarPaging().setFocusedStop(std::nullopt);
            QVERIFY(f.press(key));
            QCOMPARE(f.position(), QStringLiteral("server A"));
        }
        // Up on the first stop stays, handled.
        QVERIFY(f.press(SidebarKey::up));
        QCOMPARE(f.position(), QStringLiteral("server A"));
        for (const char *expected : { "folder A /p", "archived A /p", "routines A /p", "session A a1" }) {
            QVERIFY(f.press(SidebarKey::down));
            QCOMPARE(f.position(), QString::fromLatin1(expected));
        }
        // Reaching a session selects it and leaves no focused stop.
        QCOMPARE(f.window.selectedID(), std::optional<QString>(QStringLiteral("a1")));
        QVERIFY(!f.window.sidebarPaging().focusedStop());
        QVERIFY(f.press(SidebarKey::end));
        QCOMPARE(f.position(), QStringLiteral("session B b1"));
        QCOMPARE(f.window.selectedServerID(), std::optional<QString>(QStringLiteral("B")));
        QVERIFY(f.press(SidebarKey::down));
        QCOMPARE(f.position(), QStringLiteral("session B b1"));

        // A selected session that is not listed (inside a closed folder).
        f.store(0).select(QStringLiteral("q1"), f.window);
        f.folds.setKeys({ QStringLiteral("folder:/q") });
        QVERIFY(f.press(SidebarKey::down));
        QCOMPARE(f.position(), QStringLiteral("server A"));
    }

    void skipsSessionsOtherWindowsShow()
    {
        TwoServers f;
        f.store(0).select(QStringLiteral("a2"), f.other);
        f.store(0).select(QStringLiteral("a1"), f.window);
        QVERIFY(f.press(SidebarKey::down));
        QCOMPARE(f.position(), QStringLiteral("folder A /q"));
        // The other window keeps its own selection as a stop.
        f.other.sidebarPaging().setFocusedStop(SidebarStop::folder(QStringLiteral("A"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::down, &f.other));
        QVERIFY(f.press(SidebarKey::down, &f.other));
        QVERIFY(f.press(SidebarKey::down, &f.other));
        QCOMPARE(f.position(&f.other), QStringLiteral("session A a2"));
    }

    void leftAndRight()
    {
        TwoServers f;
        auto focusOn = [&](const SidebarStop &stop) { f.window.sidebarPaging().setFocusedStop(stop); };
        focusOn(SidebarStop::folder(QStringLiteral("A"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.folds.keys(), QSet<QString> { QStringLiteral("folder:/p") });
        QCOMPARE(f.position(), QStringLiteral("folder A /p"));
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("server A"));
        QVERIFY(f.press(SidebarKey::left));
        QVERIFY(f.folds.keys().contains(QStringLiteral("server:A")));
        QVERIFY(f.press(SidebarKey::right));
        QVERIFY(!f.folds.keys().contains(QStringLiteral("server:A")));

        // The later server's keys carry its prefix; the header key does not.
        focusOn(SidebarStop::folder(QStringLiteral("B"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::left));
        QVERIFY(f.folds.keys().contains(QStringLiteral("B/folder:/p")));
        QVERIFY(f.press(SidebarKey::right));
        QVERIFY(!f.folds.keys().contains(QStringLiteral("B/folder:/p")));

        // Archived line: Right opens, Left closes (and resets the count),
        // Left again moves to the folder header.
        const SidebarFoldScope scope = SidebarFoldScope::archived(QStringLiteral("/p"));
        focusOn(SidebarStop::archivedLine(QStringLiteral("A"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::right));
        QVERIFY(f.folds.keys().contains(QStringLiteral("open:archived:/p")));
        f.window.sidebarPaging().showMore(QStringLiteral("A"), scope);
        QVERIFY(f.press(SidebarKey::left));
        QVERIFY(!f.folds.keys().contains(QStringLiteral("open:archived:/p")));
        QCOMPARE(f.window.sidebarPaging().shownCount(QStringLiteral("A"), scope), 5);
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("folder A /p"));

        // Routines line after all folders with several servers: the server header.
        focusOn(SidebarStop::routinesLine(QStringLiteral("A"), QString()));
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("server A"));

        // Right on a session or a paging line changes nothing, handled.
        const QString before = f.folds.stored();
        focusOn(SidebarStop::line({ QStringLiteral("A"), scope, SidebarLineRef::Kind::hide }));
        QVERIFY(f.press(SidebarKey::right));
        QCOMPARE(f.position(), QStringLiteral("hide A archived:/p"));
        // Left on a paging line goes to its archived line.
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("archived A /p"));
        f.window.sidebarPaging().setFocusedStop(std::nullopt);
        f.store(0).select(QStringLiteral("a1"), f.window);
        QVERIFY(f.press(SidebarKey::right));
        QCOMPARE(f.folds.stored(), before);
        QCOMPARE(f.position(), QStringLiteral("session A a1"));
    }

    void leftFromSessions()
    {
        TwoServers f;
        f.store(0).select(QStringLiteral("r1"), f.window);
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("routines A /p"));

        // The run's routine is gone: the session's folder header.
        f.servers[0]->source.yield(ServerToApp { ServerToApp::Routines {} });
        QCoreApplication::processEvents();
        f.window.sidebarPaging().setFocusedStop(std::nullopt);
        QVERIFY(f.press(SidebarKey::left));
        QCOMPARE(f.position(), QStringLiteral("folder A /p"));

        // A single server: Left on a closed folder changes nothing.
        TwoServers single(false);
        single.folds.setKeys({ QStringLiteral("folder:/q") });
        single.window.sidebarPaging().setFocusedStop(SidebarStop::folder(QStringLiteral("A"), QStringLiteral("/q")));
        QVERIFY(single.press(SidebarKey::left));
        QCOMPARE(single.position(), QStringLiteral("folder A /q"));
    }

    void optionArrows()
    {
        TwoServers f;
        f.window.sidebarPaging().setFocusedStop(SidebarStop::folder(QStringLiteral("B"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::optionLeft));
        QCOMPARE(f.folds.keys(), QSet<QString> { QStringLiteral("B/folder:/p") });
        QCOMPARE(f.folds.stored(), QStringLiteral(R"(["B\/folder:\/p"])"));
        f.window.sidebarPaging().setFocusedStop(SidebarStop::folder(QStringLiteral("A"), QStringLiteral("/q")));
        QVERIFY(f.press(SidebarKey::optionLeft));
        QCOMPARE(f.folds.keys(),
            (QSet<QString> {
                QStringLiteral("B/folder:/p"), QStringLiteral("folder:/p"), QStringLiteral("folder:/q") }));
        QVERIFY(f.press(SidebarKey::optionRight));
        QCOMPARE(f.folds.keys(), QSet<QString> { QStringLiteral("B/folder:/p") });

        // On a server header Option-Left acts as Left.
        f.window.sidebarPaging().setFocusedStop(SidebarStop::serverHeader(QStringLiteral("A")));
        QVERIFY(f.press(SidebarKey::optionLeft));
        QVERIFY(f.folds.keys().contains(QStringLiteral("server:A")));
        QVERIFY(!f.folds.keys().contains(QStringLiteral("folder:/p")));
    }

    void returnKey()
    {
        TwoServers f;
        SidebarPaging &paging = f.window.sidebarPaging();
        const SidebarFoldScope scope = SidebarFoldScope::archived(QStringLiteral("/p"));
        paging.setFocusedStop(SidebarStop::archivedLine(QStringLiteral("A"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::returnKey));
        QVERIFY(f.folds.keys().contains(QStringLiteral("open:archived:/p")));

        // Show more: +10, focus cleared; the next Down starts from the selection.
        paging.setFocusedStop(SidebarStop::line({ QStringLiteral("A"), scope, SidebarLineRef::Kind::showMore }));
        QVERIFY(f.press(SidebarKey::returnKey));
        QCOMPARE(paging.shownCount(QStringLiteral("A"), scope), 15);
        QVERIFY(!paging.focusedStop());
        QVERIFY(f.press(SidebarKey::down));
        QCOMPARE(f.position(), QStringLiteral("server A"));

        // Hide: the list closes and its count is back to 5.
        paging.setFocusedStop(SidebarStop::line({ QStringLiteral("A"), scope, SidebarLineRef::Kind::hide }));
        QSignalSpy folded(&f.folds, &SidebarFoldStore::changed);
        bool animated = true;
        connect(&f.folds, &SidebarFoldStore::changed, this, [&] { animated = f.folds.isAnimatedChange(); });
        QVERIFY(f.press(SidebarKey::returnKey));
        QCOMPARE(folded.size(), 1);
        QVERIFY(!animated);
        QVERIFY(!f.folds.keys().contains(QStringLiteral("open:archived:/p")));
        QCOMPARE(paging.shownCount(QStringLiteral("A"), scope), 5);
        QVERIFY(!paging.focusedStop());

        // Return on a session is left to the session list (the composer).
        f.store(0).select(QStringLiteral("a1"), f.window);
        QVERIFY(!f.press(SidebarKey::returnKey));
        // Return on a later server's folder toggles its prefixed key.
        paging.setFocusedStop(SidebarStop::folder(QStringLiteral("B"), QStringLiteral("/p")));
        QVERIFY(f.press(SidebarKey::returnKey));
        QVERIFY(f.folds.keys().contains(QStringLiteral("B/folder:/p")));
        QCOMPARE(f.position(), QStringLiteral("folder B /p"));
    }

    void pagingCounts()
    {
        SidebarPaging paging;
        const QString a = QStringLiteral("A");
        const SidebarFoldScope archived = SidebarFoldScope::archived(QStringLiteral("/p"));
        const SidebarFoldScope routine = SidebarFoldScope::routine(QStringLiteral("rt"));
        QVERIFY(paging.shown(a).isEmpty());
        paging.showMore(a, archived);
        paging.showMore(a, archived);
        QCOMPARE(paging.shownCount(a, archived), 25);
        paging.showMore(a, routine);

        // Reset or prune of the focused line's list clears the focus.
        paging.setFocusedStop(SidebarStop::line({ a, archived, SidebarLineRef::Kind::showMore }));
        paging.reset(a, archived);
        QVERIFY(!paging.focusedStop());
        QCOMPARE(paging.shownCount(a, archived), 5);
        paging.setFocusedStop(SidebarStop::line({ a, routine, SidebarLineRef::Kind::hide }));
        paging.prune(QStringLiteral("B"), {});
        QVERIFY(paging.focusedStop());
        paging.prune(a, { archived.key() });
        QVERIFY(!paging.focusedStop());
        QVERIFY(paging.shown(a).isEmpty());
    }

    void folderOfStops()
    {
        const QHash<SessionKey, QString> sessions { { SessionKey { "A", "s" }, "/p" } };
        const QHash<QString, QString> routines { { "rt", "/r" } };
        auto folder = [&](const SidebarStop &stop) {
            const auto key = SidebarKeys::folder(stop, sessions, routines);
            return key ? key->server + u' ' + key->cwd : QStringLiteral("none");
        };
        QCOMPARE(folder(SidebarStop::serverHeader("A")), QStringLiteral("none"));
        QCOMPARE(folder(SidebarStop::archivedLine("A", "/x")), QStringLiteral("A /x"));
        QCOMPARE(folder(SidebarStop::session({ "A", "s" })), QStringLiteral("A /p"));
        QCOMPARE(folder(SidebarStop::session({ "A", "t" })), QStringLiteral("none"));
        QCOMPARE(folder(SidebarStop::line({ "A", SidebarFoldScope::routine("rt"), SidebarLineRef::Kind::hide })),
            QStringLiteral("A /r"));
        QCOMPARE(folder(SidebarStop::line({ "A", SidebarFoldScope::archived("/y"), SidebarLineRef::Kind::hide })),
            QStringLiteral("A /y"));
    }
};

HALVERY_TEST(SidebarKeysTest);
#include "tst_sidebarkeys.moc"
