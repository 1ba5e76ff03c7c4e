// Session links: the link form, resolution across servers (agent session ids
// first), routing to the window, and the one poll per unknown id from
// outside, in virtual time.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/links/SessionLinks.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// Two servers ("a" and "b") with their sessions, and one window.
struct TwoServers
{
    TwoServers(const QList<SessionInfo> &onA, const QList<SessionInfo> &onB)
        : a({}, QStringLiteral("a"))
        , b({}, QStringLiteral("b"))
        , opener(
              [this] {
                  return QList<SessionLinkOpener::Server> { { "a", a.store.get() }, { "b", b.store.get() } };
              },
              a.windows, a.clock)
    {
        list(a, onA);
        list(b, onB);
        a.windows.add(&window);
        a.windows.setCurrent(&window);
        opener.openMainWindowIfClosed = [this] { ++mainWindowOpens; };
    }
    static void list(StoreFixture &f, const QList<SessionInfo> &sessions)
    {
        f.store->start();
        f.goOnline();
        f.source.yield(M { M::Sessions { sessions } });
        f.drain();
    }
    StoreFixture a;
    StoreFixture b;
    ShellState window;
    SessionLinkOpener opener;
    int mainWindowOpens = 0;
};

SessionInfo withAgentID(const QString &id, const QString &agentID)
{
    SessionInfo s = sampleInfo(id);
    s.sessionId = agentID;
    return s;
}

} // namespace

class SessionLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linkForm_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id"); // empty: ignored
        QTest::newRow("plain") << "halvery://session/abc"
                               << "abc";
        QTest::newRow("trailing slash") << "halvery://session/abc/"
                                        << "abc";
        QTest::newRow("capitals") << "HALVERY://SESSION/abc"
                                  << "abc";
        QTest::newRow("query and fragment") << "halvery://session/abc?x=1#y"
                                            << "abc";
        QTest::newRow("no id") << "halvery://session/"
                               << "";
        QTest::newRow("two components") << "halvery://session/abc/def"
                                        << "";
        QTest::newRow("other host") << "halvery://board/abc"
                                    << "";
        QTest::newRow("other scheme") << "https://session/abc"
                                      << "";
        QTest::newRow("pairing link") << "halvery://pair?v=1"
                                      << "";
    }
    void linkForm()
    {
        QFETCH(QString, link);
        QFETCH(QString, id);
        QCOMPARE(SessionLinkOpener::linkID(QUrl(link)).value_or(QString()), id);
    }

    // An id that is one session's agent id on "b" and another's server id on
    // "a" opens the session on "b"; a server id alone resolves too.
    void resolvesAcrossServers()
    {
        TwoServers f({ sampleInfo("shared"), sampleInfo("onlyA") }, { withAgentID("s2", "shared") });
        QCOMPARE(f.opener.resolve("shared"), (SessionKey { "b", "s2" }));
        QCOMPARE(f.opener.resolve("onlyA"), (SessionKey { "a", "onlyA" }));
        QCOMPARE(f.opener.resolve("nobody"), std::nullopt);

        f.opener.openExternally("shared");
        QCOMPARE(f.window.selectedKey(), (SessionKey { "b", "s2" }));
        QCOMPARE(f.mainWindowOpens, 1);
    }

    // An unknown id from outside polls every 0.1 s: a second open during the
    // poll starts no second poll; a session listed 3 s later is shown at
    // the next check; after 100 checks the store says no server knows it.
    void unknownIDPollsOnce()
    {
        TwoServers f({ sampleInfo("x") }, {});
        f.opener.openExternally("late");
        QVERIFY(f.opener.isWaiting("late"));
        const int pending = f.a.clock.pendingCount();
        f.opener.openExternally("late");
        QCOMPARE(f.a.clock.pendingCount(), pending);

        f.a.clock.advance(3000);
        QVERIFY(f.opener.isWaiting("late"));
        f.b.source.yield(M { M::Sessions { { sampleInfo("late") } } });
        f.b.drain();
        f.a.clock.advance(100);
        QVERIFY(!f.opener.isWaiting("late"));
        QCOMPARE(f.window.selectedKey(), (SessionKey { "b", "late" }));

        // The error goes to the store of the window's server, now "b".
        f.opener.openExternally("never");
        f.a.clock.advance(9900);
        QVERIFY(f.opener.isWaiting("never"));
        QVERIFY(!f.b.store->lastError());
        f.a.clock.advance(100);
        QVERIFY(!f.opener.isWaiting("never"));
        QCOMPARE(f.b.store->lastError(), SessionLinkOpener::kUnknownPrefix + "never");
        // After giving up, a new open starts a new poll.
        f.opener.openExternally("never");
        QVERIFY(f.opener.isWaiting("never"));
    }

    // A board link never waits; Ctrl-click opens a new window unless one
    // shows the session already.
    void boardLinks()
    {
        TwoServers f({ sampleInfo("s") }, {});
        f.opener.open("nobody", false);
        QCOMPARE(f.a.store->lastError(), SessionLinkOpener::kUnknownPrefix + "nobody");
        QVERIFY(!f.opener.isWaiting("nobody"));
        // An id from outside is shown cut, its hidden characters marked.
        f.opener.open(QString::fromUtf8("a\u202Eb") + QString(60000, u'c'), false);
        const QString shown = f.a.store->lastError().value_or(QString());
        QVERIFY(shown.startsWith(SessionLinkOpener::kUnknownPrefix + QString::fromUtf8("a\u27E8U+202E\u27E9bc")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < 200);

        std::optional<SessionKey> opened;
        f.a.windows.openWindowAction = [&](const std::optional<SessionKey> &key) { opened = key; };
        f.opener.open("s", true);
        QCOMPARE(opened, (SessionKey { "a", "s" }));

        opened.reset();
        int fronted = 0;
        ShellState other;
        other.bringToFront = [&] { ++fronted; };
        f.a.windows.add(&other);
        f.a.store->select(QStringLiteral("s"), other);
        f.opener.open("s", true);
        QCOMPARE(fronted, 1);
        QVERIFY(!opened);
    }
};

HALVERY_TEST(SessionLinksTest);
#include "tst_sessionlinks.moc"
