/*
 * Records what one element shows and answers for it afterwards. A layout pass starts with clear
 * and then adds texts, targets and regions; later paint replays the steps in their stored order,
 * while hitTest, hoverAt and targetRect search the recorded areas. Texts used in one pass are kept
 * as spares for the next, so a text shown again reuses its shaped glyphs and at most has its lines
 * broken anew. Copies of a BoardInlineText share one QTextLayout, so breaking lines through one
 * copy moves the lines of the others too.
 */
#include "ui/board/blocks/BoardPaintedLayout.h"

#include <QtWidgets/QWidget>

#include "net/text/HiddenMarks.h"
#include "ui/board/BoardMarkdownCache.h"
#include "ui/board/list/BoardFindAnchorOffsets.h"
#include "ui/markdown/BareLinks.h"
#include "ui/theme/ColourEmojiFace.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <utility>

namespace halvery {

BoardInlineText BoardInlineText::make(
    const QString &text, const QFont &font, double width, const QColor &tint, bool markdown)
{
    BoardInlineText out;
    QList<QTextLayout::FormatRange> formats;
    if (markdown) {
        const QList<BoardInlineSpan> spans = BoardMarkdownCache::shared().inlineSpans(text);
        for (const BoardInlineSpan &span : spans) {
            // Ranges count in the revealed text, whose length can differ from the span's own.
            // After "ab", a link "cd" gets start 2 and length 2.
            const int start = int(out.plain.size());
            // A board's text comes from the agent: each character that would
            // make it read otherwise (a direction override, a zero-width
            // space) shows as a mark; emoji stay whole.
            const QString spanText = HiddenMarks::revealedProse(span.text);
            out.plain += spanText;
            QTextCharFormat format;
            bool styled = false;
            if (span.marks.contains(BoardInlineMarks::bold)) {
                format.setFontWeight(QFont::DemiBold);
                styled = true;
            }
            if (span.marks.contains(BoardInlineMarks::italic)) {
                format.setFontItalic(true);
                styled = true;
            }
            if (span.marks.contains(BoardInlineMarks::strikethrough)) {
                format.setFontStrikeOut(true);
                styled = true;
            }
            if (span.marks.contains(BoardInlineMarks::code)) {
                QFont code = font;
                code.setFamilies({ QStringLiteral("monospace") });
                code.setStyleHint(QFont::Monospace);
                // A font sized in pixels reports a point size of -1, so it takes 12 here; a 10
                // point font gives 9.2.
                code.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.92 : 12);
                // Copies only the properties set on the font itself, so a weight or slant applied
                // above stays unless the base font specifies its own.
                format.setFont(code, QTextCharFormat::FontPropertiesSpecifiedOnly);
                format.setFontFamilies({ QStringLiteral("monospace") });
                styled = true;
            }
            if (span.link) {
                format.setForeground(tint);
                out.links.append({ start, int(spanText.size()), *span.link, span.linkWritten });
                styled = true;
            }
            if (styled)
                formats.append({ start, int(spanText.size()), format });
        }
    } else {
        out.plain = HiddenMarks::revealedProse(text);
    }
    // Line feeds break lines inside the layout (same length, so link ranges hold).
    QString shown = out.plain;
    // Only the laid out string changes; `plain` keeps its line feeds for the callers that copy or
    // search it.
    shown.replace(u'\n', QChar::LineSeparator);
    out.layout = std::make_shared<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(option);
    // Symbols that read as text (☑ beside ☐) draw in a text face.
    ColourEmojiFace::addTextPresentation(shown, font, formats);
    // Formats can change glyph widths, so they are in place before the first line is broken.
    out.layout->setFormats(formats);
    // Keeps the shaped glyphs after the layout, for drawing and for breaking the
    // lines again at another width.
    out.layout->setCacheEnabled(true);
    out.layout->beginLayout();
    out.layOutLines(width, font);
    out.layout->endLayout();
    return out;
}

