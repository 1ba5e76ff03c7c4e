/*
 * Shows the composer's suggestions as a scrolling popup with captions above groups of entries, and
 * reports the chosen entry through m_onAccept. New matches and look changes go through rebuild,
 * which stacks the items in content coordinates using font heights alone; the text layouts are
 * made later, when a row is first painted or read out. Painting and hit testing apply the scroll
 * offset to the same items. Assistive technology reaches the rows through ids such as "header:0"
 * and "entry:0", which parseRowID checks against the current list.
 */
#include "ui/composer/SlashSuggestions.h"

#include "net/Clock.h"
#include "net/text/GraphemeCut.h"
#include "net/text/HiddenMarks.h"
#include "store/composer/SlashCompletion.h"
#include "ui/composer/SuggestionRow.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RelativeDate.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace halvery {

namespace {

constexpr double kHeaderPaddingX = 10;
constexpr double kHeaderPaddingTop = 6;
constexpr double kHeaderPaddingBottom = 2;
constexpr double kNameSymbolSpacing = 6;
constexpr double kSessionDetailSpacing = 4;

// An empty caption means the kind gets no header, which is the case for commands and folders.
QString caption(ComposerSuggestion::Kind kind)
{
    switch (kind) {
    case ComposerSuggestion::Kind::file:
        return QStringLiteral("Files");
    case ComposerSuggestion::Kind::agent:
        return QStringLiteral("Agents");
    case ComposerSuggestion::Kind::session:
        return QStringLiteral("Sessions");
    case ComposerSuggestion::Kind::command:
    case ComposerSuggestion::Kind::folder:
        break;
    }
    return {};
}

// Rows are one line each: their height follows from the fonts alone.
double rowHeight()
{
    // Names use either of these two fonts, so the taller one sets a height that suits both. The
    // line is rounded up before padding: 16.3 px counts as 17.
    const double line = std::max(QFontMetricsF(appFont(TextStyle::callout, FontWeight::semibold)).height(),
        QFontMetricsF(appFont(TextStyle::callout, FontWeight::semibold, FontDesign::monospaced)).height());
    return std::max(SlashSuggestions::kRowMinHeight, std::ceil(line) + 2 * SlashSuggestions::kRowPaddingY);
}

RowPart namePart(const QString &symbol, const QString &name, const QFont &font)
{
    RowPart part;
    part.priority = 2;
    part.spacing = kNameSymbolSpacing;
    // Cutting in the middle keeps both the start and the end of a long name readable.
    part.pieces = { RowPiece::symbol(symbol, font), RowPiece::label(name, font, RowInk::primary, Qt::ElideMiddle) };
    return part;
}

RowPart secondaryPart(QList<RowPiece> pieces, double minWidth, double spacing = 0)
{
    RowPart part;
    part.priority = 1;
    part.minWidth = minWidth;
    part.spacing = spacing;
    part.pieces = std::move(pieces);
    return part;
}

} // namespace

