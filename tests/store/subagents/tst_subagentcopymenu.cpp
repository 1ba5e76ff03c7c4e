// What the run panel's menu offers to copy for a subagent run.

#include "store/subagents/SubagentCopyMenu.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

// Builds small chats of tool calls and checks which copy entries SubagentCopyMenu::copyItems
// returns for one tool use id. Each row of copyItems_data holds a chat, an id and the expected
// keys; QtTest runs copyItems once per row. Declaring the metatype lets a list of chat items serve
// as a data column.
Q_DECLARE_METATYPE(QList<halvery::ChatItem>)

namespace {

// Agent id and transcript reach the item only when withRun is true; otherwise both arguments are
// ignored and the item has a tool call but no run.
ChatItem call(const QString &id, const QString &use, bool withRun, const std::optional<QString> &agentID,
    const std::optional<QString> &transcript)
{
    ChatItem item;
    item.id = id;
    item.kind = ChatItemKind::tool;
    ToolCall tool;
    tool.useId = use;
    tool.name = QStringLiteral("Agent");
    item.tool = tool;
    if (withRun) {
        SubagentRun run;
        run.agentType = QStringLiteral("Explore");
        run.agentId = agentID;
        run.transcriptPath = transcript;
        item.subagent = run;
    }
    return item;
}

} // namespace

class SubagentCopyMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyItems_data()
    {
        QTest::addColumn<QList<ChatItem>>("chat");
        QTest::addColumn<QString>("useID");
        QTest::addColumn<QStringList>("keys");
        const auto path = std::optional<QString>(QStringLiteral("/t/a.jsonl"));
        const auto agent = std::optional<QString>(QStringLiteral("a1b2c3d4"));
        QTest::newRow("both, agent id first") << QList<ChatItem> { call(QStringLiteral("1"), QStringLiteral("u"), true, agent, path) }
                                              << QStringLiteral("u")
                                              << QStringList { QStringLiteral("agent-id"), QStringLiteral("agent-transcript") };
        QTest::newRow("transcript only") << QList<ChatItem> { call(QStringLiteral("1"), QStringLiteral("u"), true, std::nullopt, path) }
                                         << QStringLiteral("u") << QStringList { QStringLiteral("agent-transcript") };
        // The agent id is present but empty here and the path is absent, so an empty id must count
        // like a missing one.
        QTest::newRow("neither") << QList<ChatItem> { call(QStringLiteral("1"), QStringLiteral("u"), true, QString(), std::nullopt) }
                                 << QStringLiteral("u") << QStringList();
        // Both items share the use id "u". The search must go on past the first match, which has
        // no run.
        QTest::newRow("no run skipped, a later run used")
            << QList<ChatItem> { call(QStringLiteral("1"), QStringLiteral("u"), false, std::nullopt, std::nullopt),
                   call(QStringLiteral("2"), QStringLiteral("u"), true, agent, std::nullopt) }
            << QStringLiteral("u") << QStringList { QStringLiteral("agent-id") };
        QTest::newRow("unknown id") << QList<ChatItem> { call(QStringLiteral("1"), QStringLiteral("u"), true, agent, path) }
                                    << QStringLiteral("zz") << QStringList();
    }
    void copyItems()
    {
        QFETCH(QList<ChatItem>, chat);
        QFETCH(QString, useID);
        QFETCH(QStringList, keys);
        QStringList got;
        for (const SessionCopyItem &item : SubagentCopyMenu::copyItems(chat, useID))
            got << item.key();
        // Comparing whole lists checks the order of the keys too.
        QCOMPARE(got, keys);
    }
};

HALVERY_TEST(SubagentCopyMenuTest);
#include "tst_subagentcopymenu.moc"
