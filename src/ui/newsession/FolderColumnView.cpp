/*
 * Shows the laid-out folder rows in a scrolling viewport and turns mouse clicks and assistive
 * actions into the same clicked() signal. The layout holds the rows and works in content
 * coordinates, so the scroll value is added to incoming points and subtracted from outgoing
 * rectangles. After a change of rows, size or fonts, updateRange() has to run so that the scroll
 * range follows the new total height. Assistive technology names rows by string ids, which
 * rowIndex() maps back to places. placed() goes out on scrolling, new rows and resizing, when the
 * positions from frames() may have changed.
 */
#include "ui/newsession/FolderColumnView.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace halvery {

FolderColumnView::FolderColumnView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("newSessionFolderColumn"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only moves the scroll bar, so repainting and placed() follow as they do when
    // the user scrolls.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // The rows are measured again first, because the range is computed from their new total
        // height.
        m_layout.invalidate();
        updateRange();
        viewport()->update();
    });
    QuietScrollBar::quiet(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FolderColumnView::placed);
    AccessibleRowList::install("halvery::FolderColumnView", QStringLiteral("Folders"));
    // Other rows come into view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AccessibleRowList::rowsChanged(this); });
}

void FolderColumnView::setRows(QList<FolderColumnRow> rows)
{
    // An equal list ends here, without a new layout, a repaint or an accessibility event.
    if (rows == m_layout.rows())
        return;
    const auto focusedRow = [](const QList<FolderColumnRow> &list) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].isFocused)
                return rowID(list[i], i);
        }
        return QString();
    };
    // Has to be read before the layout takes the new rows.
    const QString wasFocused = focusedRow(m_layout.rows());
    m_layout.setRows(std::move(rows));
    // Marked before the notifications below, since their receivers may look rows up by id.
    m_rowIndexesStale = true;
    updateRange();
    viewport()->update();
    Q_EMIT placed();
    AccessibleRowList::rowsChanged(this);
    // The id of a stop leaves out the index, so a focused row pushed down by new rows above it is
    // not announced again. When no row has the focus any more, the id passed on is empty.
    if (const QString focused = focusedRow(m_layout.rows()); focused != wasFocused)
        AccessibleRowList::currentChanged(this, focused);
}

// The width goes first, because wrapped captions change the total height. With 900 pixels of rows
// in a viewport of 500 the scroll bar runs from 0 to 400; rows that fit give a maximum of 0. Qt
// pulls a value beyond the new maximum back into the range, which also scrolls the column.
void FolderColumnView::updateRange()
{
    m_layout.setWidth(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, m_layout.totalHeight() - viewport()->height()));
}

QRect FolderColumnView::visualRect(qsizetype index) const
{
    return m_layout.rowRect(index).translated(0, -verticalScrollBar()->value());
}