// Expects the font the text was made with, since the glyphs are not shaped for another one here.
// The sizes are updated in this copy alone, although the layout may be shared.
void BoardInlineText::breakLines(double width, const QFont &font)
{
    // The lines are dropped and made again from the kept glyphs; a library that
    // refuses lines without a fresh layout gets one.
    layout->clearLayout();
    // The trial line takes up the start of the text, so the layout is cleared again and
    // layOutLines begins at the first character either way.
    const bool fresh = !layout->createLine().isValid();
    layout->clearLayout();
    if (fresh)
        layout->beginLayout();
    layOutLines(width, font);
    if (fresh)
        layout->endLayout();
}

void BoardInlineText::layOutLines(double width, const QFont &font)
{
    double h = 0;
    naturalWidth = 0;
    firstLineHeight = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, h));
        h += line.height();
        naturalWidth = std::max(naturalWidth, line.naturalTextWidth());
        if (firstLineHeight == 0)
            firstLineHeight = line.height();
    }
    // When no line gave a height, the text still takes up one line of the font.
    if (firstLineHeight == 0)
        firstLineHeight = QFontMetricsF(font).height();
    height = std::max(h, firstLineHeight);
}

BoardInlineText BoardPaintedLayout::inlineText(
    const QString &text, const QFont &font, double width, const QColor &tint, bool markdown)
{
    // A text already used in this pass is shared only at the same width. Breaking it again for
    // another width would move lines that a queued step is about to draw.
    for (const KeptText &used : m_usedTexts) {
        if (used.width == width && used.isOf(text, font, tint, markdown))
            return used.made;
    }
    // Spares match at any width, because no step of the current pass draws them yet.
    const auto kept = std::find_if(
        m_keptTexts.begin(), m_keptTexts.end(), [&](const KeptText &k) { return k.isOf(text, font, tint, markdown); });
    if (kept == m_keptTexts.end()) {
        m_usedTexts.push_back(
            { text, font, tint, markdown, width, BoardInlineText::make(text, font, width, tint, markdown) });
        return m_usedTexts.back().made;
    }
    // Moved out before the erase, which destroys the list's element. Being taken from the spares,
    // it cannot be handed out a second time at another width.
    KeptText taken = std::move(*kept);
    m_keptTexts.erase(kept);
    if (taken.width != width) {
        taken.made.breakLines(width, font);
        taken.width = width;
    }
    m_usedTexts.push_back(std::move(taken));
    return m_usedTexts.back().made;
}

void BoardPaintedLayout::clear()
{
    // Spares last one pass: if A and B were used and the next pass uses only A, the clear after
    // that drops B.
    m_keptTexts = std::exchange(m_usedTexts, {});
    m_steps.clear();
    m_targets.clear();
    m_linkTexts.clear();
    m_hitAreas.clear();
    m_anchors.clear();
    m_texts.clear();
    // The regions go, but the hovered key stays, so a control under a resting pointer still shows
    // after a new layout.
    m_hoverRegions.clear();
    m_selectables.clear();
    m_focusFrames.clear();
    m_accessible.clear();
    m_identifierUses.clear();
    m_namedFrames.clear();
}

std::optional<QRectF> BoardPaintedLayout::focusFrame(const BoardFocusTarget &target) const
{
    for (const auto &[shown, frame] : m_focusFrames) {
        if (shown == target)
            return frame;
    }
    return std::nullopt;
}

bool BoardPaintedLayout::hoverAt(std::optional<QPointF> point)
{
    QString key;
    if (point) {
        // Searched from the last added, so where regions overlap the later one wins. No point, or
        // a point outside them, gives an empty key.
        for (auto it = m_hoverRegions.rbegin(); it != m_hoverRegions.rend(); ++it) {
            if (it->rect.contains(*point)) {
                key = it->key;
                break;
            }
        }
    }
    // True is returned only when the key changes. The new key is written through the pointer, so
    // paint steps that hold it see the change without another layout.
    if (key == *m_hovered)
        return false;
    *m_hovered = key;
    return true;
}

