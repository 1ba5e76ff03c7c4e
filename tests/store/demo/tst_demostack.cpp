// The demo stack under a real store: sample sessions load, selecting one
// delivers its chat and board, a prompt gets the fixture's answer; the demo
// factory leaves every entry but the first to the live factory; the demo's
// private cache folder goes with the stack; missing or odd fixtures give an
// empty demo without errors.

#include "store/DemoSamples.h"
#include "store/ScriptedSource.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/demo/DemoMode.h"
#include "store/demo/FixtureMode.h"
#include "store/hub/ServerConnection.h"
#include "store/shell/WindowRegistry.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Runs demo connections through the AppStore class that live connections use and pumps the event
// loop by hand. Rig builds a connection with DemoMode::factory; a test then starts the store,
// selects a session or sends a message, and calls drain() before it looks at the state. The demo
// flag and FixtureMode's current source are static, so they outlast a test unless something resets
// them: DemoOn clears the flag, and the source goes when the connections do. LiveFactory notes the
// connections it makes, which lets a test tell by pointer which entries the demo passed on.
ServerEntry entry(const QString &id)
{
    ServerEntry e;
    e.id = id;
    e.name = id;
    e.url = QUrl(QStringLiteral("http://localhost:13220"));
    return e;
}

// A live factory that only remembers what it made.
struct LiveFactory
{
    // The returned function captures this, so the LiveFactory must stay in place for as long as
    // the function can be called.
    ConnectionFactory factory()
    {
        return [this](const ServerEntry &e, WindowRegistry &, bool) {
            auto connection = std::make_unique<ServerConnection>(e, std::make_unique<ScriptedSource>(), nullptr);
            // The raw pointer is noted before ownership goes to the caller, and it dangles once
            // the caller destroys the connection. It serves to compare identity, not to reach the
            // connection.
            made.append(connection.get());
            return connection;
        };
    }
    QList<ServerConnection *> made;
};

// A scope guard, so the flag is cleared too when a failing QVERIFY returns early from the test. It
// sets false rather than the former value: an inner guard that ends switches the demo off for an
// outer one as well.
struct DemoOn
{
    DemoOn() { DemoMode::setActive(true); }
    ~DemoOn() { DemoMode::setActive(false); }
};

} // namespace

class DemoStackTest : public QObject
{
    Q_OBJECT

    struct Rig
    {
        Rig()
            : preferences(dir.filePath(QStringLiteral("demo.json")))
        {
            windows.add(&window);
            windows.setCurrent(&window);
        }
        // The demo is on for this call alone. The factory is built and called in one expression,
        // so the flag is set at both moments, and the connection stays a demo after the guard has
        // cleared it. The true at the end marks the entry as the first, the one the demo takes.
        std::unique_ptr<ServerConnection> make(std::optional<QString> folder = std::nullopt)
        {
            DemoOn on;
            return DemoMode::factory(live.factory(), std::move(folder), &preferences, clock)(
                entry(QStringLiteral("first")), windows, true);
        }
        // Handles the events that are pending and returns; it does not wait for later timers or
        // for other threads.
        void drain() { QCoreApplication::processEvents(); }

