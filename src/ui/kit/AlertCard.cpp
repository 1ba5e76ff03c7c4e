/*
 * Draws a tinted alert card and places its title, body and buttons by hand, without a QLayout.
 * Setters change one part and then call relayout, which reports a new size and, on a visible card,
 * runs layoutFor. That one method serves both measuring, for heightForWidth and sizeHint, and
 * placing, on show, resize and relayout, so the reported height and the real positions agree.
 * Painting covers only the shadow, the card and the symbol; the remaining parts are child widgets.
 */
#include "ui/kit/AlertCard.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace halvery {

namespace {

// Each kind has its own case; the return after the switch serves a value outside the enum.
PaletteColor fillOf(AlertCardKind kind)
{
    switch (kind) {
    case AlertCardKind::caution:
        return PaletteColor::cautionBannerFill;
    case AlertCardKind::error:
        return PaletteColor::errorBannerFill;
    case AlertCardKind::notice:
        return PaletteColor::noticeCardFill;
    }
    return PaletteColor::noticeCardFill;
}

// Plain text format makes markup in a message show literally, and setText uses that format to
// recognise a label it may reuse.
QLabel *makeTextLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    selectableByPointer(label);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

AlertCard::AlertCard(AlertCardKind kind, const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_symbol(symbol)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Frame));
    auto policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A new look can change font metrics as well as colours, so the parts are measured again
    // before the repaint.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        applyFonts();
        relayout();
        update();
    });
    applyFonts();
}

void AlertCard::setKind(AlertCardKind kind)
{
    m_kind = kind;
    update();
}

void AlertCard::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

// No value removes the label, while an empty string still counts as a title and keeps its row in
// the layout.
void AlertCard::setTitle(const std::optional<QString> &title)
{
    if (!title) {
        delete m_title;
        m_title = nullptr;
    } else {
        if (!m_title)
            m_title = makeTextLabel(this);
        m_title->setText(*title);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_title->show();
    }
    // Fonts come before relayout because the label's height is measured with the font it has at
    // that moment.
    applyFonts();
    relayout();
}

// Null removes the body, and passing the current widget again keeps it. A replaced widget is
// deleted later, from the event loop, so it is still alive when one of its own signals leads here.
// m_content is a QPointer, so a body destroyed elsewhere reads as null and is skipped by the
// layout.
void AlertCard::setContent(QWidget *content)
{
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    applyFonts();
    relayout();
}

void AlertCard::setText(const QString &text)
{
    auto *label = qobject_cast<QLabel *>(m_content.data());
    // A label with another text format, such as one given through setContent, is replaced rather
    // than filled.
    if (!label || label->textFormat() != Qt::PlainText) {
        label = makeTextLabel(this);
        setContent(label);
    }
    label->setText(text);
    // setContent measured the new label while it had no text, so the height has to be worked out
    // again.
    relayout();
}

// Before the first show the text is only stored: setting A and then B announces just B when the
// card appears. After that, a different text is announced at once, while the same text or no text
// stays silent.
void AlertCard::setAnnouncement(const std::optional<QString> &announcement)
{
    const bool changed = announcement != m_announcement;
    m_announcement = announcement;
    if (changed && m_announcedOnce && announcement)
        Q_EMIT announced(*announcement);
}

void AlertCard::relayout()
{
    // The parent's layout may answer with a resize later; placing the parts now also covers a
    // change that leaves the card's size as it was.
    updateGeometry();
    // A card being filled before it shows is placed once, when it shows.
    if (isVisible())
        layoutFor(width(), true);
}

void AlertCard::showEvent(QShowEvent *event)
{
    layoutFor(width(), true);
    QWidget::showEvent(event);
    // The flag is set even without an announcement, so one that is given after the first show goes
    // out immediately.
    if (!m_announcedOnce) {
        m_announcedOnce = true;
        if (m_announcement)
            Q_EMIT announced(*m_announcement);
    }
}

void AlertCard::setHelp(const std::optional<QString> &help)
{
    setToolTip(QString());
    if (help)
        hoverHelp(this, *help);
}

KitButton *AlertCard::makeActionButton(
    const QString &title, const std::optional<QString> &hint, std::function<void()> action, QWidget *parent)
{
    auto *button = new KitButton(KitButton::Look::bordered, parent);
    button->setText(title);
    button->setTextStyle(TextStyle::callout);
    if (hint)
        button->setHint(*hint);
    // The button is the connection's context, so the stored function goes away together with the
    // button.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// The button is rebuilt on every call, so a pointer taken earlier from actionButton() is no longer
// valid afterwards. A title without an action, or the reverse, leaves no button.
void AlertCard::setAction(const std::optional<QString> &title, std::function<void()> action,
    const std::optional<QString> &help, const std::optional<QString> &hint, const std::optional<QString> &actionID)
{
    delete m_actionButton;
    m_actionButton = nullptr;
    if (title && action) {
        m_actionButton = makeActionButton(*title, hint, std::move(action), this);
        if (actionID)
            m_actionButton->setObjectName(*actionID);
        if (help)
            hoverHelp(m_actionButton, *help);
        m_actionButton->show();
    }
    relayout();
}

void AlertCard::setOnClose(std::function<void()> onClose)
{
    m_onClose = std::move(onClose);
    if (!m_onClose) {
        delete m_closeButton;
        m_closeButton = nullptr;
    } else if (!m_closeButton) {
        m_closeButton = new HeaderIconButton(
            QStringLiteral("xmark"), ButtonHelpText::help(ButtonHelp::dismissNotice), QStringLiteral("Close"), this);
        // The constructor receives the finished help text, so the identifier that hoverHelp would
        // store is set by hand here.
        m_closeButton->setProperty("hoverHelpId", ButtonHelpText::name(ButtonHelp::dismissNotice));
        m_closeButton->setObjectName(QStringLiteral("notice.close"));
        // The function is read from m_onClose at click time, which lets a later setOnClose swap it
        // while the button stays.
        connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
        m_closeButton->show();
    }
    relayout();
}

// Floating adds an 8 pixel margin on each side for the shadow, so the same content needs 16 pixels
// more height and all parts move.
void AlertCard::setFloating(bool floating)
{
    m_floating = floating;
    relayout();
    update();
}

void AlertCard::applyFonts()
{
    const QFont callout = appFont(TextStyle::callout);
    if (m_title)
        m_title->setFont(appFont(TextStyle::headline));
    if (m_content)
        m_content->setFont(callout);
}

QMargins AlertCard::outerMargins() const
{
    return m_floating ? QMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin) : QMargins();
}

