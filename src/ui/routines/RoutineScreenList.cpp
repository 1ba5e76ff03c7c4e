/*
 * Shows a routine's files and its runs as one scrolling, painted list, with a place in each
 * section for loading, failed and empty states. New content, a resize or a look change all go
 * through relayout(), which turns the model into a flat list of items with a top and a height.
 * Painting, hit testing, scrolling and the accessible rows then read that same list, so it must be
 * rebuilt before the scroll range is set or the selection is scrolled to. Clicks and keys only
 * call callbacks; the owner answers with a fresh setContent(). A single timer and angle turn every
 * spinner in the list.
 */
#include "ui/routines/RoutineScreenList.h"

#include "store/app/AppStore.h"
#include "store/routines/RoutineFileSymbol.h"
#include "store/routines/RoutineRunGroups.h"
#include "store/routines/RoutineRunTime.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/StatusLight.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/RowChrome.h"
#include "ui/kit/Symbols.h"
#include "ui/routines/RoutineLight.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace halvery {

namespace {

constexpr double kInsetX = 8; // the list's rows inside the scroll area
constexpr double kRowPadX = 16; // loading, caption and failure rows
constexpr double kRowPadY = 3;
constexpr double kSpacing = 8;
constexpr double kSymbolFrame = 24;
constexpr double kSpinnerSmall = 16;
constexpr double kSpinnerMini = 12;

QColor secondary(bool dark)
{
    return AppPalette::system(SystemColor::secondaryLabel, dark);
}

double lineOf(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// Cuts text that doesn't fit with an ellipsis and draws nothing for an empty string or a box
// without width, so callers may pass a width that came out negative after subtracting columns. The
// painter keeps the font and pen set here.
void drawListText(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (r.width() <= 0 || text.isEmpty())
        return;
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, int(align) | Qt::TextSingleLine, QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width()));
}

// Draws three quarters of a circle. Qt counts arc angles in sixteenths of a degree and
// counterclockwise, so the negated start angle makes a growing angle turn clockwise. The pen is an
// eighth of the box but at least 1.5, giving 2 for a box of 16 and 1.5 for one of 12, and the arc
// is inset by that width so that the stroke stays inside the box.
void paintSpinner(QPainter &p, const QRectF &box, int angle, const QColor &ink)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, std::max(1.5, box.width() / 8));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = box.adjusted(pen.widthF(), pen.widthF(), -pen.widthF(), -pen.widthF());
    p.drawArc(r, -angle * 16, 270 * 16);
    p.restore();
}

// A session of the store by id.
const SessionInfo *sessionOf(const AppStore &store, const std::optional<QString> &id)
{
    // A run may have no session id, an empty one, or one the store doesn't list; all three give
    // null, and the callers then leave the session out. The result points at the element itself,
    // so use it at once and don't keep it.
    if (!id || id->isEmpty())
        return nullptr;
    for (const SessionInfo &s : store.sessions()) {
        if (s.id == *id)
            return &s;
    }
    return nullptr;
}

} // namespace

// Both failure rows are children of the viewport, so they share its coordinates with the painted
// items and are clipped by it. They are made once and reused: relayout() fills in their message
// and placeFailures() shows or hides them.
RoutineScreenList::RoutineScreenList(AppStore &store, ShellState &shell, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_shell(&shell)
    , m_zone(QTimeZone::systemTimeZone())
    , m_filesFailure(new RetryErrorRow(QString(), viewport()))
    , m_runsFailure(new RetryErrorRow(QString(), viewport()))
    , m_spin(new QTimer(this))
{
    AccessibleRowList::install("halvery::RoutineScreenList", QStringLiteral("Routine files and runs"));
    setObjectName(QStringLiteral("routineSheet.list"));
    setAccessibleName(QStringLiteral("Routine files and runs"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QuietScrollBar::quiet(this);
    viewport()->setAutoFillBackground(false);
    m_filesFailure->setObjectName(QStringLiteral("routineSheet.filesFailure"));
    m_runsFailure->setObjectName(QStringLiteral("routineSheet.runsFailure"));
    m_filesFailure->hide();
    m_runsFailure->hide();
    // The callbacks are looked up when the signal arrives, so the owner may set or replace them
    // after construction.
    connect(m_filesFailure, &RetryErrorRow::retry, this, [this] {
        if (onRetryFiles)
            onRetryFiles();
    });
    connect(m_runsFailure, &RetryErrorRow::retry, this, [this] {
        if (onRetryRuns)
            onRetryRuns();
    });
    // The integer division gives 33 ms a tick. At 12 degrees a tick, a full turn takes 30 ticks,
    // or about one second.
    m_spin->setInterval(1000 / 30);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 12) % 360;
        viewport()->update();
    });
    // A new look can change the fonts, and the row heights are measured from them, so a repaint
    // alone would leave items at their old positions.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] { relayout(); });
}

