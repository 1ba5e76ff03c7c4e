/*
 * Flattens the grouped session search results into one vertical list of rows, paints them in a
 * single viewport and opens the one that is pressed. rebuild() fills m_rows and the parallel
 * m_offsets; painting, hit testing and the accessibility methods then work by row index. A row
 * stores its group and hit numbers, not copies of them, so titles and snippets are read from the
 * model again when needed, and the rows must be rebuilt after a model change before they are used.
 * A click, an accessibility press and openHighlighted() all end in openResult(), which drives the
 * shell and the hub.
 */
#include "ui/sidebar/SearchResultsList.h"

#include "net/Clock.h"
#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/sidebar/SessionRowText.h"
#include "store/sidebar/SidebarLayout.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/Symbols.h"
#include "ui/sidebar/SidebarRowPainter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace halvery {

using namespace SidebarRowPainter;

namespace {

// Extra side inset of the content of header, hit and failure rows, on top of the kListInset
// already taken off by rowRect().
constexpr double kGroupInset = 10;

QString kindSymbol(ConversationSearchHitKind kind)
{
    switch (kind) {
    case ConversationSearchHitKind::prompt:
        return QStringLiteral("person.fill");
    case ConversationSearchHitKind::reply:
        return QStringLiteral("text.bubble");
    // Board hits take this symbol, as would a kind with no case of its own.
    default:
        return QStringLiteral("square.and.pencil");
    }
}

} // namespace

// A null clock falls back to the system one. A clock passed in is kept as a plain pointer, so the
// caller must keep it alive for as long as the list can paint.
SearchResultsList::SearchResultsList(ServerHub &hub, ShellState &shell, Clock *clock, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_hub(hub)
    , m_shell(shell)
    , m_clock(clock ? clock : &Clock::system())
{
    AccessibleRowList::install("halvery::SearchResultsList", QStringLiteral("Search results"));
    setObjectName(QStringLiteral("sidebar.searchResults"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt sends move events only while a button is held, and rows would not light
    // up under a resting hand.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    QuietScrollBar::quiet(this);
    SessionSearchModel &model = m_shell.sessionSearch();
    connect(&model, &SessionSearchModel::changed, this, [this] {
        // The highlight is read once, then the rows are rebuilt before the scan below, which needs
        // the new m_rows and m_offsets to find the row and its position.
        const auto highlighted = m_shell.sessionSearch().highlighted();
        rebuild();
        // Assistive technology hears of the highlight when it moves, not on
        // every update of the results.
        const bool moved = highlighted.value_or(QString()) != m_readHighlight;
        // No highlight is stored as an empty string, so clearing it and later highlighting the
        // same hit again counts as a move.
        m_readHighlight = highlighted.value_or(QString());
        if (!highlighted)
            return;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind == Row::Kind::hit && m_rows[i].id == *highlighted) {
                if (moved)
                    AccessibleRowList::currentChanged(this, rowKey(qsizetype(i)));
                // Scrolls by the least that shows the whole row. With a viewport 400 high scrolled
                // to 100, a row from 520 to 546 ends below 500, so the bar goes to 146. This runs
                // on each change, moved or not, so late results that push the row down do not
                // leave it out of view.
                const double top = m_offsets[i];
                const double bottom = top + heightOf(m_rows[i]);
                QScrollBar *bar = verticalScrollBar();
                if (top < bar->value())
                    bar->setValue(int(top));
                else if (bottom > bar->value() + viewport()->height())
                    bar->setValue(int(std::ceil(bottom - viewport()->height())));
            }
        }
    });
    // The window's state can go before this view (a closed window's widgets
    // are deleted later): a look change then has nothing to rebuild.
    QPointer<ShellState> alive(&m_shell);
    // A new look can change the metrics and with them the row heights, so a repaint alone would
    // leave m_offsets stale.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this, alive] {
        if (alive)
            rebuild();
    });
    // Shows what the model already holds, since it may not signal again soon.
    rebuild();
}

