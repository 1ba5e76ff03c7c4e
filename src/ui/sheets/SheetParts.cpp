/*
 * Builds the labels, rows and indicators that session sheets are put together from, and the
 * scrolling form that holds them. The SheetParts functions return new widgets that belong to the
 * given parent, or to the caller until a layout or parent takes them. Colours come from the
 * current look: the spinner and the group read them at each paint, while labels and icons keep the
 * ones they were built with.
 */
#include "ui/sheets/SheetParts.h"

#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

QColor secondaryText()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

// Changes a copy of the widget's palette, so its other roles stay as they were. QLabel draws its
// text with WindowText.
void colour(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

QLabel *SheetParts::caption(const QString &text, bool secondary, QWidget *parent, bool oneLine)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default; without this, a message that contains tags would be
    // shown as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(!oneLine);
    label->setFont(appFont(TextStyle::caption));
    if (secondary)
        colour(label, secondaryText());
    return label;
}

QWidget *SheetParts::retryRow(const QString &message, std::function<void()> retry, QWidget *parent)
{
    auto *row = new RetryErrorRow(message, parent);
    row->setObjectName(QStringLiteral("sheet.retry"));
    row->messageLabel()->setObjectName(QStringLiteral("sheet.retryMessage"));
    row->tryAgainButton()->setObjectName(QStringLiteral("sheet.tryAgain"));
    // The row is the connection's context, so the callback can't run after the row is gone. An
    // empty callback turns the button into a no-op.
    QObject::connect(row, &RetryErrorRow::retry, row, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    return row;
}

QWidget *SheetParts::emptyContent(
    const QString &title, const QString &symbol, const QString &description, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("sheet.empty"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 40, 16, 40);
    column->setSpacing(8);
    auto *icon = new QLabel(view);
    icon->setPixmap(Symbols::pixmap(symbol, QSizeF(36, 36), secondaryText(), view->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *heading = new QLabel(title, view);
    heading->setObjectName(QStringLiteral("sheet.emptyTitle"));
    heading->setFont(appFont(TextStyle::title3, FontWeight::semibold));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    // Reuses caption() for plain text, wrapping and colour; only the font is then raised to body
    // size.
    QLabel *text = caption(description, true, view);
    text->setFont(appFont(TextStyle::body));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return view;
}

QWidget *SheetParts::progress(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("sheet.progress"));
    // An empty range, minimum equal to maximum at 0, puts QProgressBar into its busy mode.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

QWidget *SheetParts::unreachable(QWidget *parent)
{
    QLabel *label = caption(QStringLiteral("The server is unreachable."), true, parent);
    label->setObjectName(QStringLiteral("sheet.unreachable"));
    return label;
}

SheetSpinner::SheetSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms make 12 steps, one full turn in 960 ms; the modulo keeps the
        // angle between 0 and 330.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void SheetSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(secondaryText(), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The 1.6 wide pen reaches 0.8 past the arc's line, so the 1.5 inset keeps the stroke from
    // being clipped.
    const QRectF arc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arcs in sixteenths of a degree, anticlockwise. The negated start makes the spinner
    // turn clockwise: at 30 degrees it is -480. The span of 270 leaves a quarter open.
    p.drawArc(arc, -m_angle * 16, 270 * 16);
}

void SheetSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only between show and hide, so a hidden spinner causes no wake-ups.
    m_timer->start();
}

void SheetSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

SheetForm::SheetForm(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reset();
    QuietScrollBar::quiet(this);
}

QVBoxLayout *SheetForm::reset()
{
    // The whole column is replaced, and the old one is deleted at once with its rows: pointers to
    // them are invalid after this call. The layout is installed before setWidget, as QScrollArea
    // requires.
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("sheet.form"));
    auto *layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    setWidget(m_column); // deletes the previous column
    return layout;
}

SheetGroup::SheetGroup(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(10, 8, 10, 8);
    m_rows->setSpacing(8);
}

void SheetGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
    p.setBrush(AppPalette::system(SystemColor::controlBackground, dark));
    // Half a pixel of inset centres the 1 px outline on the edge pixels, so it stays sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace halvery