RoutineScreenList::~RoutineScreenList() = default;

double RoutineScreenList::triggerColumnWidth()
{
    return std::ceil(QFontMetricsF(appFont(TextStyle::caption2)).horizontalAdvance(QStringLiteral("catch-up")));
}

double RoutineScreenList::sessionColumnWidth()
{
    const StatusBadge badge(StatusLight::permission, StatusBadge::Style::compact, u"Needs permission");
    return std::ceil(badge.size(appFont(TextStyle::caption)).width());
}

void RoutineScreenList::setContent(const RoutineSheetModel &model, std::optional<RoutineFilesLoad> filesLoad,
    std::optional<RoutineRunsLoad> runsLoad, double nowMs, const QTimeZone &zone)
{
    // Compared before m_model is overwritten. Only a moved selection scrolls the list, so a
    // refresh with the same selection leaves the user's scroll position alone.
    const bool selectionMoved = model.selection != m_model.selection;
    m_model = model;
    m_filesLoad = std::move(filesLoad);
    m_runsLoad = std::move(runsLoad);
    m_nowMs = nowMs;
    m_zone = zone;
    // Must come before scrollToSelection(), which reads the new items and can only scroll within
    // the range set here.
    relayout();
    if (selectionMoved) {
        scrollToSelection();
        // Stays empty when nothing is selected or the selected row isn't in the list. Otherwise it
        // is the item's index in the fresh layout, in the form that itemOf() parses.
        QString current;
        for (qsizetype i = 0; i < m_items.size() && m_model.selection; ++i) {
            const Item &item = m_items[i];
            if ((item.kind == Item::Kind::row || item.kind == Item::Kind::fold)
                && item.row.selection() == *m_model.selection)
                current = QStringLiteral("item:%1").arg(i);
        }
        AccessibleRowList::currentChanged(this, current);
    }
}