// Depends on the row's kind and the current metrics, never on the width. rebuild(), rowRect() and
// rowAt() all measure with it, so a change of metrics has to be followed by a rebuild.
double SearchResultsList::heightOf(const Row &row) const
{
    const Metrics m = Metrics::current();
    switch (row.kind) {
    case Row::Kind::header:
        return m.headerHeight();
    case Row::Kind::hit:
        // A body line of 14 gives 5 + 16 + 5 = 26, one of 20 gives 30; the floor of 16 keeps room
        // for the kind symbol.
        return 5 + std::max(m.bodyLine, 16.0) + 5;
    case Row::Kind::failure:
        return m.captionLine + 4;
    case Row::Kind::empty:
        // Holds the symbol of 28, the gap of 8 and up to 44 of text height.
        return 80;
    }
    return 0;
}

// Starts from nothing each time: rows, then their tops, then the scroll range. Assistive
// technology is told last, when keys and rectangles agree with each other again.
void SearchResultsList::rebuild()
{
    const SessionSearchModel &model = m_shell.sessionSearch();
    m_rows.clear();
    const auto &groups = model.groups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        // A header keeps hit at -1; open() takes that as the group's first hit.
        m_rows.push_back({ Row::Kind::header, g, -1, {}, {} });
        for (qsizetype h = 0; h < groups[g].hits.size(); ++h)
            m_rows.push_back({ Row::Kind::hit, g, h, {}, groups[g].hits[h].id });
    }
    // While a search is still running without results the list stays blank, so it does not claim
    // too early that nothing was found.
    if (groups.isEmpty() && !model.isSearching())
        m_rows.push_back({ Row::Kind::empty, -1, -1, QStringLiteral("No matches in conversations"), {} });
    // Failures come after the groups, or under the empty row when there are none. Their group of
    // -1 makes open() ignore them.
    for (const QString &name : model.failedServers())
        m_rows.push_back({ Row::Kind::failure, -1, -1, name + QStringLiteral(" did not answer the search"), {} });
    m_offsets.resize(m_rows.size());
    double y = 0;
    // With heights of 26 and a spacing of s the tops are 0, 26 + s, 52 + 2s. They ascend, which
    // the binary search in rowAt() relies on.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_offsets[i] = y;
        y += heightOf(m_rows[i]) + kRowSpacing;
    }
    m_contentHeight = y + kListInset;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content of 900 in a viewport of 400 scrolls from 0 to 500. Shorter content would give a
    // negative end, so it is held at 0 and nothing scrolls.
    verticalScrollBar()->setRange(0, std::max(0, int(m_contentHeight) - viewport()->height()));
    // The old index may now belong to another row; the next mouse move sets it again.
    m_hovered = -1;
    viewport()->update();
    // Compared by key, so an update that leaves the same rows in the same order is not announced.
    if (QStringList ids = accessibleRowIDs(); ids != m_readRows) {
        m_readRows = std::move(ids);
        AccessibleRowList::rowsChanged(this);
    }
}

// Names a row in a way that survives a rebuild, which an index does not. The prefix keeps kinds
// apart: a hit and a failure with equal text still differ. Group numbers are used unchecked, so
// m_rows must match the model's present groups.
QString SearchResultsList::rowKey(qsizetype index) const
{
    if (index < 0 || size_t(index) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index)];
    const auto &groups = m_shell.sessionSearch().groups();
    switch (row.kind) {
    case Row::Kind::header:
        return QStringLiteral("session:") + groups[row.group].key.server + u'/' + groups[row.group].key.session;
    case Row::Kind::hit:
        return QStringLiteral("hit:") + row.id;
    case Row::Kind::failure:
        return QStringLiteral("failure:") + row.text;
    // There is at most one such row, so a fixed key is enough.
    case Row::Kind::empty:
        break;
    }
    return QStringLiteral("empty");
}

// Builds each key in turn and returns the first that is equal. No listed row has an empty key, so
// an empty ID gives -1.
qsizetype SearchResultsList::indexOfRow(const QString &rowID) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (rowKey(qsizetype(i)) == rowID)
            return qsizetype(i);
    }
    return -1;
}

QStringList SearchResultsList::accessibleRowIDs() const
{
    QStringList ids;
    ids.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        ids.append(rowKey(qsizetype(i)));
    return ids;
}

