/*
 * Shows the past sessions of one folder as painted rows and resumes the one that is pressed. The
 * list widget passes the folder to its model, and each change of the model, the query or the
 * store's read-only state runs refresh(), which decides what is visible and gives the rows their
 * content. The rows widget measures itself lazily for one width at a time, and painting, hit
 * testing and row rectangles all read that layout. Mouse, keyboard and assistive technology meet
 * in press(), whose signal leads back to the list's resume(). The loading state is also reported
 * to the shell under one key, which is taken back when the list is hidden or cleared.
 */
#include "ui/newsession/PastSessionsList.h"

#include "net/Clock.h"
#include "store/app/AppStore.h"
#include "store/app/RelativeDate.h"
#include "store/newsession/PastSessionsModel.h"
#include "store/shell/ShellState.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/Symbols.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

const QString kOpenNote = QStringLiteral("Open in a terminal, close it there first");
const QString kLoadingKey = QStringLiteral("pastSessions");

QFont titleFont()
{
    return appFont(TextStyle::body);
}

QFont detailFont()
{
    return appFont(TextStyle::caption);
}

QFont badgeFont()
{
    return appFont(TextStyle::caption2, FontWeight::medium);
}

// The title's lines at a width, at most two, the second cut at the tail.
QStringList titleLines(const QString &title, int width)
{
    const QFont font = titleFont();
    const QFontMetrics fm(font);
    QTextLayout layout(title, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word only when that word alone is wider than
    // the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line does not stop at its own wrap point: it takes the whole rest of the
        // title and elides it, so the loop ends after two lines. simplified() turns line breaks in
        // that rest into spaces.
        if (lines.size() == 1) {
            lines.append(fm.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line is returned, so a row keeps the height of a title line even when there is
    // no text.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// The capsule leaves 6 pixels on each side of the word and 2 above and below, as the text is
// painted centred. The font must be the one paintEvent() uses for the badge.
QSize badgeSize()
{
    const QFontMetrics fm(badgeFont());
    return { fm.horizontalAdvance(QStringLiteral("Terminal")) + 12, fm.height() + 4 };
}

} // namespace

// ---------------------------------------------------------------- rows

PastSessionRows::PastSessionRows(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    AccessibleRowList::install("halvery::PastSessionRows", QStringLiteral("Past sessions"));
    setObjectName(QStringLiteral("pastSessionRows"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
    // A new look can change the fonts, so the stored layout is dropped before the parent layout
    // asks for the height again.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        m_measuredWidth = -1;
        updateGeometry();
        update();
    });
}

// Replaces all rows. The relative times are worked out here once, against a single reading of the
// clock, and stay as they are until the next call.
void PastSessionRows::setRows(
    const QList<PastSession> &sessions, const std::optional<QString> &resumingID, bool readOnly)
{
    const double now = m_clock.nowMs();
    QList<Row> rows;
    rows.reserve(sessions.size());
    for (const PastSession &session : sessions) {
        Row row;
        row.session = session;
        row.title = MarkedText::name(session.title);
        row.isResuming = resumingID == session.sessionId;
        // One session being resumed disables every row, its own included. With A, B and C listed
        // and B resuming, all three are disabled and only B has isResuming set.
        row.isDisabled = session.isOpen || resumingID.has_value() || readOnly;
        row.detail = session.isOpen ? kOpenNote : RelativeDate::named(session.updatedAt, now);
        rows.append(row);
    }
    m_rows = std::move(rows);
    // The focus is kept by position, not by session. With row 4 of five focused, a new list of
    // three moves it to row 2, and an empty list resets it to -1.
    if (m_focused >= m_rows.size())
        m_focused = m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1;
    // The width may be unchanged while the content is new, and measure() looks only at the width,
    // so it has to be reset here.
    m_measuredWidth = -1;
    updateGeometry();
    update();
    AccessibleRowList::rowsChanged(this);
}

// Lays out the rows for a width and remembers the result. It is const because the size queries
// are, and it writes only the layout fields of the rows: lines, top, height and badge. Content
// changes must reset m_measuredWidth, or the old layout stays.
void PastSessionRows::measure(int width) const
{
    if (width == m_measuredWidth)
        return;
    auto &rows = const_cast<QList<Row> &>(m_rows);
    // At a width of 320 this leaves 288 for the text. paintEvent() works out the same value; if
    // the two differ, the lines are wrapped for one width and drawn in another.
    const int textWidth = std::max(40, width - kTrailingWidth - kSpacing);
    const int titleLine = QFontMetrics(titleFont()).height();
    // The detail line is at least as tall as the badge, so the row's height does not depend on
    // whether it has one.
    const int detailLine = std::max(QFontMetrics(detailFont()).height(), badgeSize().height());
    int y = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        // Rows lie 17 pixels apart: 8, the hairline, 8. paintEvent() finds the hairline 9 pixels
        // above the top of the lower row.
        if (i > 0)
            y += kSpacing + 1 + kSpacing; // the divider between rows
        row.lines = titleLines(row.title.shown(), textWidth);
        const int lines = int(row.lines.size());
        row.top = y;
        // The last 4 are 2 pixels above the title and 2 below the detail line; painting starts at
        // top + 2 to match.
        row.height = lines * titleLine + kLineSpacing + detailLine + 4;
        row.badge = QRect();
        // Other rows keep a null rectangle, which paintEvent() reads as no badge and in which the
        // tooltip test finds no point.
        if (!row.session.isOpen && !row.session.isApp) {
            const int timeWidth = QFontMetrics(detailFont()).horizontalAdvance(row.detail);
            const QSize badge = badgeSize();
            // The badge follows the time text by kSpacing and is centred in the detail line. A
            // time 60 pixels wide puts its left edge at 68.
            row.badge = QRect(timeWidth + kSpacing,
                y + 2 + lines * titleLine + kLineSpacing + (detailLine - badge.height()) / 2, badge.width(),
                badge.height());
        }
        y += row.height;
    }
    m_measuredWidth = width;
    m_measuredHeight = y;
}

// A parent layout may ask about widths the widget does not have, and each question replaces the
// stored layout. This is why rowAt(), rowRect() and paintEvent() measure the real width again
// before they read the rows.
int PastSessionRows::heightForWidth(int width) const
{
    measure(width);
    return m_measuredHeight;
}

QSize PastSessionRows::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return { 200, heightForWidth(w) };
}

int PastSessionRows::rowAt(const QPoint &point) const
{
    measure(width());
    for (int i = 0; i < m_rows.size(); ++i) {
        // The bottom edge is excluded, and the gap with the hairline belongs to no row, so a point
        // there gives -1.
        if (point.y() >= m_rows[i].top && point.y() < m_rows[i].top + m_rows[i].height)
            return i;
    }
    return -1;
}

QRect PastSessionRows::rowRect(int index) const
{
    measure(width());
    if (index < 0 || index >= m_rows.size())
        return {};
    return QRect(0, m_rows[index].top, width(), m_rows[index].height);
}

void PastSessionRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure(width());
}

