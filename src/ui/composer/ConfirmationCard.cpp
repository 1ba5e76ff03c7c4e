/*
 * Builds a card's labels and buttons once from its inputs and positions them by hand, without a
 * QLayout. The width of the button row decides whether the buttons share a line or stack;
 * heightForWidth() sums the height from that, and place() repeats the same sums to set the
 * geometries, so the two must change together. A resize or a look change runs place(), which asks
 * the parent layout for another height when the current one does not match.
 */
#include "ui/composer/ConfirmationCard.h"

#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LookColor.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace halvery {

namespace {
constexpr int kPadding = 10;
constexpr int kRowGap = 4;
constexpr int kButtonGap = 8;
} // namespace

ConfirmationCard::ConfirmationCard(Inputs inputs, QWidget *parent)
    : QFrame(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(m_inputs.identifier);
    // Read as what it asks; the identifier is for finding it.
    setAccessibleName(m_inputs.title);
    if (m_inputs.message)
        setAccessibleDescription(*m_inputs.message);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_title = new QLabel(m_inputs.title, this);
    m_title->setObjectName(m_inputs.identifier + QStringLiteral(".title"));
    followLookFont(m_title, TextStyle::callout, FontWeight::semibold);
    if (m_inputs.message) {
        m_message = new QLabel(*m_inputs.message, this);
        m_message->setObjectName(m_inputs.identifier + QStringLiteral(".message"));
        followLookFont(m_message, TextStyle::callout);
        m_message->setWordWrap(true);
        followLookColor(m_message, QPalette::WindowText,
            [](bool dark) { return AppPalette::system(SystemColor::secondaryLabel, dark); });
    }
    // The texts have taken the new text size by now (the buttons measure
    // theirs when asked): the card places them again at their new heights.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        place();
        updateGeometry();
        update();
    });
    const auto addButton = [this](const QString &title, const QString &suffix, std::function<void()> action,
                               KitButton::Look look = KitButton::Look::bordered) {
        auto *button = new KitButton(look, this);
        button->setObjectName(m_inputs.identifier + suffix);
        button->setText(title);
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            // An empty action leaves the button in place, and its click does nothing.
            if (action)
                action();
        });
        // Append order is display order: left to right in a row, top to bottom in a stack.
        m_buttons.append(button);
        return button;
    };
    KitButton *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("-cancel"), m_inputs.cancel);
    hoverHelp(cancel, ButtonHelp::confirmCancel);
    // Needs both the title and the action; either one alone adds no button.
    if (m_inputs.secondaryTitle && m_inputs.secondary) {
        KitButton *secondary = addButton(*m_inputs.secondaryTitle, QStringLiteral("-secondary"), m_inputs.secondary);
        hoverHelp(secondary, ButtonHelp::continueInNewSession);
    }
    // The default button: white on the accent.
    KitButton *confirm
        = addButton(m_inputs.confirmTitle, QStringLiteral("-confirm"), m_inputs.confirm, KitButton::Look::prominent);
    const QString returnKey = ShortcutCatalog::display(Qt::Key_Return, 0);
    hoverHelp(confirm,
        returnKey.isEmpty() ? m_inputs.confirmTitle : m_inputs.confirmTitle + QStringLiteral(" (") + returnKey + u')');
}

int ConfirmationCard::rowWidth() const
{
    int width = 0;
    for (const KitButton *button : m_buttons)
        width += button->sizeHint().width();
    // Gaps lie only between buttons: three buttons of 80 give 240 + 2 * 8 = 256.
    return width + kButtonGap * int(m_buttons.size() - 1);
}

bool ConfirmationCard::stacksAt(int width) const
{
    // A row of 256 still fits a card of 276, as 276 - 20 = 256; at 275 the buttons stack.
    return rowWidth() > width - 2 * kPadding;
}

int ConfirmationCard::heightForWidth(int width) const
{
    const int inner = width - 2 * kPadding;
    int height = kPadding + m_title->sizeHint().height();
    if (m_message)
        height += kRowGap + m_message->heightForWidth(std::max(1, inner));
    // The first button's height stands for all of them. The list is never empty, since the
    // constructor adds Cancel and the confirm button without condition.
    const int buttonHeight = m_buttons.first()->sizeHint().height();
    if (stacksAt(width))
        height += kRowGap + int(m_buttons.size()) * buttonHeight + kButtonGap * int(m_buttons.size() - 1);
    else
        height += kRowGap + buttonHeight;
    return height + kPadding;
}

QSize ConfirmationCard::sizeHint() const
{
    // Once placed, the height is the content's at the given width: a layout
    // with room to spare never stretches the card below its buttons.
    const int width = std::max(300, rowWidth() + 2 * kPadding);
    // Before the first placement m_placedWidth is 0, and the hinted width is measured instead.
    return QSize(width, heightForWidth(m_placedWidth > 0 ? m_placedWidth : width));
}

QSize ConfirmationCard::minimumSizeHint() const
{
    // The width may shrink to nothing, but the height stays what the content needs at the current
    // width.
    return QSize(0, heightForWidth(std::max(width(), 1)));
}

void ConfirmationCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void ConfirmationCard::place()
{
    // Recorded first, so that a layout asking for sizeHint() after this gets the height for the
    // new width.
    m_placedWidth = width();
    const int inner = width() - 2 * kPadding;
    int y = kPadding;
    m_title->setGeometry(kPadding, y, inner, m_title->sizeHint().height());
    y += m_title->height() + kRowGap;
    if (m_message) {
        // Below 20 px the inner width is zero or negative; the label is asked for at least 1.
        const int h = m_message->heightForWidth(std::max(1, inner));
        m_message->setGeometry(kPadding, y, inner, h);
        y += h + kRowGap;
    }
    m_stacked = stacksAt(width());
    const int buttonHeight = m_buttons.first()->sizeHint().height();
    if (m_stacked) {
        for (KitButton *button : std::as_const(m_buttons)) {
            button->setGeometry(kPadding, y, inner, buttonHeight);
            y += buttonHeight + kButtonGap;
        }
    } else {
        // Aligned to the right edge: in a card of 400 a row of 256 starts at 400 - 10 - 256 = 134
        // and ends at 390. As the row fits here, x is never less than the padding.
        int x = width() - kPadding - rowWidth();
        for (KitButton *button : std::as_const(m_buttons)) {
            const int w = button->sizeHint().width();
            button->setGeometry(x, y, w, buttonHeight);
            x += w + kButtonGap;
        }
    }
    // A new width can wrap the message differently or switch the buttons between row and stack,
    // which changes the height needed.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void ConfirmationCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    QPainterPath path;
    // Inset by half a pixel, so the outline, 1 wide and centred on the path, stays inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = AppPalette::system(SystemColor::label, dark);
    fill.setAlphaF(0.05);
    painter.fillPath(path, AppPalette::system(SystemColor::controlBackground, dark));
    // Painted second, as a 5% tint over the background fill.
    painter.fillPath(path, fill);
    painter.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
    painter.drawPath(path);
}

} // namespace halvery
