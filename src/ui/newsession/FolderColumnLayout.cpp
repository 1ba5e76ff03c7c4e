/*
 * Stacks folder rows into rectangles, tells which row and which part of it lies under a point, and
 * paints one row at a time. New rows, another width or dropped measures lead to relayout(), which
 * sums the row heights into m_offsets; rowRect(), rowAt() and hit() read from there. All of this
 * is in content coordinates, and scrolling is left to the caller. The paddings and gaps that
 * measure a row are used again to paint it, and the part rectangles serve both painting and hit
 * testing, so a change on one side needs the same change on the other.
 */
#include "ui/newsession/FolderColumnLayout.h"

#include "ui/kit/RowChrome.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>

namespace halvery {

namespace {

constexpr int kRowPadX = 6;
constexpr int kRowPadY = 3;
constexpr int kIconWidth = 24;
constexpr int kSpacing = 8;
constexpr int kButtonHeight = 22;
constexpr int kRetrySpacing = 6;
// Wrapped heights are kept for at most this many widths; setWidth() does the clearing.
constexpr qsizetype kWidthsKept = 4;

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// The very tall box leaves the width as the only practical limit. A width of zero or less is
// raised to 1.
int wrappedHeight(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

QColor secondary(bool dark)
{
    return AppPalette::system(SystemColor::secondaryLabel, dark);
}

QColor tertiary(bool dark)
{
    return AppPalette::system(SystemColor::tertiaryLabel, dark);
}

QColor primary(bool dark)
{
    return AppPalette::system(SystemColor::label, dark);
}

// Centres a square of the given side in the box, so callers can pass a whole slot of the row. The
// pixmap is requested at the device's pixel ratio to stay sharp on dense displays, and the empty
// source rectangle means the whole pixmap.
void drawSymbol(QPainter &p, const QString &name, const QRectF &box, double side, const QColor &color)
{
    const QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    p.drawPixmap(target, Symbols::pixmap(name, QSizeF(side, side), color, p.device()->devicePixelRatioF()),
        QRectF());
}

// Shared by tryAgainRect() and paint(), so the button is sized for the text it shows.
QString tryAgainText()
{
    return QStringLiteral("Try again");
}

} // namespace

// Sets the entry and the two texts derived from it together. Assigning folder alone would leave
// the row painting the previous name and path.
void FolderColumnRow::setFolder(const FolderEntry &entry)
{
    folder = entry;
    name = MarkedText::name(entry.name);
    path = MarkedText::name(entry.path);
}

// Rows with equal keys share one height, so whatever changes the height at a given width belongs
// in the key. Colour, focus and selection do not change it and stay out.
QString FolderColumnRow::measureKey() const
{
    switch (kind) {
    case Kind::shortcut:
        return QStringLiteral("s");
    case Kind::header:
        return QStringLiteral("h");
    case Kind::progress:
        return QStringLiteral("p");
    case Kind::folder:
        return showsPath ? QStringLiteral("f2") : QStringLiteral("f1");
    case Kind::showMore:
        return QStringLiteral("m");
    case Kind::pathBar:
        return QStringLiteral("b");
    case Kind::caption:
        // The prefix keeps a caption and a retry row with the same text apart: the retry row is 28
        // pixels taller, 6 for the gap and 22 for the button.
        return QStringLiteral("c:") + title;
    case Kind::retry:
        return QStringLiteral("r:") + title;
    }
    return title;
}

FolderColumnLayout::Fonts FolderColumnLayout::Fonts::current()
{
    Fonts f;
    f.body = appFont(TextStyle::body);
    f.bodySemibold = appFont(TextStyle::body, FontWeight::semibold);
    f.caption = appFont(TextStyle::caption);
    f.captionSemibold = appFont(TextStyle::caption, FontWeight::semibold);
    f.caption2 = appFont(TextStyle::caption2);
    f.callout = appFont(TextStyle::callout);
    return f;
}

FolderColumnLayout::FolderColumnLayout()
    : m_fonts(Fonts::current())
{
}

// The fonts are fetched first because everything after is measured with them. Resetting m_fixed
// puts its folder height back to -1, which makes relayout() measure the fixed heights again.
void FolderColumnLayout::invalidate()
{
    m_fonts = Fonts::current();
    m_fixed = {};
    m_heights.clear();
    relayout();
}

// Wrapped heights survive a change of rows because they are stored by text and width, not by row
// index.
void FolderColumnLayout::setRows(QList<FolderColumnRow> rows)
{
    m_rows = std::move(rows);
    relayout();
}

void FolderColumnLayout::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    // Returning to a kept width clears nothing. With 300, 310, 320 and 330 stored, 320 is reused,
    // while 340 drops all four, so dragging an edge cannot grow the table without end.
    if (!m_heights.contains(width) && m_heights.size() >= kWidthsKept)
        m_heights.clear();
    relayout();
}

// Each sum repeats the vertical steps of paint(). With a body line of 16 and a caption line of 13,
// a shortcut takes 6 + 16 + 2 + 13 = 37, a folder 6 + 16 = 22, and a folder with its path 22 + 1 +
// 13 = 36.
void FolderColumnLayout::measureFixed()
{
    const int body = lineHeight(m_fonts.body);
    const int caption = lineHeight(m_fonts.caption);
    m_fixed.shortcut = 2 * kRowPadY + body + 2 + caption;
    m_fixed.header = 10 + lineHeight(m_fonts.captionSemibold) + 4;
    m_fixed.progress = 2 * kRowPadY + 16;
    m_fixed.folder = 2 * kRowPadY + body;
    m_fixed.folderWithPath = m_fixed.folder + 1 + caption;
    m_fixed.showMore = 2 * kRowPadY + lineHeight(m_fonts.callout);
    m_fixed.pathBar = 2 * kRowPadY + std::max(22, lineHeight(m_fonts.bodySemibold));
}

void FolderColumnLayout::relayout()
{
    // One field stands for the whole set, since measureFixed() fills them all together.
    if (m_fixed.folder < 0)
        measureFixed();
    // There is one entry more than there are rows: heights of 22, 36 and 22 give 0, 22, 58, 80. A
    // row's bottom is therefore the next entry, and the last entry is the total height. Without
    // rows the list holds a single 0.
    m_offsets.resize(m_rows.size() + 1);
    int y = 0;
    // Read only: a non-const access would copy every row the caller's list shares.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_offsets[i] = y;
        y += measure(m_rows.at(i));
    }
    m_offsets[m_rows.size()] = y;
}