bool PastSessionRows::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = rowAt(help->pos());
        // Only the badge has a tooltip. Its rectangle is passed along so that the tip goes away
        // once the pointer leaves the badge.
        if (index >= 0 && m_rows[index].badge.contains(help->pos())) {
            QToolTip::showText(
                help->globalPos(), ButtonHelpText::help(ButtonHelp::pastSessionOutsideApp), this, m_rows[index].badge);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void PastSessionRows::paintEvent(QPaintEvent *)
{
    measure(width());
    const bool dark = AppLook::current().isDark();
    const QColor primary = AppPalette::system(SystemColor::label, dark);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    const QColor separator = AppPalette::system(SystemColor::separator, dark);
    const int textWidth = std::max(40, width() - kTrailingWidth - kSpacing);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics detailMetrics(detailFont());
    const int detailLine = std::max(detailMetrics.height(), badgeSize().height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        if (i > 0)
            p.fillRect(QRect(0, row.top - kSpacing - 1, width(), 1), separator);
        const QRect rect(0, row.top, width(), row.height);
        // m_focused outlives the loss of keyboard focus, so the ring also needs hasFocus();
        // focusOutEvent() repaints to remove it.
        if (i == m_focused && hasFocus()) {
            p.setPen(QPen(AppLook::current().accent(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect).adjusted(-3, -3, 3, 3), 6, 6);
        }
        // Disabled rows are dimmed, but the one being resumed stays at full strength.
        p.setOpacity(row.isDisabled && !row.isResuming ? 0.5 : 1.0);
        int y = row.top + 2;
        p.setFont(titleFont());
        p.setPen(primary);
        for (const QString &line : row.lines) {
            p.drawText(QRect(0, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += titleMetrics.height();
        }
        y += kLineSpacing;
        p.setFont(detailFont());
        p.setPen(secondary);
        p.drawText(QRect(0, y, textWidth, detailLine), Qt::AlignLeft | Qt::AlignVCenter,
            detailMetrics.elidedText(row.detail, Qt::ElideRight, textWidth));
        if (!row.badge.isNull()) {
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(row.badge), row.badge.height() / 2.0, row.badge.height() / 2.0);
            QColor fill = primary;
            fill.setAlphaF(0.08f);
            p.fillPath(capsule, fill);
            p.setFont(badgeFont());
            p.drawText(row.badge, Qt::AlignCenter, QStringLiteral("Terminal"));
        }
        const QRectF trailing(width() - kTrailingWidth, rect.center().y() - 6, kTrailingWidth, 12);
        if (row.isResuming) {
            p.setPen(QPen(secondary, 1.5));
            p.setBrush(Qt::NoBrush);
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
            // starts at the top and covers 270 degrees, leaving the upper right quarter open.
            p.drawArc(QRectF(trailing.center().x() - 6, trailing.center().y() - 6, 12, 12), 90 * 16, 270 * 16);
        } else {
            Symbols::paint(
                p, trailing, row.session.isOpen ? QStringLiteral("lock") : QStringLiteral("play.fill"), secondary);
        }
        // Without this reset the next row's hairline, drawn before that row sets its opacity,
        // would be dimmed too.
        p.setOpacity(1.0);
    }
}

// The one gate before a resume. Callers may pass -1 from rowAt() or indexOfRow() unchecked, as an
// index out of range or a disabled row is dropped here.
void PastSessionRows::press(int index)
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].isDisabled)
        return;
    Q_EMIT pressed(m_rows[index].session);
}

