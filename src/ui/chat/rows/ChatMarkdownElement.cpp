/*
 * Lays out and paints rendered markdown as a stack of parts: texts, code boxes, tables and rules.
 * setRendering builds the parts and takes over unchanged texts and tables from the previous ones;
 * layOut then gives each part a frame, in full or, with a band, with estimated heights outside it
 * and a provisional result. placeText derives the text origins from a part's frame and sideways
 * scroll, so it has to follow a change of either. Texts are numbered through the parts in order,
 * one number per table cell, and selections refer to those numbers.
 */
#include "ui/chat/rows/ChatMarkdownElement.h"

#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/ChatMarkdownTableView.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace halvery {

namespace {

// Qt's raster engine hands a blended fill of 96 lines or more to its thread pool, whose
// start costs far more than a hairline's few pixels: a tall rule is filled in pieces of
// fewer lines, cut at whole device lines (where the whole rule's pixels end and begin).
void fillRule(QPainter &painter, const QRectF &rule, const QColor &color)
{
    constexpr double kPieceLines = 64;
    const QTransform toDevice = painter.deviceTransform();
    // Cutting at device lines takes one point for one line, so a scaled or rotated painter gets a
    // single fill.
    if (rule.height() <= kPieceLines || toDevice.type() > QTransform::TxTranslate
        || painter.testRenderHint(QPainter::Antialiasing)) {
        painter.fillRect(rule, color);
        return;
    }
    const double dy = toDevice.dy();
    for (double top = rule.top(); top < rule.bottom();) {
        const double bottom = std::min(rule.bottom(), std::floor(top + dy) + kPieceLines - dy);
        painter.fillRect(QRectF(QPointF(rule.left(), top), QPointF(rule.right(), bottom)), color);
        top = bottom;
    }
}

AttributedTextPtr aligned(const AttributedTextPtr &text, ChatMarkdownTable::Alignment alignment)
{
    if (alignment == ChatMarkdownTable::Alignment::leading || !text)
        return text;
    // The text is shared, so the alignment goes on a copy and other holders of the text do not see
    // it.
    AttributedText copy = *text;
    const Qt::Alignment a = alignment == ChatMarkdownTable::Alignment::center ? Qt::AlignHCenter : Qt::AlignRight;
    copy.modify(0, copy.length(), [a](TextAttributes &attrs) {
        // Keeps the other paragraph settings a run already has and replaces only the alignment.
        ParagraphStyle p = attrs.paragraph.value_or(ParagraphStyle {});
        p.alignment = a;
        attrs.paragraph = p;
    });
    return makeShared(std::move(copy));
}

constexpr double kHairline = 1;
constexpr double kRuleHeight = 9;

} // namespace