int FolderColumnLayout::measure(const FolderColumnRow &row)
{
    // Rows of a fixed look take their height without a key or a lookup: a
    // column of thousands of browsed folders is laid out again at every key.
    switch (row.kind) {
    case FolderColumnRow::Kind::shortcut:
        return m_fixed.shortcut;
    case FolderColumnRow::Kind::header:
        return m_fixed.header;
    case FolderColumnRow::Kind::progress:
        return m_fixed.progress;
    case FolderColumnRow::Kind::folder:
        return row.showsPath ? m_fixed.folderWithPath : m_fixed.folder;
    case FolderColumnRow::Kind::showMore:
        return m_fixed.showMore;
    case FolderColumnRow::Kind::pathBar:
        return m_fixed.pathBar;
    case FolderColumnRow::Kind::caption:
    case FolderColumnRow::Kind::retry:
        break;
    }
    // The lookup creates the table for this width on first use, so only widths at which a wrapped
    // row was measured count towards kWidthsKept.
    QHash<QString, int> &known = m_heights[m_width];
    const QString key = row.measureKey();
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    // The room for text inside the side and row paddings: a width of 300 leaves 300 - 20 - 12 =
    // 268. paint() wraps in a rectangle of the same width; if the two differed, a text could need
    // more lines than its row has room for.
    const int inner = std::max(1, m_width - 2 * kSidePadding - 2 * kRowPadX);
    int height = 2 * kRowPadY + wrappedHeight(row.title, m_fonts.caption, inner);
    if (row.kind == FolderColumnRow::Kind::retry)
        height += kRetrySpacing + kButtonHeight;
    known.insert(key, height);
    return height;
}

// An index out of range gives an empty rectangle.
QRect FolderColumnLayout::rowRect(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return QRect(kSidePadding, m_offsets[index], std::max(0, m_width - 2 * kSidePadding),
        m_offsets[index + 1] - m_offsets[index]);
}

