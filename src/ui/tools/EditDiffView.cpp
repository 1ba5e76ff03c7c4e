#include "ui/tools/EditDiffView.h"

#include "wire/chat/ChatItem.h"

#include <QtGui/QPainter>

namespace halvery {

namespace EditDiff {

VisibleRows visibleRows(const QList<Row> &rows, int limit)
{
    if (limit >= rows.size())
        return { rows, 0 };
    VisibleRows out { rows.first(qMax(0, limit)), 0 };
    for (qsizetype i = out.rows.size(); i < rows.size(); ++i) {
        const auto &value = rows.at(i).value;
        if (std::holds_alternative<Line>(value))
            out.hiddenLines += 1;
        else if (const auto *fold = std::get_if<Row::Folded>(&value))
            out.hiddenLines += fold->count;
    }
    return out;
}

QString foldedText(int count)
{
    return QStringLiteral("⋯ %1 unchanged %2").arg(count).arg(count == 1 ? u"line" : u"lines");
}

std::optional<int> writtenLineCount(const ToolCall &call)
{
    if (call.name != u"Write")
        return std::nullopt;
    const auto written = changes(call);
    if (!written || written->isEmpty())
        return std::nullopt;
    return int(splitLines(written->first().newText).size());
}

} // namespace EditDiff

bool EditDiffView::canDraw(const QList<EditDiff::Change> &changes)
{
    for (const EditDiff::Change &change : changes) {
        if (!EditDiff::Cache::result(change))
            return false;
    }
    return true;
}

void EditDiffView::setChanges(
    const QList<EditDiff::Change> &changes, const std::optional<QString> &filePath, std::optional<int> rowLimit)
{
    m_changes = changes;
    m_results.reset();
    m_filePath = filePath;
    m_rowLimit = rowLimit;
    m_needsRebuild = true;
}

void EditDiffView::setResults(const QList<EditDiff::Result> &results, const std::optional<QString> &filePath)
{
    m_changes.clear();
    m_results = results;
    m_filePath = filePath;
    m_rowLimit.reset();
    m_needsRebuild = true;
}

void EditDiffView::setShowsAll(bool showsAll)
{
    if (m_showsAll != showsAll) {
        m_showsAll = showsAll;
        m_needsRebuild = true;
    }
}

void EditDiffView::setAppearance(const AppTypography &typography, bool isDark)
{
    Q_UNUSED(typography);
    m_isDark = isDark;
    m_needsRebuild = true;
}

double EditDiffView::layOut(double width)
{
    m_width = width;
    m_height = 0;
    return m_height;
}

void EditDiffView::moveTo(QPointF point)
{
    origin = point;
}

void EditDiffView::paint(QPainter &painter, const MarkdownColors &colors, bool hoversShowAll) const
{
    Q_UNUSED(painter);
    Q_UNUSED(colors);
    Q_UNUSED(hoversShowAll);
}

std::optional<QRectF> EditDiffView::showAllButton() const
{
    return std::nullopt;
}

QString EditDiffView::showAllTitle() const
{
    return QStringLiteral("Show %1 more lines").arg(m_hiddenLines);
}

bool EditDiffView::isOverShowAll(QPointF point) const
{
    const auto button = showAllButton();
    return button && button->contains(point);
}

QList<const ChatTextElement *> EditDiffView::texts() const
{
    return {};
}

QString EditDiffView::accessibleText() const
{
    return {};
}

int EditDiffView::shownRowCount() const
{
    return 0;
}

void EditDiffView::rebuild() { }

AttributedTextPtr EditDiffView::separatorText(const QString &text) const
{
    return makeShared(AttributedText(text));
}

} // namespace halvery
