#include "ui/find/FindUnits.h"

#include "net/text/HiddenMarks.h"
#include "store/find/FindSearch.h"
#include "store/session/SessionStateTypes.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/NoticeHeading.h"
#include "ui/find/FindBoardUnits.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/tools/BashToolText.h"
#include "wire/board/BoardView.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>
#include <utility>

namespace halvery {

namespace {

const QString kBoardFileMarker = QStringLiteral("/.claude/state/board/");

QString chatKey(const QString &id)
{
    return QStringLiteral("c:") + id;
}

QString chatAnchor(const QString &id)
{
    return QStringLiteral("find-c:") + id;
}

FindUnit chatUnit(const QString &key, const QString &itemID, QString text, QList<FindRevealStep> reveal)
{
    FindUnit unit;
    unit.key = key;
    unit.pane = FindPane::chat;
    unit.text = std::move(text);
    unit.anchor = chatAnchor(itemID);
    unit.reveal = std::move(reveal);
    unit.itemID = itemID;
    return unit;
}

class Builder
{
public:
    Builder(const std::optional<QString> &folder, const FindUnits::MarkdownText &markdown)
        : m_folder(folder)
        , m_markdown(markdown)
    {
    }

    QList<FindUnit> units;

    void toolUnits(const ChatItem &item, const QList<FindRevealStep> &reveal)
    {
        if (item.text.contains(kBoardFileMarker))
            return;
        QString text = FindUnits::toolLineText(item, m_folder);
        if (text.isEmpty())
            return;
        units.append(chatUnit(chatKey(item.id) + QStringLiteral(":line"), item.id, std::move(text), reveal));
    }

    void itemUnits(const ChatItem &item, const QList<FindRevealStep> &reveal)
    {
        switch (item.kind) {
        case ChatItemKind::person: {
            QList<FindRevealStep> steps = reveal;
            steps << FindRevealStep::chatItem(item.id);
            // The bubble draws the prompt's rendering, hidden characters as
            // marks: the matches counted are the ones it shows.
            units.append(chatUnit(chatKey(item.id), item.id, m_markdown(item.text), std::move(steps)));
            return;
        }
        case ChatItemKind::claude:
            units.append(chatUnit(chatKey(item.id), item.id, m_markdown(item.text), reveal));
            return;
        case ChatItemKind::tool:
            toolUnits(item, reveal);
            return;
        case ChatItemKind::notice:
        case ChatItemKind::unknown:
            break;
        }
        const bool fullText = item.kind == ChatItemKind::notice && item.showsFullText.value_or(false);
        NoticeHeading heading;
        if (fullText)
            heading = NoticeHeading::fullText(item.text);
        else if (item.kind == ChatItemKind::notice)
            heading = NoticeHeading::of(item.text, item.isErrorNotice(), HiddenItemLabel::text(item));
        else
            heading = NoticeHeading::of(item.text, false, std::nullopt);
        // As the row shows it: a one-line notice its own title, hidden
        // characters as marks; else the body's rendering, which the row shows
        // (and lights matches in) once open. The closed row's summary lights
        // none, so every match in the body opens the row.
        if (heading.body.isEmpty()) {
            if (heading.titleIsText)
                units.append(chatUnit(chatKey(item.id), item.id, heading.title.shown(), reveal));
            return;
        }
        FindUnit unit = chatUnit(chatKey(item.id), item.id, m_markdown(heading.body), reveal);
        if (!fullText) {
            unit.partialRevealOffset = 0;
            unit.partialReveal = { FindRevealStep::chatItem(item.id) };
        }
        units.append(std::move(unit));
    }

