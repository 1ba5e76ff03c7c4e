/*
 * Turns diffs into a flat, top-to-bottom list of pieces, gives each a place, and paints them with
 * fills, markers and a button for hidden lines. The setters keep their input and raise a rebuild
 * flag; layOut() acts on that flag, so pieces, hidden-line count and height match the input only
 * once it has run. Piece and box frames stay relative to the origin while text origins include it,
 * which is why moving the view shifts the texts but not the frames. Lines sized by counting
 * characters are shaped later, when they are painted or handed out.
 */
#include "ui/tools/EditDiffView.h"

#include "ui/theme/AppPalette.h"
#include "ui/theme/AppTypography.h"
#include "wire/chat/ChatItem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace halvery {

namespace EditDiff {

VisibleRows visibleRows(const QList<Row> &rows, int limit)
{
    if (limit >= rows.size())
        return { rows, 0 };
    // A negative limit counts as 0. With a limit of 2, the rows line, gap, line, fold of 12, gap
    // keep the first two and hide 1 + 12 + 0 = 13 lines.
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

// Computes the diffs through the shared cache, so a rebuild() soon after finds them there instead
// of diffing again.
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
    // The m_results test matters after setResults(), which clears the changes and the limit: an
    // empty list with the same path would otherwise look unchanged and leave the old results
    // showing.
    if (!m_results && m_changes == changes && m_filePath == filePath && m_rowLimit == rowLimit)
        return;
    m_changes = changes;
    m_results.reset();
    m_filePath = filePath;
    m_rowLimit = rowLimit;
    m_needsRebuild = true;
}

void EditDiffView::setResults(const QList<EditDiff::Result> &results, const std::optional<QString> &filePath)
{
    // While no results are held this comparison is false even for an empty list, so the view still
    // switches over from changes.
    if (m_results == results && m_filePath == filePath)
        return;
    m_changes.clear();
    m_results = results;
    m_filePath = filePath;
    m_rowLimit.reset();
    m_needsRebuild = true;
}

void EditDiffView::setShowsAll(bool showsAll)
{
    if (m_showsAll == showsAll)
        return;
    // Stored even without a cap, because a later setChanges() with a row limit goes by it.
    m_showsAll = showsAll;
    // Only a capped diff looks different.
    if (m_rowLimit)
        m_needsRebuild = true;
}

void EditDiffView::setAppearance(const AppTypography &typography, bool isDark, const QColor &tint)
{
    const QFont lineFont = AppTypography::codePlatformFont(
        typography.codeFamily, typography.pointSize(TextStyle::caption), FontWeight::regular);
    const QFont noteFont = typography.font(TextStyle::caption2);
    const QFont footerFont = typography.font(TextStyle::caption);
    // Resolved before the comparison, so passing no tint twice does not cause a rebuild.
    const QColor resolvedTint = tint.isValid() ? tint : AppPalette::color(PaletteColor::accentBlue, isDark);
    if (m_isDark == isDark && m_lineFont == lineFont && m_noteFont == noteFont && m_footerFont == footerFont
        && m_tint == resolvedTint)
        return;
    m_isDark = isDark;
    m_lineFont = lineFont;
    m_noteFont = noteFont;
    m_footerFont = footerFont;
    m_tint = resolvedTint;
    m_needsRebuild = true;

    // Lines of a monospaced font are sized by counting characters; the height is that of
    // a laid-out line, so a line shaped later keeps its row.
    if (AppTypography::isMonospaced(m_lineFont)) {
        TextAttributes attributes;
        attributes.font = m_lineFont;
        ChatTextElement sample(makeShared(AttributedText(QStringLiteral("M"), attributes)));
        m_lineHeight = sample.layOut(1000);
        m_lineAdvance = QFontMetricsF(m_lineFont).horizontalAdvance(QLatin1Char('M'));
    } else {
        // A height of 0 switches the counting in singleLineHeight() off, and each line is then
        // shaped in layOut().
        m_lineHeight = 0;
        m_lineAdvance = 0;
    }
}

// With an advance of 7 and a width of 100, 14 characters take 98, which is within 99, and get the
// fixed height; 15 take 105 and must be shaped, as they may wrap.
std::optional<double> EditDiffView::singleLineHeight(const ChatTextElement &text, double width) const
{
    if (m_lineHeight <= 0)
        return std::nullopt;
    const QString &characters = text.text()->text();
    // Printable ASCII only: every character takes one advance (no tabs, no wide glyphs).
    for (const QChar c : characters) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return std::nullopt;
    }
    // A little slack, so rounding never lets the shaped line wrap where the count did not.
    if (double(characters.size()) * m_lineAdvance > width - 1)
        return std::nullopt;
    return m_lineHeight;
}