QString SearchResultsList::accessibleRowName(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return {};
    // The same text as is painted: a header “Notes” in folder “work” with 3 unlisted hits reads as
    // “Notes, work  3 more”.
    const Shown row = shown(index);
    QStringList parts;
    const Row &listed = m_rows[size_t(index)];
    // The kind is tested first because hit is -1 in the other rows and must not index the list.
    if (listed.kind == Row::Kind::hit
        && m_shell.sessionSearch().groups()[listed.group].hits[listed.hit].isEarlierBoard())
        parts << QStringLiteral("Earlier board");
    parts << row.text;
    if (!row.detail.isEmpty())
        parts << row.detail;
    return parts.join(QStringLiteral(", "));
}

// No value means the row cannot be current at all; false means a hit that is not the highlighted
// one.
std::optional<bool> SearchResultsList::accessibleRowCurrent(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0 || m_rows[size_t(index)].kind != Row::Kind::hit)
        return std::nullopt;
    return m_shell.sessionSearch().highlighted() == m_rows[size_t(index)].id;
}

bool SearchResultsList::accessibleRowOpens(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return false;
    const Row::Kind kind = m_rows[size_t(index)].kind;
    return kind == Row::Kind::hit || kind == Row::Kind::header;
}

void SearchResultsList::accessibleRowOpen(const QString &rowID)
{
    // An unknown ID becomes -1, which open() ignores.
    open(indexOfRow(rowID));
}

// In viewport coordinates, so the result moves with the scroll bar. Rounding goes outwards: a row
// from 10.4 to 36.4 becomes 10 to 37 and loses no edge. A bad index gives an empty rectangle.
QRect SearchResultsList::rowRect(qsizetype index) const
{
    if (index < 0 || size_t(index) >= m_rows.size())
        return {};
    return QRectF(kListInset, m_offsets[size_t(index)] - verticalScrollBar()->value(),
        viewport()->width() - 2 * kListInset, heightOf(m_rows[size_t(index)]))
        .toAlignedRect();
}

qsizetype SearchResultsList::rowAt(int y) const
{
    const double at = y + verticalScrollBar()->value();
    // Finds the first top beyond the point; the row before it is the candidate. With tops 0 and 30
    // and heights of 26, a point at 30 gives row 1, while 28 gives row 0, which ends at 26, so the
    // point is in the gap and the answer is -1.
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), at);
    const qsizetype i = qsizetype(it - m_offsets.begin()) - 1;
    if (i < 0 || at > m_offsets[size_t(i)] + heightOf(m_rows[size_t(i)]))
        return -1;
    return i;
}

// Headers and hits are painted and read aloud from this one result, so the two cannot drift apart.
SearchResultsList::Shown SearchResultsList::shown(qsizetype index) const
{
    if (index < 0 || size_t(index) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index)];
    const auto &groups = m_shell.sessionSearch().groups();
    Shown out;
    switch (row.kind) {
    case Row::Kind::empty:
    case Row::Kind::failure:
        out.text = row.text;
        break;
    case Row::Kind::header: {
        const SessionSearchGroup &g = groups[row.group];
        out.text = g.title.shown();
        QStringList detail;
        if (!g.folder.isEmpty())
            detail << g.folder.shown();
        // With a single connection the server name would tell nothing. A group whose server is no
        // longer connected simply gets none.
        if (m_hub.connections().size() > 1) {
            for (ServerConnection *c : m_hub.connections()) {
                if (c->store().entryID() == g.key.server)
                    detail << c->displayName();
            }
        }
        // With 12 hits counted and 5 listed this adds “7 more”; a difference of zero or less adds
        // nothing.
        if (const qint64 more = g.hitCount - g.hits.size(); more >= 1)
            detail << QString::number(more) + QStringLiteral(" more");
        out.detail = detail.join(QStringLiteral("  "));
        break;
    }
    case Row::Kind::hit: {
        // The snippet's Markdown reduced to one plain line (it never opens
        // links or loads images), the query's matches found in it and drawn
        // over the marks that show its hidden characters.
        const SessionSearchHitRow &hit = groups[row.group].hits[row.hit];
        // Line breaks become spaces first, so words on either side of one stay apart. The copy is
        // needed because replace() changes the string in place.
        const QString snippet = SessionRow::cleanTitle(QString(hit.snippet).replace(u'\n', u' '));
        const HiddenMarks::Shown shownSnippet = HiddenMarks::revealedProseMapped(snippet);
        out.text = shownSnippet.text;
        // Matches are found in the text before the marks go in, then mapped onto the marked text.
        // Used as they are, they would be off by whatever the marks add in front of them.
        for (const SessionSearchHitRow::Mark &mark : SessionSearchModel::marks(m_shell.sidebarQuery(), snippet))
            out.matches.append(shownSnippet.range(mark.start, mark.length));
        break;
    }
    }
    return out;
}