    void subagentUnits(const ChatItem &item, const QList<ChatItem> &children, const std::optional<QString> &panelRunID,
        QSet<QString> &visited)
    {
        if (visited.contains(item.id))
            return;
        visited.insert(item.id);
        const QString runID = item.tool ? item.tool->useId : item.id;
        const FindRevealStep panel = FindRevealStep::subagentPanel(panelRunID.value_or(runID));
        // As the run's row shows its title, hidden characters as marks.
        const QString title = HiddenMarks::revealed(
            item.subagent && !item.subagent->description.isEmpty() ? item.subagent->description : item.text);
        units.append(chatUnit(chatKey(item.id) + QStringLiteral(":title"), item.id, title,
            panelRunID ? QList<FindRevealStep> { panel } : QList<FindRevealStep> {}));
        const std::optional<QString> report = SubagentRunText::report(item);
        QList<ChatItem> direct;
        for (const ChatItem &child : children) {
            if (child.parentToolUseId == runID)
                direct.append(child);
        }
        for (const ChatItem &step : SubagentRunText::shownChildren(direct, report)) {
            if (step.subagent)
                subagentUnits(step, children, panelRunID.value_or(runID), visited);
            else if (step.kind == ChatItemKind::tool)
                toolUnits(step, { panel });
            else
                units.append(chatUnit(chatKey(step.id), step.id, m_markdown(step.text), { panel }));
        }
        if (report)
            units.append(
                chatUnit(chatKey(item.id) + QStringLiteral(":report"), item.id, m_markdown(*report), { panel }));
    }