void ChatMarkdownElement::setRendering(const ChatMarkdownRendering &rendering, const QList<FindTextMatch> &matches,
    const MarkdownColors &colors, double baseSize)
{
    // Texts equal to those the same place showed keep their layouts: a reply that
    // grows or is shown again lays out only what changed.
    std::vector<Part> old = std::move(m_parts);
    m_parts.clear();
    // Compares by position only: new part i can take over old part i and no other. Appending
    // therefore keeps all texts before the new one, while a part inserted at the front shifts the
    // rest out of place. Equal pointers are tested first, which spares comparing the contents. The
    // element is moved out of the old list, which works because each position is asked for at most
    // once.
    const auto keptText = [&old](qsizetype i, Part::Kind kind, const AttributedTextPtr &text, bool wraps) {
        if (i < qsizetype(old.size()) && old[size_t(i)].kind == kind) {
            ChatTextElement &element = old[size_t(i)].text;
            if (element.text() == text || (element.text() && text && *element.text() == *text))
                return std::move(element);
        }
        return ChatTextElement(text, wraps);
    };
    m_codeParts.clear();
    m_spokenText = rendering.plainText.trimmed().remove(QChar(0x200B));
    // layOut never works with a width below 1, so -1 matches none and the next call cannot return
    // the old height.
    m_width = -1;
    m_height = 0;
    m_usedWidth = 0;
    m_blockSpacing = std::round(0.75 * baseSize);
    m_baseSize = baseSize;
    m_provisional = false;
    m_bandAnchor = -1;
    const QList<QList<FindTextMatch>> perSegment = ChatMarkdownBody::segmentMatches(matches, rendering);
    for (qsizetype i = 0; i < rendering.segments.size(); ++i) {
        const ChatMarkdownSegment &segment = rendering.segments[i];
        const QList<FindTextMatch> &inside = perSegment[i];
        Part part;
        if (const auto *text = segment.text()) {
            part.kind = Part::Kind::text;
            part.text = keptText(i, part.kind, text->text, true);
            // Set on a kept element too, since the matches can change while the text stays the
            // same.
            part.text.setMatches(inside);
        } else if (const auto *code = segment.code()) {
            part.kind = Part::Kind::code;
            part.code = code->block.copyText();
            AttributedTextPtr highlighted = code->block.highlighted;
            // Code without highlighting is shown plain, in the system's fixed font and the label
            // colour.
            if (!highlighted) {
                TextAttributes attributes;
                attributes.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                attributes.foreground = colors.label;
                highlighted = makeShared(AttributedText(code->block.code, attributes));
            }
            // Code does not wrap. A long line makes the content wider than the frame instead, and
            // scrollX moves through it.
            part.text = keptText(i, part.kind, highlighted, false);
            part.text.setMatches(inside);
            // The list's positions are the box numbers that the code and copy methods take; its
            // values are part indexes. The current size is the right index because this part is
            // pushed only at the end of the loop.
            m_codeParts.push_back(int(m_parts.size()));
        } else if (const auto *table = segment.table()) {
            part.kind = Part::Kind::table;
            part.table = std::make_unique<TablePart>();
            TablePart &t = *part.table;
            const ChatMarkdownTable &source = table->table;
            t.layout.columns = int(source.header.size());
            // With a base size of 14 the columns lie 14 apart, the rows 5.6, and a column's
            // minimum is 70.
            t.layout.columnSpacing = baseSize;
            t.layout.rowSpacing = baseSize * 0.4;
            t.layout.minimumColumnWidth = baseSize * 5;
            const ChatMarkdownTableView::CellOffsets offsets = ChatMarkdownTableView::cellOffsets(source);
            const auto alignmentOf = [&](int column) {
                return column < source.alignments.size() ? source.alignments[column]
                                                         : ChatMarkdownTable::Alignment::leading;
            };
            const auto add = [&](const AttributedTextPtr &cell, int offset, int column) {
                const AttributedTextPtr text
                    = aligned(ChatMarkdownTableView::attributed(cell, inside, offset, colors), alignmentOf(column));
                // A missing cell still gets an element with an empty text. That keeps the cells in
                // row order, so that cell k belongs to column k % columns, and lets the comparison
                // below dereference each text.
                t.cells.emplace_back(text ? text : makeShared(AttributedText()), true);
            };
            for (int c = 0; c < t.layout.columns; ++c)
                add(source.header[c], offsets.header[c], c);
            // Rows are brought to the header's column count: short ones are filled with empty
            // cells and longer ones cut. A header of 3 columns with 2 rows gives 9 cells.
            for (qsizetype r = 0; r < source.rows.size(); ++r) {
                for (int c = 0; c < t.layout.columns; ++c)
                    add(c < source.rows[r].size() ? source.rows[r][c] : AttributedTextPtr {},
                        c < offsets.rows[r].size() ? offsets.rows[r][c] : 0, c);
            }
            // The same table as before keeps its cells' layouts and placements.
            if (i < qsizetype(old.size()) && old[size_t(i)].kind == Part::Kind::table) {
                TablePart &was = *old[size_t(i)].table;
                // The spacings and the minimum width belong to the test because the stored
                // placements were worked out with them. The column count does too: 6 cells can be
                // 2 x 3 or 3 x 2.
                const bool same = was.layout.columns == t.layout.columns
                    && was.layout.columnSpacing == t.layout.columnSpacing
                    && was.layout.rowSpacing == t.layout.rowSpacing
                    && was.layout.minimumColumnWidth == t.layout.minimumColumnWidth
                    && was.cells.size() == t.cells.size()
                    && std::equal(was.cells.begin(), was.cells.end(), t.cells.begin(),
                        [](const ChatTextElement &a, const ChatTextElement &b) { return *a.text() == *b.text(); });
                if (same)
                    part.table = std::move(old[size_t(i)].table);
            }
        } else {
            part.kind = Part::Kind::rule;
        }
        // Only texts and tables are taken over. The sideways scroll and the copied mark belong to
        // the new part and start afresh.
        m_parts.push_back(std::move(part));
    }
}