// Aims to centre the row: a row centred at 700 in a viewport 400 high asks for 500, which is then
// held between 0 and the maximum. A stop that no row stands for leaves the position alone.
void FolderColumnView::scrollToStop(const NewSessionStop &stop)
{
    const qsizetype index = m_layout.indexOf(stop);
    if (index < 0)
        return;
    const QRect rect = m_layout.rowRect(index);
    const int target = std::clamp(rect.center().y() - viewport()->height() / 2, 0, verticalScrollBar()->maximum());
    // A scroll still running would overwrite the value set below at its next step.
    m_scroll->stop();
    if (!AppLook::current().animationsEnabled() || !isVisible()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    // Starts from the present position, so a new target during a scroll continues from there
    // without a jump.
    m_scroll->setStartValue(verticalScrollBar()->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void FolderColumnView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const AppLook &look = AppLook::current();
    const int offset = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Finding the first row by its offset keeps the cost tied to the exposed area, not to the
    // number of rows. An empty column gives -1, which the loop condition turns away.
    qsizetype index = m_layout.rowAt(dirty.top() + offset);
    for (; index >= 0 && index < m_layout.rows().size(); ++index) {
        const QRect rect = m_layout.rowRect(index).translated(0, -offset);
        if (rect.top() > dirty.bottom())
            break;
        m_layout.paint(painter, index, rect, look.isDark(), look.accent());
    }
}

void FolderColumnView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    Q_EMIT placed();
}

// Gives the positions in this widget's coordinates, scrolling included. Nothing is clipped to the
// viewport: the column's own frame has the full content height, and rows scrolled out of sight are
// listed too.
QList<std::pair<QString, QRectF>> FolderColumnView::frames() const
{
    const QPoint origin = viewport()->geometry().topLeft() - QPoint(0, verticalScrollBar()->value());
    const int side = FolderColumnLayout::kSidePadding;
    QList<std::pair<QString, QRectF>> out { { QStringLiteral("newSessionFolderColumn"),
        QRectF(origin.x() + side, origin.y(), std::max(0, m_layout.width() - 2 * side), m_layout.totalHeight()) } };
    const QList<FolderColumnRow> &rows = m_layout.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).stop)
            continue;
        const NewSessionStop &stop = *rows.at(i).stop;
        QString name;
        if (stop.kind == NewSessionStop::Kind::scratch)
            name = QStringLiteral("newSessionScratchRow");
        else if (stop.kind == NewSessionStop::Kind::routine)
            name = QStringLiteral("newSessionRoutineRow");
        else if (stop.kind == NewSessionStop::Kind::recent)
            name = QStringLiteral("newSessionRecentRow:") + stop.path;
        // The name stays empty for other kinds of stops, which are left out. Recent rows carry
        // their path in the name to stay distinct.
        if (!name.isEmpty())
            out.append({ name, QRectF(m_layout.rowRect(i).translated(origin)) });
    }
    return out;
}

void FolderColumnView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = m_layout.hit(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    event->accept();
}

// A click needs press and release on the same row, part and crumb level, so sliding off a button
// before letting go cancels it. Only the left button emits.
void FolderColumnView::mouseReleaseEvent(QMouseEvent *event)
{
    const FolderColumnHit hit = m_layout.hit(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    const bool same = hit == m_pressed && hit.row >= 0;
    // Cleared before the signal goes out, so no press is left over whatever the receiver does.
    m_pressed = {};
    if (same && event->button() == Qt::LeftButton)
        Q_EMIT clicked(hit);
    event->accept();
}

void FolderColumnView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void FolderColumnView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

void FolderColumnView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The stored heights belong to the old fonts and are dropped before the range is computed.
        m_layout.invalidate();
        updateRange();
    }
}

// A stop keeps its id wherever it moves, while other rows include their index: a header "Recent"
// at index 2 becomes "row:2:1:Recent". Path and title are appended after arg() has run, so a "%1"
// inside them is not taken for a placeholder.
QString FolderColumnView::rowID(const FolderColumnRow &row, qsizetype index)
{
    if (row.stop)
        return QStringLiteral("stop:%1:").arg(int(row.stop->kind)) + row.stop->path;
    // Headers, captions and errors: by their place and what they say.
    return QStringLiteral("row:%1:%2:").arg(index).arg(int(row.kind)) + row.title;
}

// The table is built at the first lookup after the rows changed, so updates that nobody queries
// cost nothing. An id from an earlier list that matches no row gives -1, which the callers have to
// handle. If two rows share an id, the later one is found.
qsizetype FolderColumnView::rowIndex(const QString &rowID) const
{
    if (m_rowIndexesStale) {
        m_rowIndexes.clear();
        const QList<FolderColumnRow> &rows = m_layout.rows();
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_rowIndexes.insert(FolderColumnView::rowID(rows[i], i), i);
        m_rowIndexesStale = false;
    }
    return m_rowIndexes.value(rowID, -1);
}