    void rowUnits(const ChatRowModel &row)
    {
        const qsizetype from = units.size();
        switch (row.kind) {
        case ChatRowModel::Kind::item:
            if (!row.items.isEmpty())
                itemUnits(row.item(), {});
            break;
        case ChatRowModel::Kind::toolRun: {
            const QList<FindRevealStep> run { FindRevealStep::chatItem(row.id) };
            for (const ToolLine &line : ChatRows::mergeIdentical(row.items)) {
                const ChatItem &item = line.items.first();
                if (item.hidden)
                    itemUnits(item, run);
                else
                    toolUnits(item, run);
            }
            break;
        }
        case ChatRowModel::Kind::subagentRun:
            if (!row.items.isEmpty()) {
                QSet<QString> visited;
                subagentUnits(row.item(), row.children, std::nullopt, visited);
            }
            break;
        }
        const QString first = row.items.isEmpty() ? row.id : row.items.first().id;
        for (qsizetype i = from; i < units.size(); ++i)
            units[i].row = first;
    }

private:
    const std::optional<QString> &m_folder;
    const FindUnits::MarkdownText &m_markdown;
};

} // namespace

QString FindUnits::toolLineText(const ChatItem &item, const std::optional<QString> &sessionFolder)
{
    // The line as its row shows it, hidden characters as marks, so that the
    // matches counted here are the ones the row draws.
    if (item.tool && item.tool->name == QLatin1String("Bash")) {
        const BashHeaderLine header
            = BashToolText::headerLine(BashToolText::command(item.tool->input, item.text), sessionFolder);
        const QString command = HiddenMarks::revealed(header.command);
        return header.folder ? command + QStringLiteral(" · ") + HiddenMarks::isolatedName(*header.folder) : command;
    }
    return HiddenMarks::revealed(item.text);
}

QList<FindUnit> FindUnits::build(const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
    const std::optional<QString> &sessionFolder, const MarkdownText &markdownText, bool tldrExpanded)
{
    Builder builder(sessionFolder, markdownText);
    builder.units.reserve(rows.size());
    for (const ChatRowModel &row : rows)
        builder.rowUnits(row);
    if (board)
        FindBoardUnits::append(*board, tldrExpanded, builder.units);
    return std::move(builder.units);
}

FindUnitChunks FindUnits::Memo::build(const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
    const std::optional<QString> &sessionFolder, const MarkdownText &markdownText, bool tldrExpanded)
{
    // A row keeps its units while its items are the ones it had: the chat's
    // grouping hands unchanged rows over as they were, so most rows are
    // known by their lists alone. While rows stay where they were they are
    // checked in place; from the first row that moved on they are looked up
    // by id.
    if (sessionFolder != m_folder) {
        m_rows.clear();
        m_chunks.clear();
        m_folder = sessionFolder;
    }
    // The board's chunk comes back after the rows'.
    m_chunks.resize(m_rows.size());
    // A row found equal to what it was takes the row's lists, so that the next
    // build knows it by them.
    const auto same = [](Row &kept, const ChatRowModel &row) {
        if (row.items.isEmpty())
            return false;
        if (kept.items.isSharedWith(row.items) && kept.children.isSharedWith(row.children))
            return true;
        if (!(kept.items == row.items && kept.children == row.children))
            return false;
        kept.items = row.items;
        kept.children = row.children;
        return true;
    };
    Builder builder(sessionFolder, markdownText);
    const auto made = [&](const ChatRowModel &row) {
        builder.rowUnits(row);
        return std::exchange(builder.units, {});
    };
    qsizetype r = 0;
    for (; r < rows.size() && r < m_rows.size() && m_rows.at(r).id == rows.at(r).id; ++r) {
        if (!same(m_rows[r], rows.at(r))) {
            m_rows[r] = Row { rows.at(r).id, rows.at(r).items, rows.at(r).children };
            m_chunks[r] = made(rows.at(r));
        }
    }
    if (r < rows.size() || r < m_rows.size()) {
        QHash<QString, qsizetype> earlier;
        earlier.reserve(m_rows.size() - r);
        for (qsizetype j = r; j < m_rows.size(); ++j)
            earlier.insert(m_rows.at(j).id, j);
        QList<Row> rest;
        QList<QList<FindUnit>> restChunks;
        rest.reserve(rows.size() - r);
        restChunks.reserve(rows.size() - r);
        for (qsizetype i = r; i < rows.size(); ++i) {
            const ChatRowModel &row = rows.at(i);
            const auto it = earlier.constFind(row.id);
            if (it != earlier.cend() && same(m_rows[*it], row)) {
                rest.append(m_rows.at(*it));
                restChunks.append(m_chunks.at(*it));
            } else {
                rest.append(Row { row.id, row.items, row.children });
                restChunks.append(made(row));
            }
        }
        m_rows.resize(r);
        m_rows.append(std::move(rest));
        m_chunks.resize(r);
        m_chunks.append(std::move(restChunks));
    }
    if (!board) {
        m_board.reset();
        m_boardUnits.clear();
        return FindUnitChunks(m_chunks);
    }
    if (!(m_board && m_board->second == tldrExpanded && m_board->first == *board)) {
        m_boardUnits.clear();
        FindBoardUnits::append(*board, tldrExpanded, m_boardUnits);
        m_board.emplace(*board, tldrExpanded);
    }
    m_chunks.append(m_boardUnits);
    return FindUnitChunks(m_chunks);
}

void FindUnits::install()
{
    if (FindSearch::hasUnitsBuilder())
        return;
    // Plain texts of the replies of the last build, kept so that a chat change renders
    // only new or changed texts. Find walks every reply of a session, which would cycle
    // the shared rendering cache and evict what the visible rows need, so it keeps its own.
    struct PlainTexts
    {
        QHash<QString, QString> current;
        QHash<QString, QString> previous;
        FindUnits::Memo rows;
    };
    auto texts = std::make_shared<PlainTexts>();
    FindSearch::installUnitsBuilder([texts](const QList<ChatRowModel> &rows, const std::optional<BoardView> &board,
                                        const std::optional<QString> &folder, bool tldrExpanded) {
        texts->previous = std::move(texts->current);
        texts->current.clear();
        const FindUnits::MarkdownText markdown = [&texts](const QString &text) -> QString {
            if (const auto it = texts->current.constFind(text); it != texts->current.cend())
                return it.value();
            QString plain;
            if (const auto it = texts->previous.constFind(text); it != texts->previous.cend())
                plain = it.value();
            else
                plain = ChatMarkdownCache::render(text, halvery::MarkdownText::findTextTheme()).plainText;
            texts->current.insert(text, plain);
            return plain;
        };
        FindUnitChunks units = texts->rows.build(rows, board, folder, markdown, tldrExpanded);
        texts->previous.clear();
        return units;
    });
}

} // namespace halvery