        // Stands before preferences because members are initialised in the order of declaration
        // and the preferences path is taken from this folder.
        QTemporaryDir dir;
        // Virtual time moves when a test calls advance(). Tests declare their connections after
        // the rig, so those are destroyed before this clock.
        VirtualClock clock;
        WindowRegistry windows;
        ShellState window;
        Preferences preferences;
        LiveFactory live;
    };

private Q_SLOTS:
    void sampleSessionsChatBoardAndPrompt()
    {
        Rig rig;
        std::unique_ptr<ServerConnection> connection = rig.make();
        QVERIFY(connection->isDemo());
        AppStore &store = connection->store();
        store.start();
        rig.drain();
        QVERIFY(store.connection().isOnline());
        QVERIFY(!store.isReadOnly());
        QVERIFY(store.sessionIDs().contains(FixtureMessageSource::kMainSessionID));
        QVERIFY(store.sessionIDs().size() >= 5);
        QVERIFY(store.hello().has_value());
        QVERIFY(!store.routines().isEmpty());
        QVERIFY(store.limits().has_value());
        QVERIFY(!store.lastError());

        const QString main = FixtureMessageSource::kMainSessionID;
        store.select(main, rig.window);
        rig.drain();
        SessionState &state = store.state(main);
        QVERIFY(state.chat().size() > 5);
        QVERIFY(state.board().has_value());
        QCOMPARE(state.board()->id, main);

        // Serves as a count and as an index. With 12 items before, the prompt lands at index 12
        // and the size becomes 13; after the interrupt the prompt is still at 12 and the answer
        // follows at 13, which makes 14.
        const qsizetype before = state.chat().size();
        QVERIFY(store.send(AppToServer { AppToServer::Prompt { main, {}, "Make the toggle blue", {}, {} } }));
        rig.drain();
        // The session works: the prompt waits in its queue until the turn ends.
        QCOMPARE(state.chat().size(), before + 1);
        QCOMPARE(state.chat().at(before).text, QStringLiteral("Make the toggle blue"));
        QVERIFY(state.chat().at(before).queued.value_or(false));
        // Ending the running turn is what releases the queue: the waiting prompt keeps its place,
        // loses its queued mark and gets its answer.
        QVERIFY(store.send(AppToServer { AppToServer::Interrupt { main } }));
        rig.drain();
        QCOMPARE(state.chat().size(), before + 2);
        QCOMPARE(state.chat().at(before).text, QStringLiteral("Make the toggle blue"));
        QVERIFY(!state.chat().at(before).queued.value_or(false));
        QCOMPARE(state.chat().last().kind, ChatItemKind::claude);
        QVERIFY(state.chat().last().text.contains(QStringLiteral("demo")));
        // The answer ends the turn: nothing keeps "thinking" after it.
        QVERIFY(!state.turnOpen());
        QCOMPARE(state.info()->status, SessionStatus::idle);

        // Every listed session opens with its chat, none stays loading.
        for (const QString &id : store.sessionIDs()) {
            store.select(id, rig.window);
            rig.drain();
            QVERIFY2(store.state(id).isLoaded(), qPrintable(id));
            QVERIFY2(!store.state(id).commands().isEmpty(), qPrintable(id)); // "/" suggests everywhere
        }

        // The ended session shows its chat and no board.
        store.select(FixtureMessageSource::kEndedSessionID, rig.window);
        rig.drain();
        QVERIFY(!store.state(FixtureMessageSource::kEndedSessionID).chat().isEmpty());
        QVERIFY(!store.state(FixtureMessageSource::kEndedSessionID).board());
        store.stop();
    }

    void factoryWithDemoOffIsTheLiveFactory()
    {
        Rig rig;
        const ConnectionFactory factory = DemoMode::factory(rig.live.factory(), std::nullopt, &rig.preferences);
        // Being the first entry makes no difference while the demo is off, so both values must
        // reach the live factory.
        for (bool isFirst : { true, false }) {
            std::unique_ptr<ServerConnection> c = factory(entry(QStringLiteral("a")), rig.windows, isFirst);
            QCOMPARE(c.get(), rig.live.made.last());
            QVERIFY(!c->isDemo());
        }
    }

    void onlyTheFirstEntryIsADemo()
    {
        Rig rig;
        // Held for the whole test because the factory is called three times below, outside
        // Rig::make() and its own guard.
        DemoOn on;
        const ConnectionFactory factory = DemoMode::factory(rig.live.factory(), std::nullopt, &rig.preferences);
        std::vector<std::unique_ptr<ServerConnection>> connections;
        const QStringList ids { "one", "two", "three" };
        for (const QString &id : ids)
            connections.push_back(factory(entry(id), rig.windows, id == ids.first()));
        QVERIFY(connections.at(0)->isDemo());
        QCOMPARE(connections.at(0)->entry(), entry("one"));
        QCOMPARE(connections.at(0)->store().entryID(), QStringLiteral("one"));
        // The live factory made "two" and "three" but not "one", so its list is one shorter than
        // the ids and its index 0 matches connection 1.
        QCOMPARE(rig.live.made.size(), 2);
        QCOMPARE(connections.at(1).get(), rig.live.made.at(0));
        QCOMPARE(connections.at(2).get(), rig.live.made.at(1));
        QVERIFY(!connections.at(1)->isDemo() && !connections.at(2)->isDemo());
    }