qsizetype FolderColumnLayout::rowAt(int y) const
{
    if (m_rows.isEmpty())
        return -1;
    // Searches the row bottoms, which start at entry 1. With offsets 0, 22, 58, a y of 22 finds 58
    // at entry 2 and so row 1: a boundary belongs to the lower row. Points above the content give
    // the first row and points below it the last, so a caller that must tell them apart compares
    // with totalHeight().
    const auto end = m_offsets.cbegin() + m_rows.size();
    const auto it = std::upper_bound(m_offsets.cbegin() + 1, end + 1, y);
    return std::min<qsizetype>(m_rows.size() - 1, std::max<qsizetype>(0, (it - m_offsets.cbegin()) - 1));
}

// A linear search that returns the first match. Rows without a stop hold an empty optional, which
// never equals a stop.
qsizetype FolderColumnLayout::indexOf(const NewSessionStop &stop) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].stop == stop)
            return i;
    }
    return -1;
}

// Placed upwards from the row's bottom, so the wrapped text need not be measured again.
// QRect::bottom() is the last pixel inside, hence the + 1. With a text 30 high the row takes 6 +
// 30 + 6 + 22 = 64: the text ends at 33 and the button starts at 64 - 3 - 22 = 39. The extra width
// leaves 8 pixels on either side of the label.
QRectF FolderColumnLayout::tryAgainRect(const FolderColumnRow &row, const QRect &rect) const
{
    const QFontMetrics metrics(m_fonts.caption);
    const int w = metrics.horizontalAdvance(tryAgainText()) + 16;
    return QRectF(rect.left() + kRowPadX, rect.bottom() + 1 - kRowPadY - kButtonHeight, w, kButtonHeight);
}

// Spans the whole row height, so the target is larger than the 12 pixel chevron painted in its
// middle.
QRectF FolderColumnLayout::upRect(const QRect &rect) const
{
    return QRectF(rect.left() + kRowPadX, rect.top(), kUpWidth, rect.height());
}

QList<QRectF> FolderColumnLayout::crumbRects(const FolderColumnRow &row, const QRect &rect) const
{
    // Laid out from the end, so the current folder's crumb always shows
    // (the strip scrolls to its end).
    QList<QRectF> rects(row.crumbs.size());
    const double left = rect.left() + kRowPadX + kUpWidth + 4;
    double x = rect.right() + 1 - kRowPadX;
    const QFontMetrics regular(m_fonts.body);
    const QFontMetrics bold(m_fonts.bodySemibold);
    const QFontMetrics chevron(m_fonts.caption2);
    for (qsizetype i = row.crumbs.size() - 1; i >= 0; --i) {
        // The last crumb is painted semibold and has to be measured in that font as well.
        const bool current = i == row.crumbs.size() - 1;
        const double w = (current ? bold : regular).horizontalAdvance(row.crumbs[i].shown()) + 4;
        x -= w;
        rects[i] = QRectF(x, rect.top(), w, rect.height());
        // Room for the separator, which paint() puts in an 8 pixel box ending 4 pixels before the
        // crumb.
        x -= 4 + chevron.height() * 0.6 + 4;
    }
    // Short trails start at the left instead.
    const double shift = rects.isEmpty() ? 0 : left - rects.first().left();
    if (shift > 0) {
        for (QRectF &r : rects)
            r.translate(shift, 0);
    }
    return rects;
}

FolderColumnHit FolderColumnLayout::hit(const QPoint &point) const
{
    const qsizetype index = rowAt(point.y());
    // rowAt() clamps to the last row, so the empty space below the rows has to be ruled out here.
    // The horizontal position is not tested, and a point in the side padding still counts as the
    // row.
    if (index < 0 || point.y() >= totalHeight())
        return {};
    const QRect rect = rowRect(index);
    const FolderColumnRow &row = m_rows[index];
    FolderColumnHit result { index, FolderColumnHit::Part::row, 0 };
    if (row.kind == FolderColumnRow::Kind::retry) {
        if (tryAgainRect(row, rect).contains(point))
            result.part = FolderColumnHit::Part::tryAgain;
    } else if (row.kind == FolderColumnRow::Kind::pathBar) {
        // The default for the path bar: a point on a separator or beside the crumbs stays with the
        // bar.
        result.part = FolderColumnHit::Part::bar;
        if (upRect(rect).contains(point)) {
            result.part = FolderColumnHit::Part::up;
        } else {
            const QList<QRectF> crumbs = crumbRects(row, rect);
            for (qsizetype i = 0; i < crumbs.size(); ++i) {
                if (crumbs[i].contains(point) && crumbs[i].left() >= upRect(rect).right()) {
                    result.part = FolderColumnHit::Part::crumb;
                    result.level = i;
                }
            }
        }
    }
    return result;
}

