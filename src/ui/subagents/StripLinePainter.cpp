/*
 * Turns one strip line into rectangles and elided texts, then draws it, names the part under a
 * point and words its help and accessible name. layOut() does the measuring once and fills a
 * StripLineLayout; paint() and hitTest() read that same layout, so what is drawn and what is
 * clicked share their geometry. A layout must therefore be used with the line it was made from.
 * Each function switches on the line's kind and reads the optional parts that kind fills, such as
 * row, script, group or phase. showsStop() is the one answer on stop buttons for drawing, hits and
 * help.
 */
#include "ui/subagents/StripLinePainter.h"

#include "store/subagents/RunTexts.h"
#include "store/subagents/WorkflowRows.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/markdown/MarkdownDocument.h"
#include "ui/subagents/AgentBadge.h"
#include "ui/subagents/SubagentStateGlyph.h"
#include "ui/tools/BashToolText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace halvery::StripLinePainter {

namespace {

using Kind = StripLine::Kind;
constexpr double kChevron = DisclosureChevron::kFrameWidth;
constexpr double kGlyph = SubagentStateGlyph::kWidth;

// Scripts, workflow runs and phases have state types of their own; these overloads map them onto
// the subagent states so that one glyph painter serves every line. A script that ended shares the
// glyph of a stopped one.
SubagentState glyphState(ScriptState state)
{
    switch (state) {
    case ScriptState::running:
        return SubagentState::running;
    case ScriptState::done:
        return SubagentState::done;
    case ScriptState::failed:
        return SubagentState::failed;
    case ScriptState::stopped:
    case ScriptState::ended:
        break;
    }
    return SubagentState::stopped;
}

SubagentState glyphState(WorkflowRunState state)
{
    switch (state) {
    case WorkflowRunState::running:
        return SubagentState::running;
    case WorkflowRunState::done:
        return SubagentState::done;
    case WorkflowRunState::failed:
        return SubagentState::failed;
    case WorkflowRunState::stopped:
        break;
    }
    return SubagentState::stopped;
}

// A pending phase becomes a waiting glyph, and paint() passes it as queued too.
SubagentState glyphState(WorkflowPhaseState state)
{
    switch (state) {
    case WorkflowPhaseState::pending:
        return SubagentState::waiting;
    case WorkflowPhaseState::running:
        return SubagentState::running;
    case WorkflowPhaseState::done:
        break;
    }
    return SubagentState::done;
}

QString stateWord(WorkflowRunState state)
{
    switch (state) {
    case WorkflowRunState::running:
        return QStringLiteral("running");
    case WorkflowRunState::done:
        return QStringLiteral("done");
    case WorkflowRunState::failed:
        return QStringLiteral("failed");
    case WorkflowRunState::stopped:
        break;
    }
    return QStringLiteral("stopped");
}

// Rounded up to a whole unit, so a rectangle of this width is never a fraction too narrow for its
// text: 41.2 gives 42.
double advance(const QFont &font, const QString &text)
{
    return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

// A text rectangle of one caption line centred on `centreY`.
QRectF textRect(double x, double width, double centreY, const QFont &font)
{
    // A negative width, which a very narrow strip can produce, becomes 0, and paintText() then
    // draws nothing.
    const double h = std::ceil(QFontMetricsF(font).height());
    return QRectF(x, centreY - h / 2, std::max(0.0, width), h);
}

// The title (elided into what is left before `limit`), then its note.
void placeTitleAndNote(StripLineLayout &l, double x, double limit, double centreY, const QString &title,
    const std::optional<QString> &note, const QFont &font)
{
    // The note's width is set aside first, so the title is what gets elided. With x 40, limit 200
    // and a note 50 wide, the title has 200 - 40 - 56 = 104. A title 80 wide leaves the note at
    // 126, right behind it; one 150 wide is cut to 104 and the note runs from 150 to 200.
    const double noteWidth = note ? advance(font, *note) : 0;
    const double room = std::max(0.0, limit - x - (note ? noteWidth + kSpacing : 0));
    l.titleText = QFontMetricsF(font).elidedText(title, Qt::ElideRight, room);
    // advance() rounds up, so the elided text can measure slightly more than the room; the clamp
    // keeps the note from being pushed past the limit.
    const double titleWidth = std::min(room, advance(font, l.titleText));
    l.title = textRect(x, titleWidth, centreY, font);
    if (note) {
        l.noteText = *note;
        l.note = textRect(x + titleWidth + kSpacing,
            std::min(noteWidth, std::max(0.0, limit - x - titleWidth - kSpacing)), centreY, font);
    }
}

// The trailing slots: the stop slot at the end, the "Background" slot before it.
void placeSlots(StripLineLayout &l, double width, double centreY, const StripFonts &fonts, bool withBackground)
{
    // The slots are measured from the trailing edge inwards, and the background slot hangs on the
    // stop slot's left edge, so the stop slot must be placed first. Their space is taken whether
    // or not a button shows, so the text beside them does not shift when one appears or goes.
    l.stop = QRectF(width - kPadding - StripStopSlot::kWidth, centreY - 8, StripStopSlot::kWidth, 16);
    if (withBackground) {
        const double w = StripBackgroundSlot::width(fonts.caption);
        l.background = QRectF(l.stop.left() - kSpacing - w, centreY - 9, w, 18);
    }
}

// The subagent row content from `x` to `right`: glyph, badge, title, note,
// then the model name and the columns at the trailing end. The title gives
// way last: in a narrow strip the model name goes first, then the columns,
// then the note, and only then is the title cut, so nothing is drawn over
// the badge or the title (a title cut to "Fi…" beside its model, time and
// cost told nothing of the run).
void placeRowContent(
    StripLineLayout &l, const SubagentStripRow &row, double x, double right, double centreY, const StripFonts &fonts)
{
    // x is the running left edge: it moves past the glyph and then the badge, and ends where the
    // title starts.
    l.glyph = QRectF(x, centreY - kGlyph / 2, kGlyph, kGlyph);
    x += kGlyph + kSpacing;
    l.badgeText = row.agentType.shown();
    const double badgeHeight = std::ceil(QFontMetricsF(fonts.badge).height()) + 4;
    l.badge = QRectF(x, centreY - badgeHeight / 2, advance(fonts.badge, l.badgeText) + 12, badgeHeight);
    x = l.badge.right() + kSpacing;
    std::optional<QString> note = SubagentStripText::stateNote(row);
    // Includes the gap before the note, so titleEnd below is the exact end of title and note
    // together.
    const double noteWidth = note ? advance(fonts.caption, *note) + kSpacing : 0;
    // The title and its note whole; the trailing details take what is left.
    const double titleEnd = x + advance(fonts.caption, row.title.shown()) + noteWidth;

    const StripColumnsView::Widths widths = l.columnWidths; // measured by layOut
    double limit = right;
    // The details are kept only if title and note still fit whole. Say the title starts at 100 and
    // ends at 220, right is 400 and the columns take 150: 400 - 150 - 6 - 4 = 240 reaches 220, so
    // the columns stay at 250 and the limit is 244. When they do not fit, their rectangle stays
    // null and the model name is not tried either, which gives the order in which details go.
    if (right - widths.total() - kSpacing - kSpacerMinimum >= titleEnd) {
        l.columns = textRect(right - widths.total(), widths.total(), centreY, fonts.caption);
        limit = l.columns.left() - kSpacing;
        if (const std::optional<MarkedText> name = RunTexts::shortModelName(row.model)) {
            const QString &model = name->shown();
            const double w = advance(fonts.caption, model);
            // Continuing with a limit of 244: a name 20 wide gives 244 - 20 - 4 = 220 and just
            // fits, while one 30 wide gives 210 and is left out.
            if (limit - w - kSpacerMinimum >= titleEnd) {
                l.modelText = model;
                l.model = textRect(limit - w, w, centreY, fonts.caption);
                limit = l.model.left();
            }
        }
    }
    // Takes off the gap that both checks above already counted, so a title that passed them is not
    // elided: 224 becomes 220, the title's end.
    limit -= kSpacerMinimum;
    // The note goes before the title is cut.
    if (note && limit < titleEnd)
        note.reset();
    placeTitleAndNote(l, x, limit, centreY, row.title.shown(), note, fonts.caption);
}

// The title is the command's header line, followed by the folder when that line names one. A
// script without a command falls back to its description.
MarkedText scriptTitle(const ScriptStripRow &script, const std::optional<QString> &folder)
{
    if (!script.command)
        return script.description;
    const BashHeaderLine line = BashToolText::headerLine(*script.command, folder);
    const MarkedText command = MarkedText::command(line.command);
    return line.folder ? command + u" · " + MarkedText::isolatedName(*line.folder) : command;
}

void paintText(QPainter &p, const QRectF &rect, const QString &text, const QColor &color, const QFont &font)
{
    // Parts a line does not have keep an empty text and a null rectangle, so paint() can hand over
    // every text without asking which ones were laid out.
    if (text.isEmpty() || rect.width() <= 0)
        return;
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void paintBadge(QPainter &p, const StripLineLayout &l, const StripFonts &fonts, const StripColors &colors)
{
    AgentBadge::paint(p, l.badge, l.badgeText, fonts.badge, colors.disclosureBorder, colors.primary);
}

} // namespace

StripLineLayout layOut(const StripLine &line, double width, const StripFonts &fonts)
{
    StripLineLayout l;
    l.width = width;
    const double centreY = line.height / 2;
    const double start = line.indent + kPadding;
    const StripColumnsView::Widths widths = StripColumnsView::widths(fonts.caption);
    // Must be set before the switch, because placeRowContent() reads the widths from the layout.
    // paint() uses the same ones, so figures that tick are drawn in columns of unchanged width.
    l.columnWidths = widths;
    switch (line.kind) {
    case Kind::agent: {
        const SubagentStripRow &row = *line.row;
        // The slots come first in each case that has them, as the body or the columns are measured
        // back from their edges.
        placeSlots(l, width, centreY, fonts, true);
        // Each nesting level moves the chevron, and with it all the content, one step to the
        // right; the trailing slots stay put.
        l.chevron = QRectF(start + double(row.depth) * StripLine::kNestIndent, 0, kChevron, line.height);
        // The body starts one spacing after the chevron and ends one spacing before the background
        // slot, so folding and opening are separate targets on this kind of line.
        l.body = QRectF(l.chevron.right() + kSpacing, 0, l.background.left() - kSpacing - l.chevron.right() - kSpacing,
            line.height);
        placeRowContent(l, row, l.body.left(), l.body.right(), centreY, fonts);
        break;
    }
    case Kind::workflowAgent: {
        // This kind never shows a background button, but the slot is reserved all the same: the
        // body then ends where a subagent line's body ends, and their columns line up.
        placeSlots(l, width, centreY, fonts, true);
        const double x = line.indent + (line.isUnderPhase ? StripLine::kPhaseAgentPadding : kPadding);
        l.body = QRectF(x, 0, l.background.left() - kSpacing - x, line.height);
        placeRowContent(l, *line.row, l.body.left(), l.body.right(), centreY, fonts);
        break;
    }
    case Kind::script: {
        const ScriptStripRow &script = *line.script;
        placeSlots(l, width, centreY, fonts, false);
        const double x = start + (script.depth > 0 ? StripLine::kScriptIndent : 0);
        // No chevron is painted on a script line; the rectangle only holds its place so that the
        // glyph sits where it does on lines that fold.
        l.chevron = QRectF(x, 0, kChevron, line.height);
        l.glyph = QRectF(l.chevron.right() + kSpacing, centreY - kGlyph / 2, kGlyph, kGlyph);
        // Unlike in a subagent row, the columns stay however narrow the strip is, and the title
        // and note give way instead.
        l.columns = textRect(l.stop.left() - kSpacing - widths.total(), widths.total(), centreY, fonts.caption);
        l.body = QRectF(line.indent, 0, l.columns.right() - line.indent, line.height);
        const double lineHeight = std::ceil(QFontMetricsF(fonts.caption).height());
        // With a summary the title moves up and the summary down by half a text line plus 1,
        // leaving a gap of 2. For a text height of 14 around a middle of 20, the title is centred
        // on 12 and covers 5 to 19, and the summary is centred on 28 and covers 21 to 35.
        const double titleY = script.summary ? centreY - lineHeight / 2 - 1 : centreY;
        const double textX = l.glyph.right() + kSpacing;
        const double limit = l.columns.left() - kSpacerMinimum;
        placeTitleAndNote(l, textX, limit, titleY, scriptTitle(script, line.sessionFolder).shown(),
            SubagentStripText::scriptNote(script), fonts.caption);
        if (script.summary) {
            // The summary's text without its Markdown marks, on one line.
            QString oneLine = MarkdownDocument::parse(script.summary->shown()).root().plainText().trimmed();
            // The plain text can still hold line breaks between blocks, and they must go before
            // eliding, which measures a single line.
            oneLine.replace(u'\n', u' ');
            l.summaryText
                = QFontMetricsF(fonts.caption).elidedText(oneLine, Qt::ElideRight, std::max(0.0, limit - textX));
            l.summary = textRect(textX, limit - textX, centreY + lineHeight / 2 + 1, fonts.caption);
        }
        break;
    }
    case Kind::earlier: {
        l.chevron = QRectF(start, 0, kChevron, line.height);
        // There are no trailing slots here, so the whole line folds. The title takes its full
        // width and is not elided.
        l.body = QRectF(line.indent, 0, width - line.indent, line.height);
        l.titleText = QString::number(line.earlierCount) + QStringLiteral(" done earlier");
        l.title = textRect(l.chevron.right() + kSpacing, advance(fonts.caption, l.titleText), centreY, fonts.caption);
        break;
    }
    case Kind::workflowHeading: {
        const WorkflowGroup &group = *line.group;
        placeSlots(l, width, centreY, fonts, false);
        l.chevron = QRectF(start, 0, kChevron, line.height);
        l.glyph = QRectF(l.chevron.right() + kSpacing, centreY - kGlyph / 2, kGlyph, kGlyph);
        l.columns = textRect(l.stop.left() - kSpacing - widths.total(), widths.total(), centreY, fonts.caption);
        l.body = QRectF(line.indent, 0, l.columns.right() - line.indent, line.height);
        l.badgeText = QStringLiteral("workflow");
        const double badgeHeight = std::ceil(QFontMetricsF(fonts.badge).height()) + 2;
        l.badge = QRectF(
            l.glyph.right() + kSpacing, centreY - badgeHeight / 2, advance(fonts.badge, l.badgeText) + 12, badgeHeight);
        placeTitleAndNote(l, l.badge.right() + kSpacing, l.columns.left() - kSpacerMinimum, centreY, group.name.shown(),
            WorkflowRows::headingNote(group), fonts.caption);
        break;
    }
    case Kind::phaseHeader: {
        placeSlots(l, width, centreY, fonts, false);
        l.chevron = QRectF(start, 0, kChevron, line.height);
        l.glyph = QRectF(l.chevron.right() + kSpacing, centreY - kGlyph / 2, kGlyph, kGlyph);
        l.columns = textRect(l.stop.left() - kSpacing - widths.total(), widths.total(), centreY, fonts.caption);
        // The body runs over the stop slot as well, since a phase has no stop. The slot is placed
        // only to line the columns up with those of headings and scripts.
        l.body = QRectF(line.indent, 0, width - line.indent, line.height);
        placeTitleAndNote(l, l.glyph.right() + kSpacing, l.columns.left() - kSpacerMinimum, centreY,
            line.phase->title.shown(), WorkflowRows::phaseProgress(*line.phase), fonts.caption);
        break;
    }
    }
    return l;
}

bool showsStop(const StripLine &line)
{
    switch (line.kind) {
    case Kind::agent:
        return line.row->stopTaskID.has_value();
    case Kind::script:
        // A script carries no stop task here: running is enough. Subagents and workflows need a
        // stopTaskID, and a workflow's agents have no stop of their own.
        return line.script->state == ScriptState::running;
    case Kind::workflowHeading:
        return line.group->stopTaskID.has_value();
    case Kind::earlier:
    case Kind::phaseHeader:
    case Kind::workflowAgent:
        break;
    }
    return false;
}

bool isBodyEnabled(const StripLine &line)
{
    switch (line.kind) {
    case Kind::script:
        // A finished script without output has nothing to open, while a running one can be opened
        // before it has written any.
        return line.script->state == ScriptState::running || line.script->hasOutput;
    case Kind::phaseHeader:
        return !line.phase->agents.isEmpty();
    case Kind::workflowAgent:
        return line.agent->hasTranscript;
    case Kind::agent:
    case Kind::earlier:
    case Kind::workflowHeading:
        break;
    }
    // Subagents, the earlier line and workflow headings always react to a click, as they open or
    // fold.
    return true;
}

bool pulses(const StripLine &line)
{
    switch (line.kind) {
    case Kind::agent:
    case Kind::workflowAgent: {
        const SubagentStripRow &row = *line.row;
        // A queued row stays still whatever its state says, matching paint(), which draws it with
        // the waiting glyph.
        return row.isQueued ? false : SubagentStateGlyph::pulses(row.state, false);
    }
    case Kind::script:
        return line.script->state == ScriptState::running;
    case Kind::workflowHeading:
        return line.group->state == WorkflowRunState::running;
    case Kind::phaseHeader:
        return line.phase->state == WorkflowPhaseState::running;
    case Kind::earlier:
        break;
    }
    return false;
}

void paint(QPainter &p, const StripLine &line, const StripLineLayout &l, const StripPaintState &s,
    const StripFonts &fonts, const StripColors &colors)
{
    // The background starts at the line's indent, not at 0, and is painted even in a partial
    // repaint; only the parts above it are filtered by the dirty rectangle.
    const QRectF whole(line.indent, 0, l.width - line.indent, line.height);
    StripRowHighlight::paint(p, whole, s.isOpen, s.isFocused, colors);
    // A repaint of a glyph or of the figures draws just the parts it reaches.
    const auto shows = [&s](const QRectF &part) { return s.dirty.isNull() || part.intersects(s.dirty); };
    // A null dirty rectangle lets every part through, even null ones. With a real one,
    // intersects() is false for a null part, so parts the line lacks drop out.
    const auto text = [&](const QRectF &rect, const QString &t, const QColor &color, const QFont &font) {
        if (shows(rect))
            paintText(p, rect, t, color, font);
    };
    const StripColumnsView::Widths &widths = l.columnWidths;
    const bool stopHovered = s.hovered == StripHit::stop;
    switch (line.kind) {
    case Kind::agent:
    case Kind::workflowAgent: {
        const SubagentStripRow &row = *line.row;
        // A workflow's agent has no fold of its own, so its chevron is not drawn.
        if (line.kind == Kind::agent && shows(l.chevron))
            DisclosureChevron::paint(p, l.chevron, line.isExpanded, line.hasScriptsUnder, colors.tertiary);
        if (shows(l.glyph))
            SubagentStateGlyph::paint(p, l.glyph, row.isQueued ? SubagentState::waiting : row.state, row.isQueued,
                colors.isDark, s.pulseMs, s.animate);
        if (shows(l.badge))
            paintBadge(p, l, fonts, colors);
        // Live rows get the primary colour and finished ones the secondary, so the title tells
        // them apart without the glyph.
        const bool active = row.state == SubagentState::running || row.state == SubagentState::waiting;
        text(l.title, l.titleText, active ? colors.primary : colors.secondary, fonts.caption);
        text(l.note, l.noteText, colors.tertiary, fonts.caption);
        const QColor detail = colors.detail(row.state);
        text(l.model, l.modelText, detail, fonts.caption);
        // The columns are null when placeRowContent() dropped them for lack of room. A full
        // repaint would let them through, hence the extra test.
        if (!l.columns.isNull() && shows(l.columns))
            StripColumnsView::paint(
                p, l.columns, SubagentStripText::columns(row, s.nowMs), detail, fonts.caption, widths);
        // Only a top-level subagent can show the button; nested rows and a workflow's agents get
        // the hidden state in the same slot.
        const BackgroundButtonState background
            = line.kind == Kind::agent && row.depth == 0 ? s.background : BackgroundButtonState::hidden;
        if (shows(l.background))
            StripBackgroundSlot::paint(
                p, l.background, background, s.hovered == StripHit::background, fonts.caption, colors, s.nowMs);
        if (shows(l.stop))
            StripStopSlot::paint(p, l.stop, showsStop(line), !s.isReadOnly, stopHovered, colors);
        break;
    }
    case Kind::script: {
        const ScriptStripRow &script = *line.script;
        if (shows(l.glyph))
            SubagentStateGlyph::paint(p, l.glyph, glyphState(script.state), false, colors.isDark, s.pulseMs, s.animate);
        text(l.title, l.titleText, script.state == ScriptState::running ? colors.primary : colors.secondary,
            fonts.caption);
        text(l.note, l.noteText, colors.tertiary, fonts.caption);
        text(l.summary, l.summaryText, script.state == ScriptState::failed ? colors.errorText : colors.primary,
            fonts.caption);
        StripColumns columns;
        // A script fills the time column alone, and leaves it empty when there is no time to tell.
        columns.time = SubagentStripText::scriptTime(script, s.nowMs).value_or(QString());
        if (shows(l.columns))
            StripColumnsView::paint(p, l.columns, columns, colors.detail(script.state), fonts.caption, widths);
        if (shows(l.stop))
            StripStopSlot::paint(p, l.stop, showsStop(line), !s.isReadOnly, stopHovered, colors);
        break;
    }
    case Kind::earlier:
        if (shows(l.chevron))
            DisclosureChevron::paint(p, l.chevron, line.isExpanded, true, colors.tertiary);
        text(l.title, l.titleText, colors.secondary, fonts.caption);
        break;
    case Kind::workflowHeading: {
        const WorkflowGroup &group = *line.group;
        const bool running = group.state == WorkflowRunState::running;
        if (shows(l.chevron))
            DisclosureChevron::paint(p, l.chevron, line.isExpanded, true, colors.tertiary);
        if (shows(l.glyph))
            SubagentStateGlyph::paint(p, l.glyph, glyphState(group.state), false, colors.isDark, s.pulseMs, s.animate);
        if (shows(l.badge))
            paintBadge(p, l, fonts, colors);
        text(l.title, l.titleText, running ? colors.primary : colors.secondary, fonts.caption);
        text(l.note, l.noteText, colors.tertiary, fonts.caption);
        const QColor columnColor = running            ? colors.primary
            : group.state == WorkflowRunState::failed ? colors.errorText
                                                      : colors.secondary;
        if (shows(l.columns))
            StripColumnsView::paint(
                p, l.columns, SubagentStripText::columns(group, s.nowMs), columnColor, fonts.caption, widths);
        if (shows(l.stop))
            StripStopSlot::paint(p, l.stop, showsStop(line), !s.isReadOnly, stopHovered, colors);
        break;
    }
    case Kind::phaseHeader: {
        const WorkflowPhaseRow &phase = *line.phase;
        const bool pending = phase.state == WorkflowPhaseState::pending;
        if (shows(l.chevron))
            DisclosureChevron::paint(p, l.chevron, line.isExpanded, !phase.agents.isEmpty(), colors.tertiary);
        // pending goes in as the queued flag, so the glyph is drawn the way a queued subagent's
        // is.
        if (shows(l.glyph))
            SubagentStateGlyph::paint(
                p, l.glyph, glyphState(phase.state), pending, colors.isDark, s.pulseMs, s.animate);
        text(l.title, l.titleText, pending ? colors.secondary : colors.primary, fonts.caption);
        text(l.note, l.noteText, colors.tertiary, fonts.caption);
        if (shows(l.columns))
            StripColumnsView::paint(
                p, l.columns, SubagentStripText::columns(phase, s.nowMs), colors.secondary, fonts.caption, widths);
        break;
    }
    }
}

StripHit hitTest(const StripLine &line, const StripLineLayout &l, QPointF point)
{
    // The far edges are exclusive, so a point on the border between two stacked lines belongs to
    // the lower one only.
    if (point.y() < 0 || point.y() >= line.height || point.x() < line.indent || point.x() >= l.width)
        return StripHit::none;
    // Only x is compared, so a slot can be hit over the line's whole height, with 2 units added at
    // each side. Neighbouring slots are 6 apart, which leaves 2 between their targets. The
    // isEmpty() test keeps a slot the line lacks, a null rectangle at 0, from catching points near
    // the left edge.
    const auto within
        = [&point](const QRectF &r) { return !r.isEmpty() && point.x() >= r.left() - 2 && point.x() < r.right() + 2; };
    // The slots are tested before the body because a body may reach under them. No paint state
    // comes in here, so a hit on a slot says where the point is, not that the button can be
    // pressed.
    if (showsStop(line) && within(l.stop))
        return StripHit::stop;
    if (line.kind == Kind::agent && within(l.background))
        return StripHit::background;
    // Everything left of the chevron counts as the chevron, nesting indent included. On the other
    // kinds the chevron's place is no target of its own: for those that draw one, it lies inside
    // the body.
    if (line.kind == Kind::agent && point.x() < l.chevron.right() + kSpacing / 2)
        return StripHit::chevron;
    // A disabled body is still reported as the body; isBodyEnabled() is a separate question.
    if (point.x() >= l.body.left() && point.x() < l.body.right())
        return StripHit::body;
    return StripHit::none;
}

QString accessibleName(const StripLine &line, double nowMs)
{
    switch (line.kind) {
    case Kind::agent:
    case Kind::workflowAgent:
        return SubagentStripText::accessibilityLabel(*line.row, nowMs).shown();
    case Kind::script:
        return SubagentStripText::scriptAccessibilityLabel(*line.script).shown();
    case Kind::earlier:
        // The same wording as the title set in layOut(); the two must be changed together.
        return QString::number(line.earlierCount) + QStringLiteral(" done earlier");
    case Kind::workflowHeading:
        return QStringLiteral("Workflow ") + line.group->name.shown() + QStringLiteral(", ")
            + stateWord(line.group->state);
    case Kind::phaseHeader:
        // Like a subagent's label, the phase detail is worked out for nowMs, so this name can
        // change while the phase itself does not.
        return QStringLiteral("Phase ") + line.phase->title.shown() + QStringLiteral(", ")
            + WorkflowRows::phaseDetail(*line.phase, nowMs);
    }
    return {};
}

QString help(const StripLine &line, StripHit part)
{
    if (part == StripHit::stop && showsStop(line)) {
        switch (line.kind) {
        case Kind::agent:
            return QStringLiteral("Stop this subagent");
        case Kind::script:
            return QStringLiteral("Stop ") + line.script->description.shown();
        case Kind::workflowHeading:
            return ButtonHelpText::text(ButtonHelp::workflowStop);
        // Not reached by the other kinds, since showsStop() is false for them.
        default:
            return {};
        }
    }
    if (line.kind == Kind::agent && part == StripHit::chevron)
        return ButtonHelpText::text(ButtonHelp::subagentStripFold);
    // A script line gives this one text for every part except a stop that is shown, which was
    // answered above.
    if (line.kind == Kind::script)
        return ButtonHelpText::text(ButtonHelp::scriptRow);
    return {};
}

} // namespace halvery::StripLinePainter
