/*
 * Turns one board block into a painted layout and keeps it current. layOut walks the segments and
 * hands each to a helper that takes an origin, adds to m_layout and returns the height it used,
 * which the caller adds to its y. Sections and Markdown go through layOutFlow, which calls back
 * into layOutRow for the rows that do not flow; a nested section leads from there to layOutSection
 * again, so the calls recurse. Changes in the session, the runs or the media only call
 * notifyChanged, which voids the cached width and tells the owner; the next layOut rebuilds
 * everything.
 */
#include "ui/board/blocks/BoardBlockElement.h"

#include "ui/board/cards/DeleteGlyph.h"
#include "ui/board/cards/ThreadCard.h"

#include "store/app/AppStore.h"
#include "store/board/BoardMediaCache.h"
#include "store/board/BoardRows.h"
#include "store/board/ThreadPlacement.h"
#include "store/find/FindIndex.h"
#include "store/session/CommandRunTracker.h"
#include "store/session/SessionState.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/blocks/BlockPassageRows.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/flow/BoardFlow.h"
#include "ui/board/flow/BoardFlowPassages.h"
#include "ui/board/flow/BoardFlowView.h"
#include "ui/board/picks/PassagePendingCard.h"
#include "ui/board/picks/PickRow.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/markdown/BareLinks.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace halvery {

namespace {

// Looks for media rows when `media` is true, otherwise for command runs. A nested section carries
// its own runs, so the search goes down into it.
bool rowsNeed(const QList<ListRun> &runs, bool media)
{
    for (const BoardRow &row : boardRows(runs, {}, 0)) {
        if (media ? row.as<BoardRow::Media>() != nullptr : row.as<BoardRow::Run>() != nullptr)
            return true;
        if (const auto *nested = row.as<BoardRow::NestedSection>(); nested && rowsNeed(nested->runs, media))
            return true;
    }
    return false;
}

// Folded sections count too: the constructor asks only once, and a section folded at that time may
// be opened later.
bool blockNeeds(const BoardBlock &block, bool media)
{
    for (const SegmentView &segment : block.segments) {
        if (std::holds_alternative<SegmentRun>(segment.value) && !media)
            return true;
        if (std::holds_alternative<SegmentMedia>(segment.value) && media)
            return true;
        if (const auto *m = std::get_if<SegmentMarkdown>(&segment.value); m && rowsNeed(m->runs, media))
            return true;
        if (const auto *s = std::get_if<SegmentSection>(&segment.value); s && rowsNeed(s->runs, media))
            return true;
    }
    return false;
}

// An item without an answer adds nothing, and an answer offered by two items is kept once.
void collectAnswers(const QList<ListRun> &runs, QSet<QString> &answers)
{
    for (const BoardRow &row : boardRows(runs, {}, 0)) {
        if (const auto *item = row.as<BoardRow::Item>(); item && item->answer)
            answers.insert(*item->answer);
        else if (const auto *nested = row.as<BoardRow::NestedSection>())
            collectAnswers(nested->runs, answers);
    }
}

QSet<QString> blockAnswers(const BoardBlock &block)
{
    QSet<QString> answers;
    for (const SegmentView &segment : block.segments) {
        if (const auto *m = std::get_if<SegmentMarkdown>(&segment.value))
            collectAnswers(m->runs, answers);
        else if (const auto *s = std::get_if<SegmentSection>(&segment.value))
            collectAnswers(s->runs, answers);
    }
    return answers;
}

// The picks belong to the whole session, so they are cut down to this block's answers: options {a,
// b} with picks a and c give {a}. The match is by answer alone, so two blocks that offer the same
// answer both count it.
QSet<QString> pickedAmong(const QSet<QString> &answers, const QList<Pick> &picks)
{
    QSet<QString> picked;
    for (const Pick &pick : picks) {
        if (answers.contains(pick.answer))
            picked.insert(pick.answer);
    }
    return picked;
}

QString itemMarker(const ListItem &item)
{
    if (isPickable(item) && item.answer)
        return item.isCheck ? QStringLiteral("☐") : QStringLiteral("○");
    if (item.isOrdered || item.isLettered)
        return item.marker;
    // layOutRowContent compares the marker with this same character to draw it small, so the two
    // must stay equal.
    return QStringLiteral("•");
}

// The find matches of a row that stands outside the flowed text. Find searches the
// row's rendered Markdown; when that is one text equal to what the row shows, the
// matches are coloured under its key (a row of several parts shows none).
QList<QTextLayout::FormatRange> passageMatches(
    const BoardBlockPaint &paint, const QString &markdown, const QString &shown, qint64 line)
{
    // Without a query there is nothing to colour, and the Markdown is not rendered a second time.
    if (paint.env.findHighlight.query.isEmpty())
        return {};
    const QList<BoardFindText> texts = BoardMarkdown::findTexts(markdown);
    // A match is a start and a length in the searched text. If the row showed anything else, the
    // same numbers would colour the wrong characters.
    if (texts.size() != 1 || texts.first().text != shown)
        return {};
    return paint.findMatches(shown, FindIndex::boardPassageBlock(line, texts.first().key));
}

} // namespace