// Uses the width stored by layOut(); before that has run, textWidth is still 0.
void EditDiffView::ensureLaidOut(const Piece &piece) const
{
    piece.text.layOut(piece.textWidth);
}

namespace {

AttributedTextPtr plainText(const QString &text, const QFont &font, const QColor &color)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foreground = color;
    return makeShared(AttributedText(text, attributes));
}

QColor tertiary(bool isDark)
{
    return AppPalette::system(SystemColor::tertiaryLabel, isDark);
}

} // namespace

// The piece keeps box -1, so layOut() sets it apart with spacing and paint() draws it outside the
// rounded clips.
void EditDiffView::addNote(const QString &text)
{
    Piece piece;
    piece.kind = Piece::Kind::note;
    piece.text = ChatTextElement(plainText(text, m_noteFont, tertiary(m_isDark)));
    m_pieces.push_back(std::move(piece));
}

void EditDiffView::addResult(const EditDiff::Result &result)
{
    // The index of the box pushed at the end of this method; the pieces refer to it by number,
    // which stays right when the vector grows.
    const int box = int(m_boxes.size());
    // The cap holds for each result on its own: three changes with a limit of 20 can show up to 60
    // rows and three footers.
    const bool isCapped = m_rowLimit && !m_showsAll;
    const EditDiff::VisibleRows visible
        = isCapped ? EditDiff::visibleRows(result.rows, *m_rowLimit) : EditDiff::VisibleRows { result.rows, 0 };
    const std::optional<SyntaxHighlighter::Language> language = SyntaxHighlighter::languageForPath(m_filePath);
    const QColor label = AppPalette::system(SystemColor::label, m_isDark);
    const QColor quiet = tertiary(m_isDark);

    for (const EditDiff::Row &row : visible.rows) {
        Piece piece;
        piece.box = box;
        if (const auto *line = std::get_if<EditDiff::Line>(&row.value)) {
            // The cached styled line carries colours only; the row adds its font and the
            // primary colour where the syntax colours leave the text plain.
            AttributedText text = EditDiff::styledText(*line, language, m_isDark);
            // Changes this row's own copy, so neither the font nor the label colour reaches the
            // cached line.
            text.modify(0, text.length(), [&](TextAttributes &a) {
                a.font = m_lineFont;
                if (!a.foreground)
                    a.foreground = label;
            });
            piece.kind = Piece::Kind::line;
            piece.lineKind = line->kind;
            piece.text = ChatTextElement(makeShared(std::move(text)));
        } else {
            const auto *fold = std::get_if<EditDiff::Row::Folded>(&row.value);
            piece.kind = Piece::Kind::separator;
            piece.text = ChatTextElement(
                plainText(fold ? EditDiff::foldedText(fold->count) : QStringLiteral("⋯"), m_noteFont, quiet));
        }
        m_pieces.push_back(std::move(piece));
    }
    // When the cap hides nothing but a gap, the count is 0 and no button appears.
    if (visible.hiddenLines > 0) {
        Piece footer;
        footer.kind = Piece::Kind::footer;
        footer.box = box;
        footer.text = ChatTextElement(
            plainText(QStringLiteral("Show %1 more lines").arg(visible.hiddenLines), m_footerFont, m_tint), false);
        m_pieces.push_back(std::move(footer));
    }
    m_boxes.push_back(Box { visible.hiddenLines, {} });
    m_hiddenLines += visible.hiddenLines;
}

void EditDiffView::rebuild()
{
    m_pieces.clear();
    m_boxes.clear();
    m_hiddenLines = 0;
    if (m_results) {
        for (qsizetype k = 0; k < m_results->size(); ++k) {
            if (k >= 1)
                addNote(QStringLiteral("⋯"));
            addResult(m_results->at(k));
        }
    } else {
        for (qsizetype k = 0; k < m_changes.size(); ++k) {
            if (k >= 1)
                addNote(QStringLiteral("⋯"));
            // A change too large to diff draws nothing; callers ask canDraw() first.
            if (const std::optional<EditDiff::Result> result = EditDiff::Cache::result(m_changes.at(k)))
                addResult(*result);
            if (m_changes.at(k).replacesAll)
                addNote(QStringLiteral("all occurrences"));
        }
    }
    m_needsRebuild = false;
    // No width equals -1 after the clamp in layOut(), so the new pieces are placed even if the
    // width has not changed.
    m_width = -1;
}