// Rebuilds all the items from the stored model and load states, then derives the scroll range, the
// failure widgets and the spinner timer from them. It takes no arguments, so it can run again
// whenever the width or the fonts change.
void RoutineScreenList::relayout()
{
    const QFont body = appFont(TextStyle::body);
    const QFont caption = appFont(TextStyle::caption);
    const QFont callout = appFont(TextStyle::callout);
    // The tallest content decides, with 3 above and below. A body line of 20 gives a row of 26,
    // while one of 14 gives 22, because the floor of 16 wins.
    const double rowHeight = 3 + std::max({ lineOf(body), 16.0, sessionColumnWidth() > 0 ? 13.0 : 0.0 }) + 3;
    const double headerHeight = 16 + lineOf(appFont(TextStyle::body, FontWeight::semibold)) + 4;
    const double foldHeight = 5 + lineOf(callout) + 5;
    const double width = std::max(0.0, viewport()->width() - 2 * kInsetX);

    const QList<RoutineSheetRow> rows = m_model.rows();
    QList<RoutineSheetRow> fileRows;
    QList<RoutineSheetRow> runRows;
    // Running, run and group rows all count as runs. Appending keeps the model's order within each
    // section.
    for (const RoutineSheetRow &row : rows)
        (row.kind == RoutineSheetRow::Kind::file ? fileRows : runRows).append(row);

    QList<Item> items;
    auto add = [&items](Item item) { items.append(std::move(item)); };
    // The message height depends on the width, so it is measured with the same width that
    // placeFailures() gives the widget: the viewport less 16 on each side, or 288 of 320. Change
    // both formulas together, or the widget and its reserved space no longer match. The row gets
    // at least 20, plus 3 above and below.
    auto failure = [&](const QString &message, bool isFiles) {
        RetryErrorRow *row = isFiles ? m_filesFailure : m_runsFailure;
        row->setMessage(message);
        const double h = row->heightForWidth(int(std::max(0.0, width + 2 * kInsetX - 2 * kRowPadX)));
        add({ Item::Kind::failure, message, std::nullopt, {}, isFiles, 0, kRowPadY + std::max(h, 20.0) + kRowPadY });
    };
    const double loadingHeight = kRowPadY + kSpinnerSmall + kRowPadY;
    const double captionHeight = kRowPadY + lineOf(caption) + kRowPadY;

    // Files.
    add({ Item::Kind::header, QStringLiteral("Files"), std::nullopt, {}, true, 0, headerHeight });
    // A load state that was never set counts as loading, so the section doesn't claim to be empty
    // before anything is known.
    const bool filesLoading = !m_filesLoad || m_filesLoad->kind == RoutineFilesLoad::Kind::loading;
    // The order of the cases matters. A failure replaces the rows even if the model still has
    // some. Loading shows its spinner only when there are no rows, so files already listed stay in
    // view during a reload.
    if (m_filesLoad && m_filesLoad->kind == RoutineFilesLoad::Kind::failed)
        failure(m_filesLoad->message, true);
    else if (filesLoading && fileRows.isEmpty())
        add({ Item::Kind::loading, {}, std::nullopt, {}, true, 0, loadingHeight });
    else if (!fileRows.isEmpty())
        for (const RoutineSheetRow &row : fileRows)
            add({ Item::Kind::row, {}, std::nullopt, row, true, 0, rowHeight });
    else
        add({ Item::Kind::caption, QStringLiteral("No files"), std::nullopt, {}, true, 0, captionHeight });

    // Runs.
    std::optional<qint64> count;
    // Counts the model's runs, not the rows built from them. Without runs the count stays unset
    // and the title stands alone instead of showing a zero.
    if (!m_model.runs.isEmpty())
        count = m_model.runs.size();
    add({ Item::Kind::header, QStringLiteral("Runs"), count, {}, false, 0, headerHeight });
    const bool runsLoading = !m_runsLoad || m_runsLoad->kind == RoutineRunsLoad::Kind::loading;
    // Same order of cases as for the files. The branch that adds rows is also taken when the model
    // has runs, or one in progress, but gave no rows; then only the header is added, and "No runs
    // yet" is kept for a section that is really empty.
    if (m_runsLoad && m_runsLoad->kind == RoutineRunsLoad::Kind::failed)
        failure(m_runsLoad->message, false);
    else if (runsLoading && runRows.isEmpty())
        add({ Item::Kind::loading, {}, std::nullopt, {}, false, 0, loadingHeight });
    else if (!runRows.isEmpty() || !m_model.runs.isEmpty() || m_model.isRunning)
        for (const RoutineSheetRow &row : runRows)
            add({ row.kind == RoutineSheetRow::Kind::group ? Item::Kind::fold : Item::Kind::row, {}, std::nullopt, row,
                false, 0, row.kind == RoutineSheetRow::Kind::group ? foldHeight : rowHeight });
    else
        add({ Item::Kind::caption, QStringLiteral("No runs yet"), std::nullopt, {}, false, 0, captionHeight });

    // Items are stacked without gaps in rising order. The binary search in itemAt() and the early
    // stop in paintEvent() both rely on this.
    double y = 0;
    for (Item &item : items) {
        item.y = y;
        y += item.height;
    }
    m_items = std::move(items);
    // Told only after m_items is replaced, since the row ids and names are read from it.
    AccessibleRowList::rowsChanged(this);
    // The inset at the bottom belongs to no item, so a click there hits nothing.
    m_contentHeight = y + kInsetX;
    // A shorter range can pull the scroll value back, which runs scrollContentsBy() at once, so
    // m_items must already be the new list. The content height is rounded up to keep the last
    // fraction of a pixel reachable: 500.2 in a viewport of 400 gives a maximum of 101.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    // Needed even though scrolling also places the failure rows, because the scroll value often
    // stays the same after a new layout.
    placeFailures();
    updateSpinner();
    viewport()->update();
}

