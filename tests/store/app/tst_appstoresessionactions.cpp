// The session actions that go out as one live message: background presses,
// the rewind picker and rewinding, forking, names, the sidebar order and
// pins, permission answers and the session settings; and the seen marks and
// device-viewing report, sent once per new value.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/app/SessionRename.h"
#include "store/app/SessionRowTitle.h"
#include "store/app/SidebarOrderRules.h"
#include "support/TestMain.h"

#include <QtCore/QJsonObject>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// An online store that lists the given sessions.
struct OnlineStore : StoreFixture
{
    // Starts the store, brings it online and applies the list in one drain, then empties the sent
    // list last. What the start and the connection sent is thus gone, and a test can count its own
    // messages from zero.
    explicit OnlineStore(const QList<SessionInfo> &sessions)
    {
        store->start();
        goOnline();
        source.yield(M { M::Sessions { sessions } });
        drain();
        source.sent.clear();
    }
};

// Makes a session in the status that running calls need before the background controls appear; the
// same status blocks the rewind picker.
SessionInfo working(const QString &id)
{
    SessionInfo info = sampleInfo(id);
    info.status = SessionStatus::working;
    return info;
}

// Encodes the message and parses it back, so a test can look at the keys themselves. Comparing
// structs can't tell an optional that is left out from one written as null, but contains() on the
// parsed object can.
QJsonObject wireObject(const AppToServer &message)
{
    return QJsonDocument::fromJson(wire::encodeJson(message)).object();
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of that name. The tests that need a store build their own OnlineStore, so no
// sent message or state carries over from one to the next.
class AppStoreSessionActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundPresses()
    {
        OnlineStore f({ working("s") });
        // The third argument of toolCall gives a call its result: u3 is finished, while u1 and u2
        // still run in the foreground.
        f.source.yield(
            M { M::Chat { "s", { toolCall("t1", "u1"), toolCall("t2", "u2"), toolCall("t3", "u3", "done") }, true } });
        f.drain();
        f.source.sent.clear();

        // A call that finished a moment ago: nothing goes out.
        f.store->backgroundTask("s", QStringLiteral("u3"));
        QVERIFY(f.source.sent.isEmpty());
        QCOMPARE(f.store->backgroundButtonState("s", QStringLiteral("u1")), BackgroundButtonState::idle);
        QCOMPARE(f.store->backgroundButtonState("s", QStringLiteral("u3")), BackgroundButtonState::hidden);

        // All foreground calls: one message, one press holding both ids.
        f.store->backgroundTask("s", std::nullopt);
        // With no id given, the press stands for the whole session and still goes out as one
        // message, not one for each running call.
        const auto sent = f.source.sentOf<AppToServer::BackgroundTask>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first(), (AppToServer::BackgroundTask { "s", std::nullopt }));
        // The missing id must be absent from the JSON, not written as an empty or null value.
        QVERIFY(!wireObject(f.source.sent.first()).contains("toolUseId"));
        // The press is stored under its own key with the calls that were running at that moment.
        // u3 had already finished, so it isn't in the set; the ids are what lets the press be
        // dropped when those calls end.
        QCOMPARE(
            f.store->backgroundPresses().value(BackgroundPress { "s", std::nullopt }), (QSet<QString> { "u1", "u2" }));
        QCOMPARE(f.store->backgroundButtonState("s", std::nullopt), BackgroundButtonState::working);
        // Only the key pressed shows working.
        QCOMPARE(f.store->backgroundButtonState("s", QStringLiteral("u1")), BackgroundButtonState::idle);

        // Once the calls leave the foreground the dispatcher drops the press.
        f.source.yield(M { M::Chat { "s", { toolCall("t1", "u1", "ok"), toolCall("t2", "u2", "ok") }, true } });
        f.drain();
        // Both ids of the press now have a result, so the entry is removed as a whole and the
        // session's button has nothing left to act on.
        QVERIFY(f.store->backgroundPresses().isEmpty());
        QCOMPARE(f.store->backgroundButtonState("s", std::nullopt), BackgroundButtonState::hidden);

        // Background tasks switched off: no control, no message.
        SessionInfo off = working("s");
        off.backgroundTasksOff = true;
        f.source.yield(M { M::Session { off } });
        f.source.yield(M { M::Chat { "s", { toolCall("t4", "u4") }, true } });
        f.drain();
        f.source.sent.clear();
        // u4 has no result and its session is working, the same situation in which u1 showed idle
        // above. Only the switched-off flag makes the difference here.
        QCOMPARE(f.store->backgroundButtonState("s", QStringLiteral("u4")), BackgroundButtonState::hidden);
        QVERIFY(!f.store->canSendToBackground("s"));
        f.store->backgroundTask("s", QStringLiteral("u4"));
        QVERIFY(f.source.sent.isEmpty());
    }

    void rewindPicker()
    {
        OnlineStore f({ sampleInfo("s") });
        ChatItem queued = person("q");
        queued.queued = true;
        f.source.yield(M { M::Chat { "s", { person("p1"), item("r1"), person("p2"), queued }, true } });
        f.drain();
        // The reference is used through all the drains below, so the store must keep this state
        // object in place when the chat and the session change.
        SessionState &st = f.store->state("s");

        // A draft of only whitespace doesn't count as a draft, but a single image does. The text
        // stays as it is while the images are cleared, which shows that the image alone kept the
        // picker shut.
        st.setDraftText(QStringLiteral("  \n"));
        st.setDraftImages({ DraftImage {} });
        QVERIFY(!f.store->canOpenRewindPicker("s"));
        QVERIFY(!f.store->openRewindPicker("s"));
        st.setDraftImages({});
        QVERIFY(f.store->canOpenRewindPicker("s"));
        QVERIFY(f.store->openRewindPicker("s"));
        const QStringList rows = [&] {
            QStringList ids;
            for (const RewindPicker::Row &row : st.rewindPicker()->rows)
                ids.append(row.itemID);
            return ids;
        }();
        QCOMPARE(rows, (QStringList { "p2", "p1" })); // newest first, queued left out

        f.store->rewind("s", QStringLiteral("p1"));
        // Rewinding closes the picker itself; no answer from the server is needed, as nothing is
        // drained in between.
        QVERIFY(!st.rewindPicker());
        QCOMPARE(f.source.sentOf<AppToServer::SessionRewind>(), (QList<AppToServer::SessionRewind> { { "s", "p1" } }));

        // A working session: the picker closes, nothing goes out.
        f.source.yield(M { M::Session { working("s") } });
        f.drain();
        QVERIFY(!f.store->canOpenRewindPicker("s"));
        // The store refuses to open the picker for a working session, so the picker is put into
        // the state directly. This is the case of a session that starts working while its picker
        // is open.
        st.setRewindPicker(RewindPicker::fromChat(st.chat()));
        f.source.sent.clear();
        f.store->rewind("s", QStringLiteral("p1"));
        QVERIFY(!st.rewindPicker());
        QVERIFY(f.source.sent.isEmpty());

        // A chat without a prompt of its own gives no picker.
        QVERIFY(!RewindPicker::fromChat({ item("r"), queued }));
        // Empty lines at the start are skipped and the first line left is trimmed. A line of
        // spaces isn't skipped: it trims to nothing and gives "(image)", even with "second" on the
        // line after it.
        QCOMPARE(RewindPicker::title({ "x", QStringLiteral("\n\n  first line  \nsecond"), 0, false }),
            QStringLiteral("first line"));
        QCOMPARE(RewindPicker::title({ "x", QStringLiteral("   \nsecond"), 0, false }), QStringLiteral("(image)"));
    }

    void forkBoardKey_data()
    {
        QTest::addColumn<BranchBoard>("board");
        QTest::addColumn<QString>("key"); // empty: left out
        // A snapshot is expressed by leaving the board key out, so its row expects an empty
        // string; the other two values travel under their own names.
        QTest::newRow("snapshot") << BranchBoard::snapshot << QString();
        QTest::newRow("keep") << BranchBoard::keep << QStringLiteral("keep");
        QTest::newRow("keepAndSummarize") << BranchBoard::keepAndSummarize << QStringLiteral("keepAndSummarize");
    }
    void forkBoardKey()
    {
        QFETCH(BranchBoard, board);
        QFETCH(QString, key);
        OnlineStore f({ sampleInfo("s") });
        // An old error is set first, so that the check after the fork shows that a fork that goes
        // out clears it.
        f.store->showError(QStringLiteral("old"));
        f.store->fork("s", QStringLiteral("p1"), board);
        QVERIFY(!f.store->lastError());
        QCOMPARE(f.source.sent.size(), 1);
        const QJsonObject object = wireObject(f.source.sent.first());
        QCOMPARE(object.value("type").toString(), QStringLiteral("session.fork"));
        QCOMPARE(object.value("itemId").toString(), QStringLiteral("p1"));
        // Reading a missing key also yields an empty string, so the value check alone would accept
        // an empty board. Asking for the key's presence separately settles that snapshot leaves it
        // out.
        QCOMPARE(object.contains("board"), !key.isEmpty());
        QCOMPARE(object.value("board").toString(), key);
    }

    void renaming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<SessionStatus>("status");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        // Outer whitespace is dropped and each inner run, tabs included, becomes one space. The
        // comparison with the current title comes after this cleaning, so " Session s " counts as
        // unchanged and is not sent.
        QTest::newRow("spaces") << QStringLiteral("  Fix   the\tbug  ") << SessionStatus::idle
                                << QStringLiteral("Fix the bug");
        QTest::newRow("current title") << QStringLiteral(" Session s ") << SessionStatus::idle << QString();
        QTest::newRow("only whitespace") << QStringLiteral(" \n\t ") << SessionStatus::idle << QString();
        QTest::newRow("ended") << QStringLiteral("New name") << SessionStatus::ended << QString();
    }
    void renaming()
    {
        QFETCH(QString, typed);
        QFETCH(SessionStatus, status);
        QFETCH(QString, sent);
        SessionInfo info = sampleInfo("s");
        info.status = status;
        OnlineStore f({ info });
        f.store->renameSession("s", typed);
        if (sent.isEmpty()) {
            QVERIFY(f.source.sent.isEmpty());
        } else {
            QCOMPARE(
                f.source.sentOf<AppToServer::SessionRename>(), (QList<AppToServer::SessionRename> { { "s", sent } }));
        }
        f.source.sent.clear();
        // Asking for a generated name doesn't depend on the typed text: the rows whose typed name
        // was refused still send one request, and only the ended session sends none.
        f.store->generateSessionName(info);
        QCOMPARE(f.source.sentOf<AppToServer::SessionGenerateName>().size(), status == SessionStatus::ended ? 0 : 1);
    }

    void sidebarOrderAndPins()
    {
        SessionInfo archived = sampleInfo("old");
        archived.archivedAt = 5;
        OnlineStore f({ sampleInfo("s"), archived });
        SidebarOrder order;
        order.folders = { "/a" };
        f.store->setSidebarOrder(order);
        // Setting the order the store already holds is no change, so the second call sends
        // nothing.
        f.store->setSidebarOrder(order);
        QCOMPARE(f.source.sentOf<AppToServer::SidebarOrderSet>().size(), 1);
        QCOMPARE(f.store->sidebarOrder(), order);
        // Together with the "/a" order above this makes nine different orders sent, yet the list
        // of sent orders holds eight. The oldest entry, "/a", has fallen out, so the first one
        // left is "0" and the last is "7".
        for (int i = 0; i < 8; ++i) {
            order.folders = { QString::number(i) };
            f.store->setSidebarOrder(order);
        }
        QCOMPARE(f.store->sentSidebarOrders().size(), 8);
        QCOMPARE(f.store->sentSidebarOrders().first().folders, QStringList { "0" });
        QCOMPARE(f.store->sentSidebarOrders().last(), order);

        f.source.sent.clear();
        // An archived session can't be pinned; the call changes nothing and sends nothing.
        f.store->setPinned(true, "old");
        QVERIFY(f.source.sent.isEmpty());
        f.store->setPinned(true, "s");
        QCOMPARE(f.store->sidebarOrder().pinned, QStringList { "s" });
        f.store->setPinned(false, "s");
        QVERIFY(f.store->sidebarOrder().pinned.isEmpty());
        // The unpinned session lands in the list of its own folder, which had no entry for it
        // before. Pinning and unpinning are one message each, hence the two counted next.
        QCOMPARE(f.store->sidebarOrder().sessions.value("/home/u/proj"), QStringList { "s" });
        QCOMPARE(f.source.sentOf<AppToServer::SidebarOrderSet>().size(), 2);

        // Unpinning puts the session first in its folder, once.
        SidebarOrder pinned;
        pinned.pinned = { "b" };
        pinned.sessions.insert("/f", { "a", "b", "c" });
        // Here b already has a place in the folder, between a and c. It is moved to the front and
        // not added a second time: a, b, c becomes b, a, c.
        const SidebarOrder unpinned = SidebarOrderRules::settingPin(pinned, false, "b", "/f");
        QCOMPARE(unpinned.sessions.value("/f"), (QStringList { "b", "a", "c" }));
        // Both directions are idempotent: unpinning what isn't pinned and pinning what already is
        // return an equal order, so the store has no change to send.
        QCOMPARE(SidebarOrderRules::settingPin(unpinned, false, "b", "/f"), unpinned);
        QCOMPARE(SidebarOrderRules::settingPin(pinned, true, "b", "/f"), pinned);
    }

    void answeringRemovesTheCardAtOnce()
    {
        OnlineStore f({});
        // The session is in no list, but asking for its state makes one, so a permission card can
        // be shown and answered before the session itself is known.
        SessionState &st = f.store->state("unlisted");
        PermissionRequest card;
        card.id = "unlisted";
        card.requestId = "r1";
        st.setPermissions({ card });
        st.setPlaceholderPermissionIDs({ "r1" });
        f.store->answer("unlisted", "r1", false);
        // No drain runs between the answer and these checks. The card and its placeholder id must
        // both go within the call, or the same card could be answered twice.
        QVERIFY(st.permissions().isEmpty());
        QVERIFY(st.placeholderPermissionIDs().isEmpty());
        const auto sent = f.source.sentOf<AppToServer::PermissionAnswer>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(
            sent.first(), (AppToServer::PermissionAnswer { "unlisted", "r1", PermissionBehavior::deny, std::nullopt }));
        // A denial without a reason leaves the message key out of the JSON.
        QVERIFY(!wireObject(f.source.sent.first()).contains("message"));
    }

    // An answer or an order that did not go out (the socket is gone and the
    // store has not heard yet) is not taken as given: the card stays to be
    // answered again and the sidebar keeps the order it had.
    void unsentAnswerAndOrderAreKept()
    {
        OnlineStore f({ sampleInfo("s") });
        SessionState &st = f.store->state("s");
        PermissionRequest card;
        card.id = "s";
        card.requestId = "r1";
        st.setPermissions({ card });
        const SidebarOrder before = f.store->sidebarOrder();
        // Only the socket goes away here. The store is not told, unlike with goOffline(), so it
        // isn't read-only, still tries to send and has to act on the failed result.
        f.source.online = false;
        f.store->answer("s", "r1", true);
        f.store->setSidebarOrder(SidebarOrder { { "/x" }, {}, {}, {} });
        QCOMPARE(st.permissions().size(), 1);
        QCOMPARE(f.store->sidebarOrder(), before);
        QVERIFY(f.store->sentSidebarOrders().isEmpty());

        f.source.online = true;
        // The same two calls again, now with a working socket. One answer is counted at the end,
        // which shows that the failed attempt was neither recorded as sent nor repeated later.
        f.store->answer("s", "r1", true);
        f.store->setSidebarOrder(SidebarOrder { { "/x" }, {}, {}, {} });
        QVERIFY(st.permissions().isEmpty());
        QCOMPARE(f.store->sidebarOrder().folders, QStringList { "/x" });
        QCOMPARE(f.source.sentOf<AppToServer::PermissionAnswer>().size(), 1);
    }

    void sessionSettingsSetOneField()
    {
        OnlineStore f({ sampleInfo("s") });
        f.store->showError(QStringLiteral("old"));
        f.store->setModel("s", QStringLiteral("sonnet"));
        QVERIFY(!f.store->lastError());
        // The two unknown values differ: an unknown effort is dropped, while an unknown permission
        // mode still makes a message. That is why five calls give four messages below.
        f.store->setEffort("s", EffortLevel::unknown); // nothing
        f.store->setEffort("s", EffortLevel::max);
        f.store->setPermissionMode("s", PermissionMode::unknown); // sent as given
        f.store->setBoard("s", false);
        QStringList keys;
        // Each message is reduced to the keys left after type and id, joined with a plus sign. A
        // message that set two fields would show up as one entry such as "effort+model" and fail
        // the comparison.
        for (const AppToServer &m : f.source.sent) {
            QJsonObject o = wireObject(m);
            o.remove("type");
            o.remove("id");
            keys.append(o.keys().join(u'+'));
        }
        QCOMPARE(keys, (QStringList { "model", "effort", "permissionMode", "board" }));
        // Index 3 is the board message. False has to travel as a real value; treating it like an
        // unset field would make it impossible to switch the board off.
        QCOMPARE(f.source.sentOf<AppToServer::SessionSet>().at(3).board, std::optional<bool>(false));
    }

    void readOnlySendsNothing()
    {
        OnlineStore f({ sampleInfo("s") });
        // This time the store knows that it is offline, so each action must stop at its own check
        // before it reaches the source.
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        // With the source accepting messages again, an action that skipped the check would leave a
        // trace in the sent list instead of failing unnoticed.
        f.source.online = true; // would go out if asked
        f.store->showError(QStringLiteral("kept"));
        f.store->fork("s", "p", BranchBoard::keep);
        f.store->renameSession("s", "x");
        f.store->generateSessionName(sampleInfo("s"));
        f.store->setSidebarOrder(SidebarOrder { { "/x" }, {}, {}, {} });
        f.store->setPinned(true, "s");
        f.store->answer("s", "r", true);
        f.store->setModel("s", "m");
        f.store->setEffort("s", EffortLevel::low);
        f.store->setPermissionMode("s", PermissionMode::plan);
        f.store->setBoard("s", true);
        f.store->backgroundTask("s", std::nullopt);
        f.store->markBoardSeen("s");
        f.store->sendDeviceViewing({ "s" }, true, std::nullopt);
        QVERIFY(f.source.sent.isEmpty());
        // A refused action leaves the shown error alone. fork() and setModel() clear it when they
        // go out, so they must check for read-only before they clear.
        QCOMPARE(f.store->lastError(), std::optional<QString>("kept"));
        QCOMPARE(f.store->backgroundButtonState("s", std::nullopt), BackgroundButtonState::hidden);
        QVERIFY(!f.store->canOpenRewindPicker("s"));
    }

    // ------------------------------------------------------------ seen marks

    void boardSeenOncePerTime()
    {
        SessionInfo info = sampleInfo("s");
        OnlineStore f({ info });
        // No board time anywhere: nothing happens, no state is made.
        f.store->markBoardSeen("s");
        f.drain(); // the marks of a turn go out at its end
        // existingState() only looks a state up, where state() would make one and so defeat this
        // check.
        QVERIFY(!f.store->existingState("s"));
        QVERIFY(!f.store->boardHasUpdateIfLoaded("s"));

        info.boardUpdatedAt = 100;
        f.source.yield(M { M::Session { info } });
        f.drain();
        // A board with a time but no seen mark is not reported as updated, so a session that was
        // never looked at shows no marker. An update needs an older mark to compare with.
        QVERIFY(!f.store->boardHasUpdate("s")); // never seen anywhere: no marker
        f.store->markBoardSeen("s");
        f.store->markBoardSeen("s");
        f.drain();
        // Two calls for the same board time give one message, as the first call moves the local
        // mark to 100 and the second finds nothing newer.
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>(),
            (QList<AppToServer::SessionSeen> { { "s", 100.0, std::nullopt } }));
        QVERIFY(!wireObject(f.source.sent.first()).contains("waitingSince"));

        info.boardUpdatedAt = 200;
        f.source.yield(M { M::Session { info } });
        f.drain();
        // The board time of 200 is now past the mark of 100, so the marker shows until the board
        // is marked again. The message counts from here on are running totals, as the sent list
        // isn't cleared.
        QVERIFY(f.store->boardHasUpdate("s"));
        QVERIFY(f.store->boardHasUpdateIfLoaded("s"));
        f.store->markBoardSeen("s");
        f.drain();
        QVERIFY(!f.store->boardHasUpdate("s"));
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);

        // Seen on another device: the local mark follows, nothing is sent.
        info.boardUpdatedAt = 300;
        info.seenBoardAt = 300;
        f.source.yield(M { M::Session { info } });
        f.drain();
        f.store->markBoardSeen("s");
        f.drain();
        // The server's mark equals the board time, so it already knows. Only the local mark moves
        // to 300, and the total stays at two.
        QCOMPARE(f.store->state("s").boardSeenAt(), std::optional<double>(300));
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);

        // Read-only: the local mark moves, the server hears nothing.
        info.boardUpdatedAt = 400;
        // The new board time has to arrive before the connection goes, as it is what the mark will
        // be set to.
        f.source.yield(M { M::Session { info } });
        f.drain();
        f.goOffline();
        f.store->markBoardSeen("s");
        f.drain();
        // The marker goes away on this device even though the report can't be sent: the mark is at
        // 400 and the total is still two.
        QCOMPARE(f.store->state("s").boardSeenAt(), std::optional<double>(400));
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);
    }

    void waitSeenOncePerWait()
    {
        SessionInfo info = sampleInfo("s");
        info.waitingSince = 10;
        OnlineStore f({ info });
        QVERIFY(f.store->waitIsUnseenIfLoaded("s"));
        QVERIFY(f.store->waitIsUnseen("s"));
        f.store->markWaitSeen("s");
        f.store->markWaitSeen("s");
        f.drain();
        QVERIFY(!f.store->waitIsUnseen("s"));
        // A wait is told apart by the time it began, so the second call for the wait of 10 has
        // nothing new to say. The board field stays unset.
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>(),
            (QList<AppToServer::SessionSeen> { { "s", std::nullopt, 10.0 } }));

        // It stops waiting, then waits again: unseen until marked.
        info.waitingSince.reset();
        f.source.yield(M { M::Session { info } });
        f.drain();
        // Without a waiting time there is nothing to have missed, whatever the mark says.
        QVERIFY(!f.store->waitIsUnseen("s"));
        info.waitingSince = 20;
        f.source.yield(M { M::Session { info } });
        f.drain();
        // The mark still holds 10 while the new wait began at 20, so the earlier look doesn't
        // cover it.
        QVERIFY(f.store->waitIsUnseen("s"));
        f.store->markWaitSeen("s");
        f.drain();
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);

        // Seen on another device: not unseen even without a state here.
        SessionInfo other = sampleInfo("o");
        other.waitingSince = 30;
        other.seenWaitSince = 30;
        f.source.yield(M { M::Sessions { { info, other } } });
        f.drain();
        // The wait and the mark from the server are both 30, so the session's own data settles it,
        // and marking it again adds no message.
        QVERIFY(!f.store->waitIsUnseenIfLoaded("o"));
        f.store->markWaitSeen("o");
        f.drain();
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);
    }

    // A session's board and its wait marked seen in one turn (one click shows
    // both): two messages, each at once and with its one mark; the same marks
    // again send nothing.
    void boardAndWaitSeenGoOneMarkAMessage()
    {
        SessionInfo info = sampleInfo("s");
        info.waitingSince = 10;
        info.boardUpdatedAt = 100;
        OnlineStore f({ info });
        f.store->markBoardSeen("s");
        f.store->markWaitSeen("s");
        // The messages are compared before any drain, in the order of the calls, so neither mark
        // may wait for the end of the turn or be merged with the other.
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>(),
            (QList<AppToServer::SessionSeen> { { "s", 100.0, std::nullopt }, { "s", std::nullopt, 10.0 } }));
        const QJsonObject board = wireObject(f.source.sent.at(f.source.sent.size() - 2));
        const QJsonObject wait = wireObject(f.source.sent.last());
        QVERIFY(board.contains("boardUpdatedAt") && !board.contains("waitingSince"));
        QVERIFY(wait.contains("waitingSince") && !wait.contains("boardUpdatedAt"));
        f.store->markBoardSeen("s");
        f.store->markWaitSeen("s");
        f.drain();
        QCOMPARE(f.source.sentOf<AppToServer::SessionSeen>().size(), 2);
    }

    // Sent on a change, once per connection: the hello that follows the first report
    // asks for no second one; a new connection gets the report again.
    void deviceViewingSentOnChangeAndOncePerConnection()
    {
        OnlineStore f({});
        f.store->sendDeviceViewing({ "b", "a" }, true, QStringLiteral("a"));
        // The order of the ids doesn't matter: b, a and a, b are the same report. It is sent once,
        // with the ids sorted.
        f.store->sendDeviceViewing({ "a", "b" }, true, QStringLiteral("a"));
        auto sent = f.source.sentOf<AppToServer::DeviceViewing>();
        QCOMPARE(sent, (QList<AppToServer::DeviceViewing> { { { "a", "b" }, true, QStringLiteral("a") } }));
        // A change of the focused session alone is a new report, and so is losing the focus, which
        // makes three in all. With no focus the key is left out of the JSON.
        f.store->sendDeviceViewing({ "a", "b" }, true, QStringLiteral("b"));
        f.store->sendDeviceViewing({ "a", "b" }, true, std::nullopt);
        sent = f.source.sentOf<AppToServer::DeviceViewing>();
        QCOMPARE(sent.size(), 3);
        QVERIFY(!wireObject(f.source.sent.last()).contains("focusedSessionId"));

        f.source.yield(M { M::Hello { ServerHello {} } });
        f.drain();
        f.store->sendDeviceViewing({ "a", "b" }, true, std::nullopt);
        // A hello on the same connection doesn't make the store forget its last report, so an
        // equal one is still held back.
        QCOMPARE(f.source.sentOf<AppToServer::DeviceViewing>().size(), 3);
        f.goOffline();
        f.goOnline();
        f.source.yield(M { M::Hello { ServerHello {} } });
        f.drain();
        // The report is the same as the last one, but the new connection hasn't had it. The first
        // call sends it and the second is held back again, so the total goes from three to four.
        f.store->sendDeviceViewing({ "a", "b" }, true, std::nullopt);
        f.store->sendDeviceViewing({ "a", "b" }, true, std::nullopt);
        QCOMPARE(f.source.sentOf<AppToServer::DeviceViewing>().size(), 4);
    }

    // ------------------------------------------------------------ text rules

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("display");
        QTest::newRow("plain") << QStringLiteral("Fix  the\nbug") << QStringLiteral("Fix the bug");
        QTest::newRow("markdown") << QStringLiteral("## Make **it** `fast` [now](http://x)")
                                  << QStringLiteral("Make it fast now");
        // Block markers are removed at the start of each line, several in a row if need be: "- 1.
        // > " goes as a whole, and so does the indented "# " on the second line.
        QTest::newRow("block markers") << QStringLiteral("- 1. > Ship it\n   # Then ~~this~~ that")
                                       << QStringLiteral("Ship it Then this that");
        // Underscores and asterisks count as marks only around a word. Inside one, as in
        // snake_case_name or 2*3, they belong to the text and must stay, as must the single plus
        // sign.
        QTest::newRow("marks inside words") << QStringLiteral("fix a-b in snake_case_name + 2*3")
                                            << QStringLiteral("fix a-b in snake_case_name + 2*3");
        QTest::newRow("image and link") << QStringLiteral("![logo](a.png) and [docs](b) __now__ *x*")
                                        << QStringLiteral("logo and docs now x");
        QTest::newRow("tags") << QStringLiteral("<command-name>/clear</command-name> go")
                              << QStringLiteral("/clear go");
        // A title that is blank, or is just the last part of the session's folder path, says
        // nothing about the session and is replaced by the fallback.
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("New session");
        QTest::newRow("folder name") << QStringLiteral("proj") << QStringLiteral("New session");
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, display);
        SessionInfo info = sampleInfo("s");
        info.title = title;
        QCOMPARE(SessionRowTitle::displayTitle(info), display);
        QCOMPARE(SessionRename::cleanedName(QStringLiteral(" a  b ")), std::optional<QString>("a b"));
    }
};

HALVERY_TEST(AppStoreSessionActionsTest);
#include "tst_appstoresessionactions.moc"
