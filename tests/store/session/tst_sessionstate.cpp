/*
 * Drives SessionState through its setters and checks three things after each write: the value read
 * back, the revision counters, and how often the changed signal fired for a field. Most tests
 * build their own state on preferences that init() makes afresh, and an Observer tallies the
 * signal where silence or repetition matters. The chat tests follow one path: a written chat moves
 * the turn, the divider and the memos for the joined run chat and its rows, and later reads fill
 * those memos again. Tests that replace the static extension hooks put the saved ones back,
 * because the hooks are shared by every state.
 */
#include "store/StoreSamples.h"
#include "store/session/ChatMemos.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;
using Field = SessionState::Field;

// The chat column of turnIsOpen_data() travels through a QVariant, so its type has to be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(QList<halvery::ChatItem>)

namespace {

// Counts notifications per field.
class Observer
{
public:
    // The lambda holds `this` and the connection has no receiver object, so it lasts as long as
    // the state does. An observer must therefore stay where it was built, and the state must not
    // change after the observer is gone.
    explicit Observer(SessionState &state)
    {
        QObject::connect(&state, &SessionState::changed, [this](Field f) { ++m_counts[f]; });
    }
    // value() gives 0 for a field that was never signalled, so a test can ask about silent fields
    // too.
    int count(Field f) const { return m_counts.value(f); }
    // Sums all fields, which lets a test show that a write signalled nothing besides the field it
    // expected.
    int total() const
    {
        int n = 0;
        for (int c : m_counts)
            n += c;
        return n;
    }
    void clear() { m_counts.clear(); }

private:
    QHash<Field, int> m_counts;
};

} // namespace

