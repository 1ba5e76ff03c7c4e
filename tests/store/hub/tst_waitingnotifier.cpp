// The waiting notifier over two stores that share one window registry, an
// in-memory notification centre that can hold its listing at a gate, and a
// summing badge, in virtual time: which due waits are posted, what sweeps
// withdraw, the badge parts, the viewing report and stopping.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "support/TestMain.h"

#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/hub/WaitingNotifier.h"
#include "store/prefs/AppPreferences.h"
#include "store/shell/ShellState.h"
#include "net/text/GraphemeCut.h"
#include "net/text/HiddenMarks.h"

#include <QtTest/QTest>

#include <QCoro/QCoroSignal>

#include <cmath>
#include <limits>
#include <tuple>

using namespace halvery;
using namespace halvery::test;

namespace {

using M = ServerToApp;

// The in-memory centre, with extra delivered notifications (as a server's
// push leaves them) and a gate that holds deliveredWaits() until opened.
class GatedCenter final : public QObject, public WaitingNotificationCenter
{
    Q_OBJECT
public:
    // The clock goes to the inner centre, which stamps each post with it, so a post made by a test
    // carries virtual time.
    explicit GatedCenter(Clock *clock)
        : inner(clock)
    {
    }
    // The answer is whatever the inner centre's authorization field holds at that moment, so a
    // test denies permission by setting that field.
    QCoro::Task<NotificationAuthorization> ensureAuthorization() override
    {
        co_return co_await inner.ensureAuthorization();
    }
    // The strings are taken by value because this is a coroutine: its frame then owns them for as
    // long as it is suspended. Posting does not pass the gate; only listing does.
    QCoro::Task<bool> post(QString identifier, QString title, QString body, QString sessionId, double waitingSince,
        QString entryId, std::optional<QString> serverId, bool sound) override
    {
        co_return co_await inner.post(identifier, title, body, sessionId, waitingSince, entryId, serverId, sound);
    }
    QCoro::Task<QList<DeliveredWaitNotification>> deliveredWaits() override
    {
        // Counted before the gate, so a listing that is still held is already in the number.
        ++listings;
        // The flag is looked at once, when the listing starts. Closing the gate later does not
        // stop a listing that is past this point, and one that waits here is woken by the signal,
        // not by the flag.
        if (closed)
            co_await qCoro(this, &GatedCenter::opened);
        // Read after the gate, so the result shows what is delivered when the gate opens, not what
        // was there when the listing was asked for.
        QList<DeliveredWaitNotification> out = extra;
        out += co_await inner.deliveredWaits();
        co_return out;
    }
    QCoro::Task<bool> postTest(QString title, QString body, bool sound) override
    {
        co_return co_await inner.postTest(title, body, sound);
    }
    // An identifier may name a pushed notification or one posted through the inner centre, so it
    // is removed from both. Identifiers that neither holds are simply not found in the extra list.
    void removeDelivered(const QStringList &identifiers) override
    {
        removals.append(identifiers);
        extra.removeIf([&](const DeliveredWaitNotification &d) { return identifiers.contains(d.identifier); });
        inner.removeDelivered(identifiers);
    }
    void open()
    {
        // The flag must fall before the signal goes out: a sweep resumed by the signal may list
        // again at once, and with the gate still closed it would wait for a second signal.
        closed = false;
        Q_EMIT opened();
    }
    // Pushed notifications come first, then the posts in the order they were made. The tests
    // compare whole lists, so this order is part of what they expect.
    [[nodiscard]] QStringList identifiers() const
    {
        QStringList out;
        for (const DeliveredWaitNotification &d : extra)
            out.append(d.identifier);
        for (const MemoryWaitingNotificationCenter::Post &p : inner.posts)
            out.append(p.identifier);
        return out;
    }