BoardBlockElement::BoardBlockElement(
    BoardListBlock block, const BoardCellEnvironment &environment, BoardElementChanged changed)
    : m_block(std::move(block))
    , m_environment(environment)
    , m_changed(std::move(changed))
{
    // Without a state the element can still be laid out, but it follows no picks, folds, passage
    // requests or runs.
    SessionState *state = m_environment.state;
    if (state) {
        // The block does not change after construction, so its answers are collected once. The
        // picked set must be filled before the connection below, whose handler compares against
        // it.
        m_answers = blockAnswers(m_block.block);
        m_pickedAnswers = pickedAmong(m_answers, state->draftPicks());
        QObject::connect(state, &SessionState::changed, &m_context, [this, state](SessionState::Field field) {
            if (field == SessionState::Field::draftPicks) {
                // Only a block whose own options changed their pick lays out again.
                QSet<QString> picked = pickedAmong(m_answers, state->draftPicks());
                // With options a and b and a picked, a pick made in another block gives {a} again
                // and ends here.
                if (picked == m_pickedAnswers)
                    return;
                m_pickedAnswers = std::move(picked);
                notifyChanged();
                return;
            }
            if (field == SessionState::Field::collapsedSectionTitles || field == SessionState::Field::openedBoardMedia
                || field == SessionState::Field::passageRequest)
                notifyChanged();
        });
        // Only a block that holds a command listens to the runs, so the others are not laid out
        // again at each report.
        if (blockNeeds(m_block.block, false))
            QObject::connect(&state->commandRuns(), &CommandRunTracker::changed, &m_context, [this] { notifyChanged(); });
    }
    // The same economy for media: a block without any does not follow the cache, and neither does
    // one whose store yields no cache.
    if (m_environment.store && blockNeeds(m_block.block, true)) {
        if (BoardMediaCache *cache = BoardMediaCache::of(*m_environment.store))
            QObject::connect(cache, &BoardMediaCache::revisionChanged, &m_context, [this] { notifyChanged(); });
    }
}

BoardBlockElement::~BoardBlockElement()
{
    // A handle going away does not stop its call: cancel the tick, which
    // captures this element.
    m_tick.cancel();
}

void BoardBlockElement::install()
{
    // The factory dereferences the entry as a BoardListBlock without a test, so it may be
    // registered for that kind only.
    BoardElements::install(BoardElements::kindOf<BoardListBlock>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed) {
            return std::make_unique<BoardBlockElement>(*entry.as<BoardListBlock>(), environment, std::move(changed));
        });
}

// A body size of 15 gives 15 x 128 / 3 = 640.
double BoardBlockElement::columnLimit(const BoardCellEnvironment &environment)
{
    if (environment.boardTypography.measureOverride)
        return *environment.boardTypography.measureOverride;
    return environment.bodySize() * 128.0 / 3.0;
}

void BoardBlockElement::notifyChanged()
{
    // No real width equals -1, so the next layOut cannot return the old height even at an
    // unchanged width. The reset comes before the callback, in case the callback lays out at once.
    m_width = -1;
    if (m_changed)
        m_changed();
}