// Item tops are stored in content coordinates; the scroll value turns them into viewport
// coordinates. An index outside the list gives an empty rectangle.
QRectF RoutineScreenList::itemRect(qsizetype index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const Item &item = m_items[index];
    return { kInsetX, item.y - verticalScrollBar()->value(), std::max(0.0, viewport()->width() - 2 * kInsetX),
        item.height };
}

qsizetype RoutineScreenList::itemAt(QPointF point) const
{
    const double y = point.y() + verticalScrollBar()->value();
    // Finds the first item that starts below the point; the one before it is the candidate. With
    // tops at 0, 40 and 66, a y of 50 finds the third item and so yields index 1. A point above
    // the first item or past the end of the last gives -1. Only the height is checked, so the side
    // insets count as part of the row.
    const auto it = std::upper_bound(
        m_items.cbegin(), m_items.cend(), y, [](double value, const Item &item) { return value < item.y; });
    if (it == m_items.cbegin())
        return -1;
    const qsizetype i = qsizetype(it - m_items.cbegin()) - 1;
    return y < m_items[i].y + m_items[i].height ? i : -1;
}

// Real widgets don't move with painted content, so their geometry is set again after each layout
// and each scroll. A section has at most one failure item; a widget whose section has none is
// hidden.
void RoutineScreenList::placeFailures()
{
    bool filesShown = false;
    bool runsShown = false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        if (item.kind != Item::Kind::failure)
            continue;
        RetryErrorRow *row = item.isFiles ? m_filesFailure : m_runsFailure;
        const QRectF r = itemRect(i);
        row->setGeometry(QRect(int(r.left() - kInsetX + kRowPadX), int(r.top() + kRowPadY),
            int(std::max(0.0, r.width() + 2 * kInsetX - 2 * kRowPadX)), int(r.height() - 2 * kRowPadY)));
        row->show();
        (item.isFiles ? filesShown : runsShown) = true;
    }
    m_filesFailure->setVisible(filesShown);
    m_runsFailure->setVisible(runsShown);
}

// Keeps the timer running only while a loading or running row exists, the list is visible and
// animations are on. Without animations the spinner is still painted, at the angle it last had.
void RoutineScreenList::updateSpinner()
{
    bool spins = false;
    for (const Item &item : std::as_const(m_items))
        spins = spins || item.kind == Item::Kind::loading
            || (item.kind == Item::Kind::row && item.row.kind == RoutineSheetRow::Kind::running);
    spins = spins && isVisible() && AppLook::current().animationsEnabled();
    // Starting an active timer would restart its interval, so frequent layouts could hold back the
    // next tick.
    if (spins && !m_spin->isActive())
        m_spin->start();
    else if (!spins)
        m_spin->stop();
}

void RoutineScreenList::scrollToSelection()
{
    if (!m_model.selection)
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        if ((item.kind != Item::Kind::row && item.kind != Item::Kind::fold)
            || item.row.selection() != *m_model.selection)
            continue;
        // The least scroll that shows the whole row.
        QScrollBar *bar = verticalScrollBar();
        // A row from 410 to 436 in a viewport of 400 scrolled to 0 moves the bar to 36. A row
        // already in full view moves nothing.
        const double top = item.y;
        const double bottom = item.y + item.height;
        if (top < bar->value())
            bar->setValue(int(std::floor(top)));
        else if (bottom > bar->value() + viewport()->height())
            bar->setValue(int(std::ceil(bottom - viewport()->height())));
        return;
    }
}