double EditDiffView::layOut(double width)
{
    if (m_needsRebuild)
        rebuild();
    // The minimum is 2 * 6 + 10 + 6 + 1 = 29, which leaves line texts a width of at least 1.
    // Rebuilding comes first because it resets m_width, on which the next test depends.
    width = std::max(width, 2 * kHorizontalPadding + kMarkerWidth + kSpacing + 1);
    if (width == m_width)
        return m_height;
    m_width = width;

    constexpr double kSeparatorVertical = 2;
    constexpr double kFooterVertical = 4;
    const double lineTextX = kHorizontalPadding + kMarkerWidth + kSpacing;
    const double lineTextWidth = width - lineTextX - kHorizontalPadding;
    const double noteWidth = width - 2 * kHorizontalPadding;

    double y = 0;
    int box = -1;
    bool isFirst = true;
    for (Piece &piece : m_pieces) {
        // Notes and boxes stack with kSpacing between them; rows within a box touch.
        if (piece.box != box || piece.box < 0) {
            // Closes the box just left. This must happen before the spacing is added, or its
            // rounded frame would reach 6 too far down.
            if (box >= 0)
                m_boxes[size_t(box)].frame.setBottom(y);
            if (!isFirst)
                y += kSpacing;
            // Notes share box -1, so the outer test also lets in each piece with a negative box;
            // two notes in a row, such as "all occurrences" and the next "⋯", still get their
            // spacing.
            box = piece.box;
            if (box >= 0)
                m_boxes[size_t(box)].frame = QRectF(0, y, width, 0);
        }
        isFirst = false;
        switch (piece.kind) {
        case Piece::Kind::line: {
            piece.textWidth = lineTextWidth;
            const std::optional<double> single = singleLineHeight(piece.text, lineTextWidth);
            const double height = single ? *single : piece.text.layOut(lineTextWidth);
            piece.text.origin = QPointF(lineTextX, y);
            piece.frame = QRectF(0, y, width, height);
            break;
        }
        case Piece::Kind::note:
        case Piece::Kind::separator: {
            piece.textWidth = noteWidth;
            const double height = piece.text.layOut(noteWidth) + 2 * kSeparatorVertical;
            piece.text.origin = QPointF(kHorizontalPadding, y + kSeparatorVertical);
            piece.frame = QRectF(0, y, width, height);
            break;
        }
        case Piece::Kind::footer: {
            // A hairline divider above the button.
            y += 1;
            // The frame takes in the divider. A footer starting at 100 with a text height of 14
            // has its divider at 100 to 101, its text at 105 and its bottom at 101 + 14 + 8 = 123.
            piece.textWidth = noteWidth;
            const double height = piece.text.layOut(noteWidth) + 2 * kFooterVertical;
            piece.text.origin = QPointF(kHorizontalPadding, y + kFooterVertical);
            piece.frame = QRectF(0, y - 1, width, height + 1);
            break;
        }
        }
        y = piece.frame.bottom();
    }
    // The last box has no following piece to close it.
    if (box >= 0)
        m_boxes[size_t(box)].frame.setBottom(y);
    m_height = y;
    // The loop above assigned text origins relative to 0, so adding the origin once per layout
    // does not pile up.
    for (Piece &piece : m_pieces)
        piece.text.origin += origin;
    return m_height;
}

// Once laid out, the view has to be moved through here: assigning origin directly would shift the
// fills and leave the texts behind.
void EditDiffView::moveTo(QPointF point)
{
    const QPointF delta = point - origin;
    origin = point;
    for (Piece &piece : m_pieces)
        piece.text.origin += delta;
}