void SearchResultsList::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const Metrics m = Metrics::current();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    const QColor label = AppPalette::system(SystemColor::label, dark);
    const SessionSearchModel &model = m_shell.sessionSearch();
    const auto &groups = model.groups();
    // Read once, so the ages of all rows are measured from the same moment.
    const double now = m_clock->nowMs();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const QRectF r = rowRect(qsizetype(i));
        // Rows run from top to bottom, so those above the viewport are skipped and the first one
        // below it ends the loop.
        if (r.bottom() < 0)
            continue;
        if (r.top() > viewport()->height())
            break;
        switch (row.kind) {
        case Row::Kind::empty: {
            // The magnifying glass over the text, centred as one block.
            constexpr double kSymbol = 28;
            const double textHeight = QFontMetricsF(m.body).height();
            // With a text height of 16 the block is 28 + 8 + 16 = 52 high and starts 26 above the
            // row's centre.
            const double top = r.center().y() - (kSymbol + 8 + textHeight) / 2;
            Symbols::paint(p, QRectF(r.center().x() - kSymbol / 2, top, kSymbol, kSymbol),
                QStringLiteral("magnifyingglass"), secondary);
            p.setFont(m.body);
            p.setPen(secondary);
            p.drawText(QRectF(r.left(), top + kSymbol + 8, r.width(), textHeight), Qt::AlignCenter, row.text);
            break;
        }
        case Row::Kind::failure:
            p.setFont(m.caption);
            p.setPen(secondary);
            p.drawText(r.adjusted(kGroupInset, 0, -kGroupInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(m.caption).elidedText(row.text, Qt::ElideRight, r.width() - 2 * kGroupInset));
            break;
        case Row::Kind::header: {
            const Shown header = shown(qsizetype(i));
            const QString &detailText = header.detail;
            // More space above than below ties the title to its own hits rather than to the group
            // before.
            const QRectF inner = r.adjusted(kGroupInset, 16, -kGroupInset, -4);
            // The detail takes its own width, at most half the row. In a row of 200 a detail of 60
            // gets 61 and leaves the title 133; one of 150 is cut to 100 and leaves 94. The added
            // 1 keeps rounding from eliding text that fits.
            const double detailW
                = std::min(inner.width() / 2, QFontMetricsF(m.caption).horizontalAdvance(detailText) + 1);
            p.setFont(m.caption);
            p.setPen(secondary);
            p.drawText(QRectF(inner.right() - detailW, inner.top(), detailW, inner.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QFontMetricsF(m.caption).elidedText(detailText, Qt::ElideRight, detailW));
            p.setFont(m.bodySemibold);
            p.drawText(QRectF(inner.left(), inner.top(), inner.width() - detailW - 6, inner.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(m.bodySemibold).elidedText(header.text, Qt::ElideRight, inner.width() - detailW - 6));
            break;
        }
        case Row::Kind::hit: {
            const SessionSearchHitRow &hit = groups[row.group].hits[row.hit];
            RowState st;
            st.isDark = dark;
            st.accent = look.accent();
            st.isSelected = model.highlighted() == hit.id;
            st.isHovered = m_hovered == qsizetype(i);
            const QRectF chrome = r.adjusted(kGroupInset, 0, -kGroupInset, 0);
            paintBackground(p, chrome, st);
            double x = chrome.left() + 18;
            const double right = chrome.right() - 10;
            Symbols::paint(p, QRectF(x, chrome.center().y() - 6.5, 16, 13), kindSymbol(hit.kind), secondary);
            x += 16 + 8;
            // The hit's time is multiplied by 1000 to be in milliseconds like now.
            const QString time = SessionRow::relativeTime(hit.at * 1000.0, now);
            const double timeW = QFontMetricsF(m.caption).horizontalAdvance(time) + 1;
            p.setFont(m.caption);
            p.setPen(secondary);
            p.drawText(
                QRectF(right - timeW, chrome.top(), timeW, chrome.height()), Qt::AlignRight | Qt::AlignVCenter, time);
            // The row is filled from both ends and the snippet gets what remains. In a chrome 300
            // wide x is 42 after the symbol; a time 30 wide puts end at 290 - 30 - 8 = 252, which
            // leaves 210.
            const double end = right - timeW - 8;
            // Drawn with the caption font and secondary pen still set for the time; moving x on
            // makes the snippet's room smaller.
            if (hit.isEarlierBoard()) {
                const QString earlier = QStringLiteral("Earlier board");
                const double w = QFontMetricsF(m.caption).horizontalAdvance(earlier) + 1;
                p.drawText(QRectF(x, chrome.top(), w, chrome.height()), Qt::AlignLeft | Qt::AlignVCenter, earlier);
                x += w + 4;
            }
            const Shown snippet = shown(qsizetype(i));
            // A laid-out line is needed here, both for backgrounds behind the matches and for the
            // character positions snippetOffset() asks for.
            QTextLayout layout(snippet.text, m.body);
            QList<QTextLayout::FormatRange> formats;
            for (const auto &[start, length] : snippet.matches) {
                QTextLayout::FormatRange f;
                f.start = int(start);
                f.length = int(length);
                f.format.setBackground(AppPalette::color(PaletteColor::findMatch, dark));
                formats.append(f);
            }
            layout.setFormats(formats);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // The huge width keeps the text from wrapping. Only one line is created, so words
            // wrapped at the row's width would be lost; the clip below does the cutting instead.
            if (line.isValid())
                line.setLineWidth(1e6);
            layout.endLayout();
            const double top = chrome.center().y() - (line.isValid() ? line.height() / 2 : 0);
            // A first match that would fall past the row's end is brought in:
            // the line starts a little before it, after an ellipsis.
            const double room = std::max(0.0, end - x);
            const QString ellipsis = QStringLiteral("…");
            const double ellipsisWidth = QFontMetricsF(m.body).horizontalAdvance(ellipsis);
            const double from = line.isValid() ? snippetOffset(line, snippet, room, ellipsisWidth) : 0;
            // The clip set below must end with this row, or the following rows would be painted
            // inside it and vanish.
            p.save();
            p.setPen(label);
            double textLeft = x;
            if (from > 0) {
                p.setFont(m.body);
                p.drawText(QRectF(x, chrome.top(), ellipsisWidth + 1, chrome.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, ellipsis);
                textLeft = x + ellipsisWidth;
            }
            p.setClipRect(QRectF(textLeft, chrome.top(), std::max(0.0, end - textLeft), chrome.height()));
            // With from at 120 and textLeft at 50 the line begins at -70, so its point 120 lands
            // at 50; the clip hides what lies before it.
            layout.draw(&p, QPointF(textLeft - from, top));
            p.restore();
            break;
        }
        }
    }
}

double SearchResultsList::snippetOffset(const QTextLine &line, const Shown &snippet, double room, double ellipsisWidth)
{
    if (snippet.matches.isEmpty())
        return 0;
    const auto [start, length] = snippet.matches.first();
    const double matchStart = line.cursorToX(int(start));
    const double matchEnd = line.cursorToX(int(start + length));
    if (matchEnd <= room)
        return 0;
    // A third of the room before the match, more where the line ends
    // before the room does; the match's end always within the room.
    const double shownRoom = std::max(0.0, room - ellipsisWidth);
    const double wanted = std::min(matchStart - shownRoom / 3, line.naturalTextWidth() - shownRoom);
    const double from = std::clamp(wanted, std::max(0.0, matchEnd - shownRoom), matchStart);
    // Snaps to a character boundary, and never past the match if that rounds up.
    qsizetype at = std::min<qsizetype>(line.xToCursor(from, QTextLine::CursorBetweenCharacters), start);
    // From the start of a word, when one begins before the match.
    if (at > 0 && snippet.text.at(at - 1) != u' ') {
        // In “alpha beta gamma” with the match at 11, a start at 3 is inside a word; the next
        // space is at 5, so the line starts at 6 with “beta”. Moving forward only brings the match
        // closer. Without a space before the match the start stays inside the word.
        const qsizetype space = snippet.text.indexOf(u' ', at);
        if (space >= 0 && space < start)
            at = space + 1;
    }
    return std::max(0.0, line.cursorToX(int(at)));
}

// Heights do not depend on the width, so the offsets stay valid and only the scroll range changes.
void SearchResultsList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(m_contentHeight) - viewport()->height()));
}