void RoutineScreenList::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const QColor ink = secondary(dark);
    const QFont headerFont = appFont(TextStyle::body, FontWeight::semibold);
    const QFont caption = appFont(TextStyle::caption);
    const QFont callout = appFont(TextStyle::callout);
    const bool focused = hasFocus();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF r = itemRect(i);
        // Items above the viewport are skipped, and the first one below it ends the loop, so a
        // long run history costs little to paint.
        if (r.bottom() < 0)
            continue;
        if (r.top() > viewport()->height())
            break;
        const Item &item = m_items[i];
        switch (item.kind) {
        case Item::Kind::header: {
            // A section title without a chevron, its count after it: inset 10, 16 on top, 4 below.
            const QRectF line(r.left() + 10, r.top() + 16, r.width() - 20, r.height() - 20);
            // The extra pixel keeps rounding from eliding a title that fits exactly.
            const double titleW = std::min(line.width(), QFontMetricsF(headerFont).horizontalAdvance(item.text) + 1);
            drawListText(p, QRectF(line.left(), line.top(), titleW, line.height()), item.text, headerFont, ink);
            if (item.count)
                drawListText(p, QRectF(line.left() + titleW + 6, line.top(), line.width() - titleW - 6, line.height()),
                    QString::number(*item.count), caption, AppPalette::system(SystemColor::tertiaryLabel, dark));
            break;
        }
        case Item::Kind::loading:
            // Item rectangles start at the list's inset of 8, but this spinner is padded from the
            // viewport's edge, so the inset is taken off again and it starts at 16.
            paintSpinner(p,
                QRectF(r.left() - kInsetX + kRowPadX, r.center().y() - kSpinnerSmall / 2, kSpinnerSmall, kSpinnerSmall),
                m_spinAngle, ink);
            break;
        case Item::Kind::caption:
            drawListText(p, QRectF(r.left() - kInsetX + kRowPadX, r.top(), r.width() - 2 * kRowPadX, r.height()),
                item.text, caption, ink);
            break;
        case Item::Kind::failure:
            break; // a real widget
        case Item::Kind::fold: {
            // A fold line never shows the selection or the focus.
            const double x = r.left() + 6;
            DisclosureChevron::paint(
                p, QRectF(x, r.top(), DisclosureChevron::kFrameWidth, r.height()), item.row.isOpen, true, ink);
            // The time is the one handed to setContent(), not the clock, so every label of a frame
            // is relative to the same moment and spokenName() says the same text.
            const QString label = RoutineRunGroups::label(item.row.group, m_nowMs, m_zone);
            drawListText(p,
                QRectF(x + DisclosureChevron::kFrameWidth + kSpacing, r.top(),
                    r.right() - x - DisclosureChevron::kFrameWidth - kSpacing, r.height()),
                label, callout, ink);
            break;
        }
        case Item::Kind::row: {
            const bool selected = m_model.selection && item.row.selection() == *m_model.selection;
            // The background goes first, on the full rectangle; the content is then painted inside
            // the padding. The focused look needs both the selection and the keyboard focus.
            RowChrome::paintFolderRow(p, r, selected, selected && focused, look.accent());
            paintRow(p, r.marginsRemoved(QMarginsF(RowChrome::kFolderRowPadding)), item.row, dark);
            break;
        }
        }
    }
}