    MemoryWaitingNotificationCenter inner;
    QList<DeliveredWaitNotification> extra;
    QList<QStringList> removals;
    bool closed = false;
    int listings = 0;

Q_SIGNALS:
    void opened();
};

// The virtual clock starts here and no test moves it, so posts are stamped with exactly this
// value. It is also the default update time of a session made by the helper below.
constexpr double kNow = 1'700'000'000'000.0;

// With no attention and no start time this makes a session that is not waiting, which is how the
// tests say that a wait has ended.
SessionInfo waiting(const QString &id, std::optional<SessionAttention> attention, std::optional<double> since,
    double updatedAt = kNow, const QString &cwd = QStringLiteral("/home/u/proj"))
{
    SessionInfo info = sampleInfo(id, updatedAt);
    info.attention = attention;
    info.waitingSince = since;
    info.cwd = cwd;
    return info;
}

// Without a notification id the notifier has to build the identifier itself from entry, session
// and start time. With one, that id is used as it is.
WaitingDue due(const QString &id, double since, std::optional<QString> notificationId = std::nullopt)
{
    WaitingDue d;
    d.id = id;
    d.waitingSince = since;
    d.title = QStringLiteral("Waiting: ") + id;
    d.body = QStringLiteral("Needs you");
    d.notificationId = std::move(notificationId);
    return d;
}

// Two stores, E1 and E2, each with its own source and notifier, share the windows, preferences,
// clock, centre and badge sum. The stores are started here but the notifiers are not: each test
// starts those it needs, often after preparing the centre or the session lists. Members are built
// in declaration order, so whatever a store or notifier refers to must stay declared above it.
struct Fixture
{
    Fixture()
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
    {
        a = makeStore(sourceA, QStringLiteral("E1"));
        b = makeStore(sourceB, QStringLiteral("E2"));
        a->start();
        b->start();
        na = makeNotifier(*a, QStringLiteral("E1"));
        nb = makeNotifier(*b, QStringLiteral("E2"));
    }
    // The notifiers go first, while the stores, the centre and the flag they point to still exist,
    // so that closing the windows no longer reaches them. Each window leaves the registry before
    // it is deleted, since the registry would otherwise be left with a dangling pointer while the
    // stores still use it.
    ~Fixture()
    {
        na.reset();
        nb.reset();
        for (ShellState *w : std::as_const(shells))
            windows.remove(w);
        qDeleteAll(shells);
    }

    // Each entry gets its own snapshot path under the temporary directory, such as "snapshots-E1",
    // so neither store reads what the other has cached.
    std::unique_ptr<AppStore> makeStore(ScriptedSource &source, const QString &entryID)
    {
        AppStore::Config config;
        config.entryID = entryID;
        return std::make_unique<AppStore>(source,
            SnapshotCache(dir.filePath(QStringLiteral("snapshots-") + entryID), {}, CacheDisk::standard()), windows,
            preferences, clock, std::move(config));
    }

    std::unique_ptr<WaitingNotifier> makeNotifier(AppStore &store, const QString &entryID)
    {
        WaitingNotifier::Setup setup;
        setup.store = &store;
        setup.entryID = entryID;
        // Both notifiers name E1 as the default, so a notification that resolves to no entry has a
        // single owner instead of being handled by both.
        setup.defaultEntryID = QStringLiteral("E1");
        setup.center = &center;
        // Asked anew at each call, so a test that sets the flag changes the answer without telling
        // the notifier. A test that needs a reaction to the change also calls
        // applicationActiveChanged().
        setup.isAppActive = [this] { return active; };
        setup.badge = std::make_shared<PartBadge>(sum, entryID);
        // E1 and E2 are known; server "srv-2" is E2's.
        setup.resolveEntry = [](const std::optional<QString> &entry, const std::optional<QString> &server) {
            // A known entry wins over the server id. An unknown entry is not an answer by itself:
            // the server id is tried next.
            if (entry && (*entry == u"E1" || *entry == u"E2"))
                return entry;
            if (!server)
                return std::optional<QString>();
            // With no entry, "srv-2" gives E2 and another id such as "srv-1" gives nothing, which
            // leaves the notification to the default entry.
            return *server == u"srv-2" ? std::optional<QString>("E2") : std::nullopt;
        };
        setup.rules = &preferences;
        return std::make_unique<WaitingNotifier>(std::move(setup));
    }