// Finds the table's placement for a width, lays out its cells at their columns' widths and works
// out the rules between them. Results that depend only on the cells, such as the natural sizes and
// the ideal width, are kept in the table part, so a resize repeats little work.
void ChatMarkdownElement::layOutTable(TablePart &t, double width)
{
    const int count = int(t.cells.size());
    // Each cell measures on its own layout: shaped once, its lines broken again for
    // the widths tried and the width placed.
    if (t.natural.size() != count || t.narrowest.size() != count) {
        t.natural.clear();
        for (ChatTextElement &cell : t.cells)
            t.natural << cell.naturalSize();
        // -1 stands for a width not measured yet; measure fills it in when it is first asked for.
        t.narrowest = QList<double>(count, -1.0);
    }
    // Answers three kinds of question: no width asks for the natural size, a width of zero or less
    // for the widest word, and any other for the size when wrapped at it. The height of 0 in the
    // second case is a filler, as that question is about width alone.
    const auto measure = [&t](int index, std::optional<double> w) -> QSizeF {
        ChatTextElement &cell = t.cells.at(size_t(index));
        if (!w)
            return t.natural.at(index);
        if (*w <= 0) {
            double &narrowest = t.narrowest[index];
            if (narrowest < 0)
                narrowest = cell.widestWord();
            return QSizeF(narrowest, 0);
        }
        // At this width no line has to break, so the stored natural size is the answer.
        if (*w >= t.natural.at(index).width())
            return t.natural.at(index);
        return cell.fittedSize(*w);
    };
    // A table whose columns fit at their natural widths is placed at the offered width
    // whatever its narrowest width (never more than the natural one): its cells' widest
    // words are not needed.
    bool fits = false;
    if (!t.ideal && t.layout.columns > 0) {
        QList<double> natural(t.layout.columns, 0.0);
        for (int k = 0; k < count; ++k)
            natural[k % t.layout.columns] = std::max(natural[k % t.layout.columns], t.natural.at(k).width());
        // Spacing lies only between columns: natural widths of 50, 80 and 60 with a spacing of 14
        // need 190 + 28 = 218.
        fits = std::accumulate(natural.cbegin(), natural.cend(), 0.0) + t.layout.columnSpacing * (t.layout.columns - 1)
            <= width;
    }
    if (!t.ideal && !fits) {
        // Only the columns' widths: placing the cells would break every cell wider than its
        // narrowest column into lines for heights nobody reads.
        const QList<double> widths = t.layout.columnWidths(0, count, measure);
        // The total width the columns take when offered 0. It does not depend on the width asked
        // for, so it is worked out once per set of cells.
        t.ideal = widths.isEmpty()
            ? 0.0
            : std::accumulate(widths.cbegin(), widths.cend(), 0.0) + t.layout.columnSpacing * (t.layout.columns - 1);
    }
    // The ideal width is read only when fits is false, and by then it is set. A table too wide for
    // the row is placed with an offer of 0 and scrolls sideways. With an ideal width of 300, rows
    // of 200 and 250 thus share one placement.
    const double offered = fits || *t.ideal <= width ? width : 0.0;
    qsizetype known = -1;
    for (qsizetype i = 0; i < t.placements.size(); ++i) {
        if (t.placements[i].first == offered)
            known = i;
    }
    // The list runs from the latest used placement to the oldest and holds at most four, so going
    // back and forth between a few widths does not place the cells again.
    if (known >= 0) {
        t.placements.move(known, 0);
    } else {
        t.placements.prepend({ offered, t.layout.place(offered, count, measure) });
        if (t.placements.size() > 4)
            t.placements.removeLast();
    }
    t.placement = t.placements.first().second;
    // Needed for a known placement too: a cell holds one layout, which may still be the one for
    // another placement's width.
    for (int i = 0; i < count && i < t.placement.cells.size(); ++i)
        t.cells[size_t(i)].layOut(t.placement.cells[i].width());
    // Stores the width asked for, not the one offered, because isLaidOutAt compares with the
    // former.
    t.laidOutAt = width;
    const int rows = int(t.placement.heights.size());
    QList<TableRule> rules;
    // Row 0 is the header. Four rows and three columns give the header rule, row rules 0 and 1 and
    // column rules 0 and 1: as many as there are gaps, with none at the outer edges.
    if (rows >= 2)
        rules << TableRule { TableRule::Kind::header, 0 };
    for (int i = 0; i <= rows - 3; ++i)
        rules << TableRule { TableRule::Kind::row, i };
    for (int i = 0; i <= t.layout.columns - 2; ++i)
        rules << TableRule { TableRule::Kind::column, i };
    t.ruleRects
        = t.placement
              .rules(
                  rules,
                  [](const TableRule &r) { return r.kind == TableRule::Kind::header ? 2 * kHairline : kHairline; },
                  t.layout.rowSpacing, t.layout.columnSpacing)
              .values();
}