// Fixed parts are measured from the right edge inward, and the text on the left gets what remains
// and is elided.
void RoutineScreenList::paintRow(QPainter &p, const QRectF &r, const RoutineSheetRow &row, bool dark) const
{
    const QFont body = appFont(TextStyle::body);
    const QFont caption = appFont(TextStyle::caption);
    const QFont caption2 = appFont(TextStyle::caption2);
    const QColor label = AppPalette::system(SystemColor::label, dark);
    const QColor ink = secondary(dark);
    switch (row.kind) {
    case RoutineSheetRow::Kind::file: {
        Symbols::paint(p, QRectF(r.left() + (kSymbolFrame - 13) / 2, r.center().y() - 6.5, 13, 13),
            routineFileSymbol(row.file.name), ink);
        double x = r.left() + kSymbolFrame + kSpacing;
        const QString size = fileSizeText(row.file.size);
        const double sizeW = QFontMetricsF(caption2).horizontalAdvance(size) + 1;
        double end = r.right() - sizeW - kSpacing;
        const double gateW = row.file.isGate ? QFontMetricsF(caption).horizontalAdvance(QStringLiteral("Gate")) + 1 : 0;
        const QString &name = row.fileName.shown();
        // The name takes its natural width unless the size and the gate mark need the room. In a
        // row 280 wide with a size of 40 and a gate mark of 25, the name starts at 32 and gets at
        // most 232 - 32 - 33 = 167. The gate mark follows right after the name instead of standing
        // in a column.
        const double nameW
            = std::min(QFontMetricsF(body).horizontalAdvance(name) + 1, end - x - (gateW > 0 ? gateW + kSpacing : 0));
        drawListText(p, QRectF(x, r.top(), nameW, r.height()), name, body, label);
        x += nameW + kSpacing;
        if (row.file.isGate)
            drawListText(p, QRectF(x, r.top(), gateW, r.height()), QStringLiteral("Gate"), caption, ink);
        drawListText(p, QRectF(r.right() - sizeW, r.top(), sizeW, r.height()), size, caption2, ink,
            Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    case RoutineSheetRow::Kind::running: {
        paintSpinner(
            p, QRectF(r.left(), r.center().y() - kSpinnerMini / 2, kSpinnerMini, kSpinnerMini), m_spinAngle, ink);
        drawListText(p,
            QRectF(r.left() + kSpinnerMini + kSpacing, r.top(), r.width() - kSpinnerMini - kSpacing, r.height()),
            QStringLiteral("Running..."), body, label);
        break;
    }
    case RoutineSheetRow::Kind::run: {
        const RoutineLight light = RoutineLight::of(row.run.result);
        StatusDot dot;
        dot.color = AppPalette::color(light.color, dark);
        dot.text = light.label;
        dot.paint(p,
            QRectF(r.left(), r.center().y() - StatusDot::kDiameter / 2, StatusDot::kDiameter, StatusDot::kDiameter),
            caption2, AppPalette::system(SystemColor::tertiaryLabel, dark));
        // Columns from the right: the session, then the trigger.
        const double sessionW = sessionColumnWidth();
        const QRectF sessionBox(r.right() - sessionW, r.top(), sessionW, r.height());
        if (const SessionInfo *s = sessionOf(m_store, row.run.sessionId)) {
            const StatusLight light(*s, m_store.boardHasUpdateIfLoaded(s->id), m_store.waitIsUnseenIfLoaded(s->id));
            const StatusBadge badge(*s, light, StatusBadge::Style::compact);
            const QSizeF size = badge.size(caption);
            StatusBadge::Motion motion;
            // The timer runs for spinners only, so the badge is painted without motion.
            motion.animate = false;
            badge.paint(p,
                QRectF(sessionBox.right() - size.width(), sessionBox.top(), size.width(), sessionBox.height()), caption,
                dark, motion);
        }
        const double triggerW = triggerColumnWidth();
        const QRectF triggerBox(sessionBox.left() - kSpacing - triggerW, r.top(), triggerW, r.height());
        const QString trigger = RoutineLight::triggerColumnText(row.run.trigger);
        if (!trigger.isEmpty()) {
            // Drawn at its full width, right-aligned: a longer text reaches further left.
            const double w = QFontMetricsF(caption2).horizontalAdvance(trigger) + 1;
            p.setFont(caption2);
            p.setPen(ink);
            p.drawText(QRectF(triggerBox.right() - w, r.top(), w, r.height()),
                Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, trigger);
        }
        const double x = r.left() + StatusDot::kDiameter + kSpacing;
        drawListText(p, QRectF(x, r.top(), triggerBox.left() - kSpacing - x, r.height()),
            RoutineRunTime::rowText(row.run.at, m_nowMs, m_zone), body, label);
        break;
    }
    // relayout() turns groups into fold items, which paintEvent() draws itself, so a group has
    // nothing to paint here.
    case RoutineSheetRow::Kind::group:
        break;
    }
}

void RoutineScreenList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides the height of the failure rows, and the viewport's height decides the
    // scroll range, so both are worked out again.
    relayout();
}

void RoutineScreenList::scrollContentsBy(int, int)
{
    // Replaces the default scrolling: the widgets are moved, the painted rows are drawn afresh,
    // and the accessible rows are announced again because their ids cover only the items in view.
    placeFailures();
    viewport()->update();
    AccessibleRowList::rowsChanged(this);
}

void RoutineScreenList::keyPressEvent(QKeyEvent *event)
{
    std::optional<RoutineSheetKey> key;
    // A key with any modifier but the keypad flag is passed on, Escape included, so Shift+Up
    // doesn't move the selection. The keypad flag is allowed because keypad arrows and Enter carry
    // it.
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        key = RoutineSheetKey::up;
        break;
    case Qt::Key_Down:
        key = RoutineSheetKey::down;
        break;
    case Qt::Key_Left:
        key = RoutineSheetKey::left;
        break;
    case Qt::Key_Right:
        key = RoutineSheetKey::right;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = RoutineSheetKey::returnKey;
        break;
    case Qt::Key_Escape:
        // The session list takes the focus, with keyboard focus rings.
        if (m_shell)
            m_shell->requestSessionListFocus();
        event->accept();
        return;
    default:
        event->ignore();
        return;
    }
    // The callback tells whether the key was used. An ignored event goes on to the parent widget,
    // as it does when no callback is set.
    if (onKey && onKey(*key))
        event->accept();
    else
        event->ignore();
}

