// The new-session logic without views: typed paths and their lookup in
// virtual time against a loopback server, home-folder shortening, the
// keyboard stops, the agent groups and picker, the launch choices and the
// folder options model.

#include "net/Clock.h"
#include "net/api/ServerClient.h"
#include "store/newsession/AgentGroups.h"
#include "store/newsession/AgentPickerModel.h"
#include "store/newsession/FolderOptionsModel.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/newsession/LaunchChoices.h"
#include "store/newsession/NewSessionKeyboard.h"
#include "store/newsession/TypedFolderModel.h"
#include "store/newsession/TypedFolderPath.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

// The data tables below carry these types as columns, and Qt Test stores and fetches such values
// by their metatype.
Q_DECLARE_METATYPE(FolderOptions)
Q_DECLARE_METATYPE(NewSessionStop)
Q_DECLARE_METATYPE(std::optional<NewSessionStop>)
Q_DECLARE_METATYPE(NewSessionKeyOutcome)

namespace {

using Stop = NewSessionStop;
using Outcome = NewSessionKeyOutcome;

// The parameters stand in a different order than the fields of the entry, with the description
// last, because most callers give only a name and a source.
AgentEntry logicAgent(const QString &name, std::optional<AgentSource> source = std::nullopt,
    std::optional<QString> plugin = std::nullopt, const QString &description = QString())
{
    return AgentEntry { name, description, source, std::move(plugin) };
}

QStringList titles(const QList<AgentGroup> &groups)
{
    QStringList out;
    for (const AgentGroup &g : groups)
        out.append(g.title.shown());
    return out;
}

// Reads the names as the picker shows them, which for plug-in agents may be shorter than the names
// that identify them.
QStringList shown(const AgentGroup &group)
{
    QStringList out;
    for (const AgentRow &r : group.rows)
        out.append(r.shownName.shown());
    return out;
}

// Sets what the recent-agents test needs. The id matters there too, as it decides between sessions
// created at the same time.
SessionInfo session(const QString &id, const QString &cwd, double createdAt, std::optional<QString> agentName)
{
    SessionInfo info;
    info.id = id;
    info.cwd = cwd;
    info.createdAt = createdAt;
    info.agent = std::move(agentName);
    return info;
}

// A resolving server: every path is a folder named after its last piece.
struct ResolveServer
{
    // Listening comes first, since the client is made from the server's base URL. Any path that
    // ends in "missing" gets a 404 with its own text, and every other path is a git folder.
    ResolveServer()
    {
        listening = server.listen();
        client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        server.setHandler([](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (r.path != "/api/folders/resolve")
                return std::nullopt;
            const QString path
                = QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
            if (path.endsWith(QLatin1String("missing")))
                return TestSessionServer::Reply::error(404, QStringLiteral("No such folder"));
            return TestSessionServer::Reply::json(
                QJsonObject { { "path", path }, { "name", path.section(u'/', -1) }, { "isGitRepo", true } });
        });
    }
    // Lists the looked-up paths in the order of the requests, repeats included, so a test can
    // compare both what was asked and how often.
    QList<QString> resolvedPaths() const
    {
        QList<QString> out;
        for (const auto &r : server.requests()) {
            if (r.path == "/api/folders/resolve")
                out.append(
                    QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded));
        }
        return out;
    }

    TestSessionServer server;
    VirtualClock httpClock;
    // The model's delay runs on this clock and the HTTP client on the other. Advancing one by a
    // second therefore does not bring the client's timeouts any closer.
    VirtualClock clock;
    std::shared_ptr<ServerClient> client;
    bool listening = false;
};

} // namespace

