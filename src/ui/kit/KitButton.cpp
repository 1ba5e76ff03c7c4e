/*
 * Measures and paints the kit's buttons, key hints and wide button labels without the platform
 * style. In KitButton, paintEvent() takes the label's width from sizeHint(), so the two must add
 * up the same parts and gaps. Setters store a value and ask for a repaint, most with a new layout
 * as well. Colours and darkness are read from AppLook at paint time, and a LookNotifier signal is
 * what brings a new look to the screen.
 */
#include "ui/kit/KitButton.h"

#include "store/keys/HardwareKeyboard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {

QColor secondaryText()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

QColor primaryText()
{
    return AppPalette::system(SystemColor::label, AppLook::current().isDark());
}

// Both gaps are used in sizeHint() and in paintEvent(); a gap changed in one place only would push
// the label off centre.
constexpr int kHintSpacing = 4;
constexpr int kSymbolSpacing = 5;

} // namespace

KitButton::KitButton(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    // Framed looks can be reached with Tab but do not take the focus on a click; the others start
    // out of the focus order.
    const bool framed = look == Look::bordered || look == Look::prominent;
    setFocusPolicy(framed ? Qt::TabFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    if (framed)
        m_padding = QMargins(10, 3, 10, 3);
    else if (look == Look::line)
        m_padding = QMargins(6, 2, 6, 2);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
    connect(&HardwareKeyboard::shared(), &HardwareKeyboard::isConnectedChanged, this, [this] {
        if (!m_hint.isEmpty())
            update();
    });
}

// The focus policy and padding chosen in the constructor stay as they are; only the painting
// follows the new look.
void KitButton::setLook(Look look)
{
    m_look = look;
    update();
}

void KitButton::setSymbol(const QString &name, double size)
{
    m_symbol = name;
    m_symbolSize = size;
    updateGeometry();
    update();
}

void KitButton::setHint(const QString &display)
{
    m_hint = display;
    updateGeometry();
    update();
}

void KitButton::setTextStyle(TextStyle style, std::optional<FontWeight> weight)
{
    m_textStyle = style;
    m_weight = weight;
    updateGeometry();
    update();
}

void KitButton::setFrameSize(const QSize &size)
{
    m_frame = size;
    // A valid size (neither side negative) pins the widget, and sizeHint() then returns it
    // whatever the label and padding need.
    if (size.isValid())
        setFixedSize(size);
    updateGeometry();
}

// The function is called on every paint, so its colour can follow the look without being set
// again. An empty function gives the look's own colour.
void KitButton::setForeground(std::function<QColor()> color)
{
    m_foreground = std::move(color);
    update();
}

void KitButton::setContentPadding(const QMargins &margins)
{
    m_padding = margins;
    updateGeometry();
}

// Static, so that rows which paint their own buttons dim them alike. Disabled is tested first: a
// disabled glyph reads 0.45 even while pressed.
double KitButton::labelOpacity(Look look, bool enabled, bool pressed)
{
    if (!enabled)
        return 0.45;
    if (look == Look::glyph && pressed)
        return 0.5;
    return 1.0;
}

bool KitButton::showsPressedFill(Look look, bool enabled, bool pressed)
{
    return enabled && pressed && look == Look::line;
}

QFont KitButton::labelFont() const
{
    return appFont(m_textStyle, m_weight);
}

QFont KitButton::hintFont() const
{
    return KeyHintText::hintFont();
}

// Adds the parts side by side and takes the tallest for the height. A symbol of 13, a title 40
// wide and a hint 30 wide with 10 of padding on each side give 13 + 5 + 40 + 4 + 30 + 20 = 112.
QSize KitButton::sizeHint() const
{
    if (m_frame.isValid())
        return m_frame;
    int width = 0;
    int height = 0;
    if (!m_symbol.isEmpty()) {
        width += int(std::ceil(m_symbolSize));
        height = int(std::ceil(m_symbolSize));
    }
    if (!text().isEmpty()) {
        const QFontMetrics fm(labelFont());
        if (width)
            width += kSymbolSpacing;
        width += fm.horizontalAdvance(text());
        height = std::max(height, fm.height());
    }
    if (!m_hint.isEmpty()) {
        const QFontMetrics fm(hintFont());
        width += kHintSpacing + fm.horizontalAdvance(m_hint);
        height = std::max(height, fm.height());
    }
    return QSize(width + m_padding.left() + m_padding.right(), height + m_padding.top() + m_padding.bottom());
}

// QAbstractButton asks this for mouse presses and releases. A circular button answers only within
// the largest circle that fits its rectangle, so its corners are dead.
bool KitButton::hitButton(const QPoint &pos) const
{
    if (!m_circular)
        return rect().contains(pos);
    const QPointF c = QRectF(rect()).center();
    const double r = std::min(width(), height()) / 2.0;
    // The half moves the test to the pixel's centre. In a 24 by 24 button the radius is 12: pixel
    // (0, 12) lies 11.5 left and 0.5 down, 132.5 against 144, and hits; pixel (0, 0) gives 264.5
    // and misses.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - c;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void KitButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const bool pressed = isDown();
    const QRectF bounds = QRectF(rect());
    if (m_look == Look::bordered) {
        QColor fill = pressed && isEnabled() ? AppPalette::color(PaletteColor::pressedFill, dark)
                                             : AppPalette::system(SystemColor::controlBackground, dark);
        // The dark look uses a fixed grey in place of the control background, but the pressed fill
        // still wins.
        if (dark && !(pressed && isEnabled()))
            fill = QColor(0x5A, 0x5A, 0x5E);
        p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
        p.setBrush(fill);
        // Half a unit inwards keeps the whole 1-wide outline inside the widget; the 2-wide focus
        // ring below moves in by 1 for the same reason.
        p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (hasFocus()) {
            p.setPen(QPen(AppLook::current().accent(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 5, 5);
        }
    } else if (m_look == Look::prominent && !isEnabled()) {
        // A default button that cannot act is not drawn as the default: the
        // accent fill stays for a button that answers a click, so a dimmed label
        // on the accent is never read as "pale but pressable".
        p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
        p.setBrush(dark ? QColor(0x5A, 0x5A, 0x5E) : AppPalette::system(SystemColor::controlBackground, dark));
        p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    } else if (m_look == Look::prominent) {
        QColor fill = AppLook::current().accent();
        // A factor of 120 divides the colour's brightness by 1.2, so 240 becomes 200.
        if (pressed)
            fill = fill.darker(120);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (hasFocus()) {
            p.setPen(QPen(fill.lighter(150), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 5, 5);
        }
    } else if (showsPressedFill(m_look, isEnabled(), pressed)) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::color(PaletteColor::pressedFill, dark));
        p.drawRoundedRect(bounds, 6, 6);
    }
    // Set after the background is drawn, so only the symbol, title and hint are dimmed.
    p.setOpacity(labelOpacity(m_look, isEnabled(), pressed));
    const bool onAccent = m_look == Look::prominent && isEnabled();
    // The caller's colour comes first, even on the accent fill; then white on the accent, then the
    // colour of the look.
    const QColor fg = m_foreground ? m_foreground()
        : onAccent                 ? QColor(Qt::white)
                                   : (m_look == Look::glyph ? secondaryText() : primaryText());

    // Lay the label out centred: symbol, title, hint.
    const QSize natural = sizeHint();
    // With a fixed frame sizeHint() is the frame, so this is the room inside the padding and not
    // the label's real width; such a label starts at the left padding.
    int contentWidth = natural.width() - m_padding.left() - m_padding.right();
    const QRectF content = bounds.marginsRemoved(m_padding);
    // A key hint shows whole or not at all: a squeezed button drops it (and
    // centres the rest) rather than cutting it to "Ctrl+Retu".
    bool showsHint = !m_hint.isEmpty();
    // The half unit forgives rounding. If 90 is needed, 70 is there and the hint is 30 wide,
    // dropping it and its gap leaves 56, which is then centred with 7 on each side.
    if (showsHint && !m_frame.isValid() && contentWidth > content.width() + 0.5) {
        showsHint = false;
        contentWidth -= kHintSpacing + QFontMetrics(hintFont()).horizontalAdvance(m_hint);
    }
    // A label that is still too wide starts at the left padding instead of sliding out beyond it.
    double x = content.left() + std::max(0.0, (content.width() - contentWidth) / 2.0);
    if (!m_symbol.isEmpty()) {
        const QRectF symbolRect(x, content.center().y() - m_symbolSize / 2, m_symbolSize, m_symbolSize);
        // A lone symbol in a fixed frame is centred on the whole button, since the width above
        // says nothing about it: 13 in a box of 24 starts at 5.5.
        Symbols::paint(p,
            m_frame.isValid() && text().isEmpty() ? QRectF(
                bounds.center() - QPointF(m_symbolSize / 2, m_symbolSize / 2), QSizeF(m_symbolSize, m_symbolSize))
                                                  : symbolRect,
            m_symbol, fg);
        x += m_symbolSize + kSymbolSpacing;
    }
    if (!text().isEmpty()) {
        p.setFont(labelFont());
        p.setPen(fg);
        const QFontMetrics fm(labelFont());
        // The spare unit keeps the last letter from being cut when the advance was rounded down.
        const QRectF textRect(x, content.top(), fm.horizontalAdvance(text()) + 1, content.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        x += fm.horizontalAdvance(text()) + kHintSpacing;
    }
    if (showsHint) {
        p.setFont(hintFont());
        QColor hintColor = AppPalette::system(SystemColor::tertiaryLabel, dark);
        // The tertiary grey is replaced on the accent fill by a translucent white, which stays
        // weaker than the title.
        if (onAccent) {
            hintColor = Qt::white;
            hintColor.setAlphaF(0.75);
        }
        p.setPen(hintColor);
        p.drawText(QRectF(x, content.top(), content.right() - x + 1, content.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_hint);
    }
}

KeyHintText::KeyHintText(const QString &display, QWidget *parent)
    : QWidget(parent)
    , m_display(display)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The hint takes no clicks, so they reach the widget it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
    // A hint is for a hardware keyboard: it is drawn again when one comes or goes.
    connect(&HardwareKeyboard::shared(), &HardwareKeyboard::isConnectedChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void KeyHintText::setDisplay(const QString &display)
{
    m_display = display;
    updateGeometry();
    update();
}

// Static, because KitButton measures and draws its own hints with this same font.
QFont KeyHintText::hintFont()
{
    return appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced);
}

QSize KeyHintText::sizeHint() const
{
    const QFontMetrics fm(hintFont());
    return QSize(fm.horizontalAdvance(m_display), fm.height());
}

void KeyHintText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(hintFont());
    p.setPen(AppPalette::system(SystemColor::tertiaryLabel, AppLook::current().isDark()));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_display);
}

WideButtonLabel::WideButtonLabel(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label lies over a button, which must get the clicks itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WideButtonLabel::setTitle(const QString &title)
{
    m_title = title;
    updateGeometry();
    update();
}

void WideButtonLabel::setWeight(std::optional<FontWeight> weight)
{
    m_weight = weight;
    update();
}

void WideButtonLabel::setShowsProgress(bool shows)
{
    // A repeated call leaves the running timer and the spinner's angle alone.
    if (shows == m_showsProgress)
        return;
    m_showsProgress = shows;
    // With animations off there is no timer and the ring is drawn standing still. An id of 0 means
    // that no timer runs.
    if (shows && !m_timer && AppLook::current().animationsEnabled())
        m_timer = startTimer(80);
    if (!shows && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    update();
}

QSize WideButtonLabel::sizeHint() const
{
    const QFontMetrics fm(appFont(TextStyle::body, m_weight));
    // The 8 and 16 are the gap and the spinner that paintEvent() sets aside; the height never
    // falls below the spinner's.
    return QSize(fm.horizontalAdvance(m_title) + (m_showsProgress ? 8 + 16 : 0), std::max(fm.height(), 16));
}

void WideButtonLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        // Twelve ticks of 80 ms make a full turn, a little under a second.
        m_angle = (m_angle + 30) % 360;
        update();
    }
}

void WideButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(TextStyle::body, m_weight);
    const QFontMetrics fm(font);
    const int spinner = m_showsProgress ? 16 : 0;
    const int gap = m_showsProgress ? 8 : 0;
    // The spinner keeps its room and the title is shortened: a width of 100 leaves 76 for it.
    const int available = std::max(0, width() - spinner - gap);
    const QString title = fm.elidedText(m_title, Qt::ElideRight, available);
    const int total = fm.horizontalAdvance(title) + gap + spinner;
    const int x = (width() - total) / 2;
    const QColor fg = palette().color(QPalette::ButtonText);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QRect(x, 0, fm.horizontalAdvance(title) + 1, height()), Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (m_showsProgress) {
        // The 2 on each side leaves room for the pen inside the 16-wide square. For a width of 100
        // and a title of 50, the total is 74, x is 13 and the ring starts at 73.
        const QRectF ring(x + total - spinner + 2, (height() - spinner) / 2.0 + 2, spinner - 4, spinner - 4);
        QColor c = fg;
        c.setAlphaF(0.25f);
        p.setPen(QPen(c, 2));
        p.drawEllipse(ring);
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise, so the negated angle makes
        // the 100-degree arc turn clockwise.
        p.drawArc(ring, -m_angle * 16, 100 * 16);
    }
}

HeaderIconButton::HeaderIconButton(
    const QString &systemImage, const QString &help, const QString &accessibleName, QWidget *parent)
    : KitButton(Look::glyph, parent)
{
    // A symbol without a title in a fixed frame takes the centred case of KitButton::paintEvent().
    // There is no text to read out, so the accessible name is passed in separately.
    setSymbol(systemImage, 13);
    setFrameSize(QSize(24, 24));
    setAccessibleName(accessibleName);
    hoverHelp(this, help);
}

} // namespace halvery