// The index must be valid. rect is the row's rectangle where the painter draws, already shifted
// for scrolling, and must have the size rowRect() gives, since texts and parts are placed from it.
// The outer save and restore keep one row's opacity, clip and pen from reaching the next.
void FolderColumnLayout::paint(
    QPainter &p, qsizetype index, const QRect &rect, bool dark, const QColor &accent) const
{
    const FolderColumnRow &row = m_rows[index];
    const QRect inner = rect.adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
    p.save();
    if (!row.isEnabled)
        p.setOpacity(0.45);
    switch (row.kind) {
    case FolderColumnRow::Kind::shortcut: {
        RowChrome::paintFolderRow(p, rect, false, row.isFocused, accent);
        drawSymbol(p, row.symbol, QRectF(inner.left(), inner.top(), kIconWidth, inner.height()), 16, secondary(dark));
        const int x = inner.left() + kIconWidth + kSpacing;
        const int w = inner.right() - x - kSpacing;
        p.setFont(m_fonts.body);
        p.setPen(primary(dark));
        const int bodyLine = lineHeight(m_fonts.body);
        p.drawText(QRect(x, inner.top(), w, bodyLine), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(m_fonts.body).elidedText(row.title, Qt::ElideRight, w));
        p.setFont(m_fonts.caption);
        p.setPen(secondary(dark));
        p.drawText(QRect(x, inner.top() + bodyLine + 2, w, lineHeight(m_fonts.caption)),
            Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(m_fonts.caption).elidedText(row.subtitle, Qt::ElideRight, w));
        break;
    }
    case FolderColumnRow::Kind::header: {
        p.setFont(m_fonts.captionSemibold);
        p.setPen(secondary(dark));
        // The 20 pixels taken off the width keep the title clear of the spinner. They are taken
        // off without a spinner too, so the title's room does not change when a listing starts.
        const QRect text(rect.left() + kRowPadX, rect.top() + 10, rect.width() - 2 * kRowPadX - 20,
            lineHeight(m_fonts.captionSemibold));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.title);
        if (row.showsSpinner) {
            // A small ring with a gap stands for the listing under way.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(secondary(dark), 1.5));
            const QRectF ring(rect.right() - kRowPadX - 10, text.center().y() - 5, 10, 10);
            // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. This
            // one starts at the top and runs 270 degrees, leaving the upper right quarter open.
            p.drawArc(ring, 90 * 16, 270 * 16);
        }
        break;
    }
    case FolderColumnRow::Kind::progress: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(secondary(dark), 2));
        const QRectF ring(inner.left() + 2, inner.center().y() - 6, 12, 12);
        p.drawArc(ring, 90 * 16, 270 * 16);
        break;
    }
    case FolderColumnRow::Kind::folder: {
        RowChrome::paintFolderRow(p, rect, row.isSelected, row.isFocused, accent);
        const int bodyLine = lineHeight(m_fonts.body);
        drawSymbol(p, QStringLiteral("folder"), QRectF(inner.left(), inner.top(), 16, bodyLine), 15, secondary(dark));
        // Moves left as the trailing parts are placed, and the name gets what remains. Starting at
        // 270, the checkmark takes 256 to 270 and the chevron 238 to 248, so without a git label
        // the texts end at 230.
        int right = inner.right() + 1;
        // Trailing: the kept checkmark slot, the chevron, the git label.
        const QRectF check(right - 14, inner.top(), 14, bodyLine);
        if (row.isSelected)
            drawSymbol(p, QStringLiteral("checkmark"), check, 11, accent);
        // Subtracted for unselected rows too, so choosing a folder neither moves the chevron nor
        // shortens the name.
        right -= 14 + kSpacing;
        if (row.showsChevron) {
            drawSymbol(p, QStringLiteral("chevron.right"), QRectF(right - 10, inner.top(), 10, bodyLine), 9,
                tertiary(dark));
            right -= 10 + kSpacing;
        }
        if (row.folder.isGitRepo) {
            p.setFont(m_fonts.caption2);
            p.setPen(secondary(dark));
            const int w = QFontMetrics(m_fonts.caption2).horizontalAdvance(QStringLiteral("git"));
            p.drawText(QRect(right - w, inner.top(), w, bodyLine), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("git"));
            drawSymbol(p, QStringLiteral("arrow.triangle.branch"), QRectF(right - w - 14, inner.top(), 12, bodyLine),
                10, secondary(dark));
            // The 14 covers the 12 pixel branch symbol and the 2 pixels between it and the label.
            right -= w + 14 + kSpacing;
        }
        const int x = inner.left() + 16 + kSpacing;
        // In a narrow column the trailing parts can use up all the room; the width then stops at
        // zero instead of going negative.
        const int w = std::max(0, right - x);
        p.setFont(m_fonts.body);
        p.setPen(primary(dark));
        p.drawText(QRect(x, inner.top(), w, bodyLine), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(m_fonts.body).elidedText(row.name.shown(), Qt::ElideRight, w));
        if (row.showsPath) {
            p.setFont(m_fonts.caption);
            p.setPen(secondary(dark));
            // Elided on the left, so the end of the path, nearest to the folder itself, stays
            // readable.
            p.drawText(QRect(x, inner.top() + bodyLine + 1, w, lineHeight(m_fonts.caption)),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(m_fonts.caption).elidedText(row.path.shown(), Qt::ElideLeft, w));
        }
        break;
    }
    case FolderColumnRow::Kind::caption:
        p.setFont(m_fonts.caption);
        p.setPen(row.isError ? AppPalette::color(PaletteColor::red, dark) : secondary(dark));
        p.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.title);
        break;
    case FolderColumnRow::Kind::retry: {
        p.setFont(m_fonts.caption);
        p.setPen(AppPalette::color(PaletteColor::red, dark));
        p.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.title);
        const QRectF button = tryAgainRect(row, rect);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
        p.setBrush(AppPalette::system(SystemColor::controlBackground, dark));
        // Moved in by half a pixel, the 1 pixel outline falls on whole pixels instead of blurring
        // across two.
        p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setPen(primary(dark));
        p.drawText(button, Qt::AlignCenter, tryAgainText());
        break;
    }
    case FolderColumnRow::Kind::showMore: {
        RowChrome::paintFolderRow(p, rect, false, row.isFocused, accent);
        drawSymbol(p, QStringLiteral("chevron.right"), QRectF(inner.left(), inner.top(), kIconWidth, inner.height()),
            10, accent);
        p.setFont(m_fonts.callout);
        p.setPen(accent);
        p.drawText(QRect(inner.left() + kIconWidth + kSpacing, inner.top(), inner.width() - kIconWidth - kSpacing,
                       inner.height()),
            Qt::AlignLeft | Qt::AlignVCenter, row.title);
        break;
    }
    case FolderColumnRow::Kind::pathBar: {
        RowChrome::paintFolderRow(p, rect, false, row.isFocused, accent);
        // A single crumb leaves no parent to go up to. The view applies the same test when it
        // describes the button to assistive technology.
        const bool canGoUp = row.crumbs.size() > 1;
        // Confines the fainter opacity to the chevron. setOpacity() replaces the value instead of
        // multiplying it, so the restore also brings back the 0.45 of a disabled row.
        p.save();
        if (!canGoUp)
            p.setOpacity(0.35);
        drawSymbol(p, QStringLiteral("chevron.up"), upRect(rect), 12, primary(dark));
        p.restore();
        const QList<QRectF> crumbs = crumbRects(row, rect);
        const double clipLeft = upRect(rect).right() + 4;
        // Starts 6 + 24 + 4 = 34 pixels into the row, the same left limit that crumbRects() uses,
        // and lasts until the final restore().
        p.setClipRect(QRectF(clipLeft, rect.top(), rect.right() - clipLeft, rect.height()));
        for (qsizetype i = 0; i < crumbs.size(); ++i) {
            const bool current = i == crumbs.size() - 1;
            if (i > 0) {
                const QRectF chevron(crumbs[i].left() - 4 - 8, rect.top(), 8, rect.height());
                drawSymbol(p, QStringLiteral("chevron.right"), chevron, 7, tertiary(dark));
            }
            p.setFont(current ? m_fonts.bodySemibold : m_fonts.body);
            p.setPen(primary(dark));
            p.drawText(crumbs[i], Qt::AlignCenter, row.crumbs[i].shown());
        }
        break;
    }
    }
    p.restore();
}

} // namespace halvery
