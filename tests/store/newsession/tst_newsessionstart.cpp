// Starting from the new-session sheet, without its view, against a session
// server on loopback: the server the sheet works on, presetting its folder,
// the start with launch choices, the scratch and routine starts, the pending
// open while the sheet is up, and a failed start.

#include "NewSessionServer.h"
#include "store/newsession/NewSessionServerChoice.h"
#include "store/newsession/NewSessionStart.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;


// Drives the session-starting code through Qt Test slots and reads the effects back from the
// shell, the hub, the store and the request bodies kept in `starts`. Each slot builds its own
// state, so slots can run alone or in another order. Within a slot the order matters, because
// later checks build on what earlier lines set. `NewSessionStart::run` takes the store and the
// server id separately, so the two must be kept in step by hand: `store(1)` goes with "two".
class NewSessionStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialServer_data()
    {
        // Column types must match exactly, so the rows wrap each value in
        // `std::optional<QString>`; a bare string would not be converted.
        QTest::addColumn<std::optional<QString>>("prefill");
        QTest::addColumn<std::optional<QString>>("lastUsed");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<std::optional<QString>>("chosen");
        const QStringList ab { "a", "b" };
        // Both ids are listed, so this row shows precedence: prefill "b" beats last used "a".
        QTest::newRow("prefill") << std::optional<QString>("b") << std::optional<QString>("a") << ab
                                 << std::optional<QString>("b");
        // "x" is not in the list and is skipped. Last used "b" follows, not the first entry "a".
        QTest::newRow("prefill gone") << std::optional<QString>("x") << std::optional<QString>("b") << ab
                                      << std::optional<QString>("b");
        QTest::newRow("last used") << std::optional<QString>() << std::optional<QString>("b") << ab
                                   << std::optional<QString>("b");
        // With neither id listed, the first entry "a" is taken.
        QTest::newRow("both gone") << std::optional<QString>("x") << std::optional<QString>("y") << ab
                                   << std::optional<QString>("a");
        QTest::newRow("no servers") << std::optional<QString>() << std::optional<QString>() << QStringList()
                                    << std::optional<QString>();
    }
    void initialServer()
    {
        QFETCH(std::optional<QString>, prefill);
        QFETCH(std::optional<QString>, lastUsed);
        QFETCH(QStringList, entries);
        QFETCH(std::optional<QString>, chosen);
        QCOMPARE(NewSessionServerChoice::initial(prefill, lastUsed, entries), chosen);
    }

    // The opener's server, else the last used one; a picker choice hides the
    // opener's even once its server is gone.
    void pickedConnection()
    {
        NewSessionServer s({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") });
        ServerHub &hub = *s.hub;
        namespace C = NewSessionServerChoice;
        QCOMPARE(C::pickedConnection(hub, std::nullopt, std::nullopt)->entry().id, QStringLiteral("one"));
        // The last used server stays "two" from here on, and the final check needs that to tell it
        // from the opener's server.
        hub.setLastUsedEntryID(QStringLiteral("two"));
        QCOMPARE(C::pickedConnection(hub, std::nullopt, std::nullopt)->entry().id, QStringLiteral("two"));
        // The third argument is the opener's server; "three" beats last used "two".
        QCOMPARE(C::pickedConnection(hub, std::nullopt, QStringLiteral("three"))->entry().id, QStringLiteral("three"));
        // "three" now becomes a picked id with no entry behind it. The opener's "one" still
        // exists, yet the answer is "two": a stale pick falls through to the last used server, not
        // to the opener.
        hub.remove(QStringLiteral("three"));
        QCOMPARE(C::pickedConnection(hub, QStringLiteral("three"), QStringLiteral("one"))->entry().id,
            QStringLiteral("two"));
    }

    // The folder of a selected session, and opening while shown.
    void prefill()
    {
        ShellState shell;
        SessionInfo info = sampleInfo(QStringLiteral("s"));
        info.cwd = QStringLiteral("/Users/u/app");
        const QList<FolderEntry> known { FolderEntry { QStringLiteral("/Users/u/app"), QStringLiteral("App"), true } };
        // A known folder is matched by path and returned whole, with its name "App". Without a
        // match the name comes from the last path component, "app", and the flag is false.
        QCOMPARE(ShellState::prefillFolder(info, known), std::optional<FolderEntry>(known.first()));
        QCOMPARE(ShellState::prefillFolder(info, {}),
            std::optional<FolderEntry>(FolderEntry { QStringLiteral("/Users/u/app"), QStringLiteral("app"), false }));
        info.folderMissing = true;
        QVERIFY(!ShellState::prefillFolder(info, known));
        // Reset first, so that the empty `cwd` alone accounts for the next missing result.
        info.folderMissing.reset();
        info.cwd.clear();
        QVERIFY(!ShellState::prefillFolder(info, known));
        QVERIFY(!ShellState::prefillFolder(std::nullopt, known));

        // The folder is set after the sheet is asked for (which clears it),
        // then the server; an open sheet keeps its folder.
        shell.setNewSessionModel(QStringLiteral("opus"));
        shell.openNewSession(QStringLiteral("/Users/u/app"), known);
        QVERIFY(shell.showsNewSession() && shell.isNewSessionSheetUp());
        QCOMPARE(shell.newSessionFolder(), std::optional<FolderEntry>(known.first()));
        QVERIFY(!shell.newSessionModel());
        shell.openNewSession(QStringLiteral("/tmp/other"));
        QCOMPARE(shell.newSessionFolder()->path, QStringLiteral("/Users/u/app"));
        // The root has no last component, so its whole path serves as the name.
        QCOMPARE(ShellState::folderEntry(QStringLiteral("/")).name, QStringLiteral("/"));
    }

    // The choices go out as they stand; none stays out; the window opens the
    // session; the server is remembered.
    void startWithChoices()
    {
        NewSessionServer s({ QStringLiteral("one"), QStringLiteral("two") });
        QVERIFY(s.listening);
        AppStore::StartChoices choices { QStringLiteral("opus"), PermissionMode::plan, std::nullopt, std::nullopt };
        const auto started = await(NewSessionStart::run(&s.store(1), &s.shell, QStringLiteral("/Users/u/app"),
            choices, std::nullopt, s.hub, QStringLiteral("two")));
        QVERIFY(started);
        QCOMPARE(s.starts.size(), 1);
        const QJsonObject body = s.starts.first();
        // Held in a variable because both set iterators must come from the same list; two `keys()`
        // calls would return separate ones. Comparing as sets ignores key order but still catches
        // an extra key.
        const QStringList bodyKeys = body.keys();
        QCOMPARE(QSet<QString>(bodyKeys.cbegin(), bodyKeys.cend()),
            (QSet<QString> { "cwd", "id", "model", "permissionMode" }));
        QCOMPARE(body.value("model").toString(), QStringLiteral("opus"));
        QCOMPARE(body.value("permissionMode").toString(), QStringLiteral("plan"));
        // Anchored at both ends, so an id in braces or with uppercase hex digits fails.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(body.value("id").toString())
                    .hasMatch());
        QCOMPARE(s.shell.selectedID(), std::optional<QString>(started->id));
        QCOMPARE(s.hub->lastUsedEntryID(), std::optional<QString>(QStringLiteral("two")));

        // A routine sends its prompt and no choices.
        await(NewSessionStart::run(&s.store(), &s.shell, NewSessionStart::kScratchFolder, choices,
            NewSessionStart::kRoutinePrompt, s.hub, QStringLiteral("one")));
        const QJsonObject routine = s.starts.last();
        const QStringList routineKeys = routine.keys();
        QCOMPARE(QSet<QString>(routineKeys.cbegin(), routineKeys.cend()),
            (QSet<QString> { "cwd", "id", "prompt" }));
        // The tilde goes out unexpanded.
        QCOMPARE(routine.value("cwd").toString(), QStringLiteral("~/code/.qv-scratch"));
        QCOMPARE(routine.value("prompt").toString(), QStringLiteral("/plinthkit:routine"));
    }

    // The live list names the session before the reply: while the sheet is
    // up it waits in pendingOpen.
    void liveListFirst()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        // Must be set before the start, so that the reply cannot overtake the list fed below.
        s.holdStarts = true;
        s.shell.setIsNewSessionSheetUp(true);
        // Started without awaiting, since the held reply would keep `await` from returning. The
        // handle is kept to check completion at the end.
        Started<std::optional<SessionInfo>> run = start(NewSessionStart::run(
            &s.store(), &s.shell, QStringLiteral("/Users/u/app"), {}, std::nullopt, s.hub, QStringLiteral("one")));
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        // The session id is already in the request, so the test can name the session in a list
        // before any reply.
        const QString id = s.starts.first().value("id").toString();
        QVERIFY(s.store().hasPendingStart(id));
        SessionInfo info = sampleInfo(id);
        s.f.feed(s.hub->connections().first(), wire::encodeJson(ServerToApp { ServerToApp::Sessions { { info } } }));
        QVERIFY(!s.store().hasPendingStart(id));
        QCOMPARE(s.shell.pendingOpen(), std::optional<QString>(id));
        QCOMPARE(s.shell.pendingOpenServer(), std::optional<QString>(QStringLiteral("one")));
        QVERIFY(s.shell.selectedID() != std::optional<QString>(id));
        // Still unfinished, so the changes checked above came from the list and not from the
        // reply.
        QVERIFY(!run->done);
    }

    // A refusal: the banner, no last-used server, nothing selected.
    void failedStart()
    {
        NewSessionServer s({ QStringLiteral("one"), QStringLiteral("two") });
        QVERIFY(s.listening);
        s.failing.insert("POST /api/sessions");
        const auto started = await(NewSessionStart::run(
            &s.store(1), &s.shell, QStringLiteral("/Users/u/app"), {}, std::nullopt, s.hub, QStringLiteral("two")));
        QVERIFY(!started);
        QCOMPARE(s.store(1).lastError(),
            std::optional<QString>(QStringLiteral("Could not start the session: The server had a problem (500). Try again.")));
        // The start named "two", but only a successful one moves the last used server.
        QCOMPARE(s.hub->lastUsedEntryID(), std::optional<QString>(QStringLiteral("one")));
        QCOMPARE(s.store(1).pendingStartCount(), 0);

        // Read-only: nothing sent, nothing remembered.
        s.failing.clear();
        const qsizetype sentBefore = s.starts.size();
        s.f.setOnline(s.hub->connections().at(1), false);
        QVERIFY(!await(NewSessionStart::run(
            &s.store(1), &s.shell, QStringLiteral("/x"), {}, std::nullopt, s.hub, QStringLiteral("two"))));
        QCOMPARE(s.starts.size(), sentBefore);
        QCOMPARE(s.hub->lastUsedEntryID(), std::optional<QString>(QStringLiteral("one")));
    }
};

// A `Q_OBJECT` class defined in a .cpp needs its moc output included after the definition, as
// below; without it the meta-object code is missing at link time.
HALVERY_TEST(NewSessionStartTest);

#include "tst_newsessionstart.moc"
