/*
 * Shows a cost as caption text that acts as a button when it has something to open. A press passes
 * mousePressEvent() while isClickable() holds, and the click then reaches open(), which runs the
 * supplied action or else builds a popup with the cost switches. The button tracks that popup
 * through a guarded pointer, so at most one exists at a time.
 */
#include "ui/session/CostDisplayButton.h"

#include "store/prefs/AppPreferences.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/PopupPlacement.h"
#include "ui/session/CostDisplayToggles.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

CostDisplayButton::CostDisplayButton(std::shared_ptr<AppPreferences> preferences, QWidget *parent)
    : QAbstractButton(parent)
    , m_preferences(std::move(preferences))
{
    setObjectName(QStringLiteral("composer.cost"));
    setAccessibleName(QStringLiteral("Cost display"));
    setToolTip(ButtonHelpText::help(ButtonHelp::sessionCost));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CostDisplayButton::open);
    // The caption font can change with the look, so the size hint is asked for again along with
    // the repaint.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

CostDisplayButton::~CostDisplayButton()
{
    // Runs while m_preferences is still held: the switches in the popup refer to its defaults, and
    // child cleanup would come after the members are gone. The pointer is null once the popup has
    // closed and been deleted.
    delete m_popover;
}

void CostDisplayButton::setCostText(const QString &text)
{
    setText(text);
    setAccessibleDescription(text);
    updateGeometry();
    update();
}

void CostDisplayButton::setOnOpen(std::function<void()> onOpen)
{
    m_onOpen = std::move(onOpen);
}

bool CostDisplayButton::isClickable() const
{
    return m_onOpen || (m_preferences && m_preferences->nerdMode());
}

void CostDisplayButton::mousePressEvent(QMouseEvent *event)
{
    // Plain text takes no clicks: nothing happens and nothing looks pressed.
    if (!isClickable()) {
        // Ignoring the press hands it on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CostDisplayButton::enterEvent(QEnterEvent *event)
{
    // Chosen at each entry, since the action and nerd mode can change between visits.
    setCursor(isClickable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::enterEvent(event);
}

void CostDisplayButton::open()
{
    // A supplied action wins over the popover, even in nerd mode.
    if (m_onOpen) {
        m_onOpen();
        return;
    }
    // Checked again because a click made from code does not pass through mousePressEvent().
    if (!m_preferences || !m_preferences->nerdMode())
        return;
    delete m_popover;
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("composer.cost.popover"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CostDisplayPopover(*m_preferences, popup));
    // Sized before placing, so the popup has its final size when its position is worked out.
    popup->adjustSize();
    // The arrow sits on the popover's bottom edge: it opens above the cost
    // (under it where the screen has no room above).
    PopupPlacement::place(popup, this, PopupPlacement::Side::above);
    m_popover = popup;
    popup->show();
}

QSize CostDisplayButton::sizeHint() const
{
    const QFontMetrics metrics(AppLook::current().font(TextStyle::caption));
    // Text 40 wide gives a hint of 42; centred, it keeps one pixel free on either side.
    return { metrics.horizontalAdvance(text()) + 2, metrics.height() };
}

void CostDisplayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = AppLook::current().isDark();
    QColor ink = AppPalette::system(SystemColor::secondaryLabel, dark);
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.5f);
    painter.setPen(ink);
    painter.setFont(AppLook::current().font(TextStyle::caption));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

CostDisplayPopover::CostDisplayPopover(AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("costDisplay.popover"));
    setFont(AppLook::current().font(TextStyle::callout));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(new CostDisplayToggles(preferences.defaults(), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace halvery