void BoardPaintedLayout::text(
    const BoardInlineText &text, QPointF origin, const QColor &color, const QList<QTextLayout::FormatRange> &formats)
{
    // The step shares ownership of the text layout, which therefore lives as long as the step
    // does.
    paintStep([layout = text.layout, origin, color, formats](QPainter &painter) {
        painter.setPen(color);
        layout->draw(&painter, origin, formats);
    });
    // This rectangle is only a first sieve: maximumWidth is the width of the unwrapped text and
    // can exceed the lines. hitTest then checks each line's real extent.
    if (!text.links.isEmpty())
        m_linkTexts.push_back({ QRectF(origin, QSizeF(text.layout->maximumWidth(), text.height)), text, origin });
    m_texts.append(text.plain);
}

void BoardPaintedLayout::accessible(BoardAccessiblePart part)
{
    const QString &identifier = part.identifier;
    // Counts each dotted prefix as well as the whole identifier. "board.delete.2" also raises
    // "board.delete" to 2, so the next control of that name becomes "board.delete.3".
    for (qsizetype dot = identifier.indexOf(u'.'); dot >= 0; dot = identifier.indexOf(u'.', dot + 1))
        ++m_identifierUses[identifier.left(dot)];
    ++m_identifierUses[identifier];
    // Moved only after the counting, because `identifier` refers into the part.
    m_accessible.append(std::move(part));
}

void BoardPaintedLayout::target(const QRectF &rect, std::function<void()> action, const QString &help,
    const QString &name, const QString &label, const QString &hint)
{
    // A target without a name can still be clicked but gets no accessible part.
    if (!name.isEmpty()) {
        BoardAccessiblePart part;
        part.identifier = partIdentifier(name);
        part.name = label.isEmpty() ? name : label;
        part.frame = rect;
        part.actionName = QAccessibleActionInterface::pressAction();
        // Copied here because the same action is moved into the target below.
        part.action = action;
        part.kind = AccessibleRowPart::Kind::button;
        part.hint = hint;
        accessible(std::move(part));
    }
    m_targets.push_back({ rect, std::move(action), help, name, {} });
}

QString BoardPaintedLayout::partIdentifier(const QString &name) const
{
    // Parts are found again by their identifier: a second control of the
    // same kind in the element is told apart by its place ("board.delete.2").
    const qsizetype same = m_identifierUses.value(name);
    return same == 0 ? name : name + u'.' + QString::number(same + 1);
}

void BoardPaintedLayout::disabledTarget(const QRectF &rect, const QString &name, const QString &label, const QString &hint)
{
    if (name.isEmpty())
        return;
    // Only the accessible part is added. No target is recorded, so hitTest passes over the
    // rectangle to whatever else is there.
    BoardAccessiblePart part;
    part.identifier = partIdentifier(name);
    part.name = label.isEmpty() ? name : label;
    part.frame = rect;
    part.kind = AccessibleRowPart::Kind::button;
    part.hint = hint;
    part.isEnabled = false;
    accessible(std::move(part));
}

void BoardPaintedLayout::readPart(
    const QRectF &rect, AccessibleRowPart::Kind kind, const QString &name, const QString &label)
{
    BoardAccessiblePart part;
    part.identifier = partIdentifier(name);
    part.name = label;
    part.frame = rect;
    part.kind = kind;
    accessible(std::move(part));
}

