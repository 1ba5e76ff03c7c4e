/*
 * Warms the tool views' text caches for expanded calls by running their text functions and
 * dropping the results, and works out row heights where the layout code can run without a cell.
 * prepare() takes the rows in order: it warms the expanded calls, then tries runHeight() for an
 * opened run, then measures a lone Bash call. A row that fits neither case has no entry in the
 * returned heights. Threads share the replaceable Bash measure, guarded by a mutex, and an atomic
 * row counter.
 */
#include "ui/chat/list/ChatRowPreparation.h"

#include "ui/chat/ChatColumn.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/EditDiff.h"
#include "ui/tools/ToolBashLine.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolRunRow.h"
#include "ui/tools/ToolRunRowCell.h"
#include "ui/tools/bash/BashToolCellLayout.h"

#include <QtCore/QMutex>
#include <QtGui/QFontMetricsF>

#include <cmath>

namespace halvery {

namespace {

// Caps the output lines or diff rows prepared for an item not in fullResultIDs: a 500-row diff
// styles its first 20.
constexpr qsizetype kPreviewLimit = 20;
std::atomic<quint64> g_preparedRows { 0 };

// Function-local statics are built on first use and thread-safely, so the lock and the slot it
// guards exist whichever thread comes first.
QMutex &bashMutex()
{
    static QMutex mutex;
    return mutex;
}

ChatRowPreparation::BashHeight &bashHeightSlot()
{
    static ChatRowPreparation::BashHeight slot;
    return slot;
}

// Needs item.tool to be set, which prepare() checks. The return values are dropped because the
// calls are made for the caches they fill.
void prepareBash(const ChatItem &item, bool full)
{
    const ToolCall &call = *item.tool;
    (void)BashToolText::splitCommands(BashToolText::command(call.input, item.text));
    if (!call.result)
        return;
    QString output = BashToolText::exitCode(*call.result).output;
    // Shortening comes before the ANSI parsing, so a long output that is not shown in full is
    // parsed only for its preview.
    if (!full)
        output = BashToolText::visibleLines(output, kPreviewLimit).text;
    (void)BashToolText::ansiRuns(output);
}

// The native Bash cell's own layout, as the cell builds it without its footer, session
// folder and open button.
double bashCellHeight(
    const ChatRowPreparation::BashContent &content, double rowWidth, double bodySize, const QString &codeFamily)
{
    BashToolCellLayout::Content c;
    c.command = content.command;
    c.result = content.result;
    c.isError = content.isError;
    c.showsAllLines = content.showsAllLines;
    c.inputCutAt = content.inputCutAt;
    c.resultCutAt = content.resultCutAt;
    c.hasFooter = content.hasFooter;
    return BashToolCellLayout(c, rowWidth, bodySize, BashToolCellFonts::make(bodySize, codeFamily)).rowHeight;
}

void prepareOther(const ChatItem &item, bool full, bool isDark)
{
    const ToolCall &call = *item.tool;
    const std::optional<QList<EditDiff::Change>> changes = EditDiff::changes(call);
    const std::optional<QString> filePath = ToolDetailText::filePath(call.input);
    if (changes) {
        const auto language = SyntaxHighlighter::languageForPath(filePath);
        for (const EditDiff::Change &change : *changes) {
            // A change without a diff result is passed over and the remaining changes are still
            // prepared.
            const std::optional<EditDiff::Result> result = EditDiff::Cache::result(change);
            if (!result)
                continue;
            const qsizetype count = full ? result->rows.size() : std::min(result->rows.size(), kPreviewLimit);
            for (qsizetype i = 0; i < count; ++i) {
                // Diff rows are variants; only the Line alternative has text to style, though the
                // others count toward the limit too.
                if (const auto *line = std::get_if<EditDiff::Line>(&result->rows[i].value))
                    (void)EditDiff::styledText(*line, language, isDark);
            }
        }
    }
    // The tool's name picks the input form: code-input tools get blocks, unless a diff was found,
    // and other tools get input lines even when they have a diff.
    const bool codeInput = ToolResultText::codeInputTools().contains(call.name);
    if (!changes && codeInput)
        (void)ToolDetailText::inputBlocks(call);
    if (!codeInput)
        (void)ToolResultText::inputLines(call.input);
    const ToolResultText::Layout layout = ToolResultText::layout(call);
    if (std::holds_alternative<ToolResultText::Layout::Listing>(layout.value) && call.result) {
        const QString text = full ? *call.result : BashToolText::visibleLines(*call.result, kPreviewLimit).text;
        (void)ToolResultText::listing(text, filePath);
    }
}

// The height of an opened tool run as its cell lays it out, when every line is measured
// here: Bash lines, closed lines of other tools without images, closed notices. None
// otherwise (the list's estimate stands until the cell measures the row).
std::optional<double> runHeight(const ChatRowPreparationRow &row, const ChatRowPreparationRequest &request)
{
    // The run itself must be open, which is recorded under its row id; an expanded call inside a
    // closed run does not count.
    if (!row.isRun || request.sessionID.isEmpty() || !row.expandedIDs.contains(row.rowID))
        return std::nullopt;
    const AppTypography &typography = request.typography;
    const QRectF band = ChatColumn::contentBand(std::max<double>(double(request.width), 1.0), typography);
    const QFont font = typography.font(TextStyle::callout);
    // A line is as tall as the larger of the icon and the font height rounded up, so a font height
    // of 16.2 counts as 17.
    const double lineHeight = std::max(ChatCard::kIconWidth, std::ceil(QFontMetricsF(font).height()));
    const double contentWidth = ChatCardLayout::contentWidth(ChatCardLayout::Style::card, band.width());
    BashViewStyle style;
    style.isDark = request.isDark;
    style.typography = typography;

    ChatRowContext context;
    context.expandedIDs = row.expandedIDs;
    context.fullResultIDs = row.fullResultIDs;
    context.isWorking = row.isWorking;
    QList<double> heights;
    for (const ToolLine &line : ChatRows::mergeIdentical(row.items)) {
        const ChatItem &first = line.items.first();
        // A closed notice is just a header line. An opened one has a body that is not measured
        // here, so the whole run goes without a height.
        if (first.hidden) {
            if (row.expandedIDs.contains(first.id))
                return std::nullopt;
            ChatCardLayout::Input notice;
            notice.style = ChatCardLayout::Style::foldLine;
            notice.width = contentWidth;
            notice.headerHeight = lineHeight;
            heights << ChatCardLayout::make(notice).height;
            continue;
        }
        ToolRow toolRow;
        toolRow.item = first;
        // Identical calls share one line: three of them give the first as the item, two repeats
        // and a single height.
        toolRow.repeats = line.items.mid(1);
        toolRow.sessionIsWorking = row.isWorking;
        toolRow.sessionID = request.sessionID;
        toolRow.isInFold = true;
        toolRow.context = context;
        const std::optional<double> height = ToolBashLine::foldLineHeight(toolRow, contentWidth, font, style);
        // One line without a height voids the run, since a sum lacking it would be too small.
        if (!height)
            return std::nullopt;
        heights << *height;
    }
    std::optional<double> summaryHeight;
    if (const std::optional<MarkedText> summary = ToolRunRow::summary(row.items)) {
        ChatTextElement text;
        text.setText(ChatCellStyle::plain(summary->shown(), font, QColor()));
        summaryHeight = text.layOut(contentWidth);
    }
    ChatCardLayout::Input input
        = ToolRunRowCell::cardInput(band.width(), lineHeight, true, summaryHeight, row.footerHeight);
    // The children's height is filled in after cardInput() and before rowHeight(), which turns the
    // finished input into the row's height.
    input.childrenHeight = ToolRunRowCell::childrenHeight(heights);
    return ToolRunRowCell::rowHeight(input);
}

} // namespace

// Passing an empty function brings back the built-in measure. A prepare() already past its copy
// keeps the one it took.
void ChatRowPreparation::setBashHeight(BashHeight measure)
{
    QMutexLocker lock(&bashMutex());
    bashHeightSlot() = std::move(measure);
}

quint64 ChatRowPreparation::preparedRowCount()
{
    return g_preparedRows.load();
}

ChatRowPreparation::Heights ChatRowPreparation::prepare(
    const ChatRowPreparationRequest &request, const CancelFlag &cancel)
{
    // The measure is copied under the lock and called outside it, so a slow layout does not hold
    // up setBashHeight() or other preparations.
    BashHeight measure;
    {
        QMutexLocker lock(&bashMutex());
        measure = bashHeightSlot();
    }
    if (!measure)
        measure = bashCellHeight;
    Heights heights;
    for (const ChatRowPreparationRow &row : request.rows) {
        if (cancel && cancel->load())
            return heights;
        // Counted after the cancel check and before the empty check: a cancelled row is left out
        // of the count, a row without items is in it.
        ++g_preparedRows;
        if (row.items.isEmpty())
            continue;
        for (const ChatItem &item : row.items) {
            // Looks at each item's own expansion, so calls left open inside a closed run are
            // warmed as well.
            if (!row.expandedIDs.contains(item.id) || !item.tool)
                continue;
            const bool full = row.fullResultIDs.contains(item.id);
            if (item.tool->name == u"Bash")
                prepareBash(item, full);
            else
                prepareOther(item, full, request.isDark);
        }
        if (const std::optional<double> height = runHeight(row, request)) {
            heights.insert(row.rowID, *height);
            continue;
        }
        // A run that runHeight() declined stops here, even if it holds a single Bash call.
        if (row.isRun || row.items.size() != 1 || !measure)
            continue;
        const ChatItem &item = row.items.first();
        // The built-in measure covers the plain finished case only: an open Bash call with a
        // result, not asked to run in the background and without a script.
        if (!row.expandedIDs.contains(item.id) || !item.tool || item.tool->name != u"Bash" || !item.tool->result
            || BashToolText::asksForBackground(item.tool->input) || item.script)
            continue;
        BashContent content;
        content.command = BashToolText::command(item.tool->input, item.text);
        content.result = *item.tool->result;
        content.isError = item.tool->isError.value_or(false);
        content.showsAllLines = row.fullResultIDs.contains(item.id);
        content.inputCutAt = item.tool->inputCutAt;
        content.resultCutAt = item.tool->resultCutAt;
        content.hasFooter = row.hasFooter;
        heights.insert(row.rowID,
            measure(content, std::max<double>(double(request.width), 1.0), request.bodySize, request.codeFamily));
    }
    return heights;
}

} // namespace halvery