class TestSessionState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<AppPreferences> m_prefs;
    // Numbers the preference files. The directory is shared by the whole run, so a fixed name
    // would let one test's settings, such as the nerd mode set in runChatAndRows(), reach the
    // next.
    int m_files = 0;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so each gets
    // its own file: prefs-1.json, then prefs-2.json.
    void init()
    {
        m_prefs = std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++m_files))));
    }

    void defaults()
    {
        SessionState s(m_prefs);
        // The one flag checked here that starts out true; the flags below all start false.
        QVERIFY(s.isTldrExpanded());
        QVERIFY(!s.turnOpen() && !s.isLoaded() && !s.isBoardLoaded() && !s.isChatWatching() && !s.isTopPending());
        QVERIFY(!s.isComposerEditing() && !s.expandsNewToolRuns() && !s.expandsNewChatDetails());
        QCOMPARE(s.chatRevision, 0);
        QCOMPARE(s.sentPromptCount(), 0);
        QCOMPARE(s.foldRevision(), 0);
        QCOMPARE(s.draftCaretRequest(), 0);
        QVERIFY(s.chat().isEmpty() && s.permissions().isEmpty() && s.expandedChatItemIDs().isEmpty());
        QVERIFY(!s.info() && !s.board() && !s.cachedAt() && !s.unconfirmedSend() && !s.boardScrollRequest());
        QCOMPARE(s.activity(), WorkingActivity {});
        QCOMPARE(s.mcp(), MCPServersState {});
        QCOMPARE(s.hooks(), HooksListingState {});
    }

    void equalAssignmentIsSilent()
    {
        SessionState s(m_prefs);
        Observer o(s);
        // The two infos are built separately, so the second write is silent because the values are
        // equal, not because it is the same object.
        s.setInfo(sampleInfo(QStringLiteral("a")));
        s.setInfo(sampleInfo(QStringLiteral("a")));
        QCOMPARE(o.count(Field::info), 1);
        SessionInfo changed = sampleInfo(QStringLiteral("a"));
        changed.title = QStringLiteral("renamed");
        s.setInfo(changed);
        QCOMPARE(o.count(Field::info), 2);
        // Both signals were for info: setting it touched no other observed field.
        QCOMPARE(o.total(), 2);
        // The message is already empty, so writing an empty one counts as equal and must not
        // signal.
        s.setErrorMessage(std::nullopt);
        s.setBoardScrollRequest(BoardScrollRequest { BoardScrollRequest::Target::top, 1 });
        s.setBoardScrollRequest(BoardScrollRequest { BoardScrollRequest::Target::top, 1 });
        // Only the number differs from the request before. That is enough to make it a new
        // request, so the same target can be asked for twice; of the three writes, the first and
        // this one signal.
        s.setBoardScrollRequest(BoardScrollRequest { BoardScrollRequest::Target::top, 2 });
        QCOMPARE(o.count(Field::errorMessage), 0);
        QCOMPARE(o.count(Field::boardScrollRequest), 2);
    }

    // The counterpart of equalAssignmentIsSilent(): changes made inside a stored value signal on
    // each call, even when the value ends up as it was.
    void inPlaceChangesAlwaysNotify()
    {
        SessionState s(m_prefs);
        Observer o(s);
        s.incrementDraftCaretRequest();
        s.incrementDraftCaretRequest();
        s.incrementEditorFocusRequest();
        s.setChatItemExpanded(QStringLiteral("x"), true);
        s.setChatItemExpanded(QStringLiteral("x"), true);
        QCOMPARE(o.count(Field::draftCaretRequest), 2);
        QCOMPARE(o.count(Field::editorFocusRequest), 1);
        QCOMPARE(o.count(Field::expandedChatItemIDs), 2);
        QCOMPARE(o.count(Field::foldRevision), 1); // the second insert changed nothing
        // A picker with a single row, so index 0 is the only valid one. Both steps of 5 are held
        // at 0 yet still signal, which with this write makes three.
        s.setRewindPicker(RewindPicker { { { QStringLiteral("a"), QStringLiteral("t"), std::nullopt, false } }, 0 });
        s.stepRewindPicker(5);
        s.stepRewindPicker(5);
        QCOMPARE(o.count(Field::rewindPicker), 3);
        QCOMPARE(s.rewindPicker()->highlightedIndex, 0);
    }

    // An equal chat write is silent but not free of effects: the revision still moves, the
    // activity is worked out again and the joined chat is dropped.
    void chatWriteSideEffectsRunEveryTime()
    {
        SessionState s(m_prefs);
        Observer o(s);
        int activityCalls = 0;
        auto saved = SessionState::extensionHooks();
        SessionState::extensionHooks().activity = [&](const QList<ChatItem> &) {
            ++activityCalls;
            return WorkingActivity {};
        };
        const QList<ChatItem> chat { person(QStringLiteral("p1")) };
        (void)s.runChat();
        s.setChat(chat);
        // The runChat() call above filled this memo; the write has to drop it, or the next read
        // would return the chat from before.
        QVERIFY(!s.runChatMemo);
        s.setChat(chat);
        SessionState::extensionHooks() = saved;
        QCOMPARE(o.count(Field::chat), 1);
        QCOMPARE(s.chatRevision, 2);
        QCOMPARE(activityCalls, 2);
        // The prompt is the last item and nothing after it carries a cost, so the turn is open.
        // The second write finds it open already, hence a single turnOpen signal.
        QVERIFY(s.turnOpen());
        QCOMPARE(o.count(Field::turnOpen), 1);
    }

    // The newest item that counts decides: a cost on it closes the turn. Queued prompts, hidden
    // items and items with a parent tool use are passed over, and when nothing is left the turn is
    // closed.
    void turnIsOpen_data()
    {
        QTest::addColumn<QList<ChatItem>>("chat");
        QTest::addColumn<bool>("open");
        ChatItem queued = person(QStringLiteral("q"));
        queued.queued = true;
        ChatItem hidden = item(QStringLiteral("h"), ChatItemKind::notice);
        hidden.hidden = ChatHiddenKind::reminder;
        ChatItem sub = item(QStringLiteral("s"));
        sub.parentToolUseId = QStringLiteral("u1");
        const ChatItem costed = withCost(item(QStringLiteral("c")));
        QTest::newRow("empty") << QList<ChatItem> {} << false;
        QTest::newRow("prompt last") << QList<ChatItem> { costed, person(QStringLiteral("p")) } << true;
        QTest::newRow("cost last") << QList<ChatItem> { item(QStringLiteral("a")), costed } << false;
        // Walking back from the end passes sub, hidden and queued and stops at the costed item, so
        // the turn is closed.
        QTest::newRow("skips queued, hidden, subagent") << QList<ChatItem> { costed, queued, hidden, sub } << false;
        QTest::newRow("all skipped") << QList<ChatItem> { queued, hidden } << false;
    }
    void turnIsOpen()
    {
        QFETCH(QList<ChatItem>, chat);
        QFETCH(bool, open);
        QCOMPARE(SessionState::turnIsOpen(chat), open);
    }

    // The divider marks the first item, other than a person's, that arrived since the previous
    // write. The steps build on each other, so their order matters.
    void divider()
    {
        SessionState s(m_prefs);
        const ChatItem a = item(QStringLiteral("a")), b = item(QStringLiteral("b"));
        s.setChat({ a });
        QCOMPARE(s.newChatDividerItemID(), std::nullopt); // first write
        s.setChat({ a, person(QStringLiteral("p")) });
        QCOMPARE(s.newChatDividerItemID(), std::nullopt); // only person items
        // Compared with the write before, only b is new, and it is not a person's item, so it gets
        // the divider.
        s.setChat({ a, person(QStringLiteral("p")), b });
        QCOMPARE(s.newChatDividerItemID(), std::optional<QString>("b"));
        s.setChat({ a, person(QStringLiteral("p")), b, item(QStringLiteral("c")) });
        QCOMPARE(s.newChatDividerItemID(), std::optional<QString>("b")); // not moved
        // Writes 0 over 0. The setter must clear the divider even though the count is unchanged,
        // unlike the setters that ignore an equal value.
        s.setSentPromptCount(s.sentPromptCount()); // equal write still clears
        QCOMPARE(s.newChatDividerItemID(), std::nullopt);
        // The previous last item, c, is not in this list, so the chat counts as replaced rather
        // than grown and x and y are not marked as new.
        s.setChat({ item(QStringLiteral("x")), item(QStringLiteral("y")) }); // reset: last item gone
        QCOMPARE(s.newChatDividerItemID(), std::nullopt);
        s.setIsChatWatching(true);
        // z is a new item that would get the divider, but the chat is being watched.
        s.setChat({ item(QStringLiteral("x")), item(QStringLiteral("y")), item(QStringLiteral("z")) });
        QCOMPARE(s.newChatDividerItemID(), std::nullopt);
    }

    void runChatAndRows()
    {
        SessionState s(m_prefs);
        // Earlier runs go in front of the chat: r, then a and b, three items with r first.
        // Clearing them below must also drop the joined list, leaving two.
        s.setEarlierRuns({ item(QStringLiteral("r")) });
        s.setChat({ item(QStringLiteral("a")), item(QStringLiteral("b")) });
        QCOMPARE(s.runChat().size(), 3);
        QCOMPARE(s.runChat().first().id, QStringLiteral("r"));
        s.setEarlierRuns({});
        QCOMPARE(s.runChat().size(), 2);

        int groupings = 0;
        auto saved = SessionState::extensionHooks();
        // Stands in for the real grouping so that its calls can be counted. It makes one row of
        // the whole chat, and a second row without items when hidden ones are shown.
        SessionState::extensionHooks().groupRows = [&](const QList<ChatItem> &chat, bool showsHidden, bool) {
            ++groupings;
            QList<ChatRowModel> rows { { ChatRowModel::Kind::toolRun, QStringLiteral("run"), chat, {} } };
            if (showsHidden)
                rows.append({ ChatRowModel::Kind::toolRun, QStringLiteral("empty"), {}, {} });
            return rows;
        };
        QCOMPARE(s.chatRows().size(), 1);
        QCOMPARE(s.chatRows().size(), 1);
        QCOMPARE(groupings, 1);
        // Maps each row's id to the id of its first item, here a.
        QCOMPARE(s.previousChatRowFirstItemIDs().value(QStringLiteral("run")), QStringLiteral("a"));
        // The rows depend on this preference as well as on the chat, so changing it alone has to
        // make the next read group again.
        m_prefs->setNerdMode(true); // no chat write needed
        QCOMPARE(s.chatRows().size(), 2);
        QCOMPARE(groupings, 2);
        // A row without items has no first item, so its own id stands in.
        QCOMPARE(s.previousChatRowFirstItemIDs().value(QStringLiteral("empty")), QStringLiteral("empty"));
        SessionState::extensionHooks() = saved;
    }

    // The chat memos stay while a view that added itself lives and go with the
    // last one; rows read again are the same, and which rows the open ids named
    // is kept (only for them) so they can still carry.
    void chatMemosGoWithTheLastView()
    {
        SessionState s(m_prefs);
        s.setEarlierRuns({ item(QStringLiteral("r")) });
        s.setChat({ item(QStringLiteral("a")), item(QStringLiteral("b")), item(QStringLiteral("c")) });
        // Held by pointers so that each view can be destroyed at a chosen moment; its destruction
        // is what takes it off the count.
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        ChatMemos::addView(s, first.get());
        ChatMemos::addView(s, second.get());
        // Adding the same view again must not count twice, or the memos would outlive it.
        ChatMemos::addView(s, second.get());
        QCOMPARE(ChatMemos::viewCount(s), 2);
        const QList<ChatRowModel> rows = s.chatRows();
        const QList<ChatItem> runChat = s.runChat();
        // Opens b before the views go, so that one id has a row worth remembering.
        s.setChatItemExpanded(QStringLiteral("b"), true);
        second.reset();
        QVERIFY(s.chatRowsMemo && s.runChatMemo);
        first.reset();
        QCOMPARE(ChatMemos::viewCount(s), 0);
        QVERIFY(!s.chatRowsMemo && !s.runChatMemo);
        // Of the rows for r, a, b and c only the one holding the open id is kept.
        QCOMPARE(s.previousChatRowFirstItemIDs(),
            (QHash<QString, QString> { { QStringLiteral("b"), QStringLiteral("b") } }));
        QCOMPARE(s.chatRows(), rows);
        QCOMPARE(s.runChat(), runChat);

        // Nothing open: nothing of the rows stays.
        s.setExpandedChatItemIDs({});
        // With no id open there is nothing to carry over, so this drops the map of first items as
        // well as the two memos.
        ChatMemos::drop(s);
        QVERIFY(!s.chatRowsMemo && !s.runChatMemo && !s.previousChatRowFirstItemIDsMemo);
        QCOMPARE(s.chatRows(), rows);
    }

    // A long chat's id index is built on a worker when the chat is set: a merge at once
    // (the worker queued or running) and one after it finished place items as a merge
    // into a short chat does, the later row winning for a repeated id, and a merge never
    // copies the chat's rows.
    void mergeIntoLongChat()
    {
        // The first pass merges at once, while the index may still be in the making; the second
        // waits, so that the merge can use a finished one.
        for (const bool waits : { false, true }) {
            QList<ChatItem> chat;
            chat.reserve(4'000); // room to grow, as a decoded chat has
            for (int i = 0; i < 3'000; ++i)
                chat << item(QStringLiteral("m%1").arg(i));
            // m5 now stands at row 5 and at row 3'000, which makes 3'001 rows.
            chat << item(QStringLiteral("m5")); // repeated id
            SessionState s(m_prefs);
            s.setChat(chat);
            // Gives up this test's share of the list. QList is shared until written, so a second
            // holder would force the merge to copy the rows and the pointer check below would
            // fail.
            chat.clear();
            if (waits)
                QTest::qWait(50);
            ChatItem changed = item(QStringLiteral("m5"));
            changed.text = QStringLiteral("changed");
            const ChatItem *rows = s.chat().constData();
            s.mergeChat({ changed, item(QStringLiteral("new")) });
            // m5 was replaced in place and only `new` was added: 3'001 + 1. The change went to row
            // 3'000, and row 5 keeps its text.
            QCOMPARE(s.chat().size(), 3'002);
            QCOMPARE(s.chat().at(5).text, QStringLiteral("text of m5"));
            QCOMPARE(s.chat().at(3'000).text, QStringLiteral("changed"));
            QCOMPARE(s.chat().last().id, QStringLiteral("new"));
            QCOMPARE(s.chat().constData(), rows);
            // m2999 is already there and is replaced; only `newer` adds a row.
            s.mergeChat({ item(QStringLiteral("m2999")), item(QStringLiteral("newer")) });
            QCOMPARE(s.chat().size(), 3'003);
            QCOMPARE(s.chat().last().id, QStringLiteral("newer"));
        }
    }

    // A long chat with little room left grows in a turn of the event loop of its
    // own: the merges after it change the rows in place.
    void longChatGetsRoomBetweenTurns()
    {
        QList<ChatItem> chat;
        // Asks for just one place beyond the 3'000 rows, which the first merge below uses up.
        chat.reserve(3'001);
        for (int i = 0; i < 3'000; ++i)
            chat << item(QStringLiteral("m%1").arg(i));
        SessionState s(m_prefs);
        s.setChat(chat);
        chat.clear();
        QTest::qWait(50);
        s.mergeChat({ item(QStringLiteral("first")) });
        // Polls while the event loop runs, since the growth happens in a turn of its own. With
        // 3'001 rows, a sixteenth is 187 free places, enough for the 100 merges that follow.
        QTRY_VERIFY(s.chat().capacity() - s.chat().size() >= s.chat().size() / 16);
        // Taken after the growth, which moves the rows; from here on they must stay put.
        const ChatItem *rows = s.chat().constData();
        for (int i = 0; i < 100; ++i)
            s.mergeChat({ item(QStringLiteral("new%1").arg(i)) });
        QCOMPARE(s.chat().constData(), rows);
        QCOMPARE(s.chat().size(), 3'101);
        QCOMPARE(s.chat().last().id, QStringLiteral("new99"));
    }

    void foregroundCalls()
    {
        SessionState s(m_prefs);
        ChatItem background = toolCall(QStringLiteral("t3"), QStringLiteral("u3"));
        background.subagent = SubagentRun {};
        background.subagent->isBackground = true;
        ChatItem script = toolCall(QStringLiteral("t4"), QStringLiteral("u4"));
        script.script = ScriptRun {};
        // A run in the foreground counts while it runs or waits; one that has
        // ended does not, though its call's result has not arrived yet.
        const auto run = [](const QString &id, const QString &useId, SubagentState state) {
            ChatItem out = toolCall(id, useId);
            out.subagent = SubagentRun {};
            out.subagent->state = state;
            return out;
        };
        // Ten calls that each differ in what decides whether they count: t1 and t5 are plain calls
        // without a result, t2 has one, then come a background run, a script and one run for each
        // state.
        s.setChat({ toolCall(QStringLiteral("t1"), QStringLiteral("u1")),
            toolCall(QStringLiteral("t2"), QStringLiteral("u2"), QStringLiteral("done")), background, script,
            toolCall(QStringLiteral("t5"), QStringLiteral("u5")),
            run(QStringLiteral("t6"), QStringLiteral("u6"), SubagentState::running),
            run(QStringLiteral("t7"), QStringLiteral("u7"), SubagentState::waiting),
            run(QStringLiteral("t8"), QStringLiteral("u8"), SubagentState::failed),
            run(QStringLiteral("t9"), QStringLiteral("u9"), SubagentState::done),
            run(QStringLiteral("t10"), QStringLiteral("u10"), SubagentState::stopped) });
        SessionInfo info = sampleInfo(QStringLiteral("s"));
        s.setInfo(info);
        QVERIFY(s.foregroundCallIDs().isEmpty()); // idle
        // Only the status changes, not the chat, and the same calls now count. The answer lists
        // tool use ids in chat order: u1 and u5 have no result yet, u6 runs and u7 waits.
        info.status = SessionStatus::working;
        s.setInfo(info);
        QCOMPARE(s.foregroundCallIDs(), (QStringList { "u1", "u5", "u6", "u7" }));
    }

    // A pending jump to the top resolves only once no earlier rows are left. Until then the call
    // returns false and leaves the request standing; success clears it.
    void pendingTop()
    {
        SessionState s(m_prefs);
        QVERIFY(!s.resolvePendingTop());
        s.setIsTopPending(true);
        s.setEarlierRows(3);
        QVERIFY(!s.resolvePendingTop());
        QVERIFY(s.isTopPending());
        // A negative count is held at 0, which also lets the pending request resolve.
        s.setEarlierRows(-2);
        QCOMPARE(s.earlierRows(), 0);
        QVERIFY(s.resolvePendingTop());
        QVERIFY(!s.isTopPending());
    }

    void newestPersonID()
    {
        ChatItem removed = person(QStringLiteral("p2"));
        removed.removed = true;
        ChatItem sub = person(QStringLiteral("p3"));
        sub.parentToolUseId = QStringLiteral("u");
        QCOMPARE(PendingSendPreview::newestPersonID({}), std::nullopt);
        // From the end, p3 belongs to a subagent, p2 is removed and c is not a person's item,
        // which leaves p1.
        QCOMPARE(PendingSendPreview::newestPersonID(
                     { person(QStringLiteral("p1")), item(QStringLiteral("c")), removed, sub }),
            std::optional<QString>("p1"));
        const SendCall call { SendCall::Command { QStringLiteral("/clear") } };
        QVERIFY((UnconfirmedSend { call, 1, std::nullopt }) != (UnconfirmedSend { call, 2, std::nullopt }));
        QVERIFY((PendingSendPreview { QStringLiteral("t"), 1, std::nullopt })
            != (PendingSendPreview { QStringLiteral("t"), 1, QStringLiteral("p") }));
        // An absent value and a present but null string must stay different, so the comparison may
        // not fold one into the other.
        QVERIFY((PendingSend { PendingSend::BoardExtra { QStringLiteral("k"), std::nullopt } })
            != (PendingSend { PendingSend::BoardExtra { QStringLiteral("k"), QString() } }));
    }

    void drafts()
    {
        SessionState s(m_prefs);
        Observer o(s);
        // A height set for the editor does not survive the draft being written empty.
        s.setComposerEditorHeight(120.0);
        s.setDraftText(QString());
        QCOMPARE(s.composerEditorHeight(), std::nullopt);

        // A letter with a combining accent and an emoji with a modifier: two characters.
        const QString text = QStringLiteral("e\u0301") + QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
        s.applyReceivedDraft(text);
        QCOMPARE(s.draftText(), text);
        // The caret counts characters as a reader sees them. The text is six UTF-16 units long,
        // two for the accented letter and four for the emoji, so size() would give 6 here.
        QCOMPARE(s.draftCaret(), std::optional<qint64>(2));
        QCOMPARE(s.draftCaretRequest(), 1);
        // Receiving the text already shown must not ask for the caret to move again.
        s.applyReceivedDraft(text);
        QCOMPARE(s.draftCaretRequest(), 1);

        s.setIsComposerEditing(true);
        s.setReceivedDraftWhileEditing(QStringLiteral("first"));
        // Only the latest draft received during editing is kept; it replaces the first and waits
        // until editing ends.
        s.setReceivedDraftWhileEditing(QStringLiteral("second"));
        s.setIsComposerEditing(true); // true to true applies nothing
        QCOMPARE(s.draftText(), text);
        s.setIsComposerEditing(false);
        QCOMPARE(s.draftText(), QStringLiteral("second"));
        QCOMPARE(s.receivedDraftWhileEditing(), std::nullopt);
        QCOMPARE(s.draftCaretRequest(), 2);
        // Only the step from true to false applies a waiting draft, so false to false moves
        // nothing.
        s.setIsComposerEditing(false);
        QCOMPARE(s.draftCaretRequest(), 2);
    }

    // There is an update when the newest time is strictly later than both seen times. A board
    // never seen on either side has none, nor has one without a newest time.
    void boardUpdate_data()
    {
        QTest::addColumn<std::optional<double>>("seenHere");
        QTest::addColumn<std::optional<double>>("serverSeen");
        QTest::addColumn<std::optional<double>>("newest");
        QTest::addColumn<bool>("update");
        using D = std::optional<double>;
        QTest::newRow("never seen") << D() << D() << D(500) << false;
        // 150 is later than the 100 seen here but not than the server's 200, so taking only the
        // local time would wrongly report an update.
        QTest::newRow("seen later on server") << D(100) << D(200) << D(150) << false;
        QTest::newRow("newer than both") << D(100) << D(200) << D(250) << true;
        QTest::newRow("seen exactly") << D(250) << D() << D(250) << false;
        QTest::newRow("no newest") << D(1) << D() << D() << false;
    }
    void boardUpdate()
    {
        QFETCH(std::optional<double>, seenHere);
        QFETCH(std::optional<double>, serverSeen);
        QFETCH(std::optional<double>, newest);
        QFETCH(bool, update);
        SessionState s(m_prefs);
        s.setBoardSeenAt(seenHere);
        QCOMPARE(s.boardHasUpdate(newest, serverSeen), update);
    }

    void folding()
    {
        SessionState s(m_prefs);
        s.setExpandedChatItemIDs({ QStringLiteral("a") });
        QCOMPARE(s.foldRevision(), 1);
        s.setExpandedChatItemIDs({ QStringLiteral("a") });
        QCOMPARE(s.foldRevision(), 1);
        // Opens b and shows r in full, yet the fold revision stays at 1; hiding r through
        // setFullResultShown() below does move it.
        s.applyOpenedItems({ QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("r") });
        QCOMPARE(s.foldRevision(), 1);
        QCOMPARE(s.fullResultItemIDs(), QSet<QString> { QStringLiteral("r") });
        s.setFullResultShown(QStringLiteral("r"), false);
        QCOMPARE(s.foldRevision(), 2);

        // With no items there is no last one to remember, so the seen id stays empty.
        s.setExpandsNewToolRuns(true); // empty chat
        QCOMPARE(s.expandModeSeenItemID, std::nullopt);
        s.setExpandsNewToolRuns(false);
        s.setChat({ item(QStringLiteral("1")), item(QStringLiteral("2")), item(QStringLiteral("3")) });
        // Turning the mode on records the last item of that moment, 3, as the border between items
        // already there and new ones.
        s.setExpandsNewToolRuns(true);
        QCOMPARE(s.expandModeSeenItemID, std::optional<QString>("3"));
        s.setChat({ item(QStringLiteral("1")), item(QStringLiteral("2")), item(QStringLiteral("3")),
            item(QStringLiteral("4")) });
        // Already on, so the border must not move to 4, or that item would no longer count as new.
        // Turning the mode off keeps the border too.
        s.setExpandsNewToolRuns(true);
        QCOMPARE(s.expandModeSeenItemID, std::optional<QString>("3"));
        s.setExpandsNewToolRuns(false);
        QCOMPARE(s.expandModeSeenItemID, std::optional<QString>("3"));

        Observer o(s);
        const QHash<QString, QList<ChatItem>> agents { { QStringLiteral("k"), { item(QStringLiteral("w")) } } };
        // The equal second write is silent but still moves the revision, as with setChat().
        s.setWorkflowAgentItems(agents);
        s.setWorkflowAgentItems(agents);
        QCOMPARE(o.count(Field::workflowAgentItems), 1);
        QCOMPARE(s.workflowItemsRevision, 2);
    }
};

HALVERY_TEST(TestSessionState);
#include "tst_sessionstate.moc"