void BoardPaintedLayout::pressTarget(const QRectF &rect, std::function<void(QRectF, QWidget *)> press,
    const QString &help, const QString &name, const QString &label, const QString &hint)
{
    // Unlike target(), this needs a label as well as a name; with either missing, the accessible
    // part is left out but the target is still added.
    if (!name.isEmpty() && !label.isEmpty()) {
        BoardAccessiblePart part;
        part.identifier = partIdentifier(name);
        part.name = label;
        part.frame = rect;
        part.actionName = QAccessibleActionInterface::pressAction();
        part.press = press;
        part.kind = AccessibleRowPart::Kind::button;
        part.hint = hint;
        accessible(std::move(part));
    }
    m_targets.push_back({ rect, {}, help, name, std::move(press) });
}

void BoardPaintedLayout::anchor(const QString &key, double y)
{
    // The first report of an anchor stands.
    if (!m_anchors.contains(key))
        m_anchors.insert(key, y);
}

void BoardPaintedLayout::paint(QPainter &painter) const
{
    // Later steps cover earlier ones, which is why a background must be inserted ahead of what it
    // lies under.
    for (const auto &step : m_steps)
        step(painter);
}

BoardElementHit BoardPaintedLayout::hitTest(QPointF point) const
{
    BoardElementHit hit;
    // Links win over the controls under them (a link in a section title opens, it does not fold).
    for (const LinkTarget &linked : m_linkTexts) {
        if (!linked.rect.contains(point))
            continue;
        const QPointF local = point - linked.origin;
        const QTextLayout &layout = *linked.text.layout;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The vertical test leaves out the bottom edge, so a point between two touching lines
            // belongs to the lower one. Space to the right of a short line does not count as its
            // text.
            if (local.y() < line.y() || local.y() >= line.y() + line.height() || local.x() > line.naturalTextWidth())
                continue;
            // CursorOnCharacter yields the character under the point, not the nearest gap, so the
            // right half of a link's last letter still hits the link.
            const int at = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (const BoardInlineText::Link &link : linked.text.links) {
                if (at >= link.start && at < link.start + link.length) {
                    hit.link = link.url;
                    hit.linkWritten = link.written;
                    hit.help = link.url.isLocalFile() ? link.url.toLocalFile() : link.url.toDisplayString();
                    hit.cursor = Qt::PointingHandCursor;
                    return hit;
                }
            }
        }
    }
    std::function<void(QPoint, QWidget *)> menu;
    // The last added area is asked first, and an answer that is not empty ends the search. An
    // empty answer may still carry a menu; the first one found is kept and joined to the target
    // below.
    for (auto it = m_hitAreas.rbegin(); it != m_hitAreas.rend(); ++it) {
        if (!it->rect.contains(point))
            continue;
        BoardElementHit answered = it->provider(point);
        if (!answered.isEmpty())
            return answered;
        if (!menu)
            menu = std::move(answered.menu);
    }
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        if (it->rect.contains(point)) {
            hit.action = it->action;
            if (it->press) {
                // The click's place in the viewport, less its place in the element, is where the
                // element lies in the viewport.
                hit.press = [press = it->press, rect = it->rect, point](QPoint global, QWidget *viewport) {
                    // A click at (110, 250) in the viewport and (10, 50) in the element puts the
                    // element's origin at (100, 200), and the rectangle is moved by that. Without
                    // a viewport it stays in element coordinates.
                    const QPointF origin = viewport ? QPointF(viewport->mapFromGlobal(global)) - point : QPointF();
                    press(rect.translated(origin), viewport);
                };
            }
            hit.help = it->help;
            hit.name = it->name;
            hit.cursor = Qt::PointingHandCursor;
            hit.menu = menu;
            return hit;
        }
    }
    // Over no target the hit carries at most a menu, and its cursor is left as it was.
    hit.menu = std::move(menu);
    return hit;
}

std::optional<QRectF> BoardPaintedLayout::targetRect(const QString &name, int occurrence) const
{
    for (const Target &target : m_targets) {
        // Occurrences count from 0 and in the order added. The decrement runs only when the name
        // matches, so 1 finds the second target of that name.
        if (target.name == name && occurrence-- == 0)
            return target.rect;
    }
    return std::nullopt;
}

} // namespace halvery