void SearchResultsList::scrollContentsBy(int, int)
{
    // rowRect() subtracts the bar's value, so a repaint is all that scrolling needs.
    viewport()->update();
}

void SearchResultsList::mouseMoveEvent(QMouseEvent *event)
{
    const qsizetype i = rowAt(event->position().toPoint().y());
    // Repaints only when the pointer enters another row or a gap, where rowAt() gives -1 and the
    // hover ends.
    if (i != m_hovered) {
        m_hovered = i;
        viewport()->update();
    }
}

void SearchResultsList::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void SearchResultsList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The row under the pointer at release counts; a gap gives -1 and opens nothing.
    open(rowAt(event->position().toPoint().y()));
}

void SearchResultsList::open(qsizetype i)
{
    if (i < 0 || size_t(i) >= m_rows.size())
        return;
    // The row and the groups are copied because opening changes the shell's state. If that leads
    // to a rebuild, references into the live lists would no longer hold while openResult() uses
    // them.
    const Row row = m_rows[size_t(i)];
    const auto groups = m_shell.sessionSearch().groups();
    // Stops failure and empty rows, whose group is -1.
    if (row.group < 0 || row.group >= groups.size())
        return;
    const SessionSearchGroup &g = groups[row.group];
    const qsizetype hit = row.kind == Row::Kind::hit ? row.hit : 0;
    // A header whose group lists no hits opens nothing.
    if (hit >= g.hits.size())
        return;
    openResult(g, g.hits[hit], m_hub, m_shell, m_shell.sidebarQuery());
}