SlashSuggestions::SlashSuggestions(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_now([] { return Clock::system().nowMs(); })
{
    AccessibleRowList::install("halvery::SlashSuggestions", QStringLiteral("Suggestions"));
    setObjectName(QStringLiteral("composer.suggestions"));
    setAccessibleName(QStringLiteral("Suggestions"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the widget nor its viewport fills itself, because paintEvent draws a rounded panel
    // and a filled background would show in its corners.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QuietScrollBar::quiet(this);
    m_lookGeneration = AppLook::current().generation();
    // New fonts can change the row height, so the items are stacked again and the parent layout is
    // told that the size hint may differ.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        rebuild();
        updateGeometry();
    });
}

SlashSuggestions::~SlashSuggestions() = default;

void SlashSuggestions::setMatches(QList<ComposerSuggestion> matches)
{
    // An equal list changes nothing, so the scroll position and a press in progress survive it.
    if (matches == m_matches)
        return;
    m_matches = std::move(matches);
    // The pressed index belongs to the old list; kept, it could let the release choose a different
    // entry at the same position.
    m_pressedRow.reset();
    rebuild();
    verticalScrollBar()->setValue(0);
    updateGeometry();
    // This comes after rebuild because the accessible row functions read m_items.
    AccessibleRowList::rowsChanged(this);
    // The highlighted index outlives the list, so the same number may now stand for another entry
    // and is announced again.
    if (m_highlighted >= 0 && m_highlighted < m_matches.size())
        AccessibleRowList::currentChanged(this, QStringLiteral("entry:%1").arg(m_highlighted));
}

void SlashSuggestions::setHighlightedIndex(qint64 index)
{
    if (index == m_highlighted)
        return;
    // An index outside the list, such as -1, is stored too and simply highlights no row.
    m_highlighted = index;
    if (index >= 0 && index < m_matches.size()) {
        scrollToRow(index);
        AccessibleRowList::currentChanged(this, QStringLiteral("entry:%1").arg(index));
    }
    viewport()->update();
}

void SlashSuggestions::setNow(std::function<double()> nowMs)
{
    m_now = std::move(nowMs);
    // Session rows have their age text fixed in the layout, so the cached layouts must go when the
    // clock changes. Heights and positions stay valid.
    for (Item &item : m_items)
        item.layout.reset();
    viewport()->update();
}

std::optional<QString> SlashSuggestions::groupHeader(const QList<ComposerSuggestion> &matches, qsizetype index)
{
    if (index < 0 || index >= matches.size())
        return std::nullopt;
    const QString title = caption(matches[index].kind());
    // Only the entry just before is compared: file, file, agent gives "Files", nothing, "Agents".
    // Entries must therefore arrive grouped, or a caption would appear again for each separate
    // run.
    if (title.isEmpty() || (index > 0 && caption(matches[index - 1].kind()) == title))
        return std::nullopt;
    return title;
}

QString SlashSuggestions::shownHint(const QString &hint)
{
    return GraphemeCut::capped(hint, ComposerSuggestion::kMaxHintLength);
}

double SlashSuggestions::listWidth() const
{
    return viewport()->width();
}

double SlashSuggestions::contentWidth() const
{
    return std::max(0.0, listWidth() - 2 * kRowPaddingX);
}

double SlashSuggestions::scrollY() const
{
    return verticalScrollBar()->value();
}

double SlashSuggestions::contentHeight() const
{
    if (m_items.isEmpty())
        return 0;
    const Item &last = m_items.last();
    return last.y + last.headerHeight + last.rowHeight;
}

// Stacks the items from y = 0, each header directly above its row. With a header of 20 px and rows
// of 28 px, two files and an agent start at 0, 48 and 76, and the content ends at 124. The new
// items have no text layout yet; rowLayout fills that in on demand.
void SlashSuggestions::rebuild()
{
    m_items.clear();
    m_items.reserve(m_matches.size());
    const double row = rowHeight();
    double y = 0;
    for (qsizetype i = 0; i < m_matches.size(); ++i) {
        Item item;
        item.match = i;
        item.y = y;
        if (const std::optional<QString> title = groupHeader(m_matches, i)) {
            item.header = SuggestionGroupHeader { *title, std::nullopt };
            item.headerHeight = kHeaderPaddingTop + item.header->height() + kHeaderPaddingBottom;
        }
        item.rowHeight = row;
        y += item.headerHeight + item.rowHeight;
        m_items.append(std::move(item));
    }
    // Recording the width and look here keeps the next relayout from dropping layouts that already
    // fit them.
    m_laidOutWidth = listWidth();
    m_lookGeneration = AppLook::current().generation();
    updateScrollRange();
    viewport()->update();
}

// Drops the cached text layouts when the width or look has changed. Positions are left alone,
// since row heights do not depend on the width.
void SlashSuggestions::relayout()
{
    if (listWidth() == m_laidOutWidth && AppLook::current().generation() == m_lookGeneration)
        return;
    // The secondary columns' least width follows the list's width.
    m_laidOutWidth = listWidth();
    for (Item &item : m_items)
        item.layout.reset();
}

void SlashSuggestions::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    // Rounding up keeps the last fraction of a pixel reachable: 300.2 px of content in a 200 px
    // viewport scrolls up to 101. Content that fits gives a range of 0.
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight())) - viewportHeight));
    bar->setPageStep(viewportHeight);
    bar->setSingleStep(int(rowHeight()));
}