void ChatMarkdownElement::placeText(Part &part)
{
    switch (part.kind) {
    case Part::Kind::text:
        part.text.origin = part.frame.topLeft();
        break;
    case Part::Kind::code:
        // The scroll shifts only the text. The frame stays, so the box's background and its copy
        // button do not move.
        part.text.origin = part.frame.topLeft() + QPointF(kCodePadding - part.scrollX, kCodePadding);
        break;
    case Part::Kind::table: {
        TablePart &t = *part.table;
        for (qsizetype i = 0; i < qsizetype(t.cells.size()) && i < t.placement.cells.size(); ++i) {
            const QRectF slot = t.placement.cells[i];
            // Centres a cell that is lower than its row: 20 points in a slot of 32 start 6 down.
            const double h = t.cells[size_t(i)].height();
            t.cells[size_t(i)].origin
                = part.frame.topLeft() + QPointF(slot.x() - part.scrollX, slot.y() + (slot.height() - h) / 2);
        }
        break;
    }
    case Part::Kind::rule:
        break;
    }
}

// Lays out one part and returns its height; the caller sets the frame afterwards. With fromEnd, a
// text or code part may lay out only that many points counted from its end. Tables and rules
// ignore it and are laid out whole.
double ChatMarkdownElement::layOutPart(Part &part, double width, std::optional<double> fromEnd)
{
    switch (part.kind) {
    case Part::Kind::text:
        return fromEnd ? part.text.layOutFromEnd(width, *fromEnd) : part.text.layOut(width);
    case Part::Kind::code:
        // The padding below the code uses up part of the band, so the text is asked for that much
        // less.
        if (fromEnd)
            part.text.layOutFromEnd(width, *fromEnd - kCodePadding);
        else
            part.text.layOut(width);
        part.contentWidth = part.text.usedWidth() + 2 * kCodePadding;
        return part.text.height() + 2 * kCodePadding;
    case Part::Kind::table:
        layOutTable(*part.table, width);
        part.contentWidth = std::ceil(part.table->placement.size.width());
        return std::ceil(part.table->placement.size.height());
    case Part::Kind::rule:
        return kRuleHeight;
    }
    return 0;
}

// Speaks of the width only. A text laid out in part can pass as well, which is why layOut also
// looks at isPartial.
bool ChatMarkdownElement::isLaidOutAt(const Part &part, double width) const
{
    switch (part.kind) {
    case Part::Kind::text:
    case Part::Kind::code:
        return part.text.isLaidOutAt(width);
    case Part::Kind::table:
        return part.table->laidOutAt == width;
    case Part::Kind::rule:
        return true;
    }
    return true;
}