// Lists only the rows that reach into the viewport, which keeps thousands of folders cheap to
// expose. The list therefore changes with scrolling as well as with the rows.
QStringList FolderColumnView::accessibleRowIDs() const
{
    QStringList ids;
    const QList<FolderColumnRow> &rows = m_layout.rows();
    const int offset = verticalScrollBar()->value();
    for (qsizetype i = std::max<qsizetype>(0, m_layout.rowAt(offset)); i >= 0 && i < rows.size(); ++i) {
        if (m_layout.rowRect(i).top() >= offset + viewport()->height())
            break;
        ids.append(rowID(rows[i], i));
    }
    return ids;
}

// Puts into words what the row shows by symbols: a chosen repository folder without its path reads
// "src, git, chosen".
QString FolderColumnView::accessibleRowName(const QString &rowID) const
{
    const qsizetype index = rowIndex(rowID);
    if (index < 0)
        return {};
    const FolderColumnRow &row = m_layout.rows().at(index);
    QStringList parts;
    switch (row.kind) {
    case FolderColumnRow::Kind::shortcut:
        parts << row.title << row.subtitle;
        break;
    case FolderColumnRow::Kind::header:
        parts << row.title;
        if (row.showsSpinner)
            parts << QStringLiteral("loading");
        break;
    case FolderColumnRow::Kind::progress:
        parts << QStringLiteral("Loading");
        break;
    case FolderColumnRow::Kind::folder:
        parts << row.name.shown();
        if (row.showsPath)
            parts << row.path.shown();
        if (row.folder.isGitRepo)
            parts << QStringLiteral("git");
        if (row.isSelected)
            parts << QStringLiteral("chosen");
        break;
    case FolderColumnRow::Kind::caption:
    case FolderColumnRow::Kind::retry:
    case FolderColumnRow::Kind::showMore:
        parts << row.title;
        break;
    case FolderColumnRow::Kind::pathBar: {
        parts << QStringLiteral("Folder ") + shownTexts(row.crumbs).join(QStringLiteral(" / "));
        break;
    }
    }
    return parts.join(QStringLiteral(", "));
}

QRect FolderColumnView::accessibleRowRect(const QString &rowID) const
{
    const qsizetype index = rowIndex(rowID);
    return index < 0 ? QRect() : visualRect(index);
}

// Current means the keyboard highlight, not the chosen folder. Rows that are no keyboard stop give
// no answer instead of false.
std::optional<bool> FolderColumnView::accessibleRowCurrent(const QString &rowID) const
{
    const qsizetype index = rowIndex(rowID);
    if (index < 0 || !m_layout.rows().at(index).stop)
        return std::nullopt;
    return m_layout.rows().at(index).isFocused;
}

// Retry rows and the path bar do not open as a whole; their buttons are offered by
// accessibleRowParts(). Only shortcuts depend on isEnabled here.
bool FolderColumnView::accessibleRowOpens(const QString &rowID) const
{
    const qsizetype index = rowIndex(rowID);
    if (index < 0)
        return false;
    const FolderColumnRow &row = m_layout.rows().at(index);
    switch (row.kind) {
    case FolderColumnRow::Kind::shortcut:
        return row.isEnabled;
    case FolderColumnRow::Kind::folder:
    case FolderColumnRow::Kind::showMore:
        return true;
    default:
        return false;
    }
}

// Emits the same hit as a mouse click on the row's body, so receivers need no separate path for
// assistive technology.
void FolderColumnView::accessibleRowOpen(const QString &rowID)
{
    if (!accessibleRowOpens(rowID))
        return;
    const FolderColumnHit hit { rowIndex(rowID), FolderColumnHit::Part::row, 0 };
    Q_EMIT clicked(hit);
}

