// The needs-you queue: which sessions wait, their order on one server and
// across servers, and stepping through the queue with wrap-around.

#include "store/StoreSamples.h"
#include "support/TestMain.h"

#include "store/hub/ApprovalQueue.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// `since` becomes waitingSince, where nullopt stands for a session with no waiting time.
// archivedAt is set only for archived sessions; the others keep what sampleInfo() gives.
SessionInfo session(const QString &id, std::optional<SessionAttention> attention, std::optional<double> since,
    bool archived = false)
{
    SessionInfo info = sampleInfo(id);
    info.attention = attention;
    info.waitingSince = since;
    if (archived)
        info.archivedAt = 1;
    return info;
}

QStringList ids(const QList<SessionInfo> &sessions)
{
    QStringList out;
    for (const SessionInfo &s : sessions)
        out.append(s.id);
    return out;
}

QList<NeedsYouEntry> entries(const QString &server, const QList<SessionInfo> &sessions)
{
    QList<NeedsYouEntry> out;
    for (const SessionInfo &s : sessions)
        out.append(NeedsYouEntry { SessionKey { server, s.id }, s });
    return out;
}

using Keys = QList<SessionKey>;

} // namespace

// Data columns and QFETCH need a metatype for the value type. The macro has to stand at global
// scope, which is why the names are written in full.
Q_DECLARE_METATYPE(halvery::SessionKey)
Q_DECLARE_METATYPE(std::optional<halvery::SessionKey>)

class ApprovalQueueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectsAndOrdersOneServer()
    {
        // Three of these must drop out: the done one, the one without attention and the archived
        // one. Each has waitingSince 1, the oldest time here, so one that slipped through would
        // show up at the front.
        const QList<SessionInfo> sessions {
            session(QStringLiteral("late"), SessionAttention::permission, 300),
            session(QStringLiteral("none"), SessionAttention::permission, std::nullopt),
            session(QStringLiteral("b-tie"), SessionAttention::permission, 100),
            session(QStringLiteral("a-tie"), SessionAttention::input, 100),
            session(QStringLiteral("done"), SessionAttention::done, 1),
            session(QStringLiteral("idle"), std::nullopt, 1),
            session(QStringLiteral("archived"), SessionAttention::permission, 1, true),
        };
        // Only permission requests count as waiting: first 100, then 300, then the one without a
        // time.
        QCOMPARE(ids(ApprovalQueue::waiting(sessions)), (QStringList { "b-tie", "late", "none" }));
        // Input requests join in here. a-tie and b-tie both carry 100, and a-tie goes first
        // although the input lists it later.
        QCOMPARE(ids(ApprovalQueue::needsYou(sessions)), (QStringList { "a-tie", "b-tie", "late", "none" }));
    }

    void mergesServersOldestFirstThenByServer()
    {
        // The 50 on E2 leads. Two sessions share 200, and E1's z goes before E2's a, so the server
        // decides before the session id does. Entries without a time come last, again E1 before
        // E2.
        const QList<NeedsYouEntry> queue = ApprovalQueue::merged({
            entries(QStringLiteral("E1"),
                { session(QStringLiteral("z"), SessionAttention::permission, 200),
                    session(QStringLiteral("y"), SessionAttention::input, std::nullopt) }),
            entries(QStringLiteral("E2"),
                { session(QStringLiteral("a"), SessionAttention::permission, 200),
                    session(QStringLiteral("b"), SessionAttention::permission, 50),
                    session(QStringLiteral("x"), SessionAttention::input, std::nullopt) }),
        });
        Keys keys;
        for (const NeedsYouEntry &e : queue)
            keys.append(e.key);
        QCOMPARE(keys,
            (Keys { { "E2", "b" }, { "E1", "z" }, { "E2", "a" }, { "E1", "y" }, { "E2", "x" } }));
    }

    void stepsThroughTheQueue_data()
    {
        QTest::addColumn<Keys>("queue");
        QTest::addColumn<std::optional<SessionKey>>("current");
        QTest::addColumn<std::optional<SessionKey>>("expected");
        // The keys are not sorted by server: after b on E2 comes c on E1. The "middle" row thus
        // shows that stepping follows the list as given.
        const Keys three { { "E1", "a" }, { "E2", "b" }, { "E1", "c" } };
        QTest::newRow("empty") << Keys {} << std::optional<SessionKey>() << std::optional<SessionKey>();
        QTest::newRow("no selection") << three << std::optional<SessionKey>() << std::optional(three[0]);
        QTest::newRow("middle") << three << std::optional(three[1]) << std::optional(three[2]);
        QTest::newRow("last wraps") << three << std::optional(three[2]) << std::optional(three[0]);
        // This key shares its session id with the first entry and its server with the second, yet
        // equals neither. Both parts must match, and a selection outside the queue leads to the
        // front.
        QTest::newRow("not queued") << three << std::optional(SessionKey { "E2", "a" }) << std::optional(three[0]);
        // Wrapping around a single entry would lead back to the selection itself, so there is
        // nothing to step to.
        QTest::newRow("lone entry selected") << Keys { three[1] } << std::optional(three[1])
                                             << std::optional<SessionKey>();
        QTest::newRow("lone entry, other selection")
            << Keys { three[1] } << std::optional(three[0]) << std::optional(three[1]);
    }
    void stepsThroughTheQueue()
    {
        QFETCH(Keys, queue);
        QFETCH(std::optional<SessionKey>, current);
        QFETCH(std::optional<SessionKey>, expected);
        QList<NeedsYouEntry> entries;
        for (const SessionKey &key : queue)
            entries.append(NeedsYouEntry { key, session(key.session, SessionAttention::permission, 1) });
        QCOMPARE(ApprovalQueue::next(current, entries), expected);
    }
};

HALVERY_TEST(ApprovalQueueTest);

#include "tst_approvalqueue.moc"