QRectF SlashSuggestions::rowRect(qsizetype index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const Item &item = m_items[index];
    // The result is in viewport coordinates and leaves out the header: an item at y = 48 with a 20
    // px header, scrolled by 10, has its row at 58.
    return QRectF(0, item.y + item.headerHeight - scrollY(), listWidth(), item.rowHeight);
}

QRectF SlashSuggestions::headerRect(qsizetype index) const
{
    if (index < 0 || index >= m_items.size() || !m_items[index].header)
        return {};
    const Item &item = m_items[index];
    return QRectF(0, item.y - scrollY(), listWidth(), item.headerHeight);
}

// Makes the layout on first use and caches it in the item, even though the method is const. The
// reference holds only until the layout is reset or the items are rebuilt, and the index must be
// in range.
const SuggestionRowLayout &SlashSuggestions::rowLayout(qsizetype index) const
{
    const Item &item = m_items.at(index);
    if (!item.layout)
        item.layout = makeLayout(m_matches.at(item.match));
    return *item.layout;
}

// What a row paints comes from the server: its entry's shown texts, marked
// when the entry was made, as the row's accessible name reads them.
// Choosing a row inserts the entry as it was sent.
SuggestionRowLayout SlashSuggestions::makeLayout(const ComposerSuggestion &entry) const
{
    // The secondary column keeps a share of the list's width; a list without width yet asks for
    // none.
    const double secondaryMin = listWidth() > 0 ? kSecondaryShare * listWidth() : 0;
    const QFont name = appFont(TextStyle::callout, FontWeight::semibold);
    const QFont monoName = appFont(TextStyle::callout, FontWeight::semibold, FontDesign::monospaced);
    const QFont detail = appFont(TextStyle::caption);
    const ComposerSuggestion::Shown &shown = entry.shown();
    switch (entry.kind()) {
    case ComposerSuggestion::Kind::command: {
        const CommandInfo &command = *entry.command();
        RowPiece title = RowPiece::label(QString(), monoName, RowInk::primary, Qt::ElideMiddle);
        if (shown.prefix) {
            title.text = shown.prefix->shown() + shown.name.shown();
            // The dimmed length is measured on the shown prefix, since that is the text in the
            // piece; the length of the raw prefix might not match it.
            title.dimPrefix = shown.prefix->shown().size();
        } else {
            title.text = shown.name.shown();
        }
        RowPart namePart;
        namePart.priority = 2;
        namePart.pieces = { title };
        QList<RowPart> rowParts { namePart };
        // A command without an argument hint gets no hint part at all, rather than an empty one.
        if (!command.argumentHint.isEmpty()) {
            RowPart hint;
            hint.pieces = { RowPiece::label(shown.hint.shown(),
                appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced), RowInk::secondary) };
            rowParts.append(hint);
        }
        rowParts.append(
            secondaryPart({ RowPiece::label(shown.detail.shown(), detail, RowInk::secondary) }, secondaryMin));
        return SuggestionRowLayout(rowParts);
    }
    case ComposerSuggestion::Kind::folder:
        // The detail is cut on the left, so its end stays visible.
        return SuggestionRowLayout({ namePart(QStringLiteral("folder"), shown.name.shown(), monoName),
            secondaryPart(
                { RowPiece::label(shown.detail.shown(), detail, RowInk::secondary, Qt::ElideLeft) }, secondaryMin) });
    case ComposerSuggestion::Kind::file:
        return SuggestionRowLayout(
            { namePart(entry.file()->isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"), shown.name.shown(),
                  name),
                secondaryPart({ RowPiece::label(shown.detail.shown(), detail, RowInk::secondary, Qt::ElideLeft) },
                    secondaryMin) });
    case ComposerSuggestion::Kind::agent: {
        const AgentEntry &agent = *entry.agent();
        const SuggestionRow row { QStringLiteral("person.crop.square"), shown.name.shown(),
            agent.description.isEmpty() ? std::nullopt : std::optional<QString>(agent.description), 1, secondaryMin,
            true };
        return row.layout();
    }
    case ComposerSuggestion::Kind::session: {
        const SessionMention &session = *entry.session();
        RowPiece dot = RowPiece::label(QStringLiteral("·"), detail, RowInk::secondary);
        // The dot and the age keep their full width, which leaves the detail text as the piece
        // that gives way.
        dot.shrinks = false;
        // The session's time is in seconds while the clock gives milliseconds, hence the factor.
        RowPiece age = RowPiece::label(RelativeDate::named(session.at * 1000.0, m_now()), detail, RowInk::secondary);
        age.shrinks = false;
        return SuggestionRowLayout({ namePart(QStringLiteral("text.bubble"), shown.name.shown(), name),
            secondaryPart({ RowPiece::label(shown.detail.shown(), detail, RowInk::secondary, Qt::ElideLeft), dot, age },
                secondaryMin, kSessionDetailSpacing) });
    }
    }
    return {};
}