    void theCacheFolderIsPrivateAndGoesWithTheStack()
    {
        Rig rig;
        std::unique_ptr<ServerConnection> first = rig.make();
        std::unique_ptr<ServerConnection> second = rig.make();
        const QString folder = first->store().cache().directory();
        QVERIFY(folder != second->store().cache().directory());
        // The current source is that of the connection made last, so the order of the two make()
        // calls matters here.
        QVERIFY(FixtureMode::currentSource() == &second->socket());
        const QFileInfo info(folder);
        QVERIFY(info.isDir());
        QCOMPARE(QDir::cleanPath(info.absolutePath()), QDir::cleanPath(QDir::tempPath()));
        QVERIFY(info.fileName().startsWith(QStringLiteral("quorvane-fixture-mode-")));
        // The mask picks the bits that must be clear. Mode 0700 leaves nothing of it, while 0755
        // would leave the read bits of group and others.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

        // The store writes snapshots there while it runs.
        first->store().start();
        rig.drain();
        first->store().select(FixtureMessageSource::kMainSessionID, rig.window);
        rig.drain();
        // Two seconds of virtual time pass at once. The files may still take real time to appear,
        // so the next line polls for up to five seconds while it handles events.
        rig.clock.advance(2000);
        QVERIFY(QTest::qWaitFor([&] { return !QDir(folder).isEmpty(QDir::Files | QDir::NoDotAndDotDot); }, 5000));

        first.reset();
        QVERIFY(!QFileInfo::exists(folder));
        // The path is copied first, since the store it comes from is destroyed by the reset.
        const QString secondFolder = second->store().cache().directory();
        second.reset();
        QVERIFY(!QFileInfo::exists(secondFolder));
        QVERIFY(!FixtureMode::currentSource());
    }

    void missingFixtureFolderGivesAnEmptyDemo()
    {
        Rig rig;
        // The path lies in the rig's own temporary folder, where nothing creates it. The empty
        // session list below shows that the bundled samples do not step in for a folder that was
        // named but is missing.
        std::unique_ptr<ServerConnection> connection
            = rig.make(QDir(rig.dir.path()).filePath(QStringLiteral("no-such-folder")));
        AppStore &store = connection->store();
        store.start();
        rig.drain();
        QVERIFY(store.connection().isOnline());
        QVERIFY(store.sessions().isEmpty());
        QVERIFY(!store.lastError());
        QVERIFY(!store.hello());
    }

    void sessionsFileOfAnotherKindGivesAnEmptyList()
    {
        Rig rig;
        FixtureFolder folder;
        folder.write(FixtureMessageSource::kSessionsFile, R"({"type":"board.none","id":"x"})");
        // Reads the file directly as well as through the stack below: a valid message of the wrong
        // type counts as no sessions on both ways.
        QVERIFY(FixtureMode::readSessions(folder.path()).isEmpty());
        std::unique_ptr<ServerConnection> connection = rig.make(folder.path());
        connection->store().start();
        rig.drain();
        QVERIFY(connection->store().sessions().isEmpty());
        QVERIFY(!connection->store().lastError());
    }

    void demoDefaultsStartEmptyEveryLaunch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvane-demo.json"));
        {
            std::unique_ptr<Preferences> first = DemoMode::openEmptyDefaults(path);
            first->setValue(QStringLiteral("waitingNotifyMinutes"), 7);
            // Puts the value on disk before the scope ends. The second opening then finds a file
            // with content, so a missing key means it was emptied.
            first->sync();
        }
        QVERIFY(QFileInfo::exists(path));
        std::unique_ptr<Preferences> second = DemoMode::openEmptyDefaults(path);
        QVERIFY(!second->contains(QStringLiteral("waitingNotifyMinutes")));
        QVERIFY(DemoMode::defaultsFilePath().endsWith(QStringLiteral("/quorvane-demo.json")));
    }

    void freshCacheFolderNames()
    {
        const QString a = FixtureMode::freshCacheDirectory();
        const QString b = FixtureMode::freshCacheDirectory();
        QVERIFY(a != b);
        const QString name = QFileInfo(a).fileName();
        QVERIFY(name.startsWith(QStringLiteral("quorvane-fixture-mode-")));
        const QString uuid = name.mid(QStringLiteral("quorvane-fixture-mode-").size());
        // A UUID without braces has 32 hex digits and 4 dashes, 36 characters in all.
        QCOMPARE(uuid.size(), 36);
        QCOMPARE(uuid, uuid.toUpper());
        // The call hands out a name and leaves creating the folder to others.
        QVERIFY(!QFileInfo::exists(a));
    }
};

HALVERY_TEST(DemoStackTest);
#include "tst_demostack.moc"