void SearchResultsList::openResult(const SessionSearchGroup &group, const SessionSearchHitRow &hit, ServerHub &hub,
    ShellState &shell, const QString &query)
{
    // The group names its server by entry ID; when no connection has it, nothing happens.
    for (ServerConnection *c : hub.connections()) {
        if (c->store().entryID() != group.key.server)
            continue;
        // The session is selected before the find bar opens, so the query meets the hit's session
        // and not the one shown until now.
        c->store().select(group.key.session, shell);
        // A prompt or reply hit promises a landing in its chat item.
        const bool board = hit.kind == ConversationSearchHitKind::board;
        // A board hit passes no item, as there is no chat item to land on.
        shell.find().open(query, board ? FindPane::board : FindPane::chat, board ? std::nullopt : hit.itemID);
        return;
    }
}

// False tells the caller that no hit was handed on: another search scope, a query of only spaces,
// or no hit to take. True does not say that a connection for the hit's server was found.
bool SearchResultsList::openHighlighted(ServerHub &hub, ShellState &shell)
{
    const SessionSearchModel &model = shell.sessionSearch();
    if (shell.sidebarSearchScope() != SidebarSearchScope::conversations || shell.sidebarQuery().trimmed().isEmpty())
        return false;
    if (const auto pair = model.highlightedHit()) {
        openResult(pair->first, pair->second, hub, shell, shell.sidebarQuery());
        return true;
    }
    if (model.groups().isEmpty() || model.groups().first().hits.isEmpty())
        return false;
    openResult(model.groups().first(), model.groups().first().hits.first(), hub, shell, shell.sidebarQuery());
    return true;
}

} // namespace halvery
