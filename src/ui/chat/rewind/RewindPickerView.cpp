/*
 * Shows the prompts of a rewind picker as a scrolling list with a heading, and a hint that depends
 * on the highlighted row. The view holds a copy of the picker and never changes the highlight
 * itself: keys and clicks call the given actions, and the owner answers through setPicker. Rows
 * are built anew when the prompts or the look change, while a moved highlight only restyles the
 * existing ones. m_rows runs parallel to the picker's rows, so one index serves both.
 */
#include "ui/chat/rewind/RewindPickerView.h"

#include "ui/kit/RowChrome.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

constexpr qreal kItemSpacing = 8;
constexpr qreal kMinSpacer = 4;

// One prompt: its title on one line (cut at the end) and its time on the right.
class RewindRowContent : public QWidget
{
public:
    RewindRowContent(QString title, std::optional<double> at, double nowMs, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_title(std::move(title))
    {
        // A prompt without a time keeps m_time empty, which also gives its title the full width.
        if (at)
            m_time = RewindPickerView::timeText(*at, nowMs);
        setAccessibleName(m_title);
        setAccessibleDescription(m_time);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF title(appFont(TextStyle::callout));
        const QFontMetricsF time(appFont(TextStyle::caption));
        return QSize(200, int(std::ceil(std::max(title.height(), time.height()))));
    }

    const QString &title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool dark = AppLook::current().isDark();
        const QFont timeFont = appFont(TextStyle::caption);
        const QFontMetricsF timeMetrics(timeFont);
        const qreal timeWidth = m_time.isEmpty() ? 0 : timeMetrics.horizontalAdvance(m_time);
        // In a row 300 wide a time 50 wide leaves the title 300 - 50 - 12 = 238. The clamp stops a
        // very narrow row from giving a negative width.
        const qreal titleRoom
            = std::max<qreal>(0, width() - timeWidth - (m_time.isEmpty() ? 0 : kItemSpacing + kMinSpacer));
        const QFont titleFont = appFont(TextStyle::callout);
        p.setFont(titleFont);
        p.setPen(AppPalette::system(SystemColor::label, dark));
        p.drawText(QRectF(0, 0, titleRoom, height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRoom));
        if (!m_time.isEmpty()) {
            p.setFont(timeFont);
            p.setPen(AppPalette::system(SystemColor::secondaryLabel, dark));
            p.drawText(QRectF(width() - timeWidth, 0, timeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, m_time);
        }
    }

private:
    QString m_title;
    QString m_time;
};

// The font and colour are copied into the label here, so a later change of look has to set them
// again.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(appFont(TextStyle::caption));
    QPalette palette = label->palette();
    palette.setColor(
        QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
    label->setPalette(palette);
    return label;
}

} // namespace

// Compares calendar days in local time, not elapsed hours: at 00:05 a prompt from 23:55 already
// carries its date. The month name is always English, while the time follows the system's locale.
QString RewindPickerView::timeText(double atMs, double nowMs)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(atMs));
    const QString time = QLocale::system().toString(date.time(), QLocale::ShortFormat);
    if (date.date() == QDateTime::fromMSecsSinceEpoch(qint64(nowMs)).date())
        return time;
    return QLocale::c().toString(date.date(), QStringLiteral("MMM d, ")) + time;
}

RewindPickerView::RewindPickerView(RewindPicker picker, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_picker(std::move(picker))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("rewindPicker"));
    setAccessibleName(QStringLiteral("Rewind to an earlier message"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);
    m_heading = captionLabel(QStringLiteral("Rewind to before\u2026"), this);
    column->addWidget(m_heading);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("rewindPicker.list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list takes no focus, so the arrow keys reach keyPressEvent instead of scrolling it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(kRowSpacing);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll);

    m_hint = captionLabel(QStringLiteral("The board stays as it is for this message."), this);
    m_hint->setObjectName(QStringLiteral("rewindPicker.hint"));
    column->addWidget(m_hint);

    // Rows are rebuilt as well as the labels recoloured, because each row's fixed height was
    // measured with the old font.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        for (QLabel *label : { m_heading, m_hint }) {
            label->setFont(appFont(TextStyle::caption));
            QPalette palette = label->palette();
            palette.setColor(
                QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
            label->setPalette(palette);
        }
        rebuildRows();
    });
    // Comes last because it sizes m_scroll and shows or hides m_hint, which must both exist by
    // then.
    rebuildRows();
}

