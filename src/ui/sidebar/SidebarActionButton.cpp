/*
 * Paints a one-row button by hand and decides what gives way when it is narrow. sizeHint asks for
 * room for symbol, title and hint, minimumSizeHint only for the symbol, and paintEvent divides
 * whatever width the layout gave. The focus handlers record whether the keyboard brought the
 * focus, and paintEvent reads that flag to decide on the ring.
 */
#include "ui/sidebar/SidebarActionButton.h"

#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/sidebar/SidebarRowPainter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

namespace {

constexpr double kPadX = 10;
constexpr double kPadY = 6;
constexpr double kSymbolFrame = 20;
constexpr double kSpacing = 10;

QFont titleFont()
{
    return AppLook::current().font(TextStyle::body);
}

} // namespace

SidebarActionButton::SidebarActionButton(QString title, QString symbol, QString hint, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_hint(std::move(hint))
{
    // The title lives in the base button; sizeHint and paintEvent read it back through text().
    setText(title);
    setAccessibleName(title);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SidebarActionButton::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF hint(KeyHintText::hintFont());
    double w = kPadX + kSymbolFrame + kSpacing + title.horizontalAdvance(text()) + kPadX;
    if (!m_hint.isEmpty())
        w += kSpacing + hint.horizontalAdvance(m_hint);
    // Rounded up so fractional font metrics are not cut off. The 16 is the drawn symbol's height:
    // a title 14 high gives 6 + 16 + 6 = 28.
    return { int(std::ceil(w)), int(std::ceil(kPadY + std::max(title.height(), 16.0) + kPadY)) };
}

QSize SidebarActionButton::minimumSizeHint() const
{
    // Just the symbol and its padding, 10 + 20 + 10 = 40 wide, at the full height so that
    // narrowing never changes the row's height.
    return { int(kPadX + kSymbolFrame + kPadX), sizeHint().height() };
}

void SidebarActionButton::focusInEvent(QFocusEvent *event)
{
    // The ring shows for focus the keyboard moved here, not for the
    // window's first focus.
    const Qt::FocusReason reason = event->reason();
    m_ringFromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SidebarActionButton::focusOutEvent(QFocusEvent *event)
{
    m_ringFromKeyboard = false;
    QAbstractButton::focusOutEvent(event);
}

void SidebarActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const QRectF r = rect();
    if (isEnabled() && (underMouse() || isDown())) {
        QPainterPath shape;
        shape.addRoundedRect(r, SidebarRowPainter::kRadius, SidebarRowPainter::kRadius);
        p.fillPath(shape, AppPalette::color(PaletteColor::rowHover, dark));
    }
    if (hasFocus() && m_ringFromKeyboard) {
        p.setPen(QPen(AppLook::current().accent(), 2));
        // A 2-point pen straddles its path, so insetting by 1 keeps the whole stroke inside the
        // widget.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), SidebarRowPainter::kRadius - 1, SidebarRowPainter::kRadius - 1);
    }
    // Set after the hover fill and ring, so it dims only the symbol, hint and title.
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QColor label = AppPalette::system(SystemColor::label, dark);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    double x = r.left() + kPadX;
    Symbols::paint(p, QRectF(x + 2, r.center().y() - 8, 16, 16), m_symbol, secondary);
    x += kSymbolFrame + kSpacing;
    double right = r.right() - kPadX;
    const QFont font = titleFont();
    if (!m_hint.isEmpty()) {
        const QFont hintFont = KeyHintText::hintFont();
        const double w = QFontMetricsF(hintFont).horizontalAdvance(m_hint);
        // The title comes first: the key hint shows only beside the whole title.
        const double titleW = QFontMetricsF(font).horizontalAdvance(text());
        // At width 200, x is 40 and right is 190. A hint 30 wide needs the title to end by 190 -
        // 30 - 10 = 150: a title of 100 ends at 140 and the hint is drawn, one of 111 ends at 151
        // and takes the hint's room.
        if (right - w - kSpacing >= x + titleW) {
            p.setFont(hintFont);
            p.setPen(AppPalette::system(SystemColor::tertiaryLabel, dark));
            p.drawText(QRectF(right - w, r.top(), w + 1, r.height()), Qt::AlignRight | Qt::AlignVCenter, m_hint);
            right -= w + kSpacing;
        }
    }
    p.setFont(font);
    p.setPen(label);
    // At the minimum width of 40, right - x is 30 - 40 = -10, hence the clamp to zero.
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, std::max(0.0, right - x));
    p.drawText(QRectF(x, r.top(), std::max(0.0, right - x), r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace halvery