void BoardBlockElement::toggleSection(const QString &title) const
{
    SessionState *state = m_environment.state;
    if (!state)
        return;
    // remove() returns false when the title was not in the set, that is, when the section was
    // open; only then is it added. Nothing is laid out here: the new set comes back through
    // SessionState::changed to notifyChanged. As titles are the only key, sections that share one
    // fold together.
    QSet<QString> titles = state->collapsedSectionTitles();
    if (!titles.remove(title))
        titles.insert(title);
    state->setCollapsedSectionTitles(titles);
}

double BoardBlockElement::layOut(double width)
{
    // The last result stands until the width differs or notifyChanged has reset m_width.
    if (m_width == width)
        return m_height;
    m_width = width;
    // The helpers only add to the layout, so without this the rows of the previous pass would stay
    // beneath the new ones.
    m_layout.clear();
    BoardBlockPaint paint(m_environment, m_layout);
    // m_context is a member, so a QPointer to it turns null when the element is destroyed. A
    // callback kept beyond that point then does nothing instead of reaching a dead element.
    QPointer<QObject> guard(&m_context);
    paint.changed = [guard, this] {
        if (guard)
            notifyChanged();
    };
    // `paint` lives for this one pass; the confirmations have to outlast it, so the element owns
    // them.
    paint.copies = &m_copies;
    const double b = paint.body;
    // Comes first because the glyph's width decides where the column starts: a gutter of 20 puts x
    // at 28.
    const double gutter = paint.gutter(QPointF(0, 0), QStringLiteral("#"), BoardTarget { BoardTarget::Block { m_block.index } });
    const double x = gutter + kGutterSpacing;
    // With x at 28 and a body size of 15, a width of 500 leaves 472, while a width of 800 is cut
    // from 772 to the limit of 640. The floor of 1 keeps a very narrow list from giving a zero or
    // negative width.
    const double columnWidth = std::max(1.0, std::min(width - x, columnLimit(m_environment)));
    double y = 0;
    const qint64 blockIndex = m_block.index;
    for (qsizetype i = 0; i < m_block.block.segments.size(); ++i) {
        // The gap goes before each segment but the first, so none trails the last one. At a body
        // size of 15 it is 12.
        if (i > 0)
            y += 0.8 * b;
        const SegmentView &segment = m_block.block.segments.at(i);
        const QPointF at(x, y);
        if (const auto *markdown = std::get_if<SegmentMarkdown>(&segment.value)) {
            y += layOutRows(paint, at, columnWidth, markdown->runs);
        } else if (const auto *section = std::get_if<SegmentSection>(&segment.value)) {
            // The key is made of the block's and the segment's index, so equal titles stay apart:
            // segment 1 of block 3 gets b:s:3:1, and its anchor is find-b:s:3:1.
            y += layOutSection(paint, at, columnWidth, section->line, section->title, section->runs,
                QStringLiteral("b:s:%1:%2").arg(blockIndex).arg(i), BoardTarget { BoardTarget::Section { blockIndex, i } });
        } else if (const auto *run = std::get_if<SegmentRun>(&segment.value)) {
            m_layout.anchor(QStringLiteral("find-b:l:%1").arg(run->line), y);
            y += layOutRunRow(paint, at, columnWidth, run->line, run->command);
        } else if (const auto *media = std::get_if<SegmentMedia>(&segment.value)) {
            m_layout.anchor(QStringLiteral("find-b:l:%1").arg(media->line), y);
            y += layOutMediaRow(paint, at, columnWidth, media->line, media->path, media->caption);
        } else if (const auto *copy = std::get_if<SegmentCopy>(&segment.value)) {
            // A copy box can be scrolled to by two names, one for the box and one for its line,
            // both at the same height.
            m_layout.anchor(QStringLiteral("find-b:copy:%1").arg(copy->line), y);
            m_layout.anchor(QStringLiteral("find-b:l:%1").arg(copy->line), y);
            y += layOutCopyBox(paint, at, columnWidth, copy->line, copy->text);
        }
    }
    // The threads no row of the block shows stand at its end (a block without
    // threads has no rows to look through).
    QList<BoardThread> endThreads;
    if (!m_block.threads.isEmpty()) {
        // Without a state nothing counts as folded, which agrees with layOutSection.
        const QSet<QString> collapsed
            = m_environment.state ? m_environment.state->collapsedSectionTitles() : QSet<QString>();
        endThreads
            = ThreadPlacement::atBlockEnd(blockIndex, blockPassageRows(m_block.block, collapsed), m_block.threads);
    }
    if (!endThreads.isEmpty()) {
        y += 0.8 * b;
        QPointer<QObject> alive(&m_context);
        y += ThreadStack::layOut(paint, QPointF(x, y), columnWidth, endThreads, [alive, this] {
            if (alive)
                notifyChanged();
        });
    }
    // All flows of the block share this cache, so the pass is closed once, after the last segment,
    // and not per section.
    m_flowLayouts.endLayout();
    // One tick at a time: a layout while one is pending replaces it.
    m_tick.cancel();
    // The tick keeps itself going: it calls notifyChanged, and the layout that follows schedules
    // the next one while a command still runs. The rows of a folded section are not laid out, so a
    // command in there does not start it.
    if (paint.hasRunningRun && m_environment.store)
        m_tick = m_environment.store->clock().schedule(1000, [this] { notifyChanged(); });
    m_copiedEnd.cancel();
    if (paint.copiedUntil && m_environment.store) {
        Clock &clock = m_environment.store->clock();
        m_copiedEnd = clock.schedule(
            std::max<qint64>(1, qint64(std::ceil(*paint.copiedUntil - clock.nowMs()))), [this] { notifyChanged(); });
    }
    // Rounded up to a whole number, so 100.2 becomes 101. A block with no content still gets the
    // body font's point size as its height.
    m_height = std::ceil(std::max(y, paint.bodyFont.pointSizeF()));
    return m_height;
}