void RoutineScreenList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Focus is taken even when the click hits a header or empty space.
    setFocus(Qt::MouseFocusReason);
    const qsizetype i = itemAt(event->position());
    if (i >= 0)
        press(i);
}

void RoutineScreenList::press(qsizetype index)
{
    // A copy, not a reference: a callback may lead to setContent(), which replaces m_items while
    // this method still needs the item. The index isn't checked here, so callers must pass a valid
    // one.
    const Item item = m_items[index];
    if (item.kind != Item::Kind::row && item.kind != Item::Kind::fold)
        return;
    const RoutineSheetSelection selection = item.row.selection();
    // Selection comes before folding, so a click on a fold line reports both, in that order. The
    // group is identified by the time in its selection.
    if (onSelect)
        onSelect(selection);
    if (item.kind == Item::Kind::fold && onToggleGroup)
        onToggleGroup(selection.at);
}

// Turns "item:12" into 12. Ids are positions in the current layout, and a client may still hold
// one from an earlier layout, so a bad number, an index out of range or a failure row gives no
// value instead of a wrong access.
std::optional<qsizetype> RoutineScreenList::itemOf(const QString &rowID) const
{
    if (!rowID.startsWith(QLatin1String("item:")))
        return std::nullopt;
    bool ok = false;
    const qsizetype index = rowID.mid(5).toLongLong(&ok);
    if (!ok || index < 0 || index >= m_items.size() || m_items[index].kind == Item::Kind::failure)
        return std::nullopt;
    return index;
}