void RewindPickerView::setPicker(RewindPicker picker)
{
    // Compared before the move below overwrites the old rows.
    const bool sameRows = picker.rows == m_picker.rows;
    m_picker = std::move(picker);
    if (sameRows)
        applyHighlight();
    else
        rebuildRows();
}

void RewindPickerView::rebuildRows()
{
    for (KeyboardListRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    // Takes out what is left in the layout, such as the stretch of the previous build; without
    // this a stretch would be added with each rebuild.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    // Read once, so that all rows are dated against the same moment.
    const double now = m_actions.nowMs ? m_actions.nowMs() : double(QDateTime::currentMSecsSinceEpoch());
    for (const RewindPicker::Row &row : std::as_const(m_picker.rows)) {
        auto *listRow = new KeyboardListRow(new RewindRowContent(RewindPicker::title(row), row.at, now), m_list);
        listRow->setObjectName(row.itemID);
        // One line each: the list scrolls rather than squeezing its rows.
        listRow->setFixedHeight(listRow->sizeHint().height());
        // The click handler keeps its own copy of the ID, since the loop's row belongs to a picker
        // that setPicker may replace.
        const QString itemID = row.itemID;
        connect(listRow, &KeyboardListRow::clicked, this, [this, itemID] {
            if (m_actions.pick)
                m_actions.pick(itemID);
        });
        m_listLayout->addWidget(listRow);
        m_rows.append(listRow);
    }
    m_listLayout->addStretch(1);
    // The list is as tall as its rows, at most kListMaxHeight.
    int rowsHeight = 0;
    for (KeyboardListRow *row : std::as_const(m_rows))
        rowsHeight += row->sizeHint().height();
    // Gaps lie only between rows: three rows 24 high need 72 plus two gaps. An empty list counts
    // no gap rather than minus one, and gets height 0.
    rowsHeight += std::max<int>(0, int(m_rows.size()) - 1) * kRowSpacing;
    m_scroll->setFixedHeight(std::min(rowsHeight, kListMaxHeight));
    m_scroll->setVerticalScrollBarPolicy(rowsHeight > kListMaxHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    applyHighlight();
}

// An index out of range highlights no row, hides the hint and leaves the scroll position alone.
void RewindPickerView::applyHighlight()
{
    const qint64 index = m_picker.highlightedIndex;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setHighlighted(i == index);
    const bool inRange = index >= 0 && index < m_picker.rows.size();
    m_hint->setVisible(inRange && !m_picker.rows[index].hasBoardSnapshot);
    if (inRange) {
        // Freshly built rows have no position until the layout has run, and scrolling to one needs
        // it.
        m_list->layout()->activate();
        m_scroll->ensureWidgetVisible(m_rows[index], 0, 0);
    }
    // Showing or hiding the hint changes the height that sizeHint reports.
    updateGeometry();
}

// The presenter reads this before the view is shown, to place the popup above its anchor. A hidden
// hint takes no room in it.
QSize RewindPickerView::sizeHint() const
{
    return QSize(kWidth, layout()->sizeHint().height());
}

void RewindPickerView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (m_actions.step)
            m_actions.step(-1);
        break;
    case Qt::Key_Down:
        if (m_actions.step)
            m_actions.step(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // With no valid highlight Return picks nothing, yet the key still counts as handled.
        const qint64 index = m_picker.highlightedIndex;
        if (index >= 0 && index < m_picker.rows.size() && m_actions.pick)
            m_actions.pick(m_picker.rows[index].itemID);
        break;
    }
    case Qt::Key_Escape:
        if (m_actions.close)
            m_actions.close();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Leaves before the accept below, so a key not used here keeps whatever state the base
        // class gave it.
        return;
    }
    event->accept();
}

// Takes the focus on each show, so the keys work without a click first.
void RewindPickerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace halvery