// Places the parts when apply is true and returns the full height either way. The buttons take
// their room from the right first, and the text column gets what is left. With width 300, no outer
// margin, a font height of 16 and a close button 20 wide, right goes 290, 270, 262 and x goes 10,
// 32, so the column is 230 wide.
int AlertCard::layoutFor(int width, bool apply) const
{
    const QMargins outer = outerMargins();
    const int cardLeft = outer.left();
    const int cardWidth = std::max(0, width - outer.left() - outer.right());
    const QFontMetrics fm(appFont(TextStyle::callout));
    const int symbolSize = fm.height() - 2;
    int x = cardLeft + kPadding;
    int right = cardLeft + cardWidth - kPadding;
    const int top = outer.top() + kPadding;
    int buttonsHeight = 0;
    if (m_closeButton) {
        right -= m_closeButton->width();
        buttonsHeight = std::max(buttonsHeight, m_closeButton->height());
        // Centres the button on the first text line: top 10, font height 16 and button height 20
        // give y = 8.
        if (apply)
            m_closeButton->move(right, top + fm.height() / 2 - m_closeButton->height() / 2);
        right -= kSpacing;
    }
    if (m_actionButton) {
        const QSize hint = m_actionButton->sizeHint();
        right -= hint.width();
        buttonsHeight = std::max(buttonsHeight, hint.height());
        if (apply)
            m_actionButton->setGeometry(right, top + fm.height() / 2 - hint.height() / 2, hint.width(), hint.height());
        right -= kSpacing;
    }
    x += symbolSize + kSpacing;
    // Keeps the width positive when the buttons use up a narrow card.
    const int columnWidth = std::max(1, right - x);
    int y = top;
    if (m_title) {
        const int h = m_title->heightForWidth(columnWidth);
        if (apply)
            m_title->setGeometry(x, y, columnWidth, h);
        y += h + 4;
    }
    if (m_content) {
        int h
            = m_content->hasHeightForWidth() ? m_content->heightForWidth(columnWidth) : m_content->sizeHint().height();
        // A plain QWidget without a size hint reports -1, which would pull the height down.
        h = std::max(h, 0);
        if (apply)
            m_content->setGeometry(x, y, columnWidth, h);
        y += h;
    } else if (m_title) {
        // Without a body, the gap of 4 added after the title is taken back.
        y -= 4;
    }
    const int textHeight = y - top;
    // The tallest of text, buttons and symbol decides: a title of 18 and a body of 32 make 54 of
    // text, so 74 with both paddings.
    return outer.top() + kPadding + std::max({ textHeight, buttonsHeight, symbolSize }) + kPadding + outer.bottom();
}

int AlertCard::heightForWidth(int width) const
{
    return layoutFor(width, false);
}

QSize AlertCard::sizeHint() const
{
    // Layouts ask heightForWidth for the real height; the hint follows the current width.
    const int width = this->width() > 0 && testAttribute(Qt::WA_Resized)
        ? this->width()
        : 360 + outerMargins().left() + outerMargins().right();
    return QSize(width, heightForWidth(width));
}

// Leaves room for one line of text between the paddings, which is 36 high for a font height of 16
// on a card that is not floating.
QSize AlertCard::minimumSizeHint() const
{
    const QFontMetrics fm(appFont(TextStyle::callout));
    return QSize(120, outerMargins().top() + outerMargins().bottom() + 2 * kPadding + fm.height());
}

void AlertCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFor(width(), true);
}

void AlertCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const QRectF card = QRectF(rect()).marginsRemoved(outerMargins());
    if (m_floating) {
        // A soft shadow of radius 8, offset 2 points upwards, at 0.12 opacity in all.
        QColor shadow = AppPalette::color(PaletteColor::rowShadow, dark);
        const int steps = 8;
        // Stacks rounded rectangles from the widest to the tightest, with alpha rising from 0.003
        // at i = 8 to 0.024 at i = 1, so the overlap darkens towards the card. The card is painted
        // afterwards and covers the middle.
        for (int i = steps; i >= 1; --i) {
            shadow.setAlphaF(float(0.12 / steps * 1.6 * (1.0 - double(i - 1) / steps)));
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(card.translated(0, -2).adjusted(-i, -i, i, i), 8 + i, 8 + i);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::color(fillOf(m_kind), dark));
    p.drawRoundedRect(card, 8, 8);
    const QFontMetrics fm(appFont(TextStyle::callout));
    // Must match the symbol size in layoutFor, which starts the text column one spacing to the
    // right of it.
    const double symbolSize = fm.height() - 2;
    const QRectF symbolRect(card.left() + kPadding, card.top() + kPadding + 1, symbolSize, symbolSize);
    Symbols::paint(p, symbolRect, m_symbol, AppPalette::system(SystemColor::label, dark));
}

} // namespace halvery