double ChatMarkdownElement::estimatedHeight(const Part &part, double width) const
{
    // Lines of an average character width; the real layout replaces the figure soon after.
    const double line = std::ceil(1.3 * m_baseSize);
    // With a base size of 14 and a width of 350, a line is 19 high and takes 50 characters, so a
    // paragraph of 120 counts as 3 lines or 57 points. An empty paragraph still counts as one
    // line.
    const double perLine = std::max(1.0, std::floor(width / (0.5 * m_baseSize)));
    const auto linesOf = [perLine](const QString &text, bool wraps) {
        double lines = 0;
        for (const QStringView paragraph : QStringView(text).split(u'\n'))
            lines += wraps ? std::max(1.0, std::ceil(double(paragraph.size()) / perLine)) : 1.0;
        return lines;
    };
    switch (part.kind) {
    case Part::Kind::text:
        return part.text.text() ? linesOf(part.text.text()->text(), true) * line : 0.0;
    case Part::Kind::code:
        return linesOf(part.code, false) * line + 2 * kCodePadding;
    case Part::Kind::table: {
        const TablePart &t = *part.table;
        // At least 1, so a table without columns does not divide by zero. The header is among the
        // cells and so counts as a row.
        const int columns = std::max(1, t.layout.columns);
        const double rows = std::ceil(double(t.cells.size()) / columns);
        return rows * (line + t.layout.rowSpacing);
    }
    case Part::Kind::rule:
        return kRuleHeight;
    }
    return 0;
}

void ChatMarkdownElement::leaveUnlaid(Part &part)
{
    // paint and scrollerAt pass over a part with this mark, because its frame is only a guess and
    // its texts have no layout for it.
    part.estimated = true;
    if (part.kind == Part::Kind::text || part.kind == Part::Kind::code) {
        part.text.forgetWidth();
    } else if (part.kind == Part::Kind::table) {
        for (ChatTextElement &cell : part.table->cells)
            cell.forgetWidth();
        // Matches no width. The measured sizes and placements stay, so laying the table out later
        // is cheaper.
        part.table->laidOutAt = -1;
    }
}

