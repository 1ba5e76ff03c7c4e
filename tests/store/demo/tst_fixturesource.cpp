// The demo message source: start files, answers to subscribe, board press
// and prompt, quiet handling of missing or odd fixture files, and the
// bundled fixtures themselves.

#include "store/DemoSamples.h"
#include "store/demo/FixtureMode.h"
#include "store/session/SessionStateTypes.h"
#include "support/TestMain.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

#include <algorithm>

using namespace halvery;
using namespace halvery::test;

namespace {

// Sends FixtureMessageSource the messages an app would send and compares the decoded messages that
// come out, without a store. start() puts out the connection state and the start files, while
// send() answers from the fixture files and from what earlier messages changed. drained() takes
// what is waiting, so a check covers the messages since the last drain, and a forgotten drain
// shifts the next count. Delayed answers and time stamps follow the VirtualClock passed in, so
// they appear when a test advances it. Tests about the samples read the bundled folder; tests
// about missing or odd files write a FixtureFolder.
const QString kMain = FixtureMessageSource::kMainSessionID;
const QString kEnded = FixtureMessageSource::kEndedSessionID;
const QString kExpired = FixtureMessageSource::kExpiredCacheSessionID;

// A missing bundled folder becomes an empty path here; bundledFixturesDecode checks for the folder
// itself, so its failure tells that case from a bad file.
QString bundled()
{
    return FixtureMode::bundledStoreDirectory().value_or(QString());
}

AppToServer subscribe(const QString &id)
{
    return AppToServer { AppToServer::Subscribe { id, 60 } };
}

// The session id counts as much as the key: "explain" is answered for the main session and ignored
// for the ended one.
AppToServer press(const QString &id, const QString &key)
{
    return AppToServer { AppToServer::BoardPress { id, key } };
}

} // namespace

class FixtureSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot with the _data suffix first, then the test once per row. A row pairs a
    // file with the message type it must decode to; several files hold chats, so the type does not
    // identify the file.
    void bundledFixturesDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("hello") << FixtureMessageSource::kHelloFile << "hello";
        QTest::newRow("sessions") << FixtureMessageSource::kSessionsFile << "sessions";
        QTest::newRow("routines") << FixtureMessageSource::kRoutinesFile << "routines";
        QTest::newRow("limits") << FixtureMessageSource::kLimitsFile << "limits";
        QTest::newRow("board") << FixtureMessageSource::kBoardFile << "board";
        QTest::newRow("commands") << FixtureMessageSource::kCommandsFile << "commands";
        QTest::newRow("chat") << FixtureMessageSource::kChatFile << "chat";
        QTest::newRow("ended chat") << FixtureMessageSource::kEndedChatFile << "chat";
        QTest::newRow("prompt answer") << FixtureMessageSource::kPromptAnswerFile << "chat";
        QTest::newRow("board settings") << FixtureMessageSource::kBoardConfigFile << "board.config";
        // Sample sessions with a chat of their own keep it in a file named by chatFileOf() from
        // the session id. The id is also the row's name, so a failure says which session it was.
        for (const char *id : { "7c2e9a51-3d84-4b6f-a1e0-5f9b2c7d8e63", "2d9f4e17-8a3b-4c60-b5e2-6f1a0c9d7b84",
                 "b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58" })
            QTest::newRow(id) << FixtureMessageSource::chatFileOf(QLatin1String(id)) << "chat";
    }
    void bundledFixturesDecode()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QVERIFY(FixtureMode::bundledStoreDirectory().has_value());
        // Read without a time shift, since the type does not depend on the times.
        const std::optional<ServerToApp> message = FixtureMessageSource::readMessage(bundled(), file);
        QVERIFY2(message.has_value(), qPrintable(file));
        QCOMPARE(message->type(), type);
    }

    void bundledSessionsCoverTheSampleStates()
    {
        const QList<SessionInfo> sessions = FixtureMode::readSessions(bundled());
        QList<SessionStatus> states;
        QSet<QString> ids;
        for (const SessionInfo &info : sessions) {
            states.append(info.status);
            ids.insert(info.id);
        }
        for (SessionStatus s : { SessionStatus::working, SessionStatus::permission, SessionStatus::ended })
            QVERIFY(states.contains(s));
        // The ids live both in the source's constants and in the sessions file. A change to one of
        // them alone shows up here.
        for (const QString &id : { kMain, kEnded, kExpired })
            QVERIFY(ids.contains(id));
        QFile image(bundled() + QStringLiteral("/fixture-mode-image.png"));
        QVERIFY(image.open(QIODevice::ReadOnly));
        QVERIFY(image.readAll().startsWith("\x89PNG"));
    }

    void startServesTheStartFilesInOrder()
    {
        FixtureMessageSource source(bundled(), std::nullopt);
        source.start();
        QVERIFY(source.connection().tryNext() == ConnectionState::online());
        // The comparison includes the order, and it also shows that start() leaves boards and
        // chats to subscribe.
        QCOMPARE(typesOf(drained(source)), (QStringList { "hello", "sessions", "routines", "limits" }));
        // A second start() serves the same four files again; nothing is marked as already sent.
        source.start();
        QCOMPARE(drained(source).size(), 4);
    }

    void emptyFolderYieldsOnlyOnline()
    {
        FixtureFolder folder;
        FixtureMessageSource source(folder.path(), std::nullopt);
        source.start();
        QVERIFY(source.connection().tryNext() == ConnectionState::online());
        // The state is announced once, so the channel is empty after the first read.
        QVERIFY(!source.connection().tryNext());
        QVERIFY(drained(source).isEmpty());
    }

    void undecodableFilesAreSkipped()
    {
        // The broken files lie on both sides of the good one in serving order: hello is not JSON,
        // and limits is JSON without its content. Routines must still arrive, so a file that fails
        // does not end the start.
        FixtureFolder folder;
        folder.write(FixtureMessageSource::kHelloFile, "not json");
        folder.write(FixtureMessageSource::kLimitsFile, R"({"type":"limits"})");
        folder.write(FixtureMessageSource::kRoutinesFile, R"({"type":"routines","routines":[]})");
        FixtureMessageSource source(folder.path(), std::nullopt);
        source.start();
        QCOMPARE(typesOf(drained(source)), QStringList { "routines" });
    }

    void subscribeAnswers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("opensEmpty");
        // The order is part of the answer: the main session gets its board ahead of its chat, the
        // other rows get the chat first and end with board.none.
        QTest::newRow("main") << kMain << QStringList { "board", "commands", "chat" } << false;
        // Every session offers the sample commands.
        QTest::newRow("ended") << kEnded << QStringList { "chat", "commands", "board.none" } << false;
        QTest::newRow("expired cache with a lifetime")
            << kExpired << QStringList { "chat", "draft", "commands", "board.none" } << false;
        // This session waits for a permission, so subscribing brings the open request along with
        // the chat.
        QTest::newRow("sample session with a chat of its own")
            << QStringLiteral("7c2e9a51-3d84-4b6f-a1e0-5f9b2c7d8e63")
            << QStringList { "chat", "permission", "commands", "board.none" } << false;
        // A session without a chat opens empty rather than loading for good.
        QTest::newRow("unknown") << QStringLiteral("nobody") << QStringList { "chat", "commands", "board.none" }
                                 << true;
        // With the id used as part of a file name, this one would lead to the ended session's
        // chat. It must be treated like an unknown id and open empty.
        QTest::newRow("a path for an id")
            << QStringLiteral("../fixture-mode-chat-ended") << QStringList { "chat", "commands", "board.none" } << true;
    }
    void subscribeAnswers()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, types);
        QFETCH(bool, opensEmpty);
        FixtureMessageSource source(bundled(), std::nullopt);
        QVERIFY(source.send(subscribe(id)));
        const QList<ServerToApp> messages = drained(source);
        QCOMPARE(typesOf(messages), types);
        // For the main row the first message is the board, so this check covers the other rows.
        // The chat must carry the id that was asked for, even when that id is unknown.
        if (const auto *chat = std::get_if<ServerToApp::Chat>(&messages.first().value)) {
            QCOMPARE(chat->id, id);
            QCOMPARE(chat->items.isEmpty(), opensEmpty);
        }
        for (const ServerToApp &message : messages) {
            const auto *draft = std::get_if<ServerToApp::Draft>(&message.value);
            // A draft comes in the expired-cache row; the other rows skip through here.
            if (!draft)
                continue;
            QCOMPARE(draft->id, kExpired);
            QCOMPARE(draft->text, QStringLiteral("Also rename the build scripts"));
            QCOMPARE(draft->updatedAt, 0.0);
            QVERIFY(!draft->clientId);
        }
        QCOMPARE(source.sent().size(), 1);
    }

    void subscribingTwiceServesTwice()
    {
        FixtureMessageSource source(bundled(), std::nullopt);
        source.send(subscribe(kMain));
        source.send(subscribe(kMain));
        QCOMPARE(typesOf(drained(source)), (QStringList { "board", "commands", "chat", "board", "commands", "chat" }));
    }

    void expiredSessionWithoutLifetimeHasNoDraft()
    {
        FixtureFolder folder;
        // The session is written without a cache lifetime, the one thing the draft depends on
        // here. The JSON is split over two raw strings that the compiler joins.
        folder.write(FixtureMessageSource::kSessionsFile,
            R"({"type":"sessions","sessions":[{"id":"b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58","sessionId":"a","cwd":"/",)"
            R"("title":"t","status":"idle","model":"opus","permissionMode":"default","createdAt":1,"updatedAt":2}]})");
        FixtureMessageSource source(folder.path(), std::nullopt);
        // The answer comes from the sessions file, not from the id alone.
        QVERIFY(!source.expiredCacheSessionHasCache());
        source.send(subscribe(kExpired));
        QCOMPARE(typesOf(drained(source)), (QStringList { "chat", "board.none" })); // no commands file here
    }

    void explainAnswersWithTheTldrBoard()
    {
        FixtureMessageSource source(bundled(), std::nullopt);
        // The base board is read with the source's own time shift; without it the two updatedAt
        // values would differ by the shift as well as by the 1 checked below.
        const auto base
            = FixtureMessageSource::readMessage(bundled(), FixtureMessageSource::kBoardFile, source.timeShiftMs());
        source.send(press(kMain, QStringLiteral("explain")));
        const QList<ServerToApp> messages = drained(source);
        QCOMPARE(messages.size(), 1);
        const BoardView &board = std::get<ServerToApp::Board>(messages.first().value).board;
        // The answer is one millisecond newer than the board in the file, so it can be told from
        // the board it replaces.
        QCOMPARE(board.updatedAt, std::get<ServerToApp::Board>(base->value).board.updatedAt + 1);
        QVERIFY(board.extras && board.extras->tldr);
        // Once the tl;dr is there, the board stops offering to make one.
        QVERIFY(!board.extras->canTldr);
        QCOMPARE(board.extras->tldr->title, QStringLiteral("tl;dr"));
        QVERIFY(board.extras->tldr->text->startsWith(QStringLiteral("Adding the dark mode toggle")));
    }

    // The board's extras answer as a server would: each answer is a newer board.
    void extrasAnswerPressesAndInputs()
    {
        VirtualClock clock;
        FixtureMessageSource source(bundled(), std::nullopt, clock);
        // Sends one message and returns the extras of the board that answers it. No answer and
        // more than one both give an empty optional, so late boards must be drained before the
        // next call or they would spoil the count. This also lets the last checks use it to show
        // that nothing came.
        const auto extrasAfter = [&](const AppToServer &message) -> std::optional<BoardExtras> {
            source.send(message);
            const QList<ServerToApp> messages = drained(source);
            if (messages.size() != 1)
                return std::nullopt;
            return std::get<ServerToApp::Board>(messages.first().value).board.extras;
        };
        const auto input = [](const QString &key, const QString &text) {
            return AppToServer { AppToServer::BoardInput { kMain, key, text } };
        };
        // A fresh tl;dr starts closed, the toggle opens it, and dropping it brings back the offer
        // to make one.
        std::optional<BoardExtras> e = extrasAfter(press(kMain, QStringLiteral("explain")));
        QVERIFY(e && e->tldr && !e->tldr->isOpen);
        e = extrasAfter(press(kMain, QStringLiteral("explain-toggle")));
        QVERIFY(e && e->tldr->isOpen);
        e = extrasAfter(press(kMain, QStringLiteral("explain-drop")));
        QVERIFY(e && !e->tldr && e->canTldr);
        // A tidy runs, then its report comes a moment later as a newer board.
        e = extrasAfter(press(kMain, QStringLiteral("cleanup")));
        QVERIFY(e && e->tidy && e->tidy->state == ExtraRunState::running);
        // The report is due after kExtrasRunMs of virtual time. Until the clock is advanced the
        // tidy stays running, however long the test takes.
        clock.advance(FixtureMessageSource::kExtrasRunMs);
        QList<ServerToApp> later = drained(source);
        QCOMPARE(later.size(), 1);
        QCOMPARE(std::get<ServerToApp::Board>(later.first().value).board.extras->tidy->state, ExtraRunState::done);
        // Stopped while it runs, it does not come back.
        e = extrasAfter(press(kMain, QStringLiteral("cleanup-again")));
        QVERIFY(e && e->tidy->state == ExtraRunState::running);
        e = extrasAfter(press(kMain, QStringLiteral("cleanup-cancel")));
        QVERIFY(e && !e->tidy);
        // The full run time passes after the cancel, so a report that was still scheduled would
        // come out here.
        clock.advance(FixtureMessageSource::kExtrasRunMs);
        QVERIFY(drained(source).isEmpty());
        // The sample board has one thread. The question opens a second one at the end of the list,
        // with its answer still running.
        e = extrasAfter(input(QStringLiteral("btw-input"), QStringLiteral("Why blue?")));
        QVERIFY(e && e->threads.size() == 2);
        QCOMPARE(e->threads.last().answers.first().state, ExtraRunState::running);
        clock.advance(FixtureMessageSource::kExtrasRunMs);
        later = drained(source);
        QCOMPARE(later.size(), 1);
        // A copy, because the thread is used to build action keys for several messages after this
        // board has been replaced by newer ones.
        const BoardThread asked = std::get<ServerToApp::Board>(later.first().value).board.extras->threads.last();
        QCOMPARE(asked.answers.first().state, ExtraRunState::done);
        QCOMPARE(asked.answers.first().question, QStringLiteral("Why blue?"));
        QVERIFY(asked.canFollowUp && asked.offers(QStringLiteral("summary")));
        // actionKey() puts the thread's id into the key, so the follow-up joins this thread as a
        // second answer instead of opening a third thread.
        e = extrasAfter(input(asked.actionKey(QStringLiteral("follow-up")), QStringLiteral("And green?")));
        QVERIFY(e && e->threads.last().answers.size() == 2);
        clock.advance(FixtureMessageSource::kExtrasRunMs);
        // Takes the finished follow-up out of the queue; otherwise the next extrasAfter() would
        // find two boards and return nothing.
        QCOMPARE(drained(source).size(), 1);
        // The 0 is the index of the answer within the thread. That answer was open, so one toggle
        // closes it.
        e = extrasAfter(press(kMain, asked.actionKey(QStringLiteral("0-toggle"))));
        QVERIFY(e && !e->threads.last().answers.first().isOpen);
        // The clock is not advanced from here on, so no delayed board can mix into the counts
        // below.
        e = extrasAfter(press(kMain, asked.actionKey(QStringLiteral("summary"))));
        QVERIFY(e && e->threads.last().summary && e->threads.last().offers(QStringLiteral("summary-sonnet")));
        // The sample thread with a dash in its id is found too; dropping its first answer drops it.
        e = extrasAfter(press(kMain, QStringLiteral("t-fixture-thread-1-0-drop")));
        QVERIFY(e && e->threads.size() == 1);
        // Keys it does not know, and blank inputs, yield nothing.
        QVERIFY(!extrasAfter(press(kMain, QStringLiteral("t-nobody-0-drop"))));
        // Two spaces count as blank, so no thread is opened for them.
        QVERIFY(!extrasAfter(input(QStringLiteral("btw-input"), QStringLiteral("  "))));
    }

    void otherPressesYieldNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("explain-again") << kMain << "explain-again";
        // The tidy is started by the key "cleanup"; "tidy" is the name of the field it fills, not
        // a key.
        QTest::newRow("tidy") << kMain << "tidy";
        QTest::newRow("explain on another session") << kEnded << "explain";
    }
    void otherPressesYieldNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        FixtureMessageSource source(bundled(), std::nullopt);
        source.send(press(id, key));
        QVERIFY(drained(source).isEmpty());
    }

    void tldrOfABoardWithoutTime()
    {
        FixtureFolder folder;
        // The time is a string, not a number. It counts as 0, and the usual step of 1 gives the
        // 1.0 expected below.
        folder.write(FixtureMessageSource::kBoardFile,
            R"({"type":"board","board":{"id":"4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21","path":"/b.md","updatedAt":"x",)"
            R"("todos":[],"blocks":[],"problems":[],"text":"","extras":{"canTldr":true}}})");
        FixtureMessageSource source(folder.path(), std::nullopt);
        const std::optional<ServerToApp> answer = source.boardWithTldr();
        QVERIFY(answer);
        QCOMPARE(std::get<ServerToApp::Board>(answer->value).board.updatedAt, 1.0);

        // The file is replaced under the same source: the board is read anew at each call, so the
        // second answer reflects the new content.
        folder.write(FixtureMessageSource::kBoardFile, R"({"type":"board","board":{"id":"x"}})");
        QVERIFY(!source.boardWithTldr()); // no extras object
    }

    void promptGetsTheFixtureAnswer()
    {
        VirtualClock clock;
        FixtureMessageSource source(bundled(), std::nullopt, clock);
        // No answer comes while the session works. Both prompts are sent before the interrupt, to
        // have more than one waiting.
        source.send(AppToServer { AppToServer::Prompt { kMain, {}, "Make it blue", {}, {} } });
        source.send(AppToServer { AppToServer::Prompt { kMain, {}, "And green", {}, {} } });
        // The sample session works: each prompt comes back into its queue,
        // behind the prompt that waited there already, as with a server.
        const QList<ServerToApp> waiting = drained(source);
        QCOMPARE(typesOf(waiting), (QStringList { "chat", "chat" }));
        const auto &blue = std::get<ServerToApp::Chat>(waiting.at(0).value);
        const auto &green = std::get<ServerToApp::Chat>(waiting.at(1).value);
        QCOMPARE(blue.id, kMain);
        // The chat message adds to what the app has; a reset would replace the whole transcript
        // with this one item.
        QVERIFY(!blue.reset);
        QCOMPARE(blue.items.size(), 1);
        QCOMPARE(blue.items.at(0).kind, ChatItemKind::person);
        QCOMPARE(blue.items.at(0).text, QStringLiteral("Make it blue"));
        QCOMPARE(blue.items.at(0).at, clock.nowMs());
        QVERIFY(blue.items.at(0).queued.value_or(false));
        QCOMPARE(green.items.size(), 1);
        QVERIFY(green.items.at(0).queued.value_or(false));
        // The clock has not moved between the two prompts, so the time alone could not tell them
        // apart.
        QVERIFY(blue.items.at(0).id != green.items.at(0).id);

        // The turn ends: what waited runs in one turn, in its order, the
        // fixture's answer after it, and the session goes idle.
        source.send(AppToServer { AppToServer::Interrupt { kMain } });
        const QList<ServerToApp> messages = drained(source);
        // The order is that of a turn ending and another running: the session changes, the old
        // turn closes, the chat brings the new one, and the session changes again to idle.
        QCOMPARE(typesOf(messages), (QStringList { "session", "turn.ended", "chat", "session" }));
        const auto &first = std::get<ServerToApp::Chat>(messages.at(2).value);
        // Three prompts and one answer: the sample's own queued prompt, blue, green and the reply.
        // The prompts return under the ids they had in the queue, so an app that matches items by
        // id updates three and adds one.
        QCOMPARE(first.items.size(), 4);
        QCOMPARE(first.items.at(0).id, QStringLiteral("fixture-chat-queued-1"));
        QCOMPARE(first.items.at(1).id, blue.items.at(0).id);
        QCOMPARE(first.items.at(2).id, green.items.at(0).id);
        for (qsizetype i = 0; i < 3; ++i)
            QVERIFY(!first.items.at(i).queued.value_or(false));
        QCOMPARE(first.items.at(3).kind, ChatItemKind::claude);
        QVERIFY(first.items.at(3).cost.has_value());
        // The reply is shown wherever the demo runs, so its text must not name one platform.
        QVERIFY(!first.items.at(3).text.contains(QStringLiteral("Mac")));
        const SessionInfo &idle = std::get<ServerToApp::Session>(messages.at(3).value).session;
        QCOMPARE(idle.id, kMain);
        QCOMPARE(idle.status, SessionStatus::idle);
        // A start time left in place would make an idle session look as if it were still working.
        QVERIFY(!idle.workingSince);

        // A session that is not working keeps its status; its reply is news.
        source.send(AppToServer { AppToServer::Prompt { kEnded, {}, "Again", {}, {} } });
        const QList<ServerToApp> again = drained(source);
        QCOMPARE(typesOf(again), (QStringList { "chat", "session" }));
        // Both replies come from the same fixture file, yet they need different ids so that the
        // second does not pass for the first.
        QVERIFY(std::get<ServerToApp::Chat>(again.at(0).value).items.last().id != first.items.at(3).id);
        const SessionInfo &ended = std::get<ServerToApp::Session>(again.at(1).value).session;
        QCOMPARE(ended.status, SessionStatus::ended);
        // The reply is stamped one millisecond past the clock, while the echoed prompts above
        // carry the clock's time itself.
        QCOMPARE(ended.lastReplyAt, std::optional<double>(clock.nowMs() + 1));
    }

    // The fixtures' times move with the launch: a demo started a year after
    // they were written shows the same ages as on the day.
    void fixtureTimesFollowTheLaunch_data()
    {
        QTest::addColumn<double>("shift");
        // A day is 86,400,000 ms, so a year is 31,536,000,000, more than a 32-bit int holds.
        // Writing 365.0 keeps the product in double.
        QTest::newRow("a year later") << 365.0 * 86'400'000;
        QTest::newRow("the same moment") << 0.0;
        QTest::newRow("a clock set earlier") << -30.0 * 86'400'000;
    }
    void fixtureTimesFollowTheLaunch()
    {
        QFETCH(double, shift);
        // Read without a shift, this gives the times as they stand in the file. The optional must
        // stay alive, because the session taken from it below is a reference.
        const auto plain = FixtureMessageSource::readMessage(bundled(), FixtureMessageSource::kSessionsFile);
        QVERIFY(plain);
        const SessionInfo &written = std::get<ServerToApp::Sessions>(plain->value).sessions.first();

        // Starting the clock at the writing time plus the shift makes the source's own difference
        // come out as exactly that shift: a year later gives a year, an earlier clock a negative
        // value.
        VirtualClock clock(FixtureMessageSource::kFixturesWrittenAtMs + shift);
        FixtureMessageSource source(bundled(), std::nullopt, clock);
        QCOMPARE(source.timeShiftMs(), shift);
        source.start();
        // Sent before the drain, so the one list below holds the start files and the main
        // session's chat.
        source.send(subscribe(kMain));
        const QList<ServerToApp> messages = drained(source);
        const auto sessions = std::find_if(messages.begin(), messages.end(),
            [](const ServerToApp &m) { return std::holds_alternative<ServerToApp::Sessions>(m.value); });
        QVERIFY(sessions != messages.end());
        const SessionInfo &main = std::get<ServerToApp::Sessions>(sessions->value).sessions.first();
        QCOMPARE(main.id, kMain);
        QCOMPARE(main.createdAt, written.createdAt + shift);
        QCOMPARE(*main.workingSince, *written.workingSince + shift);
        // The sample has been working for less than a minute at launch, whatever the date is.
        QVERIFY(clock.nowMs() - *main.workingSince < 60'000);
        for (const ServerToApp &message : messages) {
            if (const auto *chat = std::get_if<ServerToApp::Chat>(&message.value)) {
                // The chat must begin within the last 24 hours and must not end in the future,
                // which would show if some item times were left unshifted.
                QVERIFY(chat->items.first().at > clock.nowMs() - 86'400'000);
                QVERIFY(chat->items.last().at <= clock.nowMs());
            }
        }
        // Reading the list outside the source gives the same times once it gets the source's
        // shift.
        QCOMPARE(FixtureMode::readSessions(bundled(), source.timeShiftMs()).first().createdAt, main.createdAt);
    }

    void shiftingLeavesOtherNumbersAlone()
    {
        QJsonObject object = QJsonDocument::fromJson(R"({"at":5,"updatedAt":0,"ageText":"5s ago","count":9,
            "items":[{"resultAt":7,"workingSince":8,"n":1}],"nested":{"lastRun":{"at":2}},"createdAt":"soon"})")
                                 .object();
        // Works in place and goes down into arrays and objects. With 100, "at" 5 becomes 105 and
        // the nested "resultAt" 7 becomes 107. The 0 stays 0, text stays as it is even under a
        // time's key, and "count" and "n" are not times.
        FixtureMessageSource::shiftTimes(object, 100);
        // Both sides go through QJsonDocument, which sorts the keys and drops the white space, so
        // the layout of the literals does not matter.
        QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact),
            QJsonDocument::fromJson(R"({"at":105,"updatedAt":0,"ageText":"5s ago","count":9,
            "items":[{"resultAt":107,"workingSince":108,"n":1}],"nested":{"lastRun":{"at":102}},"createdAt":"soon"})")
                .toJson(QJsonDocument::Compact));
    }

    // A sent prompt keeps every image it showed: the echo lists them by the
    // app's id for their text, and their bytes go to whoever serves them.
    void promptKeepsItsImages()
    {
        VirtualClock clock;
        FixtureMessageSource source(bundled(), std::nullopt, clock);
        QHash<QString, QByteArray> kept;
        // Stands in for whoever serves the images. The callback gets the decoded bytes with the
        // id; the echo itself carries the id and the media type, not the data.
        source.keepImage = [&kept](const QString &id, const QByteArray &bytes) { kept.insert(id, bytes); };
        // The prompt carries base64 text, and imageID() is taken from that text rather than from
        // the bytes. The content need not be a real image: the source passes on what it decodes.
        const QString png = QString::fromLatin1(QByteArray("png bytes").toBase64());
        const QString jpeg = QString::fromLatin1(QByteArray("jpeg bytes").toBase64());
        source.send(AppToServer { AppToServer::Prompt { kMain, {}, "Look",
            { PromptImage { ImageMediaType::png, png }, PromptImage { ImageMediaType::jpeg, jpeg } }, {} } });
        const QList<ServerToApp> messages = drained(source);
        QCOMPARE(typesOf(messages), (QStringList { "chat" }));
        // The echo waits in the working sample session's queue.
        const ChatItem &echo = std::get<ServerToApp::Chat>(messages.at(0).value).items.at(0);
        QVERIFY(echo.queued.value_or(false));
        QCOMPARE(echo.text, QStringLiteral("Look"));
        QVERIFY(echo.images);
        // The images keep the order of the prompt, each with its own media type.
        QCOMPARE(*echo.images,
            (QList<ChatImage> { ChatImage { DraftImage::imageID(png), ImageMediaType::png },
                ChatImage { DraftImage::imageID(jpeg), ImageMediaType::jpeg } }));
        QCOMPARE(kept.value(DraftImage::imageID(png)), QByteArray("png bytes"));
        QCOMPARE(kept.value(DraftImage::imageID(jpeg)), QByteArray("jpeg bytes"));
    }

    // The demo answers the board settings it shows: both scopes are served,
    // and a change or a reset comes back applied.
    void boardSettingsAreAnswered()
    {
        FixtureMessageSource source(bundled(), std::nullopt);
        source.send(AppToServer { AppToServer::BoardConfigGet { kMain, BoardConfigScope::project } });
        // Without a scope the request is answered with the global settings, as the checks on the
        // second message show.
        source.send(AppToServer { AppToServer::BoardConfigGet { kMain, std::nullopt } });
        QList<ServerToApp> messages = drained(source);
        QCOMPARE(typesOf(messages), (QStringList { "board.config", "board.config" }));
        const BoardConfigView project = std::get<ServerToApp::BoardConfig>(messages.at(0).value).config;
        const BoardConfigView global = std::get<ServerToApp::BoardConfig>(messages.at(1).value).config;
        QCOMPARE(project.scope, BoardConfigScope::project);
        QVERIFY(project.projectRoot && !project.settings.isEmpty() && !project.prompts.isEmpty());
        QCOMPARE(global.scope, BoardConfigScope::global);
        // A project root belongs to the project scope alone.
        QVERIFY(!global.projectRoot);

        // The third field holds the values to set and the fourth the keys to reset, so one message
        // can do both.
        AppToServer::BoardConfigSet set { kMain, BoardConfigScope::project, {},
            { QStringLiteral("autoUpdateSeconds") } };
        set.values.insert(QStringLiteral("summaryMaxTokens"), BoardConfigValue::fromNumber(1200));
        source.send(AppToServer { set });
        messages = drained(source);
        // The change and the reset are answered together in one message that holds the whole view.
        QCOMPARE(messages.size(), 1);
        const BoardConfigView changed = std::get<ServerToApp::BoardConfig>(messages.first().value).config;
        for (const BoardConfigSetting &setting : changed.settings) {
            if (setting.key == QLatin1String("summaryMaxTokens")) {
                QCOMPARE(setting.value, BoardConfigValue::fromNumber(1200));
                QVERIFY(setting.isSet);
            } else if (setting.key == QLatin1String("autoUpdateSeconds")) {
                // A reset key falls back to the value it inherits and no longer counts as set in
                // this scope.
                QCOMPARE(setting.value, setting.inherited);
                QVERIFY(!setting.isSet);
            }
        }
        // The global scope kept its own values.
        source.send(AppToServer { AppToServer::BoardConfigGet { kMain, BoardConfigScope::global } });
        // Compares the whole view with the one taken before the change, so a value that leaked
        // from the project scope would show.
        QCOMPARE(std::get<ServerToApp::BoardConfig>(drained(source).first().value).config, global);
    }

    void promptWithoutAnswerFileYieldsNothing()
    {
        FixtureFolder folder;
        FixtureMessageSource source(folder.path(), std::nullopt);
        // The message is accepted, but without an answer file not even the echo of the prompt
        // comes back.
        QVERIFY(source.send(AppToServer { AppToServer::Prompt { kMain, {}, "hi", {}, {} } }));
        QVERIFY(drained(source).isEmpty());
    }
};

HALVERY_TEST(FixtureSourceTest);
#include "tst_fixturesource.moc"