// Scrolls by the least amount that brings the row into view and does nothing when it is already
// visible. In a 200 px viewport at offset 0, a row from 210 to 238 moves the offset to 38.
// Rounding down at the top and up at the bottom avoids cutting off a fraction of the row.
void SlashSuggestions::scrollToRow(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const Item &item = m_items[index];
    const double top = item.y + item.headerHeight;
    const double bottom = top + item.rowHeight;
    const double viewTop = scrollY();
    const double viewBottom = viewTop + viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (top < viewTop)
        bar->setValue(int(std::floor(top)));
    else if (bottom > viewBottom)
        bar->setValue(int(std::ceil(bottom - viewport()->height())));
}

std::optional<qsizetype> SlashSuggestions::rowAt(QPointF point) const
{
    const double y = point.y() + scrollY();
    // Finds the first item that starts below the point; the one before it is the only candidate.
    // With items at 0, 48 and 76 and a 20 px header on the last, y = 100 gives row 2, while y = 80
    // falls on its header and gives no row.
    const auto it = std::upper_bound(
        m_items.cbegin(), m_items.cend(), y, [](double value, const Item &item) { return value < item.y; });
    if (it == m_items.cbegin())
        return std::nullopt;
    const Item &item = *(it - 1);
    const double rowTop = item.y + item.headerHeight;
    if (y < rowTop || y >= rowTop + item.rowHeight || point.x() < 0 || point.x() >= listWidth())
        return std::nullopt;
    return item.match;
}

// Builds the spoken name from the same layout that is painted. Pieces within a part are joined by
// spaces and parts by commas, so a session with "Notes", "src", "·" and "2h" reads "Notes, src
// 2h". Symbols add no words.
QString SlashSuggestions::spokenName(qsizetype index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const SuggestionRowLayout &layout = rowLayout(index);
    QStringList parts;
    for (qsizetype p = 0; p < layout.parts().size(); ++p) {
        QStringList words;
        const QList<RowPiece> &pieces = layout.parts().at(p).pieces;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const RowPiece &piece = pieces.at(i);
            QString text;
            if (piece.kind == RowPiece::Kind::text) {
                text = piece.text; // whole, where the row may cut it short
            } else if (piece.kind == RowPiece::Kind::markdown) {
                // Zero-width spaces are removed so that they do not end up inside the spoken
                // words.
                text = layout.shownMarkdown(piece, AppLook::current().isDark()).remove(QChar(0x200B));
            }
            text = text.trimmed();
            // The dot only separates columns on screen and is left out of the speech.
            if (!text.isEmpty() && text != QStringLiteral("·"))
                words << text;
        }
        if (!words.isEmpty())
            parts << words.join(u' ');
    }
    // Names from the server are read with what hides in them marked.
    return HiddenMarks::revealedProse(parts.join(QStringLiteral(", ")));
}

