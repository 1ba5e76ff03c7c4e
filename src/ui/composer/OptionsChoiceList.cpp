/*
 * Draws and drives a popup list whose highlighted row lives outside it. Keys and type-ahead go
 * through highlight(), which hands the new row to setHighlight, and painting reads it back through
 * the highlight function, so the two callbacks must share one state. Choosing or escaping only
 * calls choose or close; hiding the popup is left to those callbacks. m_closing is raised before
 * either call, so that hideEvent can tell such an end from a click outside and emits dismissed()
 * only for the latter.
 */
#include "ui/composer/OptionsChoiceList.h"

#include "store/keys/KeyboardListCursor.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>

namespace halvery {

namespace {
constexpr int kPadding = 6;
constexpr int kMinWidth = 140;
constexpr int kRowPadH = 8;
constexpr int kRowPadV = 4;
constexpr int kCheck = 12;
} // namespace

OptionsChoiceList::OptionsChoiceList(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Row heights and widths come from fontMetrics(), so the font has to be set before the size is
    // taken.
    const auto applyLook = [this] {
        setFont(AppLook::current().font(TextStyle::callout));
        // Rows as tall as the new text size, also while the list is open.
        adjustSize();
        update();
    };
    applyLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, applyLook);
}

void OptionsChoiceList::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    updateGeometry();
    adjustSize();
    update();
}

qint64 OptionsChoiceList::currentIndex() const
{
    const qint64 count = m_inputs.titles.size();
    const std::optional<qint64> index = m_inputs.highlight ? m_inputs.highlight() : std::nullopt;
    if (!index || count == 0)
        return 0;
    // The outside highlight may point past a list that has since shrunk: 7 in a list of 3 gives
    // row 2.
    return std::clamp<qint64>(*index, 0, count - 1);
}

void OptionsChoiceList::highlight(qint64 row)
{
    if (m_inputs.setHighlight)
        m_inputs.setHighlight(row);
    // The row is stored elsewhere and nothing reports its change back, so the repaint is asked for
    // here.
    update();
}

int OptionsChoiceList::rowHeight() const
{
    return fontMetrics().height() + 2 * kRowPadV;
}

QSize OptionsChoiceList::sizeHint() const
{
    int widest = 0;
    for (const QString &title : m_inputs.titles)
        widest = std::max(widest, fontMetrics().horizontalAdvance(title));
    // The fixed parts add up to 60 (12 padding, 16 row padding, 12 check, 8 gap, 12 spare), so a
    // widest title of 100 gives 160, while one of 50 gives 110 and is raised to 140.
    const int width = std::max(kMinWidth, 2 * kPadding + 2 * kRowPadH + kCheck + 8 + widest + 12);
    return QSize(width, 2 * kPadding + int(m_inputs.titles.size()) * rowHeight());
}

int OptionsChoiceList::rowAt(const QPoint &point) const
{
    const int row = (point.y() - kPadding) / rowHeight();
    // Integer division rounds toward zero, so a point in the top padding would come out as row 0;
    // the test on y keeps it out.
    if (point.y() < kPadding || row < 0 || row >= m_inputs.titles.size())
        return -1;
    return row;
}

void OptionsChoiceList::popUp(QWidget *anchor)
{
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    QPoint at = below;
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The list flips above the anchor, with the same gap of 4, when its lower edge would pass
        // the usable screen area.
        if (below.y() + height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a list wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
}

void OptionsChoiceList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    painter.fillRect(rect(), AppPalette::system(SystemColor::windowBackground, dark));
    painter.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // currentIndex() answers 0 when there is no highlight, so that case is asked for separately
    // and -1 leaves every row untinted.
    const qint64 current = m_inputs.highlight && m_inputs.highlight() ? currentIndex() : -1;
    const QColor text = AppPalette::system(SystemColor::label, dark);
    for (qsizetype row = 0; row < m_inputs.titles.size(); ++row) {
        const QRect rowRect(kPadding, kPadding + int(row) * rowHeight(), width() - 2 * kPadding, rowHeight());
        if (row == current) {
            QColor tint = AppLook::current().accent();
            tint.setAlphaF(0.2);
            QPainterPath path;
            path.addRoundedRect(rowRect, 6, 6);
            painter.fillPath(path, tint);
        }
        // An empty selected equals no row, so no checkmark is drawn then.
        if (m_inputs.selected == row) {
            Symbols::paint(painter,
                QRectF(rowRect.left() + kRowPadH, rowRect.center().y() - kCheck / 2.0, kCheck, kCheck),
                QStringLiteral("checkmark"), text);
        }
        painter.setPen(text);
        painter.drawText(rowRect.adjusted(kRowPadH + kCheck + 8, 0, -kRowPadH, 0), Qt::AlignVCenter | Qt::AlignLeft,
            m_inputs.titles.at(row));
    }
}

// The letter first extends the prefix; if no title matches that, it starts a new prefix alone.
// After "s", typing "o" looks for "so", and if that finds nothing, for "o". The single letter is
// kept as the prefix even when it matches nothing, and the highlight then stays put.
void OptionsChoiceList::typeAhead(QChar letter)
{
    if (m_inputs.titles.isEmpty())
        return;
    std::optional<qint64> match;
    QString prefix;
    if (!m_prefix.isEmpty()) {
        match = KeyboardListCursor::firstMatch(m_prefix + letter, m_inputs.titles);
        if (match)
            prefix = m_prefix + letter;
    }
    if (!match) {
        match = KeyboardListCursor::firstMatch(QString(letter), m_inputs.titles);
        prefix = QString(letter);
    }
    m_prefix = prefix;
    if (match)
        highlight(*match);
}

void OptionsChoiceList::keyPressEvent(QKeyEvent *event)
{
    const qint64 count = m_inputs.titles.size();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (count > 0)
            highlight(std::clamp<qint64>(currentIndex() + (event->key() == Qt::Key_Up ? -1 : 1), 0, count - 1));
        m_prefix.clear();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (count > 0) {
            highlight(event->key() == Qt::Key_Home ? 0 : count - 1);
            m_prefix.clear();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count > 0 && m_inputs.choose) {
            m_closing = true;
            m_inputs.choose(currentIndex());
        }
        return;
    case Qt::Key_Escape:
        m_closing = true;
        if (m_inputs.close)
            m_inputs.close();
        return;
    default:
        break;
    }
    // Shift is not among these, so capital letters still search.
    const Qt::KeyboardModifiers blocking = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    const QString text = event->text();
    if (!(event->modifiers() & blocking) && !text.isEmpty() && text.at(0).isLetter()) {
        typeAhead(text.at(0));
        return;
    }
    event->ignore();
}

void OptionsChoiceList::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
}

void OptionsChoiceList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && m_inputs.choose) {
        m_closing = true;
        m_inputs.choose(row);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void OptionsChoiceList::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A popup shown again must not continue the last search or inherit the closing mark.
    m_prefix.clear();
    m_closing = false;
    setFocus(Qt::PopupFocusReason);
}

void OptionsChoiceList::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (!m_closing)
        Q_EMIT dismissed();
    m_closing = false;
}

} // namespace halvery
