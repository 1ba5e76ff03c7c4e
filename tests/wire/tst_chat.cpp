/*
 * Checks the chat item record beyond its round trips: the error notice test, tool call timing,
 * equality with hashing, and refusal to encode numbers JSON can't express. Items are decoded from
 * small literals where reading matters and built in memory where a single field has to vary.
 */
#include "wire/chat/ChatItem.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

#include <limits>

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes chatTypes {
    { "ChatItem", &roundTrip<ChatItem> },
    { "ChatItemKind", &roundTrip<ChatItemKind> },
    { "ChatNoticeLevel", &roundTrip<ChatNoticeLevel> },
    { "ChatItemTurnOutcome", &roundTrip<ChatItemTurnOutcome> },
    { "ChatHiddenKind", &roundTrip<ChatHiddenKind> },
    { "ToolCall", &roundTrip<ToolCall> },
    { "ChatFile", &roundTrip<ChatFile> },
    { "ChatImage", &roundTrip<ChatImage> },
    { "ImageMediaType", &roundTrip<ImageMediaType> },
};

class ChatItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The count is fixed by hand, so adding an entry to the field table fails here until the
    // number is raised.
    void fieldTableNamesEveryMember() { QCOMPARE(wire::fieldCount<ChatItem>(), 27); }

    void isErrorNotice_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        // Both conditions have to hold: the kind is notice and the level is error. The other rows
        // each break one of them.
        QTest::newRow("error notice") << QByteArray(R"({"id":"1","at":1,"kind":"notice","text":"x","level":"error"})")
                                      << true;
        QTest::newRow("notice without level") << QByteArray(R"({"id":"1","at":1,"kind":"notice","text":"x"})") << false;
        QTest::newRow("person with error level")
            << QByteArray(R"({"id":"1","at":1,"kind":"person","text":"x","level":"error"})") << false;
        // An unknown kind still decodes instead of throwing, and its error level alone doesn't
        // make it an error notice.
        QTest::newRow("unknown kind with error level")
            << QByteArray(R"({"id":"1","at":1,"kind":"warning","text":"x","level":"error"})") << false;
    }

    void isErrorNotice()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(wire::decodeJson<ChatItem>(json).isErrorNotice(), expected);
    }

    void toolCallTiming()
    {
        const auto item = wire::decodeJson<ChatItem>(
            R"({"id":"1","at":1000.5,"kind":"tool","text":"","tool":{"useId":"u","name":"Bash","input":"{}",
                "result":"ok","resultAt":62000.5}})");
        QVERIFY(!item.tool->isRunning());
        // The call holds no start time, so the caller passes the item's own: 62000.5 - 1000.5 =
        // 61000 ms.
        QCOMPARE(item.tool->durationMs(item.at), 61000.0);
        ToolCall running = *item.tool;
        // With result and end time both cleared the call counts as running, and its duration is
        // nullopt rather than zero.
        running.result.reset();
        running.resultAt.reset();
        QVERIFY(running.isRunning());
        QCOMPARE(running.durationMs(item.at), std::nullopt);
    }

    void equalityAndHashCoverEveryField()
    {
        ChatItem a;
        a.id = QStringLiteral("1");
        ChatItem b = a;
        // An optional flag set to false is not the same as an unset one, so equality has to see
        // the difference.
        b.hasBoardSnapshot = false;
        QVERIFY(a != b);
        b.hasBoardSnapshot.reset();
        // After the reset both items are equal again, and equal items must have equal hashes.
        QCOMPARE(qHash(a), qHash(b));
        b.workflow = WorkflowRun {};
        // The difference now lies inside a nested list, which shows that equality and hash reach
        // into the workflow.
        b.workflow->agents.append(WorkflowAgent {});
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void nonFiniteNestedFailsToEncode()
    {
        ChatItem item;
        item.id = QStringLiteral("1");
        item.subagent = SubagentRun {};
        // The infinity sits two levels down, and the error must begin with the outer key so that
        // the failing field can be found.
        item.subagent->runCost = TurnCost { std::numeric_limits<double>::infinity(), 0, 0, 0, {}, {}, {}, {} };
        try {
            (void)wire::encodeJson(item);
            QFAIL("encoded an infinite cost");
        } catch (const wire::EncodeError &e) {
            QVERIFY2(e.reason().startsWith(QLatin1String("subagent")), qPrintable(e.reason()));
        }
        // Clearing the cost first leaves `at` as the only value that can fail below.
        item.subagent->runCost.reset();
        item.at = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, wire::encodeJson(item));
    }
};

HALVERY_TEST(ChatItemTest);

#include "tst_chat.moc"
