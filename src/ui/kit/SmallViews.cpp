/*
 * Two small widgets: a round arrow button that paints a disc beneath what its base class draws,
 * and a box that shows a text with a copy button in its corner. The box places its children by
 * hand: its height follows from the wrapped label at a given width, and the resize handler uses
 * the same sum, so the size promised to the layout and the real geometry agree. A change of look
 * sets the label's font first and then asks for a new layout.
 */
#include "ui/kit/SmallViews.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/CopyCornerButton.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

namespace halvery {

JumpArrowButton::JumpArrowButton(
    Direction direction, const QString &help, const QString &accessibleName, QWidget *parent)
    : KitButton(Look::glyph, parent)
    , m_direction(direction)
{
    setSymbol(direction == Direction::down ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up"), 13);
    setFrameSize(QSize(kSize, kSize));
    setCircular(true);
    // Passed as a function, not a colour, so the light or dark scheme is looked up when the
    // function is called.
    setForeground([] { return AppPalette::system(SystemColor::label, AppLook::current().isDark()); });
    setAccessibleName(accessibleName);
    hoverHelp(this, help);
}

void JumpArrowButton::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints: a widget takes one
        // active painter at a time. The order also puts the arrow on top of the disc.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        // A raised disc over the list's text, which lies on the window colour:
        // a lighter fill than the page in both schemes, ringed by a rule strong
        // enough to read on light and dark pages alike.
        const QColor fill = dark ? QColor(0x48, 0x48, 0x4C) : QColor(Qt::white);
        QColor ring = AppPalette::system(SystemColor::label, dark);
        ring.setAlphaF(dark ? 0.35f : 0.22f);
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole ring
        // inside: on a 30-point button it runs from 0.5 to 29.5.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ring, 1));
        p.setBrush(fill);
        p.drawEllipse(circle);
    }
    KitButton::paintEvent(event);
}

CommandCopyBox::CommandCopyBox(const QString &text, const QString &accessibilityLabel, QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_text(text)
    , m_label(new QLabel(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    m_label->setWordWrap(true);
    selectableByPointer(m_label);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CopyCornerButton::Options options;
    // Copies the stored text and not the label's, so line wrapping on screen has no effect on it.
    options.text = [this] { return m_text; };
    options.isCopyBox = false;
    options.accessibilityLabel = accessibilityLabel;
    options.copiedAccessibilityLabel = QStringLiteral("Copied");
    options.hostIsSingleLine = [this] { return isSingleLine(); };
    m_copy = new CopyCornerButton(this, options, clock);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells layouts to ask heightForWidth, so that the box grows taller as it narrows and the text
    // wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &CommandCopyBox::applyLook);
    applyLook();
}

void CommandCopyBox::applyLook()
{
    m_label->setFont(appFont(TextStyle::body, std::nullopt, FontDesign::monospaced));
    updateGeometry();
    update();
}

// Depends on the label's current height, so the answer holds for the last resize. The spare pixel
// tolerates a label slightly taller than the font's line.
bool CommandCopyBox::isSingleLine() const
{
    const QFontMetrics fm(m_label->font());
    return m_label->height() <= fm.height() + 1;
}

int CommandCopyBox::heightForWidth(int width) const
{
    // Kept at 1 or more, as a box narrower than its padding would give a negative width. At 300
    // wide the label gets 280; if it needs 34 there, the box is 54 high.
    const int inner = std::max(1, width - 2 * kPadding);
    return m_label->heightForWidth(inner) + 2 * kPadding;
}

QSize CommandCopyBox::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    const int width = label.width() + 2 * kPadding;
    return QSize(width, heightForWidth(width));
}

QSize CommandCopyBox::minimumSizeHint() const
{
    // Leaves room for the copy button across and one line of text down, with padding on both
    // sides.
    return QSize(2 * kPadding + CopyCornerButton::kSize, 2 * kPadding + QFontMetrics(m_label->font()).height());
}

void CommandCopyBox::resizeEvent(QResizeEvent *)
{
    const int inner = std::max(1, width() - 2 * kPadding);
    m_label->setGeometry(kPadding, kPadding, inner, m_label->heightForWidth(inner));
    // Comes after the label is placed, because the button can ask isSingleLine, which reads the
    // label's new height.
    m_copy->reposition();
}

void CommandCopyBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::color(PaletteColor::codeFill));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace halvery