// Serves both top-level and nested sections. `origin` and `width` are those of the whole section:
// its own gutter glyph, the chevron and the title share the first row, and the body follows
// further in.
double BoardBlockElement::layOutSection(BoardBlockPaint &paint, QPointF origin, double width, qint64 bodyLine,
    const QString &title, const QList<ListRun> &runs, const QString &findKey, const BoardTarget &target)
{
    const double b = paint.body;
    const BoardDrawContext &draw = m_environment.draw;
    const bool collapsed = m_environment.state && m_environment.state->collapsedSectionTitles().contains(title);
    const qint64 titleLine = sectionTitleLine(bodyLine, draw.boardLines);
    const bool titleChanged = isChanged(titleLine, 1, draw.changedLines);
    // Used only to learn whether there is a body to show; a folded section counts as having none.
    // The flow below builds its own rows from `runs`.
    const QList<BoardRow> rows = collapsed ? QList<BoardRow>() : boardRows(runs, draw.changedLines, 0);

    // The title row: gutter glyph, chevron, title; a click anywhere but on a link folds.
    std::size_t regionMark = m_layout.mark();
    bool regionChanged = titleChanged;
    double regionTop = origin.y();
    const double gutter = paint.gutter(origin, QStringLiteral("#"), target);
    const double chevronX = origin.x() + gutter + kGutterSpacing;
    const QFontMetricsF metrics(paint.titleFont);
    // Three quarters of the title font's height, rounded to a whole size: 18 gives 13.5, so 14.
    const double chevron = std::round(metrics.height() * 0.75);
    const double textX = chevronX + chevron + 6;
    // The title wraps at the section's right edge. With origin.x 28, width 472, gutter 20 and
    // chevron 14, textX is 76 and the text gets 500 - 76 = 424.
    const BoardInlineText text = paint.text(title, paint.titleFont, std::max(1.0, origin.x() + width - textX));
    const double titleHeight = std::max(text.height, paint.bodyFont.pointSizeF() * 1.3);
    // Centred on the first line, not on the whole title, so the chevron stays at the top when the
    // title wraps. A first line of 20 and a chevron of 14 leave 3 above it.
    const QRectF chevronRect(chevronX, origin.y() + (text.firstLineHeight - chevron) / 2, chevron, chevron);
    // The step runs at paint time, when `paint` is gone, so it captures what it needs by value.
    m_layout.paintStep([chevronRect, expanded = !collapsed, tint = paint.tertiary](QPainter &painter) {
        DisclosureChevron::paint(painter, chevronRect, expanded, true, tint);
    });
    m_layout.text(text, QPointF(textX, origin.y()), paint.secondary, paint.findMatches(text.plain, findKey));
    const QRectF titleRect(chevronX, origin.y(), origin.x() + width - chevronX, titleHeight);
    m_layout.target(
        titleRect, [this, title] { toggleSection(title); }, ButtonHelpText::help(ButtonHelp::sectionFold),
        QStringLiteral("board.section.toggle"),
        text.plain + (collapsed ? QStringLiteral(", collapsed") : QStringLiteral(", open")),
        collapsed ? QStringLiteral("Opens the section") : QStringLiteral("Collapses the section"));
    m_layout.anchor(QStringLiteral("find-") + findKey, origin.y());
    paint.focusRing(titleRect.adjusted(-4, -2, 4, 2), BoardFocusTarget::section(title));
    double y = origin.y() + titleHeight;

    // Done before y moves past the body, so the region covers the title row only.
    if (regionChanged)
        paint.changedRegion(regionMark, origin.x(), regionTop, origin.x() + width, y);

    // The rows, 22 points in, as flowed text.
    const double rowX = origin.x() + gutter + kGutterSpacing + kSectionIndent;
    const double rowWidth = std::max(1.0, origin.x() + width - rowX);
    // The gap belongs to the body: a folded or empty section ends right under its title.
    if (!rows.isEmpty()) {
        y += m_environment.boardTypography.spacing(BoardRowGap::item);
        y += layOutFlow(paint, QPointF(rowX, y), rowWidth, runs);
    }
    (void)b;
    return y - origin.y();
}