void EditDiffView::paint(QPainter &painter, const MarkdownColors &colors, bool hoversShowAll) const
{
    const QColor removedFill = AppPalette::color(PaletteColor::diffRemovedFill, m_isDark);
    const QColor addedFill = AppPalette::color(PaletteColor::diffAddedFill, m_isDark);
    const QColor red = AppPalette::color(PaletteColor::red, m_isDark);
    const QColor green = AppPalette::color(PaletteColor::green, m_isDark);
    const QColor divider = AppPalette::system(SystemColor::separator, m_isDark);
    const QFontMetricsF lineMetrics(m_lineFont);
    // Read before the box clips are set; a null rect means no clip, and then each text is painted.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    int clippedBox = -1;
    for (const Piece &piece : m_pieces) {
        // Pieces of one box are adjacent, so one saved state per box is enough. The old box's clip
        // is restored before the next is set, since IntersectClip would otherwise combine the two
        // and hide the new box.
        if (piece.box != clippedBox) {
            if (clippedBox >= 0)
                painter.restore();
            clippedBox = piece.box;
            if (clippedBox >= 0) {
                // The box has no fill of its own: the clip rounds its first and last rows.
                painter.save();
                QPainterPath clip;
                clip.addRoundedRect(m_boxes[size_t(clippedBox)].frame.translated(origin), kRadius, kRadius);
                painter.setClipPath(clip, Qt::IntersectClip);
            }
        }
        const QRectF frame = piece.frame.translated(origin);
        if (piece.kind == Piece::Kind::line && piece.lineKind != EditDiff::LineKind::context) {
            const bool isRemoved = piece.lineKind == EditDiff::LineKind::removed;
            painter.fillRect(frame, isRemoved ? removedFill : addedFill);
            painter.setFont(m_lineFont);
            painter.setPen(isRemoved ? red : green);
            // One text line high, so a wrapped row has its marker beside its first line.
            const QRectF marker(frame.left() + kHorizontalPadding, frame.top(), kMarkerWidth, lineMetrics.height());
            painter.drawText(
                marker, Qt::AlignHCenter | Qt::AlignTop, isRemoved ? QStringLiteral("-") : QStringLiteral("+"));
        }
        if (piece.kind == Piece::Kind::footer) {
            painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1), divider);
            if (hoversShowAll) {
                const QRectF title(piece.text.origin, QSizeF(piece.text.usedWidth(), piece.text.height()));
                painter.fillRect(QRectF(title.left(), title.bottom() - 1, title.width(), 1), m_tint);
            }
        }
        // Texts outside the clip are skipped, which spares shaping lines that are not on view.
        if (visible.isNull() || frame.intersects(visible)) {
            ensureLaidOut(piece);
            piece.text.paint(painter, colors);
        }
    }
    if (clippedBox >= 0)
        painter.restore();
    painter.restore();
}

// Gives the first footer's rect, even when several capped changes have one; isOverShowAll() tests
// them all.
std::optional<QRectF> EditDiffView::showAllButton() const
{
    for (const Piece &piece : m_pieces) {
        if (piece.kind == Piece::Kind::footer)
            return QRectF(piece.text.origin, QSizeF(piece.text.usedWidth(), piece.text.height()))
                .adjusted(-kHorizontalPadding, -4, kHorizontalPadding, 4);
    }
    return std::nullopt;
}

// The total over all boxes: two changes hiding 5 and 8 lines have footers saying 5 and 8, while
// this says 13.
QString EditDiffView::showAllTitle() const
{
    return QStringLiteral("Show %1 more lines").arg(m_hiddenLines);
}

bool EditDiffView::isOverShowAll(QPointF point) const
{
    for (const Piece &piece : m_pieces) {
        if (piece.kind == Piece::Kind::footer
            && QRectF(piece.text.origin, QSizeF(piece.text.usedWidth(), piece.text.height()))
                   .adjusted(-kHorizontalPadding, -4, kHorizontalPadding, 4)
                   .contains(point))
            return true;
    }
    return false;
}

// The pointers lead into m_pieces and go stale at the next rebuild(). Each line is shaped first,
// as a counted one may not have been painted yet.
QList<const ChatTextElement *> EditDiffView::texts() const
{
    QList<const ChatTextElement *> out;
    for (const Piece &piece : m_pieces) {
        if (piece.kind == Piece::Kind::line) {
            ensureLaidOut(piece);
            out << &piece.text;
        }
    }
    return out;
}

QString EditDiffView::accessibleText() const
{
    QStringList lines;
    for (const Piece &piece : m_pieces) {
        // Needs the stored characters only, so nothing is shaped. Folds, notes and footers are
        // read as they appear.
        const QString &text = piece.text.text()->text();
        if (piece.kind == Piece::Kind::line && piece.lineKind == EditDiff::LineKind::removed)
            lines << QStringLiteral("Removed: ") + text;
        else if (piece.kind == Piece::Kind::line && piece.lineKind == EditDiff::LineKind::added)
            lines << QStringLiteral("Added: ") + text;
        else
            lines << text;
    }
    return lines.join(u'\n');
}

int EditDiffView::shownRowCount() const
{
    return int(std::count_if(m_pieces.begin(), m_pieces.end(),
        [](const Piece &piece) { return piece.kind == Piece::Kind::line || piece.kind == Piece::Kind::separator; }));
}

} // namespace halvery