    // The list goes in as a server message and stands for the whole list: a session left out of it
    // is one the store no longer knows. The events are run before returning, so the sweep it
    // causes has happened when the caller looks.
    void list(AppStore &store, const QList<SessionInfo> &sessions)
    {
        store.apply(ServerToApp { M::Sessions { sessions } });
        turn();
    }
    // The wait goes through the store and not straight to the notifier, so the test also covers
    // the callback that start() sets and stop() clears.
    void send(AppStore &store, const WaitingDue &d)
    {
        store.apply(ServerToApp { M::WaitingDue { d } });
        turn();
    }
    // The coalesced wait-change check runs on the next turn.
    void turn()
    {
        // Several rounds, so that work which one handler queues for later has also run before the
        // test looks at the result.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    ShellState &window(const QString &server, const QString &session)
    {
        auto *shell = new ShellState(nullptr, ShellState::kTitleSearchDebounceMs, &clock);
        shells.append(shell);
        // The session is selected before the window joins the registry, so the registry never
        // reports this window without its session. Note that the arguments are the other way round
        // than in this helper.
        shell->select(session, server);
        windows.add(shell);
        turn();
        return *shell;
    }
    // Reads the stored rules, changes them and writes them back, so a rule the caller does not
    // touch keeps its value. Both notifiers read the same preferences.
    void rules(const std::function<void(PushRules &)> &change)
    {
        PushRules r = AppPreferences::pushRules(preferences);
        change(r);
        AppPreferences::store(r, preferences);
    }
    // Pushed notifications are not included. A post that a sweep withdraws disappears from here,
    // so an empty list can mean withdrawn as well as never posted.
    QStringList posted() const
    {
        QStringList out;
        for (const MemoryWaitingNotificationCenter::Post &p : center.inner.posts)
            out.append(p.identifier);
        return out;
    }

    // Declared first and so destroyed last: the preferences file and both snapshot paths lie
    // inside it.
    QTemporaryDir dir;
    VirtualClock clock { kNow };
    WindowRegistry windows;
    Preferences preferences;
    ScriptedSource sourceA;
    ScriptedSource sourceB;
    std::unique_ptr<AppStore> a;
    std::unique_ptr<AppStore> b;
    GatedCenter center { &clock };
    // Holds the one number that would be shown. Each notifier writes its own part to the sum
    // below, which passes the total on to this badge.
    std::shared_ptr<MemoryAppIconBadge> base = std::make_shared<MemoryAppIconBadge>();
    std::shared_ptr<SummingAppIconBadge> sum = std::make_shared<SummingAppIconBadge>(base);
    bool active = true;
    std::unique_ptr<WaitingNotifier> na;
    std::unique_ptr<WaitingNotifier> nb;
    QList<ShellState *> shells;
};

} // namespace

class WaitingNotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identifierForms_data()
    {
        // The start time is cut toward zero to whole milliseconds, so 1500.7 gives 1500, not 1501.
        QTest::addColumn<double>("since");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction") << 1500.7 << "E1/S9/1500";
        // Cutting -0.5 leaves a negative zero in floating point, which must still be written as
        // "0" and not "-0".
        QTest::newRow("negative toward zero") << -0.5 << "E1/S9/0";
        QTest::newRow("ms of today") << 1'760'000'000'123.0 << "E1/S9/1760000000123";
        // A 64-bit integer ends near 9.2e18, and converting a larger double to one is undefined in
        // C++. Such values therefore have to be written out as doubles, in full digits and without
        // an exponent.
        QTest::newRow("beyond int64") << 1e20 << "E1/S9/100000000000000000000";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "E1/S9/inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "E1/S9/nan";
    }
    void identifierForms()
    {
        QFETCH(double, since);
        QFETCH(QString, expected);
        QCOMPARE(WaitingNotifier::identifier(QStringLiteral("E1"), QStringLiteral("S9"), since), expected);
    }