// Builds the spoken text from the same sources as the painted row, joined by commas; a header with
// a count reads "Runs, 12". When the painting of a row gains or loses information, change this
// too.
QString RoutineScreenList::spokenName(const Item &item) const
{
    switch (item.kind) {
    case Item::Kind::header:
        return item.count ? item.text + QStringLiteral(", ") + QString::number(*item.count) : item.text;
    case Item::Kind::loading:
        return QStringLiteral("Loading");
    case Item::Kind::caption:
    case Item::Kind::failure:
        return item.text;
    case Item::Kind::fold:
        return RoutineRunGroups::label(item.row.group, m_nowMs, m_zone);
    case Item::Kind::row:
        break;
    }
    const RoutineSheetRow &row = item.row;
    QStringList parts;
    switch (row.kind) {
    case RoutineSheetRow::Kind::file:
        parts << row.fileName.shown();
        if (row.file.isGate)
            parts << QStringLiteral("Gate");
        parts << fileSizeText(row.file.size);
        break;
    case RoutineSheetRow::Kind::running:
        parts << QStringLiteral("Running...");
        break;
    case RoutineSheetRow::Kind::run: {
        parts << RoutineLight::of(row.run.result).label << RoutineRunTime::rowText(row.run.at, m_nowMs, m_zone);
        const QString trigger = RoutineLight::triggerColumnText(row.run.trigger);
        if (!trigger.isEmpty())
            parts << trigger;
        if (const SessionInfo *s = sessionOf(m_store, row.run.sessionId)) {
            const StatusLight light(*s, m_store.boardHasUpdateIfLoaded(s->id), m_store.waitIsUnseenIfLoaded(s->id));
            parts << light.text(*s).shown();
        }
        break;
    }
    case RoutineSheetRow::Kind::group:
        break;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList RoutineScreenList::accessibleRowIDs() const
{
    QStringList ids;
    // Lists only items that touch the viewport, although itemOf() also accepts ids of items
    // scrolled out of view.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF r = itemRect(i);
        if (m_items[i].kind == Item::Kind::failure || r.bottom() < 0 || r.top() > viewport()->height())
            continue;
        ids << QStringLiteral("item:%1").arg(i);
    }
    return ids;
}

bool RoutineScreenList::hasAccessibleRow(const QString &rowID) const
{
    return itemOf(rowID).has_value();
}

QString RoutineScreenList::accessibleRowName(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    return index ? spokenName(m_items[*index]) : QString();
}

QRect RoutineScreenList::accessibleRowRect(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    // The fractional rectangle is widened to whole pixels that cover it, in viewport coordinates.
    return index ? itemRect(*index).toAlignedRect() : QRect();
}

std::optional<bool> RoutineScreenList::accessibleRowExpanded(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    // No value means the row can't be expanded at all, which differs from false for a closed
    // group.
    if (!index || m_items[*index].kind != Item::Kind::fold)
        return std::nullopt;
    return m_items[*index].row.isOpen;
}

std::optional<bool> RoutineScreenList::accessibleRowCurrent(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    // Headers, captions and loading rows have no current state; a row or fold line that isn't
    // selected answers false.
    if (!index || (m_items[*index].kind != Item::Kind::row && m_items[*index].kind != Item::Kind::fold))
        return std::nullopt;
    return m_model.selection && m_items[*index].row.selection() == *m_model.selection;
}

bool RoutineScreenList::accessibleRowIsHeading(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    return index && m_items[*index].kind == Item::Kind::header;
}

bool RoutineScreenList::accessibleRowOpens(const QString &rowID) const
{
    const std::optional<qsizetype> index = itemOf(rowID);
    return index && (m_items[*index].kind == Item::Kind::row || m_items[*index].kind == Item::Kind::fold);
}

void RoutineScreenList::accessibleRowOpen(const QString &rowID)
{
    // Runs the same selection and folding as a click but doesn't move the keyboard focus. Headers
    // and captions are ignored by press().
    if (const std::optional<qsizetype> index = itemOf(rowID))
        press(*index);
}

void RoutineScreenList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // A layout made while the list was hidden left the timer stopped, so the spinner is checked
    // again now that the list is visible.
    updateSpinner();
    // The list takes the keyboard focus as soon as the screen shows.
    if (!m_tookFocus) {
        // Done on the first show only, so showing the list again doesn't pull the focus away from
        // another widget.
        m_tookFocus = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void RoutineScreenList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The selected row looks different with and without focus, and it is painted on the viewport,
    // so the viewport is what needs the repaint.
    viewport()->update();
}

void RoutineScreenList::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace halvery