// Most tests here are tables: a _data function lists the cases and the function of the same name
// runs once for each row. The functions under test are mostly pure, so only the typed-folder tests
// need a server and clocks.
class NewSessionLogicTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A path is shortened only if it begins with /Users or /home and a user name follows. The
    // match is case-sensitive and holds at the root only. Paths that do not qualify come back
    // unchanged, down to a trailing slash.
    void tilde_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("home") << "/Users/u"
                              << "~";
        QTest::newRow("home slash") << "/Users/u/"
                                    << "~";
        QTest::newRow("inside") << "/Users/u/code/app"
                                << "~/code/app";
        // The rest is put together anew from its pieces, so the doubled slash and the one at the
        // end both vanish: /Users/u//code/ becomes ~/code.
        QTest::newRow("doubled slashes") << "/Users/u//code/"
                                         << "~/code";
        QTest::newRow("linux home") << "/home/w/x"
                                    << "~/x";
        // No user name follows, so there is no home folder to shorten. The same goes for the next
        // row, which also keeps its slash.
        QTest::newRow("users alone") << "/Users"
                                     << "/Users";
        QTest::newRow("users slash") << "/Users/"
                                     << "/Users/";
        QTest::newRow("lower case") << "/users/u/x"
                                    << "/users/u/x";
        QTest::newRow("volume") << "/Volumes/Users/u"
                                << "/Volumes/Users/u";
        QTest::newRow("relative") << "Users/u/x"
                                  << "Users/u/x";
    }
    void tilde()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(FolderPathDisplay::tilde(path), shown);
    }

    // Spaces and tabs around the text are cut off, and what is left is a path only if it begins
    // with a slash or a tilde. Everything else is an ordinary search word and gives no value.
    void typedPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::newRow("spaces around") << " /tmp " << std::optional<QString>("/tmp");
        QTest::newRow("tabs around") << "\t~/code\t" << std::optional<QString>("~/code");
        QTest::newRow("tilde") << "~" << std::optional<QString>("~");
        QTest::newRow("root") << "/" << std::optional<QString>("/");
        QTest::newRow("relative") << "code/app" << std::optional<QString>();
        QTest::newRow("dot") << "." << std::optional<QString>();
        QTest::newRow("words") << "my app" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        // A line break is not trimmed, so the text begins with it and not with the slash, and is
        // therefore no path.
        QTest::newRow("line break kept") << "\n/tmp" << std::optional<QString>();
        // Trimming covers Unicode spaces as well: the no-break, ideographic and thin space go like
        // a plain one. U+2028 in the last row separates lines and stays, just as the line break
        // does.
        QTest::newRow("no-break spaces around") << QStringLiteral("\u00a0/tmp\u00a0") << std::optional<QString>("/tmp");
        QTest::newRow("ideographic space before") << QStringLiteral("\u3000~/code") << std::optional<QString>("~/code");
        QTest::newRow("thin space and tab after") << QStringLiteral("/srv\u2009\t") << std::optional<QString>("/srv");
        QTest::newRow("line separator kept") << QStringLiteral("\u2028/tmp") << std::optional<QString>();
    }
    void typedPath()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, path);
        QCOMPARE(TypedFolderPath::path(text), path);
    }

    // Typed a character every 100 ms: one lookup, of the whole path; a
    // trailing space asks nothing; the found entry keeps its git flag.
    void typedFolderDebounces()
    {
        ResolveServer s;
        QVERIFY(s.listening);
        TypedFolderModel model(s.clock);
        const QString text = QStringLiteral("/Users/u/app");
        // Each character starts the wait again. The text has 12 characters, so 1200 ms pass in
        // this loop, yet never more than 100 ms since the last change, which is below the delay of
        // 250 ms.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            model.setText(s.client, text.left(i));
            QVERIFY(model.isLoading());
            s.clock.advance(100);
        }
        QVERIFY(s.resolvedPaths().isEmpty());
        // 100 ms have passed since the last character, and these 150 make up the 250 after which
        // the lookup goes out.
        s.clock.advance(150);
        // The clock is virtual but the request is real, so the event loop has to turn until the
        // answer has come over the socket.
        spinUntil([&] { return !model.isLoading(); });
        QCOMPARE(s.resolvedPaths(), QList<QString> { text });
        QVERIFY(model.found());
        QCOMPARE(*model.found(), (FolderEntry { text, QStringLiteral("app"), true }));

        // Trimmed, the text is still the path that was found, so even a full second starts no
        // second lookup and the result stays in place.
        model.setText(s.client, text + QStringLiteral("  "));
        s.clock.advance(1000);
        // Lets a request that was wrongly sent reach the server, which the count below would then
        // show.
        QCoreApplication::processEvents();
        QCOMPARE(s.resolvedPaths().size(), 1);
        QVERIFY(model.found());

        // A folder that does not exist: the server's text; a word: idle at once.
        model.setText(s.client, QStringLiteral("~/missing"));
        s.clock.advance(250);
        spinUntil([&] { return !model.isLoading(); });
        QCOMPARE(model.state(), TypedFolderModel::State(TypedFolderModel::Failed { QStringLiteral("No such folder") }));
        model.setText(s.client, QStringLiteral("notes"));
        // No clock is advanced here: a text that is no path drops the earlier failure at once and
        // does not wait for the delay.
        QCOMPARE(model.state(), TypedFolderModel::State(TypedFolderModel::Idle {}));
        // One lookup for the app folder and one for the missing folder. The word "notes" added
        // none.
        QCOMPARE(s.resolvedPaths().size(), 2);
    }

    // Cleared before the answer: idle, and the late answer changes nothing.
    void typedFolderSuperseded()
    {
        ResolveServer s;
        QVERIFY(s.listening);
        TypedFolderModel model(s.clock);
        Started<void> first = start(model.resolve(s.client, QStringLiteral("/tmp/x")));
        // Ends the delay so that the first lookup can go out. Clearing before this point would
        // test only a dropped wait, not a late answer.
        s.clock.advance(250);
        Started<void> cleared = start(model.resolve(s.client, QString()));
        QCOMPARE(model.state(), TypedFolderModel::State(TypedFolderModel::Idle {}));
        // Both runs have to finish before the checks. Otherwise the answer for /tmp/x might still
        // be on its way and the idle state would prove nothing.
        spinUntil([&] { return first->done && cleared->done; });
        // Shows that the request did go out, so there really was an answer for the model to
        // ignore.
        QCOMPARE(s.resolvedPaths(), QList<QString> { QStringLiteral("/tmp/x") });
        QCOMPARE(model.state(), TypedFolderModel::State(TypedFolderModel::Idle {}));

        // No workspace calls at all: the stand-in's text.
        Started<void> missing = start(model.resolve(std::make_shared<MissingWorkspaceAPI>(), QStringLiteral("~")));
        s.clock.advance(250);
        spinUntil([&] { return missing->done; });
        QCOMPARE(model.state(),
            TypedFolderModel::State(TypedFolderModel::Failed { QStringLiteral("Folder browsing is not available") }));
    }

    // States compare by their content, not just by their kind. Two found folders that differ only
    // in the git flag are different, and so are two failures with different texts. The comparisons
    // in the tests above rely on this.
    void typedFolderStates()
    {
        using M = TypedFolderModel;
        const FolderEntry a { QStringLiteral("/a"), QStringLiteral("a"), false };
        FolderEntry git = a;
        git.isGitRepo = true;
        QVERIFY(M::State(M::Found { a }) != M::State(M::Found { git }));
        QVERIFY(M::State(M::Failed { QStringLiteral("x") }) != M::State(M::Failed { QStringLiteral("y") }));
        QVERIFY(M::State(M::Idle {}) != M::State(M::Loading {}));
    }

    // Where the focus goes on entering the list. A picked folder wins if it has a recent or browse
    // row. Otherwise a query leads to the first row that stands for a path, and without a query
    // the first stop is taken. No row here combines a pick with a query.
    void entryStop_data()
    {
        QTest::addColumn<QList<Stop>>("stops");
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<Stop>>("entry");
        // Holds one stop of each kind, and two recents, in the order of the column, so each case
        // below can show which of them is preferred.
        const QList<Stop> all { Stop::scratch(), Stop::routine(), Stop::typedPath("/t"), Stop::recent("/r1"),
            Stop::recent("/r2"), Stop::showMore(), Stop::pathBar("/b"), Stop::browse("/b/c") };
        const QList<Stop> noPaths { Stop::scratch(), Stop::routine(), Stop::showMore() };
        const QList<Stop> browsing { Stop::scratch(), Stop::pathBar("/b"), Stop::browse("/b/c") };
        QTest::newRow("no stops") << QList<Stop>() << std::optional<QString>() << "" << std::optional<Stop>();
        QTest::newRow("no query") << all << std::optional<QString>() << "" << std::optional<Stop>(Stop::scratch());
        // A query of nothing but spaces counts as no query, so the focus does not skip to the
        // typed path.
        QTest::newRow("spaces only") << all << std::optional<QString>() << "   "
                                     << std::optional<Stop>(Stop::scratch());
        QTest::newRow("query: typed row")
            << all << std::optional<QString>() << "ap" << std::optional<Stop>(Stop::typedPath("/t"));
        // Cutting the first three stops removes scratch, routine and the typed path, which leaves
        // the first recent folder as the first row with a path.
        QTest::newRow("query: first recent")
            << all.mid(3) << std::optional<QString>() << "ap" << std::optional<Stop>(Stop::recent("/r1"));
        QTest::newRow("query: path bar") << browsing << std::optional<QString>() << "x"
                                         << std::optional<Stop>(Stop::pathBar("/b"));
        // There is a query but no row with a path, so the choice falls back to the first stop
        // instead of giving none.
        QTest::newRow("query, no paths") << noPaths << std::optional<QString>() << "x"
                                         << std::optional<Stop>(Stop::scratch());
        QTest::newRow("picked recent") << all << std::optional<QString>("/r2") << ""
                                       << std::optional<Stop>(Stop::recent("/r2"));
        QTest::newRow("picked browse row")
            << all << std::optional<QString>("/b/c") << "" << std::optional<Stop>(Stop::browse("/b/c"));
        // /b is shown only by the path bar, which does not count as the row of a picked folder.
        // The focus goes to the first stop as if nothing were picked.
        QTest::newRow("picked only the path bar")
            << all << std::optional<QString>("/b") << "" << std::optional<Stop>(Stop::scratch());
    }
    void entryStop()
    {
        QFETCH(QList<Stop>, stops);
        QFETCH(std::optional<QString>, picked);
        QFETCH(QString, query);
        QFETCH(std::optional<Stop>, entry);
        QCOMPARE(NewSessionKeyboard::entryStop(stops, picked, query), entry);
    }

    // The keys travel as plain numbers, since their enum is not among the metatypes declared
    // above. An empty outcome means that the key does nothing here. The column inside says whether
    // browsing has gone into a folder it can leave again.
    void press_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<Stop>>("focused");
        QTest::addColumn<QList<Stop>>("stops");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<Outcome>("outcome");
        const QList<Stop> list { Stop::scratch(), Stop::recent("/r"), Stop::pathBar("/b"), Stop::browse("/b/c") };
        const auto focus = [](const Stop &s) { return Outcome { Outcome::Focus { s } }; };
        const int up = int(NewSessionKey::up), down = int(NewSessionKey::down), left = int(NewSessionKey::left),
                  right = int(NewSessionKey::right), enter = int(NewSessionKey::enter);
        const std::optional<Stop> none;
        // Up leaves the list if there is nothing above: in an empty list, with no focus, and on
        // the first stop. Down has no such way out and does nothing in an empty list.
        QTest::newRow("up, empty") << up << none << QList<Stop>() << false << Outcome { Outcome::LeaveList {} };
        QTest::newRow("down, empty") << down << none << QList<Stop>() << false << Outcome {};
        QTest::newRow("up, no focus") << up << none << list << false << Outcome { Outcome::LeaveList {} };
        QTest::newRow("up, first") << up << std::optional<Stop>(Stop::scratch()) << list << false
                                   << Outcome { Outcome::LeaveList {} };
        QTest::newRow("up, second") << up << std::optional<Stop>(Stop::recent("/r")) << list << false
                                    << focus(Stop::scratch());
        QTest::newRow("down, no focus") << down << none << list << false << focus(Stop::scratch());
        QTest::newRow("down, middle") << down << std::optional<Stop>(Stop::recent("/r")) << list << false
                                      << focus(Stop::pathBar("/b"));
        // The list does not wrap around: Down on the last stop does nothing, even inside a browsed
        // folder.
        QTest::newRow("down, last") << down << std::optional<Stop>(Stop::browse("/b/c")) << list << true << Outcome {};
        // The focused row may have gone from the list. Down then acts as if nothing were focused
        // and begins at the first stop.
        QTest::newRow("down, unlisted") << down << std::optional<Stop>(Stop::recent("/gone")) << list << false
                                        << focus(Stop::scratch());
        // Left leaves a browsed folder only if two things hold: the focus is on the path bar or a
        // browse row, and browsing is inside a folder. This row breaks the first condition and the
        // next one the second.
        QTest::newRow("left, recent") << left << std::optional<Stop>(Stop::recent("/r")) << list << true << Outcome {};
        QTest::newRow("left, not inside")
            << left << std::optional<Stop>(Stop::browse("/b/c")) << list << false << Outcome {};
        QTest::newRow("left, path bar") << left << std::optional<Stop>(Stop::pathBar("/b")) << list << true
                                        << Outcome { Outcome::LeaveBrowseFolder {} };
        QTest::newRow("left, browse") << left << std::optional<Stop>(Stop::browse("/b/c")) << list << true
                                      << Outcome { Outcome::LeaveBrowseFolder {} };
        // Right works on browse rows alone and passes on the path of the row. On the path bar and
        // on a recent folder it does nothing.
        QTest::newRow("right, browse") << right << std::optional<Stop>(Stop::browse("/b/c")) << list << true
                                       << Outcome { Outcome::Descend { QStringLiteral("/b/c") } };
        QTest::newRow("right, path bar") << right << std::optional<Stop>(Stop::pathBar("/b")) << list << true
                                         << Outcome {};
        QTest::newRow("right, recent") << right << std::optional<Stop>(Stop::recent("/r")) << list << false
                                       << Outcome {};
        QTest::newRow("enter, no focus") << enter << none << list << false << Outcome {};
        // A focus that is no longer listed runs nothing, so Enter cannot start something that the
        // user does not see any more.
        QTest::newRow("enter, unlisted") << enter << std::optional<Stop>(Stop::recent("/gone")) << list << false
                                         << Outcome {};
        QTest::newRow("enter, recent") << enter << std::optional<Stop>(Stop::recent("/r")) << list << false
                                       << Outcome { Outcome::Run { Stop::recent("/r") } };
    }
    void press()
    {
        QFETCH(int, key);
        QFETCH(std::optional<Stop>, focused);
        QFETCH(QList<Stop>, stops);
        QFETCH(bool, inside);
        QFETCH(Outcome, outcome);
        // The number from the table is turned back into the key here, so a row must take its value
        // from the enum and not make one up.
        QVERIFY(NewSessionKeyboard::press(NewSessionKey(key), focused, stops, inside) == outcome);
    }

    // Each part of the input gives its stops in a fixed order from top to bottom. The arrow keys
    // step through this very list, so it has to match the order on screen.
    void stopsInColumnOrder()
    {
        NewSessionStopInput input;
        input.showsScratch = true;
        input.showsRoutine = true;
        input.typedPath = QStringLiteral("/t");
        input.recents = { QStringLiteral("/r1"), QStringLiteral("/r2") };
        input.showsMore = true;
        input.browsePath = QStringLiteral("/b");
        input.browseRows = { QStringLiteral("/b/c") };
        const QList<Stop> expected { Stop::scratch(), Stop::routine(), Stop::typedPath("/t"), Stop::recent("/r1"),
            Stop::recent("/r2"), Stop::showMore(), Stop::pathBar("/b"), Stop::browse("/b/c") };
        QCOMPARE(NewSessionKeyboard::stops(input), expected);
        // Equal stops must hash alike for use in hashed containers. The line after it shows that
        // the kind belongs to the identity: one path as a recent and as a browse row gives two
        // different stops.
        QVERIFY(qHash(Stop::recent("/a")) == qHash(Stop::recent("/a")));
        QVERIFY(Stop::recent("/a") != Stop::browse("/a"));
    }

    // Groups, their order and titles, the recent limit, search, plug-in keys.
    void agentGroups()
    {
        // The list mixes the ways an agent gets its group: by its source, by a plug-in named
        // outright, and by the part before the colon if no source is given.
        const QList<AgentEntry> agents { logicAgent("reviewer", AgentSource::project),
            logicAgent("writer", AgentSource::user), logicAgent("kit:lint", AgentSource::plugin, QStringLiteral("kit")),
            logicAgent("other", AgentSource::plugin, QStringLiteral("kit")),
            logicAgent("Zed:fmt", AgentSource::plugin, QStringLiteral("Zed")),
            logicAgent("mine:a", AgentSource::privatePlugin), logicAgent("bare:rest"), logicAgent(":odd"),
            logicAgent("general-purpose", AgentSource::builtIn) };
        QList<AgentGroup> groups = AgentGroups::build(agents, {}, QString(), {});
        // The fixed groups keep their places around the plug-ins. The private plug-in "mine" comes
        // before the others, which are sorted by key, so "Zed" with its capital stands before
        // "bare". The agent "bare:rest" has no source and makes a plug-in group from its prefix.
        QCOMPARE(titles(groups), (QStringList { "Project", "User", "mine", "Zed", "bare", "kit", "Built-in" }));
        // ":odd" has nothing before its colon and so no plug-in key. It lands in the User group
        // and keeps its full name.
        QCOMPARE(shown(groups[1]), (QStringList { "writer", ":odd" }));
        QCOMPARE(shown(groups[2]), QStringList { "a" });
        // "kit:lint" loses its prefix under the title "kit", whereas "other" never had one and is
        // shown as it is.
        QCOMPARE(shown(groups[5]), (QStringList { "lint", "other" }));
        // Plug-in groups are closed unless their key is among the opened ones, here an empty set.
        // The private plug-in cannot be folded, which is why its agent has a stop of its own in
        // the list below.
        QVERIFY(groups[5].isFoldable && !groups[5].isOpen);
        QVERIFY(!groups[2].isFoldable);
        // Folded groups give their header and no rows.
        QCOMPARE(AgentGroups::stops(groups),
            (QList<AgentPickerStop> { AgentPickerStop::none(), AgentPickerStop::agent("reviewer"),
                AgentPickerStop::agent("writer"), AgentPickerStop::agent(":odd"), AgentPickerStop::agent("mine:a"),
                AgentPickerStop::fold("Zed"), AgentPickerStop::fold("bare"), AgentPickerStop::fold("kit"),
                AgentPickerStop::agent("general-purpose") }));

        // A search opens every plug-in group; spaces alone search nothing.
        groups = AgentGroups::build(agents, {}, QStringLiteral(" LINT "), {});
        // The query is trimmed and ignores case, so " LINT " finds just "kit:lint". Groups without
        // a match are left out, and the one that remains is open although no opened key was passed
        // in.
        QCOMPARE(titles(groups), QStringList { "kit" });
        QVERIFY(groups[0].isOpen);
        QCOMPARE(AgentGroups::stops(groups),
            (QList<AgentPickerStop> {
                AgentPickerStop::none(), AgentPickerStop::fold("kit"), AgentPickerStop::agent("kit:lint") }));
        // A line break counts as blank here as well, so this is no search and all seven groups
        // come back.
        QCOMPARE(AgentGroups::build(agents, {}, QStringLiteral(" \n "), { QStringLiteral("kit") }).size(), 7);

        // Seven recent names, one unknown: five taken, the rest stay home.
        const QStringList recent { "nobody", "writer", "reviewer", "kit:lint", "mine:a", "general-purpose", "other",
            "Zed:fmt" };
        groups = AgentGroups::build(agents, recent, QString(), {});
        // The name "nobody" matches no agent and uses up no place. The five places go to the next
        // names that do exist, so "other" and "Zed:fmt" come too late and stay in their own
        // groups.
        QCOMPARE(groups[0].title.shown(), QStringLiteral("Recent"));
        QCOMPARE(shown(groups[0]), (QStringList { "writer", "reviewer", "kit:lint", "mine:a", "general-purpose" }));
        // An agent shown under Recent leaves its own group, and a group that is empty after that
        // disappears. Project, mine and Built-in are gone, while User stays because of ":odd" and
        // kit because of "other".
        QCOMPARE(titles(groups), (QStringList { "Recent", "User", "Zed", "bare", "kit" }));
        QCOMPARE(shown(groups[4]), QStringList { "other" });

        // Two agents of one name, recently used: Recent shows the first.
        const QList<AgentEntry> twins { logicAgent("dup", AgentSource::user, {}, "first"),
            logicAgent("dup", AgentSource::project, {}, "second") };
        groups = AgentGroups::build(twins, { "dup" }, QString(), {});
        // The twin that is not shown leaves its group too. If it stayed, there would be a Project
        // group next to Recent, with a second row that stands for the same name.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].rows.first().description.shown(), QStringLiteral("first"));
        QVERIFY(AgentGroups::build({}, {}, QString(), {}).isEmpty());
        // The stop for no agent comes first and is there even if there are no groups, so the
        // highlight always has a place to go.
        QCOMPARE(AgentGroups::stops({}), QList<AgentPickerStop> { AgentPickerStop::none() });
    }

    // Composed and decomposed spellings match each other and case is ignored, but accents count:
    // "cafe" is not found by "café".
    void agentSearchAndKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("composed name, decomposed query") << "caf\u00e9"
                                                         << "cafe\u0301" << true;
        QTest::newRow("decomposed name, composed query") << "cafe\u0301"
                                                         << "CAF\u00c9" << true;
        QTest::newRow("plain e is not e acute") << "cafe"
                                                << "caf\u00e9" << false;
        QTest::newRow("description") << "x"
                                     << "tests" << true;
    }
    void agentSearchAndKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // Every agent gets the same description, so a row can match by it as well. The query
        // "tests" does so while the name is only "x".
        const QList<AgentEntry> agents { logicAgent(name, AgentSource::user, {}, QStringLiteral("Writes tests")) };
        QCOMPARE(!AgentGroups::build(agents, {}, query, {}).isEmpty(), matches);
    }

    // Keys sort by code point: an astral letter after U+FF01 (UTF-16 units
    // would put it first), upper case before lower case.
    void pluginKeyOrder()
    {
        // U+1D400 is written in UTF-16 as a pair that begins with D835. That is below FF01, so
        // comparing units would turn the expected order around, whereas the code points compare as
        // 1D400 after FF01.
        const QString astral = QString::fromUcs4(U"\U0001D400");
        const QString fullwidth = QString(QChar(0xFF01));
        const QList<AgentEntry> agents { logicAgent("a", AgentSource::plugin, astral),
            logicAgent("b", AgentSource::plugin, fullwidth),
            logicAgent("c", AgentSource::plugin, QStringLiteral("beta")),
            logicAgent("d", AgentSource::plugin, QStringLiteral("Alpha")) };
        QCOMPARE(titles(AgentGroups::build(agents, {}, QString(), {})),
            (QStringList { "Alpha", "beta", fullwidth, astral }));
        // Composed and decomposed forms are one key; after composing, é
        // (U+00E9) sorts after f.
        QVERIFY(!AgentGroups::keyLess(QStringLiteral("e\u0301"), QStringLiteral("\u00e9")));
        // Neither key is less than the other, which is what makes them equal in a sort. Checking
        // one direction alone would also accept a fixed order between the two forms.
        QVERIFY(!AgentGroups::keyLess(QStringLiteral("\u00e9"), QStringLiteral("e\u0301")));
        // Before composing, the second key begins with a plain e and would sort ahead of f. As
        // U+00E9 it comes after f, which is U+0066.
        QVERIFY(AgentGroups::keyLess(QStringLiteral("f"), QStringLiteral("e\u0301")));
    }

    void recentNames()
    {
        // The sessions differ in one respect each: two are equally old, one is from another
        // folder, one has no agent, one repeats an earlier name and one has an empty name.
        const QList<SessionInfo> sessions { session("b", "/p", 10, "second"), session("a", "/p", 10, "first"),
            session("c", "/p", 20, "newest"), session("d", "/other", 30, "elsewhere"),
            session("e", "/p", 40, std::nullopt), session("f", "/p", 5, "first"), session("g", "/p", 1, "") };
        // Newest first gives "newest" from 20. The two from 10 are ordered by id, so session a
        // with "first" goes before b with "second". The "first" from 5 is a repeat and dropped. An
        // empty name is still a name and is kept, unlike a missing one.
        QCOMPARE(AgentGroups::recentNames(sessions, QStringLiteral("/p")),
            (QStringList { "newest", "first", "second", "" }));
    }

    // Walks one model through opening, moving, folding, updating and choosing. The steps build on
    // each other, so the highlight that one step leaves is where the next begins.
    void agentPicker()
    {
        AgentPickerModel model;
        const QList<AgentEntry> agents { logicAgent("writer", AgentSource::user),
            logicAgent("kit:lint", AgentSource::plugin, QStringLiteral("kit")),
            logicAgent("kit:fmt", AgentSource::plugin, QStringLiteral("kit")) };
        // With the kit group folded there are three stops: no agent, writer and the header of kit.
        // The moves below count over these three.
        model.update(agents, {});
        // An agent inside a folded group: highlighted though no stop; Down
        // counts from the first stop.
        model.open(QStringLiteral("kit:fmt"));
        QVERIFY(model.isOpen());
        QCOMPARE(model.highlight(), AgentPickerStop::agent("kit:fmt"));
        model.move(1, model.groups());
        QCOMPARE(model.highlight(), AgentPickerStop::agent("writer"));
        // Moves stop at the ends: five steps down from writer end on the last stop, and nine steps
        // up from there end on the first.
        model.move(5, model.groups());
        QCOMPARE(model.highlight(), AgentPickerStop::fold("kit"));
        model.move(-9, model.groups());
        QCOMPARE(model.highlight(), AgentPickerStop::none());

        // A fold header flips its group and keeps the popover open.
        model.setHighlight(AgentPickerStop::fold("kit"));
        // The result has two levels. An unset outer value means that nothing was chosen, so the
        // caller keeps its agent. An outer value that is set but holds nothing is the choice of no
        // agent.
        QCOMPARE(model.activate(model.groups()), std::optional<std::optional<QString>>());
        QVERIFY(model.isOpen());
        QVERIFY(model.openedPlugins().contains(QStringLiteral("kit")));
        // The second activation closes the group again, so its key leaves the opened set.
        model.activate(model.groups());
        QVERIFY(model.openedPlugins().isEmpty());

        // update keeps an agent listed in a folded group, drops a vanished one.
        model.setHighlight(AgentPickerStop::agent("kit:lint"));
        model.update(agents, { QStringLiteral("writer") });
        QCOMPARE(model.highlight(), AgentPickerStop::agent("kit:lint"));
        // Only writer is left in the list. The highlighted agent no longer exists, so the
        // highlight goes back to the stop for no agent.
        model.update(agents.mid(0, 1), {});
        QCOMPARE(model.highlight(), AgentPickerStop::none());

        // The highlight is on the stop for no agent, so this is a real choice with nothing in it,
        // and it closes the popover.
        QCOMPARE(model.activate(model.groups()), std::optional<std::optional<QString>>(std::optional<QString>()));
        QVERIFY(!model.isOpen());
        model.open(std::nullopt);
        model.setHighlight(AgentPickerStop::agent("writer"));
        QCOMPARE(model.activate(model.groups()),
            std::optional<std::optional<QString>>(std::optional<QString>(QStringLiteral("writer"))));
        QVERIFY(!model.isOpen());
    }

    // The column edit names the switches to flip, in order and separated by commas. The rule under
    // test is that a setting whose switch ends where it began is saved exactly as it came, and
    // only a changed one is written anew.
    void folderOptionsRoundTrip_data()
    {
        QTest::addColumn<FolderOptions>("original");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<FolderOptions>("saved");
        const auto sources = [](std::optional<QString> text) {
            FolderOptions o;
            o.settingSources = std::move(text);
            return o;
        };
        // Every field is set, with the strict switch at an explicit false. That false must survive
        // and must not turn into an absent value.
        FolderOptions full;
        full.model = QStringLiteral("opus");
        full.permissionMode = PermissionMode::plan;
        full.effort = EffortLevel::high;
        full.settingSources = QStringLiteral("user");
        full.mcpStrict = false;
        full.mcpConfigs = QStringList { "a.json" };
        full.rawArgs = QStringList { "--x" };
        full.board = true;
        FolderOptions strictOn, boardOff, boardTrueOff;
        strictOn.mcpStrict = true;
        boardOff.board = false;
        boardTrueOff.board = false;
        FolderOptions boardTrue;
        boardTrue.board = true;
        QTest::newRow("all absent") << FolderOptions {} << "" << FolderOptions {};
        QTest::newRow("every field, untouched") << full << "" << full;
        // The sources are untouched, so their text keeps its space. In the next row one switch
        // changes and the text is rebuilt from the three switches, without spaces and in the order
        // user, project, local.
        QTest::newRow("spaces kept") << sources("user, project") << "" << sources("user, project");
        QTest::newRow("local on") << sources("user, project") << "local" << sources("user,project,local");
        QTest::newRow("unknown kept") << sources("user,managed") << "" << sources("user,managed");
        // The rebuilt text knows only the three switches, so "managed" is lost as soon as one of
        // them changes. The row before shows it kept while none does.
        QTest::newRow("unknown dropped") << sources("user,managed") << "project" << sources("user,project");
        QTest::newRow("empty kept") << sources("") << "" << sources("");
        // Absent sources mean that all three are on. Turning them all off has to be saved as an
        // empty text, because an absent value would turn them on again.
        QTest::newRow("absent, all off") << FolderOptions {} << "user,project,local" << sources("");
        // Two flips bring the switch back to where it was, so the original text is saved with its
        // space. What counts is the final state, not that an edit took place.
        QTest::newRow("off and on again") << sources("user, project") << "local,local" << sources("user, project");
        QTest::newRow("strict on") << FolderOptions {} << "strict" << strictOn;
        // Switching back restores the absent value and does not save false, so a folder that never
        // had the setting still has none.
        QTest::newRow("strict on and off") << FolderOptions {} << "strict,strict" << FolderOptions {};
        // An absent board setting means on, so the first flip saves false. Flipping twice, as in
        // the next row, gives the absent value again and not true.
        QTest::newRow("board off") << FolderOptions {} << "board" << boardOff;
        QTest::newRow("board off and on") << FolderOptions {} << "board,board" << FolderOptions {};
        QTest::newRow("board true off") << boardTrue << "board" << boardTrueOff;
    }
    void folderOptionsRoundTrip()
    {
        QFETCH(FolderOptions, original);
        QFETCH(QString, edit);
        QFETCH(FolderOptions, saved);
        FolderOptionsModel model(original);
        // Empty parts are skipped, so an empty edit flips nothing and checks that the options pass
        // through the model unchanged.
        for (const QString &step : edit.split(u',', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("user"))
                model.isUserSourceOn = !model.isUserSourceOn;
            else if (step == QLatin1String("project"))
                model.isProjectSourceOn = !model.isProjectSourceOn;
            else if (step == QLatin1String("local"))
                model.isLocalSourceOn = !model.isLocalSourceOn;
            else if (step == QLatin1String("strict"))
                model.isMCPStrict = !model.isMCPStrict;
            else if (step == QLatin1String("board"))
                model.isBoardOn = !model.isBoardOn;
        }
        QCOMPARE(model.makeOptions(), saved);
    }

    // Checks how options turn into switches, without saving. Absent sources and an absent board
    // count as on, and an absent strict setting as off.
    void folderOptionsModelFields()
    {
        const FolderOptionsModel empty { FolderOptions {} };
        QVERIFY(empty.isUserSourceOn && empty.isProjectSourceOn && empty.isLocalSourceOn);
        QVERIFY(!empty.isMCPStrict && empty.isBoardOn);
        FolderOptions sources;
        // The space after the comma does not keep "project" from being recognised. Local is not
        // named, and in a list that is present this means off.
        sources.settingSources = QStringLiteral("user, project");
        const FolderOptionsModel some(sources);
        QVERIFY(some.isUserSourceOn && some.isProjectSourceOn && !some.isLocalSourceOn);
        FolderOptions other;
        other.settingSources = QStringLiteral("user,project");
        FolderOptionsModel different(other);
        // This switch is off already, so both models have the same switches. They still differ
        // because each keeps its original text, one with the space and one without, and would save
        // something different.
        different.isLocalSourceOn = false;
        QVERIFY(different != some);
        QCOMPARE(FolderOptionsModel::knownModels(), (QStringList { "opus", "sonnet", "haiku", "fable" }));
    }

    // The version is read from the parts that follow the family name: at most two, each of one or
    // two digits, joined by a dot. Reading ends at the first part that does not fit.
    void version_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("family");
        QTest::addColumn<std::optional<QString>>("version");
        // After opus come 4 and 5, which give 4.5. In the next row the date follows straight after
        // the 4 and is too long to be a version part, so the result is 4.
        QTest::newRow("date stops") << "x-opus-4-5-20251101"
                                    << "opus" << std::optional<QString>("4.5");
        QTest::newRow("one part") << "x-sonnet-4-20250514"
                                  << "sonnet" << std::optional<QString>("4");
        QTest::newRow("two at most") << "haiku-3-5-1"
                                     << "haiku" << std::optional<QString>("3.5");
        QTest::newRow("two digits") << "opus-10"
                                    << "opus" << std::optional<QString>("10");
        // Three digits are no version part, and as it is the first one, there is no version at
        // all.
        QTest::newRow("three digits") << "opus-123"
                                      << "opus" << std::optional<QString>();
        // The bracket separates parts as a dash does. What follows the family is then "1m", which
        // is not a number.
        QTest::newRow("not digits") << "opus[1m]"
                                    << "opus" << std::optional<QString>();
        QTest::newRow("alias") << "opus"
                               << "opus" << std::optional<QString>();
        // The numbers are there, but the family name is not, so there is no place to start reading
        // from.
        QTest::newRow("no family part") << "x-4-5"
                                        << "opus" << std::optional<QString>();
    }
    void version()
    {
        QFETCH(QString, id);
        QFETCH(QString, family);
        QFETCH(std::optional<QString>, version);
        QCOMPARE(LaunchChoices::version(id, family), version);
    }

    // A known model shows its family with a capital and a version. The version comes from the id
    // itself, or else from the models that sessions have used. An id without a known family is
    // shown as it is.
    void modelDisplayName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("sessionModels");
        QTest::addColumn<QString>("shown");
        // For "opus" the first entry is of another family and the second has no version, so 4.7
        // from the third is used. The 5 in the last entry comes too late: the order of the list
        // decides, not the higher number.
        const QStringList models { "x-sonnet-4-1", "opus", "x-opus-4-7", "x-opus-5" };
        QTest::newRow("own version") << "x-opus-4-5-20251101" << QStringList() << "Opus 4.5";
        QTest::newRow("from sessions") << "opus" << models << "Opus 4.7";
        // The sonnet entry does have a version, but it belongs to the other family and is not
        // borrowed.
        QTest::newRow("no version anywhere") << "opus" << QStringList { "opus", "x-sonnet-4" } << "Opus";
        QTest::newRow("bracket suffix") << "opus[1m]" << models << "Opus 4.7";
        QTest::newRow("capitalised alias") << "Sonnet" << QStringList() << "Sonnet";
        QTest::newRow("upper case") << "OPUS" << QStringList() << "Opus";
        QTest::newRow("custom") << "custom-model" << models << "custom-model";
        QTest::newRow("empty") << "" << models << "";
        // Both families occur in the id and sonnet comes first in it. Opus still wins because it
        // stands first in the list of known models, and the version is read after opus.
        QTest::newRow("alias order wins") << "x-sonnet-opus-4-6" << QStringList() << "Opus 4.6";
    }
    void modelDisplayName()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, sessionModels);
        QFETCH(QString, shown);
        QCOMPARE(LaunchChoices::modelDisplayName(id, sessionModels), shown);
    }

    // The label puts the mode that would apply in brackets after the word "Default", or leaves the
    // brackets out if none is known. An unknown mode still gets a label, so a value from a newer
    // server does not leave a gap.
    void defaultPermissionLabel_data()
    {
        QTest::addColumn<int>("mode"); // -1: none
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << -1 << "Default";
        QTest::newRow("default") << int(PermissionMode::default_) << "Default (Ask before edits)";
        QTest::newRow("accept") << int(PermissionMode::acceptEdits) << "Default (Accept edits)";
        QTest::newRow("bypass") << int(PermissionMode::bypassPermissions) << "Default (Bypass permissions)";
        QTest::newRow("plan") << int(PermissionMode::plan) << "Default (Plan)";
        QTest::newRow("dont ask") << int(PermissionMode::dontAsk) << "Default (Don't ask)";
        QTest::newRow("auto") << int(PermissionMode::auto_) << "Default (Auto)";
        QTest::newRow("unknown") << int(PermissionMode::unknown) << "Default (Unknown)";
    }
    void defaultPermissionLabel()
    {
        QFETCH(int, mode);
        QFETCH(QString, label);
        // A negative number stands for no mode, since the column holds plain integers. Any other
        // number is turned back into the enum.
        const std::optional<PermissionMode> applies
            = mode < 0 ? std::nullopt : std::optional<PermissionMode>(PermissionMode(mode));
        QCOMPARE(LaunchChoices::defaultPermissionLabel(applies), label);
        // The picker offers the six real modes. Unknown can be shown as the current default but
        // must not be offered as a choice. These two checks do not depend on the row.
        QCOMPARE(LaunchChoices::permissionModes().size(), 6);
        QVERIFY(!LaunchChoices::permissionModes().contains(PermissionMode::unknown));
    }

    void modelParts()
    {
        // Dashes and both brackets separate parts, and the closing bracket at the end leaves no
        // empty part behind.
        QCOMPARE(LaunchChoices::modelParts(QStringLiteral("opus-4-5[1m]")), (QStringList { "opus", "4", "5", "1m" }));
        // A letter outside the basic plane is one letter, not a cut.
        const QString astral = QString::fromUcs4(U"a\U0001D400b-c");
        // The parts are the run "a", the astral letter and "b" together, and then "c". Looking at
        // each half of the surrogate pair alone would find no letter there and cut the first part
        // in two.
        QCOMPARE(LaunchChoices::modelParts(astral).size(), 2);
        // An id reduces to the known model that is one of its parts. In the next line "opus4" is
        // one single part that only begins like a known name, so it is kept whole.
        QCOMPARE(LaunchChoices::pickerModel(QStringLiteral("claude-opus-4-1")), QStringLiteral("opus"));
        QCOMPARE(LaunchChoices::pickerModel(QStringLiteral("opus4")), QStringLiteral("opus4"));
    }
};

HALVERY_TEST(NewSessionLogicTest);

#include "tst_newsessionlogic.moc"
