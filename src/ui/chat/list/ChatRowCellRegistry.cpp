/*
 * Turns a reuse kind into a new cell through a table of factories. shared() fills the table on
 * first use, and make() times makeCell(), which tries the full kind, then its first dotted part,
 * then ChatMessageCell.
 */
#include "ui/chat/list/ChatRowCellRegistry.h"

#include "store/diagnostics/PerfSignpost.h"

#include "ui/chat/list/ChatDividerCell.h"
#include "ui/chat/list/ChatMessageCell.h"
#include "ui/chat/list/ShowEarlierRow.h"
#include "ui/chat/list/WorkingRow.h"
#include "ui/chat/rows/NoticeRowCell.h"
#include "ui/chat/rows/PersonBubbleCell.h"
#include "ui/chat/rows/ReplyRowCell.h"
#include "ui/subagents/SubagentRunRow.h"
#include "ui/tools/ToolRowCell.h"
#include "ui/tools/ToolRunRowCell.h"
#include "ui/tools/bash/BashToolCell.h"

namespace halvery {

ChatRowCellRegistry &ChatRowCellRegistry::shared()
{
    // Filled once, by the first call; C++ runs a static local's initialiser a single time even
    // when threads race for it.
    static ChatRowCellRegistry registry = [] {
        ChatRowCellRegistry r;
        // These three cells take no kind in their constructor, so their factories drop the
        // argument.
        r.add(QStringLiteral("earlier"), [](const QString &) { return std::make_unique<ShowEarlierRow>(); });
        r.add(QStringLiteral("working"), [](const QString &) { return std::make_unique<WorkingRow>(); });
        r.add(QStringLiteral("divider"), [](const QString &) { return std::make_unique<ChatDividerCell>(); });
        r.add(QStringLiteral("person"), [](const QString &k) { return std::make_unique<PersonBubbleCell>(k); });
        r.add(QStringLiteral("reply"), [](const QString &k) { return std::make_unique<ReplyRowCell>(k); });
        r.add(QStringLiteral("notice"), [](const QString &k) { return std::make_unique<NoticeRowCell>(k); });
        r.add(QStringLiteral("tool"), [](const QString &k) { return std::make_unique<ToolRowCell>(k); });
        r.add(QStringLiteral("toolRun"), [](const QString &k) { return std::make_unique<ToolRunRowCell>(k); });
        r.add(QStringLiteral("subagentRun"), [](const QString &k) { return std::make_unique<SubagentRunRow>(k); });
        r.add(QString::fromLatin1(BashToolCell::kReuseKind),
            [](const QString &k) { return std::make_unique<BashToolCell>(k); });
        return r;
    }();
    return registry;
}

void ChatRowCellRegistry::add(const QString &reuseKind, Factory factory)
{
    // A second factory for the same kind replaces the first.
    m_factories.insert(reuseKind, std::move(factory));
}

std::unique_ptr<ChatRowCell> ChatRowCellRegistry::make(const QString &reuseKind) const
{
    return PerfSignpost::measure("chat cell", [&] { return makeCell(reuseKind); });
}

std::unique_ptr<ChatRowCell> ChatRowCellRegistry::makeCell(const QString &reuseKind) const
{
    if (const auto it = m_factories.constFind(reuseKind); it != m_factories.cend())
        return it.value()(reuseKind);
    // An unregistered kind such as "tool.x.y" becomes "tool"; a kind without a dot stays as it is
    // and misses again below.
    const QString base = reuseKind.section(u'.', 0, 0);
    // The factory gets the full kind, not the shortened one, so it can tell apart the kinds that
    // share it.
    if (const auto it = m_factories.constFind(base); it != m_factories.cend())
        return it.value()(reuseKind);
    return std::make_unique<ChatMessageCell>(reuseKind);
}

} // namespace halvery