// Returns the item index and whether the id names a header. "entry:3" gives 3 and false, while
// "header:1" is refused if item 1 has no header. The index is checked against the current items,
// so an id kept from a longer, earlier list is refused instead of reading past the end.
std::optional<std::pair<qsizetype, bool>> SlashSuggestions::parseRowID(const QString &rowID) const
{
    const bool isHeader = rowID.startsWith(QLatin1String("header:"));
    if (!isHeader && !rowID.startsWith(QLatin1String("entry:")))
        return std::nullopt;
    bool ok = false;
    const qsizetype index = rowID.section(u':', 1).toLongLong(&ok);
    if (!ok || index < 0 || index >= m_items.size() || (isHeader && !m_items.at(index).header))
        return std::nullopt;
    return std::pair(index, isHeader);
}

// The ids run from top to bottom as on screen, with a header just before the first entry of its
// group.
QStringList SlashSuggestions::accessibleRowIDs() const
{
    QStringList ids;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).header)
            ids << QStringLiteral("header:%1").arg(i);
        ids << QStringLiteral("entry:%1").arg(i);
    }
    return ids;
}

bool SlashSuggestions::hasAccessibleRow(const QString &rowID) const
{
    return parseRowID(rowID).has_value();
}

QString SlashSuggestions::accessibleRowName(const QString &rowID) const
{
    const auto row = parseRowID(rowID);
    if (!row)
        return {};
    return row->second ? m_items.at(row->first).header->title : spokenName(row->first);
}

QRect SlashSuggestions::accessibleRowRect(const QString &rowID) const
{
    const auto row = parseRowID(rowID);
    if (!row)
        return {};
    return (row->second ? headerRect(row->first) : rowRect(row->first)).toAlignedRect();
}

std::optional<bool> SlashSuggestions::accessibleRowCurrent(const QString &rowID) const
{
    const auto row = parseRowID(rowID);
    // A header has no current state, so it returns nothing rather than false.
    if (!row || row->second)
        return std::nullopt;
    return row->first == m_highlighted;
}

bool SlashSuggestions::accessibleRowIsHeading(const QString &rowID) const
{
    const auto row = parseRowID(rowID);
    return row && row->second;
}

bool SlashSuggestions::accessibleRowOpens(const QString &rowID) const
{
    const auto row = parseRowID(rowID);
    // Without an accept handler a row does not claim that it can be opened, in line with the check
    // in accessibleRowOpen.
    return row && !row->second && m_onAccept;
}

void SlashSuggestions::accessibleRowOpen(const QString &rowID)
{
    const auto row = parseRowID(rowID);
    if (!row || row->second || !m_onAccept)
        return;
    // Copied first, as for a mouse release, because the handler may replace m_matches while it
    // runs.
    const ComposerSuggestion entry = m_matches.at(m_items.at(row->first).match);
    m_onAccept(entry);
}

QSize SlashSuggestions::sizeHint() const
{
    // The 360 is only a preferred width; the height is the same for any width.
    return QSize(360, heightForWidth(360));
}

QSize SlashSuggestions::minimumSizeHint() const
{
    return QSize(0, heightForWidth(0));
}

int SlashSuggestions::heightForWidth(int) const
{
    // Rows never wrap, so the width is ignored. Longer lists stop at the maximum height and
    // scroll; an empty one has height 0.
    return std::min(kMaxHeight, int(std::ceil(contentHeight())));
}