// Describes the painted buttons inside a row, using the same rectangles as painting and hit
// testing. The identifiers given here are the ones accessibleRowPartAction() reads back, so both
// must change together.
QList<AccessibleRowPart> FolderColumnView::accessibleRowParts(const QString &rowID) const
{
    const qsizetype index = rowIndex(rowID);
    if (index < 0)
        return {};
    const FolderColumnRow &row = m_layout.rows().at(index);
    const QRect rect = visualRect(index);
    const QPoint shift(0, -verticalScrollBar()->value());
    const QRect layoutRect = m_layout.rowRect(index);
    QList<AccessibleRowPart> parts;
    if (row.kind == FolderColumnRow::Kind::retry) {
        AccessibleRowPart tryAgain;
        tryAgain.identifier = QStringLiteral("tryAgain");
        tryAgain.name = QStringLiteral("Try again");
        tryAgain.kind = AccessibleRowPart::Kind::button;
        tryAgain.actionName = QAccessibleActionInterface::pressAction();
        tryAgain.rect = m_layout.tryAgainRect(row, layoutRect).toAlignedRect().translated(shift);
        parts << tryAgain;
    } else if (row.kind == FolderColumnRow::Kind::pathBar) {
        AccessibleRowPart up;
        up.identifier = QStringLiteral("up");
        up.name = ButtonHelpText::text(ButtonHelp::folderUp);
        up.hint = ButtonHelpText::help(ButtonHelp::folderUp);
        up.kind = AccessibleRowPart::Kind::button;
        up.actionName = QAccessibleActionInterface::pressAction();
        up.rect = m_layout.upRect(layoutRect).toAlignedRect().translated(shift);
        up.isEnabled = row.crumbs.size() > 1;
        parts << up;
        const QList<QRectF> crumbRects = m_layout.crumbRects(row, layoutRect);
        for (qsizetype level = 0; level < row.crumbs.size(); ++level) {
            AccessibleRowPart crumb;
            crumb.identifier = QStringLiteral("crumb:%1").arg(level);
            // The home folder's crumb shows "~": it is read as what it stands for.
            crumb.name = row.crumbs[level].source() == QLatin1String("~") ? QStringLiteral("Home")
                                                                          : row.crumbs[level].shown();
            crumb.kind = AccessibleRowPart::Kind::button;
            crumb.actionName = QAccessibleActionInterface::pressAction();
            // Cut to the row, so that a crumb running past its edge is not reported outside it.
            if (level < crumbRects.size())
                crumb.rect = crumbRects[level].toAlignedRect().translated(shift).intersected(rect);
            parts << crumb;
        }
    }
    return parts;
}

// Turns a part's identifier into the hit a mouse click on it would give. Unknown rows and
// identifiers are ignored.
void FolderColumnView::accessibleRowPartAction(const QString &rowID, const QString &identifier)
{
    const qsizetype index = rowIndex(rowID);
    if (index < 0)
        return;
    FolderColumnHit hit { index, FolderColumnHit::Part::row, 0 };
    if (identifier == u"tryAgain") {
        hit.part = FolderColumnHit::Part::tryAgain;
    } else if (identifier == u"up") {
        hit.part = FolderColumnHit::Part::up;
    } else if (identifier.startsWith(u"crumb:")) {
        hit.part = FolderColumnHit::Part::crumb;
        // Skips the six characters of the prefix: "crumb:2" gives level 2.
        hit.level = identifier.mid(6).toLongLong();
    } else {
        return;
    }
    Q_EMIT clicked(hit);
}

bool FolderColumnView::viewportEvent(QEvent *event)
{
    // The path bar's Up button is a painted area: its help shows on hover.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const FolderColumnHit hit = m_layout.hit(help->pos() + QPoint(0, verticalScrollBar()->value()));
        // Moving on to another part hides the help again, and the event counts as handled either
        // way.
        if (hit.row >= 0 && hit.part == FolderColumnHit::Part::up)
            QToolTip::showText(help->globalPos(), ButtonHelpText::help(ButtonHelp::folderUp), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace halvery