void PastSessionRows::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        press(rowAt(event->position().toPoint()));
}

void PastSessionRows::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_rows.isEmpty()) {
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            // The first arrow key, up or down, lands on row 0. After that the focus moves by one
            // and stops at the ends: with three rows, Down on row 2 stays there.
            m_focused = m_focused < 0 ? 0 : std::clamp(m_focused + step, 0, int(m_rows.size()) - 1);
            update();
            AccessibleRowList::currentChanged(this, m_rows[m_focused].session.sessionId);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no row focused yet the first one is pressed; on an empty list press() drops the 0.
        press(m_focused < 0 ? 0 : m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

int PastSessionRows::indexOfRow(const QString &rowID) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].session.sessionId == rowID)
            return i;
    }
    return -1;
}

QStringList PastSessionRows::accessibleRowIDs() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (const Row &row : m_rows)
        ids << row.session.sessionId;
    return ids;
}

QString PastSessionRows::accessibleRowName(const QString &rowID) const
{
    // As the row reads: its title, then the open note or the time, and the
    // badge of a session started outside the app.
    const int index = indexOfRow(rowID);
    if (index < 0)
        return {};
    const Row &row = m_rows[index];
    QStringList parts { row.title.shown(), row.detail };
    if (!row.session.isOpen && !row.session.isApp)
        parts << QStringLiteral("Terminal");
    if (row.isResuming)
        parts << QStringLiteral("resuming");
    return parts.join(QStringLiteral(", "));
}

std::optional<bool> PastSessionRows::accessibleRowCurrent(const QString &rowID) const
{
    return m_focused >= 0 && m_focused < m_rows.size() && m_rows[m_focused].session.sessionId == rowID;
}

bool PastSessionRows::accessibleRowOpens(const QString &rowID) const
{
    const int index = indexOfRow(rowID);
    return index >= 0 && !m_rows[index].isDisabled;
}

void PastSessionRows::accessibleRowOpen(const QString &rowID)
{
    press(indexOfRow(rowID));
}

void PastSessionRows::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------- list