    void whichDueWaitsArePosted_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("posts");
        QTest::newRow("a plain wait") << "plain" << true;
        QTest::newRow("offline") << "readOnly" << false;
        QTest::newRow("pushes cover waits") << "pushToken" << false;
        // A push token alone does not silence local posts. When the server says that it cannot
        // push, nothing else would announce the wait.
        QTest::newRow("a token but no push on the server") << "pushUnavailable" << true;
        QTest::newRow("on screen, app active") << "onScreen" << false;
        QTest::newRow("on screen, app inactive") << "onScreenInactive" << true;
        QTest::newRow("the same id shown for another server") << "otherServerWindow" << true;
        QTest::newRow("delay 0") << "delay0" << false;
        QTest::newRow("muted folder") << "muted" << false;
        QTest::newRow("inside a muted folder") << "mutedSub" << false;
        QTest::newRow("a folder that only starts alike") << "mutedPrefix" << true;
        QTest::newRow("permission notifications off") << "permissionOff" << false;
        // Without a listed session there is no folder or kind of attention to hold against the
        // rules, and the wait is posted all the same.
        QTest::newRow("a session the store does not know") << "unknown" << true;
    }
    // Each row changes one thing around the same due wait, S9 on E1. The situation is prepared
    // completely before the wait is sent, because the decision to post is taken when it arrives.
    void whichDueWaitsArePosted()
    {
        QFETCH(QString, situation);
        QFETCH(bool, posts);
        Fixture f;
        f.sourceA.setState(ConnectionState::online());
        f.na->start();
        f.turn();
        QString cwd = QStringLiteral("/home/u/proj");
        if (situation.startsWith(u"muted")) {
            f.rules([](PushRules &r) { r.mutedFolders = { QStringLiteral("/a/proj") }; });
            // With "/a/proj" muted, "/a/proj/sub" lies inside it and stays quiet, while
            // "/a/project" only shares the leading characters and is posted. A plain prefix
            // comparison would mute both.
            cwd = situation == u"muted" ? QStringLiteral("/a/proj")
                                        : (situation == u"mutedSub" ? QStringLiteral("/a/proj/sub")
                                                                    : QStringLiteral("/a/project"));
        }
        if (situation != u"unknown")
            f.list(*f.a, { waiting(QStringLiteral("S9"), SessionAttention::permission, 1500, kNow, cwd) });
        if (situation == u"readOnly") {
            f.sourceA.setState(ConnectionState::offline());
            f.turn();
            QVERIFY(f.a->isReadOnly());
        }
        if (situation == u"pushToken" || situation == u"pushUnavailable")
            f.a->setPushToken(QStringLiteral("abc"));
        if (situation == u"pushUnavailable") {
            ServerHello hello;
            hello.unavailable = QStringList { QStringLiteral("push") };
            f.a->apply(ServerToApp { M::Hello { hello } });
        }
        if (situation.startsWith(u"onScreen"))
            f.window(QStringLiteral("E1"), QStringLiteral("S9"));
        if (situation == u"onScreenInactive")
            f.active = false;
        // Session ids are unique only within a server, so S9 shown for E2 must not count as E1's
        // S9 being on screen.
        if (situation == u"otherServerWindow")
            f.window(QStringLiteral("E2"), QStringLiteral("S9"));
        if (situation == u"delay0")
            f.rules([](PushRules &r) { r.delayMinutes = 0; });
        if (situation == u"permissionOff")
            f.rules([](PushRules &r) { r.permission = false; });

        // The session was listed with 1500 and the due wait says 1500.7. The identifier uses the
        // whole milliseconds, 1500, while the post keeps the exact value.
        f.send(*f.a, due(QStringLiteral("S9"), 1500.7));
        QCOMPARE(f.posted(), posts ? QStringList { "E1/S9/1500" } : QStringList {});
        QCOMPARE(f.na->sentSessionIDs().contains(QStringLiteral("S9")), posts);
        if (posts) {
            const MemoryWaitingNotificationCenter::Post &p = f.center.inner.posts.first();
            QCOMPARE(p.title, QStringLiteral("Waiting: S9"));
            QCOMPARE(p.body, QStringLiteral("Needs you"));
            QCOMPARE(p.sessionId, QStringLiteral("S9"));
            QCOMPARE(p.waitingSince, 1500.7);
            QCOMPARE(p.entryId, QStringLiteral("E1"));
            QVERIFY(p.sound);
        }
    }

    // The server's title and body reach the desktop with each character that
    // would make them read otherwise shown as a mark, and cut to a sane length.
    void titleAndBodyAreMarkedAndCapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Each hidden character is replaced by a visible mark of eight characters, so the text
        // after it keeps its real order on screen. Marked text is thus longer than what the server
        // sent, which matters for the length limit.
        QTest::newRow("right-to-left override")
            << QStringLiteral("slow \u202Eexe.tnemyap") << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap");
        QTest::newRow("isolates") << QStringLiteral("a\u2066b\u2069c")
                                  << QStringLiteral("a\u27E8U+2066\u27E9b\u27E8U+2069\u27E9c");
        QTest::newRow("word joiner") << QStringLiteral("ma\u2060in") << QStringLiteral("ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space") << QStringLiteral("Ba\u200Bsh") << QStringLiteral("Ba\u27E8U+200B\u27E9sh");
        QTest::newRow("plain") << QStringLiteral("Needs you") << QStringLiteral("Needs you");
    }
    void titleAndBodyAreMarkedAndCapped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Fixture f;
        f.na->start();
        WaitingDue d = due(QStringLiteral("S1"), 10);
        d.title = text;
        d.body = text;
        f.send(*f.a, d);
        WaitingDue large = due(QStringLiteral("S2"), 20);
        // The hidden characters stand at the front, before the long filler, so the marks must
        // still be there after the cut.
        large.title = text + QString(100'000, u'x');
        large.body = text + QString(1'000'000, u'y');
        f.send(*f.a, large);
        QCOMPARE(f.center.inner.posts.size(), 2);
        QCOMPARE(f.center.inner.posts[0].title, shown);
        QCOMPARE(f.center.inner.posts[0].body, shown);
        const MemoryWaitingNotificationCenter::Post &cut = f.center.inner.posts[1];
        QVERIFY(cut.title.startsWith(shown));
        QVERIFY(cut.body.startsWith(shown));
        QVERIFY(cut.title.endsWith(QChar(0x2026)));
        // A loose bound for ordinary text. The next test holds the result to the limit plus one.
        QVERIFY(cut.title.size() <= WaitingNotifier::kMaxTitleLength + 30);
        QVERIFY(cut.body.size() <= WaitingNotifier::kMaxBodyLength + 30);
    }

    // What the desktop shows keeps to its length with its marks: the text is
    // marked first, then cut between two grapheme clusters (never inside a
    // mark, a flag, a surrogate pair or an emoji sequence).
    void markedTextKeepsToItsLength_data()
    {
        QTest::addColumn<QString>("unit");
        // The two characters alternate, so no run of one character forms and nothing folds into a
        // single counted mark. Every character then needs its own mark, the case in which text
        // grows most.
        QTest::newRow("zero-width characters") << QStringLiteral("\u200B\u200C");
        QTest::newRow("overrides") << QStringLiteral("a\u202E");
        QTest::newRow("tag letters") << QStringLiteral("\U000E0041\U000E0042");
        QTest::newRow("emoji") << QStringLiteral("x\U0001F600");
        // Three emoji of two UTF-16 units each and two joiners make one cluster of eight units, so
        // most places to cut at a unit count would split it.
        QTest::newRow("families") << QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
        // A flag is two regional indicators, four UTF-16 units. A cut between them leaves a whole
        // surrogate pair but half a flag, so checking for pairs is not enough.
        QTest::newRow("flags") << QStringLiteral("\U0001F1EB\U0001F1F7");
        QTest::newRow("faces in clouds") << QStringLiteral("\U0001F636\u200D\U0001F32B\uFE0F");
        QTest::newRow("Devanagari syllables") << QStringLiteral("\u0915\u093F");
    }
    void markedTextKeepsToItsLength()
    {
        QFETCH(QString, unit);
        Fixture f;
        f.na->start();
        WaitingDue d = due(QStringLiteral("S1"), 10);
        // Each unit has at least two UTF-16 units, so repeating it as often as the limit gives at
        // least twice the limit, and the cut takes place in every row.
        d.title = unit.repeated(WaitingNotifier::kMaxTitleLength);
        d.body = unit.repeated(WaitingNotifier::kMaxBodyLength);
        f.send(*f.a, d);
        QCOMPARE(f.center.inner.posts.size(), 1);
        const MemoryWaitingNotificationCenter::Post &p = f.center.inner.posts[0];
        for (const auto &[shown, text, limit] : { std::tuple { p.title, d.title, WaitingNotifier::kMaxTitleLength },
                 std::tuple { p.body, d.body, WaitingNotifier::kMaxBodyLength } }) {
            // The one character above the limit is the ellipsis, which is taken off again below
            // before the rest is examined.
            QVERIFY2(shown.size() <= limit + 1, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.endsWith(QChar(0x2026)));
            const QString head = shown.chopped(1);
            // Without a lower bound, a cut that threw away nearly everything would pass the other
            // checks.
            QVERIFY(head.size() > limit / 2);
            // The kept part must be the beginning of the fully marked text. Cutting first and
            // marking afterwards could exceed the limit, since one character can become eight.
            QVERIFY(HiddenMarks::revealed(text).startsWith(head));
            // Whole marks, whole pairs, and nothing hidden left raw.
            QCOMPARE(head.count(QChar(0x27E8)), head.count(QChar(0x27E9)));
            QVERIFY(!head.back().isHighSurrogate());
            // Marking the result again changes nothing, which shows that no raw hidden character
            // is left in it.
            QCOMPARE(HiddenMarks::revealed(head), head);
            // A text that shows as it is is cut where one of its clusters ends
            // (as Unicode's grapheme break test file places them).
            if (HiddenMarks::revealed(unit) == unit)
                QVERIFY(GraphemeCut::isBoundary(text, head.size()));
        }
    }

    // A run of one hidden character shows as one mark with its count, so a
    // page of zero-width spaces reads as what it is.
    void aRunShowsAsOneMark()
    {
        Fixture f;
        f.na->start();
        WaitingDue d = due(QStringLiteral("S1"), 10);
        // As one mark, the 100,000 spaces fit easily. The title ends with the mark and has no
        // ellipsis, so runs are folded before the length is measured.
        d.title = QStringLiteral("Ready") + QString(100'000, QChar(0x200B));
        d.body = QString(5000, QChar(0x200B)) + QStringLiteral("done");
        f.send(*f.a, d);
        QCOMPARE(f.center.inner.posts.size(), 1);
        QCOMPARE(f.center.inner.posts[0].title, QStringLiteral("Ready\u27E8U+200B \u00D7 100,000\u27E9"));
        QCOMPARE(f.center.inner.posts[0].body, QStringLiteral("\u27E8U+200B \u00D7 5,000\u27E9done"));
    }

    void postsCarryTheServerIdAndTheSoundRule()
    {
        Fixture f;
        f.na->start();
        ServerHello hello;
        hello.serverId = QStringLiteral("srv-1");
        f.a->apply(ServerToApp { M::Hello { hello } });
        f.rules([](PushRules &r) { r.sound = false; });
        // The server's own id replaces the built one: the post is called "named", not "E1/S1/10".
        f.send(*f.a, due(QStringLiteral("S1"), 10, QStringLiteral("named")));
        QCOMPARE(f.center.inner.posts.size(), 1);
        QCOMPARE(f.center.inner.posts[0].identifier, QStringLiteral("named"));
        QCOMPARE(f.center.inner.posts[0].serverId, std::optional<QString>("srv-1"));
        QVERIFY(!f.center.inner.posts[0].sound);
        QCOMPARE(f.center.inner.posts[0].postedAt, kNow);
    }

    void duplicatesAndDeniedAuthorizationPostNothing()
    {
        Fixture f;
        f.na->start();
        f.send(*f.a, due(QStringLiteral("S1"), 1000));
        // 1000 and 1000.4 are both cut to 1000 and give the same identifier, so the second counts
        // as the same wait.
        f.send(*f.a, due(QStringLiteral("S1"), 1000.4));
        QCOMPARE(f.posted(), QStringList { "E1/S1/1000" });
        // Two sends of one wait while the listing is held: one post.
        f.center.closed = true;
        f.send(*f.a, due(QStringLiteral("S2"), 7));
        // Neither has been posted when this one arrives, so comparing with the finished posts on
        // arrival would let both through.
        f.send(*f.a, due(QStringLiteral("S2"), 7));
        f.center.open();
        f.turn();
        QCOMPARE(f.posted(), (QStringList { "E1/S1/1000", "E1/S2/7" }));
        f.center.inner.authorization = NotificationAuthorization::denied;
        f.send(*f.a, due(QStringLiteral("S3"), 7));
        QCOMPARE(f.posted().size(), 2);
        // A session counts as sent only when its post was really made; a refused one must leave no
        // trace.
        QVERIFY(!f.na->sentSessionIDs().contains(QStringLiteral("S3")));
    }

    void aStoppedNotifierDropsDueWaits()
    {
        Fixture f;
        f.na->start();
        f.na->stop();
        // Stopping clears the callback in the store, so the store must accept a due wait with
        // nobody to hand it to.
        QVERIFY(!f.a->onWaitingDue);
        f.send(*f.a, due(QStringLiteral("S1"), 1000));
        QVERIFY(f.posted().isEmpty());
    }

    void sweepsWithdrawEndedWaits_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("removed");
        // A notification posted with waitingSince 1000.
        QTest::newRow("wait still on") << "stillWaiting" << false;
        QTest::newRow("wait ended") << "ended" << true;
        // An ended session withdraws the notification only if the list is new enough. Updated at
        // 2000, it is later than the wait's 1000 and proves the end; updated at 500, it may
        // describe the time before the wait began, so the notification stays.
        QTest::newRow("ended, but delivered after the last update") << "endedBeforeUpdate" << false;
        QTest::newRow("a newer wait") << "newerWait" << true;
        QTest::newRow("on screen while active") << "onScreen" << true;
        QTest::newRow("on screen while inactive") << "onScreenInactive" << false;
        // Missing from the list is not taken as proof that the wait has ended.
        QTest::newRow("a session the store does not know") << "unknown" << false;
    }
    void sweepsWithdrawEndedWaits()
    {
        QFETCH(QString, situation);
        QFETCH(bool, removed);
        Fixture f;
        f.na->start();
        f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::input, 1000) });
        f.send(*f.a, due(QStringLiteral("S1"), 1000));
        QCOMPARE(f.posted().size(), 1);
        if (situation == u"stillWaiting")
            f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::input, 1000, kNow + 5) });
        else if (situation == u"ended")
            f.list(*f.a, { waiting(QStringLiteral("S1"), std::nullopt, std::nullopt, 2000) });
        else if (situation == u"endedBeforeUpdate")
            f.list(*f.a, { waiting(QStringLiteral("S1"), std::nullopt, std::nullopt, 500) });
        else if (situation == u"newerWait")
            f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::input, 3000, 3000) });
        else if (situation == u"unknown")
            f.list(*f.a, { waiting(QStringLiteral("S2"), std::nullopt, std::nullopt) });
        else {
            // Set before the window opens, because opening it runs the events and the sweep asks
            // for the flag then.
            f.active = situation == u"onScreen";
            f.window(QStringLiteral("E1"), QStringLiteral("S1"));
        }
        f.turn();
        QCOMPARE(f.posted().isEmpty(), removed);
        if (situation == u"ended")
            QVERIFY(f.na->sentSessionIDs().isEmpty());
    }

    void sweepsOfPushedNotificationsWithoutWaitingSince_data()
    {
        QTest::addColumn<double>("sessionSince");
        QTest::addColumn<double>("updatedAt");
        QTest::addColumn<bool>("removed");
        // Delivered at kNow; the session's wait began...
        QTest::newRow("after delivery") << kNow + 1000 << kNow + 1000 << true;
        QTest::newRow("before delivery") << kNow - 1000 << kNow + 1000 << false;
        // Only a wait that began strictly after delivery shows that the notification belongs to an
        // earlier one. At the same moment it may be this very wait, so it is kept.
        QTest::newRow("at delivery") << kNow << kNow + 1000 << false;
        // The wait seems newer, but the session's update time, kNow - 1, is before the delivery,
        // so the list is too old to withdraw anything.
        QTest::newRow("after delivery, updated before it") << kNow + 1000 << kNow - 1 << false;
    }
    void sweepsOfPushedNotificationsWithoutWaitingSince()
    {
        QFETCH(double, sessionSince);
        QFETCH(double, updatedAt);
        QFETCH(bool, removed);
        Fixture f;
        // No waitingSince is set, so the sweep has only the delivery time to compare the session
        // with.
        DeliveredWaitNotification pushed;
        pushed.identifier = QStringLiteral("pushed");
        pushed.sessionId = QStringLiteral("S1");
        pushed.deliveredAt = kNow;
        pushed.entryId = QStringLiteral("E1");
        f.center.extra.append(pushed);
        // A store with a push token still sweeps.
        f.a->setPushToken(QStringLiteral("abc"));
        f.na->start();
        f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::permission, sessionSince, updatedAt) });
        QCOMPARE(f.center.identifiers().isEmpty(), removed);
    }

    void sweepsLeaveOtherServersNotifications()
    {
        Fixture f;
        const auto pushed = [](const QString &id, std::optional<QString> entry, std::optional<QString> server) {
            DeliveredWaitNotification d;
            d.identifier = id;
            d.sessionId = QStringLiteral("S1");
            d.waitingSince = 1000;
            d.deliveredAt = kNow;
            d.entryId = std::move(entry);
            d.serverId = std::move(server);
            return d;
        };
        // A batch names no session, entry or server. It must survive both sweeps, even though
        // whatever names nobody otherwise falls to the default entry.
        DeliveredWaitNotification batch;
        batch.identifier = QStringLiteral("batch");
        batch.batchId = QStringLiteral("b1");
        f.center.extra = { pushed(QStringLiteral("of E2"), QStringLiteral("E2"), std::nullopt),
            pushed(QStringLiteral("of srv-2"), std::nullopt, QStringLiteral("srv-2")),
            pushed(QStringLiteral("of nobody"), std::nullopt, std::nullopt), batch };
        // S1 has ended on both servers.
        f.list(*f.a, { waiting(QStringLiteral("S1"), std::nullopt, std::nullopt, kNow) });
        // On E2 the session still waits since 1000, the time the notifications carry, so E2's
        // notifier has no reason to withdraw its two yet.
        f.list(*f.b, { waiting(QStringLiteral("S1"), SessionAttention::input, 1000, kNow) });
        f.na->start();
        f.nb->start();
        f.turn();
        // E1's notifier is the default owner: it removes only the one that
        // names nobody; E2's session still waits.
        QCOMPARE(f.center.identifiers(), (QStringList { "of E2", "of srv-2", "batch" }));
        // Now E2's notifier withdraws both of its own: one names the entry, the other is traced to
        // E2 through "srv-2".
        f.list(*f.b, { waiting(QStringLiteral("S1"), std::nullopt, std::nullopt, kNow) });
        QCOMPARE(f.center.identifiers(), QStringList { "batch" });
    }

    void requestsDuringASweepMakeOneMorePass()
    {
        Fixture f;
        f.center.closed = true;
        f.na->start();
        QVERIFY(f.na->isSweeping());
        QCOMPARE(f.na->sweepPasses(), 1);
        // The three requests arrive while the first pass is held and are remembered as one, so the
        // total becomes 2 and not 4.
        for (int i = 0; i < 3; ++i)
            f.na->applicationActiveChanged(true);
        f.center.open();
        f.turn();
        QCOMPARE(f.na->sweepPasses(), 2);
        QVERIFY(!f.na->isSweeping());
        // The same keys again ask for nothing; a changed wait does.
        f.list(*f.a, {});
        const int listings = f.center.listings;
        f.list(*f.a, {});
        QCOMPARE(f.center.listings, listings);
        f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::input, 1) });
        QCOMPARE(f.center.listings, listings + 1);
        // Stopping cancels a held sweep.
        f.center.closed = true;
        // The start time differs from the last list, 2 instead of 1, so a new sweep begins and is
        // held at the gate.
        f.list(*f.a, { waiting(QStringLiteral("S1"), SessionAttention::input, 2) });
        f.na->stop();
        QVERIFY(!f.na->isSweeping());
        f.center.open();
        f.turn();
    }

    void theBadgeSumsPermissionWaits()
    {
        Fixture f;
        f.na->start();
        f.nb->start();
        // Only permission waits count: A3 waits for input and adds nothing, and the archived B2 is
        // left out as well. E1 gives 2 and E2 gives 1, hence the total of 3.
        f.list(*f.a,
            { waiting(QStringLiteral("A1"), SessionAttention::permission, 1),
                waiting(QStringLiteral("A2"), SessionAttention::permission, 2),
                waiting(QStringLiteral("A3"), SessionAttention::input, 3) });
        SessionInfo archived = waiting(QStringLiteral("B2"), SessionAttention::permission, 2);
        archived.archivedAt = 5;
        f.list(*f.b, { waiting(QStringLiteral("B1"), SessionAttention::permission, 1), archived });
        QCOMPARE(f.base->count, 3);
        QCOMPARE(f.na->shownBadgeCount(), 2);
        // Offline, a server's part is 0.
        f.sourceB.setState(ConnectionState::offline());
        f.turn();
        QCOMPARE(f.base->count, 2);
        // stop() gives 0 even when the part is 0 already.
        const int updates = f.base->updates;
        f.nb->stop();
        // The total stays at 2, so only the number of updates can show that the stopped notifier
        // wrote its zero.
        QCOMPARE(f.base->updates, updates + 1);
        f.na->stop();
        QCOMPARE(f.base->count, 0);
    }

    void theViewingReportFollowsWindowsAndActivity()
    {
        Fixture f;
        f.sourceA.setState(ConnectionState::online());
        f.na->start();
        f.turn();
        f.window(QStringLiteral("E1"), QStringLiteral("S1"));
        // This window belongs to the other server, so it must not appear in what E1's server is
        // told, although it was opened last.
        f.window(QStringLiteral("E2"), QStringLiteral("S2"));
        f.active = false;
        f.na->applicationActiveChanged(false);
        const QList<AppToServer::DeviceViewing> sent = f.sourceA.sentOf<AppToServer::DeviceViewing>();
        // Only a minimum, since opening windows may send several reports. The checks that follow
        // rest on the last two.
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.last().sessionIds, QStringList { "S1" });
        QVERIFY(!sent.last().active);
        QCOMPARE(sent.last().focusedSessionId, std::optional<QString>("S1"));
        // The report before the last was still active, so the change of activity alone caused
        // exactly one more.
        QVERIFY(sent[sent.size() - 2].active);
    }
};

HALVERY_TEST(WaitingNotifierTest);

#include "tst_waitingnotifier.moc"