double ChatMarkdownElement::layOut(double width, std::optional<ChatRowBand> band)
{
    // Works in whole points, so widths of 320.2 and 320.9 both become 320 and the second call
    // returns at once.
    width = std::max(1.0, std::floor(width));
    // A finished layout serves any band at the same width. A provisional one does not, since
    // another band, or none, may need parts that are still estimated.
    if (width == m_width && !m_provisional)
        return m_height;
    m_width = width;
    const size_t count = m_parts.size();
    // Heights of the parts laid out, -1 for the others. With a band, the parts from the
    // end (or the start) that fill it are laid out first; beyond them, only parts whose
    // layout is already at this width count as laid out.
    std::vector<double> heights(count, -1.0);
    m_bandAnchor = -1;
    if (band && !band->fromEnd && band->skip > 0) {
        // The parts that end above `skip` stay estimated, placed as the pass below places
        // them; from the first part that reaches below it, the parts are laid out until
        // the band is filled.
        double y = 0;
        // y counts from the top of the element, so here the band's points are its lower edge and
        // not its height.
        for (size_t i = 0; i < count && y < band->points; ++i) {
            if (i > 0)
                y += m_blockSpacing;
            // The 1e-6 keeps a tiny rounding error from costing a point: 40.0000001 stays 40 and
            // does not become 41.
            y = std::ceil(y - 1e-6);
            if (m_bandAnchor < 0 && !isLaidOutAt(m_parts[i], width)) {
                // Where the next part would start. With y at 0, an estimate of 100 and a spacing
                // of 11 that is 111, so the part is skipped for a skip of 120 and laid out for one
                // of 110.
                const double next = std::ceil(y + estimatedHeight(m_parts[i], width) + m_blockSpacing - 1e-6);
                if (next <= band->skip) {
                    y += estimatedHeight(m_parts[i], width);
                    continue;
                }
            }
            // A part already laid out at this width comes here even if it ends above the skip, and
            // then becomes the anchor. From the anchor on no part is skipped.
            heights[i] = layOutPart(m_parts[i], width);
            if (m_bandAnchor < 0)
                m_bandAnchor = int(i);
            y += heights[i];
        }
    } else if (band) {
        double filled = 0;
        for (size_t n = 0; n < count && filled < band->points; ++n) {
            const size_t i = band->fromEnd ? count - 1 - n : n;
            // From the end, a text part laid out in part is held by its end like the
            // parts below it.
            heights[i] = layOutPart(
                m_parts[i], width, band->fromEnd ? std::optional<double>(band->points - filled) : std::nullopt);
            // The spacing counts as filled. With 600 points from the end, a last part of 200 and a
            // spacing of 11, the part above it is asked for its last 389 points.
            filled += heights[i] + m_blockSpacing;
        }
    }
    m_provisional = false;
    const auto laidOutInPart = [](const Part &part) {
        return (part.kind == Part::Kind::text || part.kind == Part::Kind::code) && part.text.isPartial();
    };
    // Frames are set in a second pass from the top, because a part filled from the end has no
    // position until the heights above it are known or estimated.
    double y = 0;
    m_usedWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        Part &part = m_parts[i];
        if (i > 0)
            y += m_blockSpacing;
        // Parts start on whole points, so a part sits at the same distance from the end
        // whether the parts above it were laid out or estimated.
        y = std::ceil(y - 1e-6);
        double h = heights[i];
        part.estimated = false;
        if (h < 0 && band && laidOutInPart(part) && isLaidOutAt(part, width)) {
            // Laid out in part by an earlier band: it stays so until the whole layout.
            h = part.kind == Part::Kind::code ? part.text.height() + 2 * kCodePadding : part.text.height();
        } else if (h < 0) {
            // Without a band each part is laid out here, so nothing stays estimated.
            if (!band || isLaidOutAt(part, width)) {
                h = layOutPart(part, width);
            } else {
                h = estimatedHeight(part, width);
                leaveUnlaid(part);
                m_provisional = true;
            }
        }
        switch (part.kind) {
        case Part::Kind::text:
            part.frame = QRectF(origin.x(), origin.y() + y, width, h);
            if (!part.estimated)
                m_usedWidth = std::max(m_usedWidth, part.text.usedWidth());
            break;
        case Part::Kind::code:
        case Part::Kind::table:
            part.frame = QRectF(origin.x(), origin.y() + y, width, h);
            // A wider row or shorter content leaves less to scroll: with content of 500 in a width
            // of 300, an offset of 250 goes back to 200.
            part.scrollX = std::clamp(part.scrollX, 0.0, std::max(0.0, part.contentWidth - width));
            if (!part.estimated)
                m_usedWidth = std::max(m_usedWidth, part.contentWidth);
            break;
        case Part::Kind::rule:
            // The line is 1 high in the middle of the part's 9 points, with 4 above and 4 below.
            part.frame = QRectF(origin.x(), origin.y() + y + 4, width, 1);
            break;
        }
        y += h;
        if (!part.estimated)
            placeText(part);
        // A text laid out in part makes the result provisional even when no part is estimated, or
        // the early return above would keep it unfinished.
        if (laidOutInPart(part))
            m_provisional = true;
    }
    // Code and tables can be wider than the row but scroll inside it, so the used width stops at
    // the row's.
    m_usedWidth = std::min(std::ceil(m_usedWidth), width);
    m_height = std::ceil(y);
    return m_height;
}

void ChatMarkdownElement::moveTo(QPointF to)
{
    const QPointF delta = to - origin;
    origin = to;
    if (delta.isNull())
        return;
    // Moving needs no new layout. Each frame is shifted before placeText, which reads it.
    for (Part &part : m_parts) {
        part.frame.translate(delta);
        placeText(part);
    }
}

void ChatMarkdownElement::fitTo(double width)
{
    // Narrows boxes, tables and rules without laying them out again, and leaves text parts alone.
    // Frames never grow here. A box with content of 500 cut from 300 to 250 can scroll by 250
    // afterwards instead of 200, so the offset is clamped to the new range and the texts are
    // placed again.
    for (Part &part : m_parts) {
        if (part.kind == Part::Kind::code || part.kind == Part::Kind::rule || part.kind == Part::Kind::table) {
            part.frame.setWidth(std::min(part.frame.width(), width));
            part.scrollX = std::clamp(part.scrollX, 0.0, std::max(0.0, part.contentWidth - part.frame.width()));
            placeText(part);
        }
    }
}

