/*
 * Feeds a session a series of growing chats, written in a short notation, and checks which rows,
 * runs and full results are open after each. The expand modes act on what arrives later, so the
 * tests set a first chat, choose a mode or open a row, and only then set the longer chat. Session
 * and preferences are built anew for each test, while the hooks that ChatListModel installs stay
 * in place for the whole class. The fold-all signal is shared by the process, so its sequence is
 * compared with a value read beforehand and not with a fixed number.
 */
#include "ui/chat/list/ChatDetailExpansion.h"
#include "ChatListSamples.h"
#include "store/prefs/Preferences.h"
#include "store/session/ChatMemos.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/chat/list/ArrivedChatItems.h"
#include "ui/chat/list/ChatFoldAllSignal.h"
#include "ui/chat/list/ChatListModel.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;
namespace Expansion = halvery::ChatDetailExpansion;

namespace {

const QString kBoard = QStringLiteral("Edit /p/.claude/state/board/notes.md");

// Skips empty parts, so an empty text gives an empty set.
QSet<QString> set(const QString &ids)
{
    QSet<QString> out;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(id);
    return out;
}

// A chat whose tool calls "tb…" edit the board.
QList<ChatItem> chat(const QString &text)
{
    // The ids steer the two changes below, and both can apply: "tb1d" is a board edit that has a
    // result. The tests that expect entries among the full results use ids ending in "d".
    QList<ChatItem> items = parseChat(text);
    for (ChatItem &item : items) {
        if (item.id.startsWith(QLatin1String("tb")))
            item.text = kBoard;
        if (item.tool && item.id.endsWith(QLatin1Char('d'))) { // "…d": done, with a result
            ToolCall call = *item.tool;
            call.result = QStringLiteral("ok");
            item.tool = call;
        }
    }
    return items;
}

} // namespace

class ChatDetailExpansionTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kept beside the session that uses it, so that a test can change a preference while the
    // session is alive.
    std::shared_ptr<AppPreferences> m_prefs;
    std::unique_ptr<SessionState> m_state;
    SessionStateHooks m_saved;
    // Numbers the preference files, so nerd mode switched on in one test is not loaded by the
    // next.
    int m_files = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // The hooks are static and outlive this class. They must be copied before install, or
        // there would be nothing to put back at the end.
        m_saved = SessionState::extensionHooks();
        ChatListModel::install();
    }
    void cleanupTestCase() { SessionState::extensionHooks() = m_saved; }
    void init()
    {
        m_prefs = std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++m_files))));
        m_state = std::make_unique<SessionState>(m_prefs);
    }
    void cleanup() { m_state.reset(); }

    // The chat is set once; the rows alone must follow each preference. At first h1 is left out of
    // the run, nerd mode brings it in, and splitting then cuts the run where @a changes to @b,
    // which leaves t2 as a row of its own.
    void rowsFollowThePreferences()
    {
        m_state->setChat(chat(QStringLiteral("t1@a h1 t2@b")));
        QCOMPARE(describe(m_state->chatRows()), QStringLiteral("run-t1[t1,t2]"));
        m_prefs->setNerdMode(true);
        QCOMPARE(describe(m_state->chatRows()), QStringLiteral("run-t1[t1,h1,t2]"));
        m_prefs->setSplitToolRunsByAPICall(true);
        QCOMPARE(describe(m_state->chatRows()), QStringLiteral("run-t1[t1,h1] t2"));
    }

    // t1 begins as a single row and becomes part of run-t1, named after its first call, once t2
    // arrives. The run has to open too, or the row the user opened would vanish inside a closed
    // run.
    void openRowsAreCarriedIntoTheirRun()
    {
        m_state->setChat(chat(QStringLiteral("c1 t1")));
        (void)m_state->chatRows();
        m_state->setChatItemExpanded(QStringLiteral("t1"), true);
        const qint64 folds = m_state->foldRevision();
        m_state->setChat(chat(QStringLiteral("c1 t1 t2")));
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("t1 run-t1")));
        // Carrying an open row over is not a fold by the user, so the fold revision must not move.
        QCOMPARE(m_state->foldRevision(), folds);
        // Without an expand mode nothing else opens.
        m_state->setChat(chat(QStringLiteral("c1 t1 t2 c2 t3 t4")));
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("t1 run-t1")));
    }

    // The memos let go while no pane shows the session: an open row still
    // carries into the run it joins.
    void openRowsAreCarriedAfterTheMemosWent()
    {
        m_state->setChat(chat(QStringLiteral("c1 t1")));
        (void)m_state->chatRows();
        m_state->setChatItemExpanded(QStringLiteral("t1"), true);
        // Drops what was remembered of the earlier rows, so the next setChat has to find out
        // without it that t1 was a single open row.
        ChatMemos::drop(*m_state);
        m_state->setChat(chat(QStringLiteral("c1 t1 t2")));
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("t1 run-t1")));
        QCOMPARE(describe(m_state->chatRows()), QStringLiteral("c1 run-t1[t1,t2]"));
    }

    void expandAllToolRunsOpensArrivingRuns()
    {
        m_state->setChat(chat(QStringLiteral("c1 t1 t2")));
        const qint64 sequence = ChatFoldAllSignal::shared().sequence();
        Expansion::setAllToolRunsExpanded(*m_state, true, std::nullopt);
        QVERIFY(m_state->expandsNewToolRuns());
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("run-t1")));
        QCOMPARE(ChatFoldAllSignal::shared().sequence(), sequence + 1);
        QCOMPARE(ChatFoldAllSignal::shared().state(), m_state.get());
        QVERIFY(!Expansion::hasClosedToolRun(*m_state, std::nullopt));
        // Everything open already: no bump.
        Expansion::setAllToolRunsExpanded(*m_state, true, std::nullopt);
        QCOMPARE(ChatFoldAllSignal::shared().sequence(), sequence + 1);

        const qint64 folds = m_state->foldRevision();
        m_state->setChat(chat(QStringLiteral("c1 t1 t2 c2 t3")));
        // t3 is still alone, but the id of the run it would start is opened already, so the run
        // appears open when t4 joins.
        QVERIFY(m_state->expandedChatItemIDs().contains(QStringLiteral("run-t3")));
        m_state->setChat(chat(QStringLiteral("c1 t1 t2 c2 t3 t4")));
        QVERIFY(m_state->expandedChatItemIDs().contains(QStringLiteral("run-t3")));
        // A run closed by hand stays closed when further calls join it, even though the mode is
        // still on.
        m_state->setChatItemExpanded(QStringLiteral("run-t3"), false);
        m_state->setChat(chat(QStringLiteral("c1 t1 t2 c2 t3 t4 t5")));
        QVERIFY(!m_state->expandedChatItemIDs().contains(QStringLiteral("run-t3")));
        QCOMPARE(m_state->foldRevision(), folds + 1); // only the user's close
        // A turn cost starts a new run, which opens.
        QList<ChatItem> costed = chat(QStringLiteral("c1 t1 t2 c2 t3 t4 t5$ t6"));
        // The cost on t5 ends its run. t6 starts another, which the mode opens although the run
        // before it was closed by hand.
        m_state->setChat(costed);
        QVERIFY(m_state->expandedChatItemIDs().contains(QStringLiteral("run-t6")));

        Expansion::setAllToolRunsExpanded(*m_state, false, std::nullopt);
        QVERIFY(!m_state->expandsNewToolRuns());
        QVERIFY(!m_state->expandedChatItemIDs().contains(QStringLiteral("run-t1")));
    }

    // A run comes into being with its second call, and that moment opens it even if its id was
    // removed while it had just one. In the test above run-t3 had two calls before it was closed,
    // so a later call did not reopen it.
    void aSecondCallOpensARunStartedBefore()
    {
        m_state->setChat(chat(QStringLiteral("c1")));
        Expansion::setAllToolRunsExpanded(*m_state, true, std::nullopt);
        m_state->setChat(chat(QStringLiteral("c1 t1")));
        m_state->setExpandedChatItemIDs({}); // the user closed everything
        m_state->setChat(chat(QStringLiteral("c1 t1 t2")));
        QVERIFY(m_state->expandedChatItemIDs().contains(QStringLiteral("run-t1")));
    }

    // A run made of board edits alone stays closed in this mode. As soon as t3d joins, the run
    // opens with t3d in it, while the board edits inside stay closed and get no full result.
    void detailsModeSkipsBoardEditsWithoutBoardUpdates()
    {
        m_state->setChat(chat(QStringLiteral("c1")));
        Expansion::setAllChatDetailsExpanded(*m_state, true, std::nullopt);
        m_state->setChat(chat(QStringLiteral("c1 tb1d tb2d")));
        QCOMPARE(m_state->expandedChatItemIDs(), QSet<QString> {});
        QCOMPARE(m_state->fullResultItemIDs(), QSet<QString> {});
        m_state->setChat(chat(QStringLiteral("c1 tb1d tb2d t3d")));
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("run-tb1d t3d")));
        QCOMPARE(m_state->fullResultItemIDs(), set(QStringLiteral("t3d")));

        // The lists of details agree: the run counts, its board lines do not.
        const ChatDetailIDs &ids = Expansion::chatDetailIDs(*m_state);
        QCOMPARE(ids.runs, QStringList { QStringLiteral("run-tb1d") });
        QCOMPARE(ids.rows, QStringList { QStringLiteral("t3d") });
        QCOMPARE(ids.results, QStringList { QStringLiteral("t3d") });
        // tb1d and tb2d are closed, yet nothing counts as closed: board edits are left out of this
        // question as well.
        QVERIFY(!Expansion::hasClosedChatDetail(*m_state, std::nullopt));
    }

    // The mode for runs alone makes no exception for board edits, unlike the mode for all details.
    void onlyRunsModeOpensBoardRuns()
    {
        m_state->setChat(chat(QStringLiteral("c1")));
        Expansion::setAllToolRunsExpanded(*m_state, true, std::nullopt);
        m_state->setChat(chat(QStringLiteral("c1 tb1 tb2")));
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("run-tb1")));
    }

    // Collapsing must also reach what the main list does not show as rows of its own: the hidden
    // h1 and the call tx1d, which belongs to the transcript of s1. Any id left in the sets would
    // make that item appear open later.
    void collapseAllDetailsClosesHiddenAndPanelItems()
    {
        m_prefs->setNerdMode(true);
        QList<ChatItem> items = chat(QStringLiteral("c1 h1 s1 tx1d^s1 t1d t2d"));
        items[1].text = QStringLiteral("Thought about it\nfor a while");
        m_state->setChat(items);
        QVERIFY(Expansion::openableHiddenChatItemIDs(*m_state).contains(QStringLiteral("h1")));
        QSet<QString> open = set(QStringLiteral("h1 tx1d run-t1d t1d"));
        m_state->setExpandedChatItemIDs(open);
        m_state->setFullResultItemIDs(set(QStringLiteral("tx1d t1d")));
        // The panel of the subagent lists its transcript's calls.
        QCOMPARE(Expansion::panelDetailIDs(*m_state, QStringLiteral("us1"), true).rows,
            QStringList { QStringLiteral("tx1d") });
        // Without a panel key there are no panel rows.
        QVERIFY(Expansion::panelDetailIDs(*m_state, std::nullopt, true).rows.isEmpty());
        Expansion::setAllChatDetailsExpanded(*m_state, false, std::nullopt);
        QCOMPARE(m_state->expandedChatItemIDs(), QSet<QString> {});
        QCOMPARE(m_state->fullResultItemIDs(), QSet<QString> {});
    }

    void foldAllSignalComesBeforeTheSetsChange()
    {
        m_state->setChat(chat(QStringLiteral("t1d t2d")));
        const qint64 sequence = ChatFoldAllSignal::shared().sequence();
        // −1 stands for "never called", so the comparison also fails if the change is not
        // announced at all.
        qint64 seenWhenChanged = -1;
        connect(m_state.get(), &SessionState::changed, this, [&](SessionState::Field field) {
            if (field == SessionState::Field::expandedChatItemIDs)
                seenWhenChanged = ChatFoldAllSignal::shared().sequence();
        });
        // A listener that reacts to the changed set must already see the new sequence, or it would
        // take the change for a single fold.
        Expansion::setAllChatDetailsExpanded(*m_state, true, std::nullopt);
        QCOMPARE(seenWhenChanged, sequence + 1);
        QCOMPARE(m_state->fullResultItemIDs(), set(QStringLiteral("t1d t2d")));
    }

    void workflowTranscripts()
    {
        const QString key = QStringLiteral("workflow:task:agent");
        const QList<ChatItem> first = chat(QStringLiteral("ta1d"));
        ArrivedChatItems::setWorkflowAgentItems(*m_state, first, key);
        // Read after the first call, so that only the second is measured: setting equal items
        // again must not count as a change.
        const qint64 revision = m_state->workflowItemsRevision;
        ArrivedChatItems::setWorkflowAgentItems(*m_state, first, key);
        QCOMPARE(m_state->workflowItemsRevision, revision);

        m_state->setChat(chat(QStringLiteral("c1")));
        Expansion::setAllChatDetailsExpanded(*m_state, true, std::nullopt);
        // ta1d was there before the mode was switched on and stays closed; only the calls that are
        // new in this update open. c9 is not a tool call, so it opens nothing and is missing from
        // the three panel items below.
        ArrivedChatItems::setWorkflowAgentItems(*m_state, chat(QStringLiteral("ta1d ta2d ta3d c9")), key);
        QCOMPARE(m_state->expandedChatItemIDs(), set(QStringLiteral("ta2d ta3d")));
        QCOMPARE(m_state->fullResultItemIDs(), set(QStringLiteral("ta2d ta3d")));
        QCOMPARE(Expansion::panelToolItems(*m_state, key).size(), 3);
    }
};

HALVERY_TEST(ChatDetailExpansionTest);
#include "ChatDetailExpansionTest.moc"