double BoardBlockElement::layOutRows(BoardBlockPaint &paint, QPointF origin, double width, const QList<ListRun> &runs)
{
    return layOutFlow(paint, origin, width, runs);
}

double BoardBlockElement::layOutFlow(BoardBlockPaint &paint, QPointF origin, double width, const QList<ListRun> &runs)
{
    // The callback borrows `paint`, which lives on layOut's stack, so it must not be kept or
    // called after that pass.
    return BoardFlowView::layOut(paint, m_flowLayouts, origin, width, runs, BlockThreads { m_block.index, m_block.threads }, true,
        [this, &paint](QPointF at, double w, const BoardRow &row) { return layOutRow(paint, at, w, row); });
}

double BoardBlockElement::layOutRow(
    BoardBlockPaint &paint, QPointF origin, double width, const BoardRow &row, bool showsThreads)
{
    double height = layOutRowContent(paint, origin, width, row);
    // The same formula as in layOutRowContent, so the cards below line up with the row. At a body
    // size of 15 each level of depth is 22 wide; at 30 it is 44.
    const double indent = double(row.depth) * 22.0 / 15.0 * paint.body;
    const SessionState *state = m_environment.state;
    const std::optional<PassageRequest> request = state ? state->passageRequest() : std::nullopt;
    const std::optional<QString> text = BoardFlowPassages::passageText(row);
    // The row is recognised by its text, so two rows with equal text both show the card. An empty
    // source text is ruled out, as it would match any row whose text is empty.
    if (request && text && !request->sourceText.isEmpty() && *text == request->sourceText) {
        height += 4;
        height += PassagePendingCard::layOut(
            paint, QPointF(origin.x() + indent, origin.y() + height), std::max(1.0, width - indent), *request);
    }
    // The side-question threads anchored on the row's own lines, under it (a
    // plain item's cards line up with its text).
    const auto *item = row.as<BoardRow::Item>();
    if (!showsThreads || (!item && !row.as<BoardRow::Paragraph>()))
        return height;
    const QList<BoardThread> threads = ThreadPlacement::under(m_block.index, row.lines(), m_block.threads);
    if (threads.isEmpty())
        return height;
    // An option's threads start at the row's own indent; those of a plain item move in by the
    // marker column.
    double inset = 0;
    if (item && !(isPickable(*item) && item->answer))
        inset = BoardFlow::plainItemColumn(paint.body);
    height += 4;
    QPointer<QObject> alive(&m_context);
    height += ThreadStack::layOut(paint, QPointF(origin.x() + indent + inset, origin.y() + height),
        std::max(1.0, width - indent - inset), threads, [alive, this] {
            if (alive)
                notifyChanged();
        });
    return height;
}