QList<const ChatTextElement *> ChatMarkdownElement::texts() const
{
    // The order is the one paint numbers the texts in, and estimated parts are included so the
    // numbers do not depend on the band. The pointers lead into m_parts and do not outlast the
    // next setRendering.
    QList<const ChatTextElement *> out;
    for (const Part &part : m_parts) {
        if (part.kind == Part::Kind::text || part.kind == Part::Kind::code)
            out << &part.text;
        else if (part.kind == Part::Kind::table)
            for (const ChatTextElement &cell : part.table->cells)
                out << &cell;
    }
    return out;
}

QList<ChatTextTable> ChatMarkdownElement::textTables() const
{
    QList<ChatTextTable> out;
    // The number of the next text. For a text, a table of 6 cells in 3 columns and a code box, the
    // table is reported as first text 1, count 6, columns 3, and the code is text 7. An empty
    // table is left out.
    int index = 0;
    for (const Part &part : m_parts) {
        if (part.kind == Part::Kind::text || part.kind == Part::Kind::code) {
            ++index;
        } else if (part.kind == Part::Kind::table) {
            const int count = int(part.table->cells.size());
            if (count > 0)
                out << ChatTextTable { index, count, std::max(1, part.table->layout.columns) };
            index += count;
        }
    }
    return out;
}

QString ChatMarkdownElement::code(int box) const
{
    // A box is a position among the code parts, counted from 0, and has to be below their number;
    // the same holds for the other methods that take one.
    return m_parts[size_t(m_codeParts.at(size_t(box)))].code;
}

QRectF ChatMarkdownElement::codeFrame(int box) const
{
    return m_parts[size_t(m_codeParts.at(size_t(box)))].frame;
}

QRectF ChatMarkdownElement::copyCorner(int box) const
{
    const Part &part = m_parts[size_t(m_codeParts.at(size_t(box)))];
    // Taken from the frame and not from the scrolled text, so the button stays at the right edge
    // while the code moves. The guide is told whether the code is a single line.
    const double top = CopyCorner::guide(part.frame.height(), !part.code.contains(u'\n'), 0, 0);
    return QRectF(part.frame.right() - CopyCorner::kButtonSize, part.frame.top() + top, CopyCorner::kButtonSize,
        CopyCorner::kButtonSize);
}

bool ChatMarkdownElement::isCornerShown(int box, const PaintState &state) const
{
    const Part &part = m_parts[size_t(m_codeParts.at(size_t(box)))];
    // A fresh copy keeps the corner visible wherever the pointer is. After that rowHover decides
    // whenever it is set, even to false, and the pointer counts only without it.
    if (part.copied.isShown(state.nowMs))
        return true;
    if (state.rowHover)
        return *state.rowHover;
    return state.pointer && part.frame.contains(*state.pointer);
}

void ChatMarkdownElement::copyCode(int box, double nowMs)
{
    m_parts[size_t(m_codeParts.at(size_t(box)))].copied.copied(nowMs);
}

bool ChatMarkdownElement::isCopied(int box, double nowMs) const
{
    return m_parts[size_t(m_codeParts.at(size_t(box)))].copied.isShown(nowMs);
}

bool ChatMarkdownElement::isCopyShowing(double nowMs) const
{
    for (int part : m_codeParts)
        if (m_parts[size_t(part)].copied.isShown(nowMs))
            return true;
    return false;
}

std::optional<ChatMarkdownElement::Scroller> ChatMarkdownElement::scrollerAt(QPointF point) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts[i];
        if ((part.kind != Part::Kind::code && part.kind != Part::Kind::table) || part.estimated
            || !part.frame.contains(point))
            continue;
        const double largest = std::max(0.0, part.contentWidth - part.frame.width());
        // A part whose content fits ends the search, as there is nothing to scroll at this point.
        if (largest <= 0)
            return std::nullopt;
        // The index is that of the part, as scrollSideways expects, and not a box number.
        return Scroller { int(i), part.scrollX, largest };
    }
    return std::nullopt;
}