void SlashSuggestions::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // The height can change while the width does not, so the range is updated even when relayout
    // had nothing to do.
    updateScrollRange();
}

void SlashSuggestions::scrollContentsBy(int, int)
{
    // The background and its border stay; only the rows move.
    viewport()->update();
}

bool SlashSuggestions::viewportEvent(QEvent *event)
{
    // No context menu, no text selection: the rows are not text.
    if (event->type() == QEvent::ContextMenu)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void SlashSuggestions::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press on a header stores no row but is still accepted, which keeps it from passing on to
    // the parent widget.
    m_pressedRow = rowAt(event->position());
    event->accept();
}

void SlashSuggestions::mouseReleaseEvent(QMouseEvent *event)
{
    // The stored press is cleared before anything else, so a release of any button ends it and it
    // can be used only once.
    const std::optional<qsizetype> pressed = std::exchange(m_pressedRow, std::nullopt);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press was ours, so is its release, even where it accepts nothing.
    event->accept();
    // The release must land on the pressed row, so dragging off a row before letting go cancels
    // the choice.
    if (!pressed || rowAt(event->position()) != pressed || !m_onAccept)
        return;
    // A copy: accepting usually hands the popup a new list at once.
    const ComposerSuggestion entry = m_matches.at(*pressed);
    m_onAccept(entry);
}

void SlashSuggestions::paintEvent(QPaintEvent *event)
{
    // Stale layouts are dropped before any row is drawn, so the widths used below match the list.
    relayout();
    const bool isDark = AppLook::current().isDark();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(viewport()->rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);

    // The window background, opaque: whatever lies under the popup (a
    // permission card, the chat) must not show through its rows.
    const QColor panel = AppPalette::system(SystemColor::windowBackground, isDark);
    painter.fillPath(shape, panel);
    painter.save();
    painter.setClipPath(shape);

    const double top = scrollY();
    const QRectF dirty = QRectF(event->rect()).translated(0, top);
    // Finds the first item that starts below the top of the dirty area. The loop begins one item
    // earlier, since that one may reach into it: with items at 0, 48 and 76 and a dirty top of 60,
    // painting starts at 48. At the very beginning there is no earlier item to step back to.
    const auto first = std::upper_bound(
        m_items.cbegin(), m_items.cend(), dirty.top(), [](double value, const Item &item) { return value < item.y; });
    QColor highlight = AppLook::current().accent();
    highlight.setAlphaF(0.2);
    const double width = contentWidth();
    for (auto it = first == m_items.cbegin() ? first : first - 1; it != m_items.cend(); ++it) {
        const Item &item = *it;
        // Items are sorted by y, so nothing after this one can touch the dirty area.
        if (item.y > dirty.bottom())
            break;
        if (item.header)
            item.header->paint(painter, QPointF(kHeaderPaddingX, item.y + kHeaderPaddingTop - top),
                std::max(0.0, listWidth() - 2 * kHeaderPaddingX), isDark);
        const QRectF row(0, item.y + item.headerHeight - top, listWidth(), item.rowHeight);
        // The highlight covers the row only, not a header above it.
        if (item.match == m_highlighted)
            painter.fillRect(row, highlight);
        const SuggestionRowLayout &layout = rowLayout(item.match);
        const double height = layout.height(width, isDark);
        // The text is centred vertically, because the row may be taller than its layout.
        layout.paint(painter, QPointF(kRowPaddingX, row.top() + (row.height() - height) / 2), width, isDark);
    }
    // Ends the clip to the panel's shape, so the border is drawn without it.
    painter.restore();

    // A hairline border inside the panel's edge.
    painter.setPen(QPen(AppPalette::system(SystemColor::separator, isDark), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px line is centred on its path, so the half-pixel inset keeps it inside the bounds and
    // on whole pixels. The radius shrinks by the same half to stay parallel to the panel's
    // corners.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}

} // namespace halvery