PastSessionsList::PastSessionsList(ShellState &shell, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_shellGuard(&shell)
    , m_model(new PastSessionsModel(this))
    , m_empty(formCaption(QString(), TextTone::secondary, this))
    , m_spinner(new SheetSpinner(16, this))
    , m_rows(new PastSessionRows(clock, this))
    , m_retry(new RetryErrorRow(QString(), this))
{
    setObjectName(QStringLiteral("pastSessionsList"));
    m_empty->setObjectName(QStringLiteral("pastSessionsEmpty"));
    m_empty->setFont(appFont(TextStyle::body));
    m_retry->setObjectName(QStringLiteral("pastSessionsRetry"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_empty);
    layout->addWidget(m_spinner);
    layout->addWidget(m_rows);
    layout->addWidget(m_retry);
    connect(m_model, &PastSessionsModel::changed, this, &PastSessionsList::refresh);
    connect(m_rows, &PastSessionRows::pressed, this, &PastSessionsList::resume);
    // Loads again with the folder and workspace remembered by setFolder(); after clear() there is
    // no folder and the press does nothing.
    connect(m_retry, &RetryErrorRow::retry, this, [this] {
        if (m_cwd && m_workspace)
            m_model->load(m_workspace, *m_cwd);
    });
    refresh();
}

PastSessionsList::~PastSessionsList() = default;

// reportLoading() stays silent while the list is hidden, so a load that began before is reported
// now.
void PastSessionsList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reportLoading();
}

void PastSessionsList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Gone from the screen (the sheet closed): the key must not stay behind.
    if (m_shellGuard)
        m_shell.setNewSessionLoading(kLoadingKey, false);
}

void PastSessionsList::setFolder(std::shared_ptr<WorkspaceAPI> workspace, QPointer<AppStore> store, const QString &cwd)
{
    // The link to the previous store is cut first, or its changes would go on refreshing this
    // list.
    disconnect(m_storeLink);
    m_store = store;
    if (m_store) {
        m_storeLink = connect(m_store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::isReadOnly)
                refresh();
        });
    }
    m_workspace = std::move(workspace);
    // The same path again only refreshes, which picks up the new store's read-only state without
    // loading the sessions a second time.
    if (m_cwd == cwd) {
        refresh();
        return;
    }
    m_cwd = cwd;
    m_model->load(m_workspace, cwd);
    refresh();
}

void PastSessionsList::clear()
{
    if (!m_cwd)
        return;
    // With no folder remembered, the next setFolder() loads even for the path shown before. The
    // key has to be cleared directly, because reportLoading() does nothing without a folder.
    m_cwd.reset();
    if (m_shellGuard)
        m_shell.setNewSessionLoading(kLoadingKey, false);
}

void PastSessionsList::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // The query only filters what the model already holds; nothing is loaded.
    refresh();
}

void PastSessionsList::resume(const PastSession &session)
{
    if (!m_cwd || !m_store)
        return;
    // The callback can run after the list is destroyed; the guarded pointer is then null and
    // onStarted is not touched.
    QPointer<PastSessionsList> self(this);
    // Not tied to the list: it finishes even when the sheet closes.
    m_model->resume(session, m_workspace, *m_cwd, m_store, QPointer<ShellState>(&m_shell), [self] {
        if (self && self->onStarted)
            self->onStarted();
    });
}

void PastSessionsList::reportLoading()
{
    if (m_cwd && m_shellGuard && isVisible())
        m_shell.setNewSessionLoading(kLoadingKey, m_model->isLoading());
}

// Sets every child from the model's state. No value means there is no list yet: the spinner shows,
// or the retry row if there is an error. An empty list shows the text, a filled one the rows.
void PastSessionsList::refresh()
{
    const std::optional<QList<PastSession>> shown = m_model->sessions(m_query);
    const bool readOnly = m_store && m_store->isReadOnly();
    m_empty->setVisible(shown && shown->isEmpty());
    if (shown && shown->isEmpty()) {
        m_empty->setText(m_query.isEmpty() ? QStringLiteral("No past sessions in this folder")
                                           : QStringLiteral("No past sessions match"));
    }
    m_spinner->setVisible(!shown && !m_model->errorMessage());
    m_rows->setVisible(shown && !shown->isEmpty());
    // The rows are set even while hidden, so without sessions they are emptied and do not keep
    // those of an earlier folder.
    m_rows->setRows(shown.value_or(QList<PastSession>()), m_model->resumingID(), readOnly);
    m_retry->setVisible(m_model->errorMessage().has_value());
    if (m_model->errorMessage())
        m_retry->setMessage(*m_model->errorMessage());
    reportLoading();
}

} // namespace halvery