bool ChatMarkdownElement::scrollSideways(int index, double dx)
{
    if (index < 0 || size_t(index) >= m_parts.size())
        return false;
    Part &part = m_parts[size_t(index)];
    const double largest = std::max(0.0, part.contentWidth - part.frame.width());
    // A dx of 0 moves nothing and only asks whether the part can scroll.
    if (dx == 0)
        return largest > 0;
    // A positive dx moves the content to the right and so lowers the offset: 30 with a dx of 50
    // stops at 0. Once at the edge the same call returns false, which tells the caller that
    // nothing changed.
    const double next = std::clamp(part.scrollX - dx, 0.0, largest);
    if (next == part.scrollX)
        return false;
    part.scrollX = next;
    placeText(part);
    return true;
}

void ChatMarkdownElement::resetTransientState()
{
    for (Part &part : m_parts) {
        part.copied.reset();
        if (part.scrollX != 0) {
            // The texts' origins contain the offset, so they have to be placed again after it
            // changes.
            part.scrollX = 0;
            placeText(part);
        }
    }
}

void ChatMarkdownElement::paint(QPainter &painter, const MarkdownColors &colors, const PaintState &state) const
{
    int textIndex = 0;
    const auto selectionFor = [&](int index) {
        // A filled list of selections takes precedence over the single one, and a text without an
        // entry in it gets an empty selection.
        if (!state.selections.isEmpty())
            return state.selections.value(index, std::pair { 0, 0 });
        return index == state.selectedText ? std::pair { state.selectionStart, state.selectionLength }
                                           : std::pair { 0, 0 };
    };
    int box = 0;
    // A band of a tall row paints only the parts it meets.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    for (const Part &part : m_parts) {
        // An empty clip rectangle rules nothing out: all parts that are laid out are painted then.
        if (part.estimated || (!clip.isEmpty() && !part.frame.intersects(clip))) {
            // Not laid out yet (it lies beyond the band a provisional layout placed), or
            // away from what the paint covers.
            textIndex += part.kind == Part::Kind::table ? int(part.table->cells.size())
                : part.kind == Part::Kind::rule         ? 0
                                                        : 1;
            // Both counters have to advance past a skipped part just as painting it would, or
            // later selections and the hovered corner would land on the wrong part. A skipped
            // table of 6 cells uses up 6 text numbers.
            box += part.kind == Part::Kind::code ? 1 : 0;
            continue;
        }
        switch (part.kind) {
        case Part::Kind::text:
            part.text.paint(painter, colors, selectionFor(textIndex++));
            break;
        case Part::Kind::code: {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(part.frame, kCodeRadius, kCodeRadius);
            painter.fillPath(path, colors.codeFill);
            // The text keeps inside the padding, which is wider than the corners' radius: a
            // rectangle clips it as the rounded shape would, without a clip mask.
            painter.setClipRect(part.frame, Qt::IntersectClip);
            painter.setRenderHint(QPainter::Antialiasing, false);
            part.text.paint(painter, colors, selectionFor(textIndex++));
            painter.restore();
            // Drawn after the text and after the restore, so the symbol lies over the code and the
            // box's clip no longer applies.
            if (isCornerShown(box, state)) {
                const QRectF corner = copyCorner(box);
                const bool copied = part.copied.isShown(state.nowMs);
                QColor color = colors.secondaryLabel;
                if (state.hoveredCorner == box)
                    color = colors.label;
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                const QRectF frame = corner.adjusted(2, 2, -2, -2);
                Symbols::paint(painter, frame.adjusted(6, 6, -6, -6),
                    copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), color);
                painter.restore();
            }
            ++box;
            break;
        }
        case Part::Kind::table: {
            const TablePart &t = *part.table;
            painter.save();
            painter.setClipRect(part.frame, Qt::IntersectClip);
            // The rules are stored relative to the table and need the shift here. The cells do
            // not, as placeText has already put the frame and the scroll into their origins.
            const QPointF shift = part.frame.topLeft() - QPointF(part.scrollX, 0);
            for (const QRectF &rule : t.ruleRects)
                fillRule(painter, rule.translated(shift), colors.separator);
            for (const ChatTextElement &cell : t.cells)
                cell.paint(painter, colors, selectionFor(textIndex++));
            painter.restore();
            break;
        }
        case Part::Kind::rule:
            painter.fillRect(part.frame, colors.separator);
            break;
        }
    }
}

} // namespace halvery