double BoardBlockElement::layOutRowContent(BoardBlockPaint &paint, QPointF origin, double width, const BoardRow &row)
{
    const double b = paint.body;
    const double indent = double(row.depth) * 22.0 / 15.0 * b;
    const QPointF at(origin.x() + indent, origin.y());
    const double w = std::max(1.0, width - indent);
    const qint64 line = row.lines().lower;
    if (const auto *paragraph = row.as<BoardRow::Paragraph>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(line), origin.y());
        const BoardInlineText text = paint.text(paragraph->text, paint.bodyFont, w);
        m_layout.text(text, at, paint.ink, passageMatches(paint, paragraph->text, text.plain, paragraph->line));
        return text.height;
    }
    if (const auto *item = row.as<BoardRow::Item>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(line), origin.y());
        // The rows of an option's body come back through layOutRow and so can still show the
        // pending passage card. An item that is pickable but has no answer is drawn as a plain
        // item below.
        if (isPickable(*item) && item->answer)
            return PickRow::layOut(paint, m_flowLayouts, at, w, row, *item,
                [this, &paint](QPointF bodyAt, double bodyWidth, const BoardRow &bodyRow) {
                    // No side-question thread shows inside an option.
                    return layOutRow(paint, bodyAt, bodyWidth, bodyRow, false);
                });
        // As in the flowed text: the marker is the item's delete control (a bullet drawn
        // small), and the text starts in the same column.
        const QString marker = itemMarker(*item);
        const double column = BoardFlow::plainItemColumn(b);
        const BoardInlineText text = paint.text(item->text, paint.bodyFont, std::max(1.0, w - column));
        // Centres a glyph of the body font's height on the first line of the text, which may be
        // taller. A first line of 24 and a font height of 18 move it down by 3.
        const double glyphTop = at.y() + (text.firstLineHeight - QFontMetricsF(paint.bodyFont).height()) / 2;
        DeleteGlyph::add(paint, QPointF(at.x(), glyphTop), marker, BoardTarget { BoardTarget::Item { item->line } },
            false, marker == QStringLiteral("•") ? DeleteGlyph::kBulletScale : 1);
        m_layout.text(text, QPointF(at.x() + column, at.y()), paint.ink,
            passageMatches(paint, item->text, text.plain, item->line));
        const bool pick = isPickable(*item) && item->answer;
        const BoardFocusTarget target = pick
            ? (item->isCheck ? BoardFocusTarget::check(*item->answer) : BoardFocusTarget::pick(*item->answer))
            : BoardFocusTarget::item(item->line);
        paint.focusRing(QRectF(at, QSizeF(w, text.height)).adjusted(-4, -2, 4, 2), target);
        return text.height;
    }
    if (const auto *title = row.as<BoardRow::PickTitle>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(line), origin.y());
        const BoardInlineText text = paint.text(title->title, paint.titleFont, w);
        m_layout.text(text, at, paint.ink, passageMatches(paint, title->title, text.plain, title->line.value_or(0)));
        return text.height;
    }
    if (const auto *nested = row.as<BoardRow::NestedSection>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(nested->line), origin.y());
        return layOutSection(paint, at, w, nested->line, nested->title, nested->runs,
            QStringLiteral("b:ns:%1").arg(nested->line), BoardTarget { BoardTarget::NestedSection { nested->line } });
    }
    if (const auto *copy = row.as<BoardRow::Copy>()) {
        m_layout.anchor(QStringLiteral("find-b:copy:%1").arg(copy->line), origin.y());
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(copy->line), origin.y());
        return layOutCopyBox(paint, at, w, copy->line, copy->text);
    }
    if (const auto *run = row.as<BoardRow::Run>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(run->line), origin.y());
        return layOutRunRow(paint, at, w, run->line, run->command);
    }
    if (const auto *media = row.as<BoardRow::Media>()) {
        m_layout.anchor(QStringLiteral("find-b:l:%1").arg(media->line), origin.y());
        return layOutMediaRow(paint, at, w, media->line, media->path, media->caption);
    }
    // A row of any other kind draws nothing and takes no height.
    return 0;
}

} // namespace halvery
