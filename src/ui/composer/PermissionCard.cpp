/*
 * Shows one permission request with its Deny and Allow buttons and passes the answer to a
 * callback. The button row is built once in the constructor, while everything above it is thrown
 * away and built anew by rebuild() whenever the request, the session folder, the look or a fold
 * state changes. The fold states live in the card, so they outlast the widgets that toggle them.
 * Clicks and shortcuts both end in answer(), and refreshButtons() keeps the buttons and the keys
 * enabled together.
 */
#include "ui/composer/PermissionCard.h"

#include "net/text/HiddenMarks.h"
#include "store/newsession/FolderPathDisplay.h"
#include "ui/composer/HeightCap.h"
#include "ui/composer/PermissionCardText.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LaidOutLine.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolRow.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

QColor secondaryText()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

// Both roles are set, so the colour holds whichever of the two a widget draws its text with.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The rounded, shaded box behind the input and the plan.
class ShadedBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::color(PaletteColor::codeFill));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// The hint comes from the same catalogue entry as the key binding, so the text on the button
// follows the shortcut actually in use.
QString shortcutText(bool allow)
{
    const AppShortcut which = allow ? AppShortcut::allowPermission : AppShortcut::denyPermission;
    const ShortcutInfo &info = ShortcutCatalog::info(which);
    return ShortcutCatalog::display(info.key, info.modifiers);
}

} // namespace

// isFirst is settled here for the card's whole life, because the shortcuts are created only in the
// constructor. The closing rebuild() needs the buttons and m_layout to exist, as it inserts above
// the button row and then refreshes the buttons.
PermissionCard::PermissionCard(PermissionRequest request, bool isFirst, bool isDisabled,
    std::optional<QString> sessionFolder, std::function<void(bool allow)> onAnswer, QWidget *parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_isFirst(isFirst)
    , m_isDisabled(isDisabled)
    , m_sessionFolder(std::move(sessionFolder))
    , m_onAnswer(std::move(onAnswer))
{
    setAttribute(Qt::WA_Hover);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(8);

    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    m_deny = new KitButton(KitButton::Look::bordered, buttons);
    m_deny->setObjectName(QStringLiteral("permission.deny"));
    m_allow = new KitButton(KitButton::Look::prominent, buttons);
    m_allow->setObjectName(QStringLiteral("permission.allow"));
    // The default button: filled with the accent colour.
    m_allow->setTextStyle(TextStyle::body, FontWeight::semibold);
    row->addWidget(m_deny);
    row->addWidget(m_allow);
    connect(m_deny, &QAbstractButton::clicked, this, [this] { answer(false); });
    connect(m_allow, &QAbstractButton::clicked, this, [this] { answer(true); });
    m_layout->addWidget(buttons);

    // Only one card in a window may own these keys: with two enabled shortcuts on the same
    // sequence Qt reports an ambiguous activation instead of activated(), and neither card would
    // answer.
    if (m_isFirst) {
        m_allowKey = new QShortcut(ShortcutCatalog::sequence(AppShortcut::allowPermission), this);
        m_allowKey->setObjectName(QStringLiteral("permission.allowKey"));
        m_denyKey = new QShortcut(ShortcutCatalog::sequence(AppShortcut::denyPermission), this);
        m_denyKey->setObjectName(QStringLiteral("permission.denyKey"));
        // The window context lets the keys work while the focus is elsewhere in the window, such
        // as in a text field.
        for (QShortcut *key : { m_allowKey, m_denyKey })
            key->setContext(Qt::WindowShortcut);
        connect(m_allowKey, &QShortcut::activated, this, [this] { answer(true); });
        connect(m_denyKey, &QShortcut::activated, this, [this] { answer(false); });
    }

    // Fonts, label colours and the header's pixmap are fixed when the widgets are made, so a new
    // look needs new widgets and not just a repaint.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] { rebuild(); });
    rebuild();
}

void PermissionCard::setRequest(const PermissionRequest &request)
{
    if (request == m_request)
        return;
    // An update to the same request keeps what the user has unfolded; a different request starts
    // folded, so its input is not shown in a state chosen for another one.
    if (request.requestId != m_request.requestId) {
        m_showsFullInput = false;
        m_showsDetails = false;
    }
    m_request = request;
    rebuild();
}

void PermissionCard::setDisabled(bool disabled)
{
    if (disabled == m_isDisabled)
        return;
    m_isDisabled = disabled;
    // Only the buttons depend on this flag. Leaving the body alone keeps its text selection and
    // scroll position.
    refreshButtons();
}

void PermissionCard::setSessionFolder(const std::optional<QString> &folder)
{
    if (folder == m_sessionFolder)
        return;
    // The folder goes into the choice of presentation as well as the path and detail lines, so the
    // whole body is built again.
    m_sessionFolder = folder;
    rebuild();
}

// Invisible characters in the title are made visible, so the spoken name and the announced text do
// not hide them.
QString PermissionCard::announcement() const
{
    return QStringLiteral("Permission request: ") + HiddenMarks::revealed(m_request.title);
}

// An empty input blocks only Allow: the user can still refuse a request whose content has not been
// shown, but cannot approve it. The same condition sets the buttons in refreshButtons(), and the
// two must stay in step.
void PermissionCard::answer(bool allow)
{
    // The keys are off with the buttons; this covers a key that fires
    // between a change and the next refresh.
    if (m_isDisabled || (allow && m_request.input.isEmpty()))
        return;
    if (m_onAnswer)
        m_onAnswer(allow);
}

void PermissionCard::refreshButtons()
{
    const bool placeholder = m_request.input.isEmpty();
    m_deny->setEnabled(!m_isDisabled);
    m_allow->setEnabled(!m_isDisabled && !placeholder);
    for (const bool allow : { false, true }) {
        KitButton *button = allow ? m_allow : m_deny;
        const QString title = PermissionCardText::actionTitle(
            allow ? QStringLiteral("Allow") : QStringLiteral("Deny"), HiddenMarks::revealed(m_request.toolName));
        button->setText(title);
        button->setAccessibleName(title);
        // Only the first card has shortcuts, so only there do the button and its tooltip name a
        // key.
        const QString hint = m_isFirst ? shortcutText(allow) : QString();
        button->setHint(hint);
        button->setToolTip(hint.isEmpty() ? title : title + QStringLiteral(" (") + hint + u')');
    }
    // The key pointers are set only on the first card. Each key copies its button's state, so a
    // disabled button cannot be worked round from the keyboard.
    if (m_allowKey)
        m_allowKey->setEnabled(m_allow->isEnabled());
    if (m_denyKey)
        m_denyKey->setEnabled(m_deny->isEnabled());
}

// The label comes back without a parent; the caller has to add it to a layout, which gives it one.
// maxLines limits the height rather than the text: 3 lines of 15 pixels give 3 * 15 + 2 = 47, and
// anything lower is cut off.
QLabel *PermissionCard::makeLabel(const QString &text, TextStyle style, bool secondary, std::optional<int> maxLines)
{
    // What the request asks shows its invisible controls as marks; a copy
    // of it is the exact text.
    auto *label = new MarkedTextLabel;
    label->setMarkedText(MarkedText::name(text));
    label->setWordWrap(true);
    selectableByPointer(label);
    label->setFont(appFont(style));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (secondary)
        setTextColor(label, secondaryText());
    if (maxLines)
        label->setMaximumHeight(int(laidOutLineHeight(label->font())) * *maxLines + 2);
    return label;
}

QWidget *PermissionCard::makeHeader(const QString &symbol)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = appFont(TextStyle::headline);
    const int size = QFontMetrics(font).height();
    auto *icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("permission.symbol"));
    // A pixmap cannot be asked which symbol it shows, so the name is kept beside it as a property.
    icon->setProperty("symbol", symbol);
    // The pixmap is drawn for the card's pixel ratio, and must be remade if it is to stay sharp at
    // another one.
    icon->setPixmap(
        Symbols::pixmap(symbol, QSizeF(size, size), AppPalette::color(PaletteColor::caution), devicePixelRatioF()));
    icon->setFixedSize(size, size);
    row->addWidget(icon);
    const MarkedText title = MarkedText::name(PermissionCardText::cardTitle(m_request.toolName, m_request.title));
    auto *label = new MarkedTextLabel(header);
    label->setObjectName(QStringLiteral("permission.title"));
    label->setFont(font);
    // Selectable by the pointer, yet no control: a click on it leaves the
    // keyboard in the composer, and a screen reader reads it as text.
    selectableByPointer(label);
    // With the Ignored policy a long title does not widen the card. The label takes the space that
    // is left, at least 40 pixels, and the tooltip carries the whole title.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    label->setMarkedText(title);
    label->setToolTip(title.shown());
    row->addWidget(label, 1);
    return header;
}

// The input has up to three forms: named fields, a shorter display text, and the raw input. Fields
// win over the display text when there are any, and m_showsFullInput replaces either with the raw
// input. The home folder is shortened in all three, so even the full view is not letter for letter
// the raw string.
QWidget *PermissionCard::makeInputBox()
{
    const auto fields = PermissionCardText::inputFields(m_request.toolName, m_request.input);
    const QString display = PermissionPresentations::displayInput(m_request.toolName, m_request.input);
    // When there are no fields and the display text equals the raw input, both views would look
    // the same, so no toggle is offered.
    const bool canSwitch = fields.has_value() || display != m_request.input;

    auto *box = new ShadedBox;
    box->setObjectName(QStringLiteral("permission.inputBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(4);
    row->setAlignment(Qt::AlignTop);

    auto *cap = new HeightCap(kBoxMaximum, box);
    cap->setObjectName(QStringLiteral("permission.inputCap"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!fields || m_showsFullInput) {
        QLabel *text = makeLabel(PermissionCardText::shorteningHome(m_showsFullInput ? m_request.input : display),
            TextStyle::caption, false, std::nullopt);
        text->setObjectName(QStringLiteral("permission.inputText"));
        // Replaces the font makeLabel() has set, because raw input and commands are shown
        // monospaced while field values are not.
        text->setFont(appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced));
        column->addWidget(text);
    } else {
        for (const PermissionCardText::InputField &field : *fields) {
            auto *entry = new QWidget(content);
            entry->setObjectName(QStringLiteral("permission.field"));
            auto *stack = new QVBoxLayout(entry);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(2);
            QLabel *label = makeLabel(field.label, TextStyle::caption2, true, std::nullopt);
            label->setObjectName(QStringLiteral("permission.fieldLabel"));
            stack->addWidget(label);
            QLabel *value
                = makeLabel(PermissionCardText::shorteningHome(field.value), TextStyle::caption, false, std::nullopt);
            value->setObjectName(QStringLiteral("permission.fieldValue"));
            stack->addWidget(value);
            column->addWidget(entry);
        }
    }
    cap->setWidget(content);
    content->setAutoFillBackground(false); // the box's shade shows through
    row->addWidget(cap, 1, Qt::AlignTop);

    if (canSwitch) {
        auto *toggle = new KitButton(KitButton::Look::glyph, box);
        toggle->setObjectName(QStringLiteral("permission.fullInputToggle"));
        toggle->setSymbol(m_showsFullInput ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 11);
        toggle->setFrameSize(QSize(18, 18));
        QString title = QStringLiteral("Show full input");
        QString help = QStringLiteral("Show the full input");
        // The way back is named after what the folded view holds: the fields if the tool has them,
        // otherwise the command.
        if (m_showsFullInput) {
            title = fields ? QStringLiteral("Show fields") : QStringLiteral("Show command");
            help = fields ? QStringLiteral("Show the fields") : QStringLiteral("Show the command");
        }
        toggle->setAccessibleName(title);
        toggle->setToolTip(help);
        // The handler is bound to the card and touches only its members, since rebuild() detaches
        // the very button that was clicked.
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_showsFullInput = !m_showsFullInput;
            rebuild();
        });
        row->addWidget(toggle, 0, Qt::AlignTop);
    }
    return box;
}

// The plan is rendered as Markdown, not as a marked label like the other texts, and shares the
// height limit of the input box.
QWidget *PermissionCard::makePlanBox(const QString &plan)
{
    auto *box = new ShadedBox;
    box->setObjectName(QStringLiteral("permission.planBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    auto *cap = new HeightCap(kBoxMaximum, box);
    cap->setObjectName(QStringLiteral("permission.planCap"));
    auto *markdown = new MarkdownText(plan, MarkdownText::Look::chat);
    markdown->setObjectName(QStringLiteral("permission.plan"));
    markdown->setSelectable(true);
    markdown->setTone(MarkdownTextTone::standard);
    markdown->setFitsWidth(false);
    cap->setWidget(markdown);
    markdown->setAutoFillBackground(false);
    column->addWidget(cap);
    return box;
}

// The presentation is worked out first, because the card's object name, the spacing and the choice
// of rows all depend on it. Calling this again at any time is fine for the fold states, which are
// read here and never reset.
void PermissionCard::rebuild()
{
    m_presentation = PermissionPresentations::of(m_request, m_sessionFolder);
    setObjectName(PermissionPresentations::identifier(m_presentation));
    setAccessibleName(announcement());

    // A toggle's click rebuilds the body it sits in: the old body leaves the
    // card at once and is deleted once the click is over.
    for (QWidget *old : { static_cast<QWidget *>(m_body.data()), static_cast<QWidget *>(m_reason.data()) }) {
        // There is nothing to remove on the first build, nor a reason to remove if none has been
        // shown.
        if (!old)
            continue;
        old->hide();
        // Losing its parent also takes the widget out of m_layout, so the positions 0 and 1 used
        // below count only the new rows and the buttons.
        old->setParent(nullptr);
        old->deleteLater();
    }
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("permission.body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_presentation == PermissionPresentation::compact ? 4 : 8);
    const bool hasInput = !m_request.input.isEmpty();

    switch (m_presentation) {
    case PermissionPresentation::compact: {
        column->addWidget(makeHeader(ToolRow::symbolName(m_request.toolName, false)));
        // The detail line is optional and held to 3 lines, which keeps the compact card short; the
        // input itself waits behind the Details toggle.
        if (const auto detail = PermissionCardText::compactDetail(m_request, m_sessionFolder)) {
            QLabel *line = makeLabel(*detail, TextStyle::caption, true, 3);
            line->setObjectName(QStringLiteral("permission.detail"));
            column->addWidget(line);
        }
        if (hasInput) {
            auto *toggle = new KitButton(KitButton::Look::line, body);
            toggle->setObjectName(QStringLiteral("permission.details"));
            toggle->setSymbol(m_showsDetails ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 11);
            toggle->setText(QStringLiteral("Details"));
            toggle->setTextStyle(TextStyle::caption);
            toggle->setToolTip(m_showsDetails ? QStringLiteral("Hide the request's input")
                                              : QStringLiteral("Show the request's input"));
            toggle->setAccessibleName(
                m_showsDetails ? QStringLiteral("Hide the details") : QStringLiteral("Show the details"));
            connect(toggle, &QAbstractButton::clicked, this, [this] {
                m_showsDetails = !m_showsDetails;
                rebuild();
            });
            column->addWidget(toggle, 0, Qt::AlignLeft);
            // Folding the details does not touch m_showsFullInput, so opening them again shows the
            // same form of the input as before.
            if (m_showsDetails)
                column->addWidget(makeInputBox());
        }
        break;
    }
    case PermissionPresentation::full: {
        column->addWidget(makeHeader(QStringLiteral("lock.shield")));
        // This card shows its input box at once, with no Details toggle. The path and the
        // description are each left out when the request yields none.
        if (const auto path = PermissionPresentations::rawPath(m_request, m_sessionFolder)) {
            QLabel *line = makeLabel(FolderPathDisplay::tilde(*path), TextStyle::caption, true, 3);
            line->setObjectName(QStringLiteral("permission.path"));
            column->addWidget(line);
        }
        if (const auto description = PermissionPresentations::bashDescription(m_request.toolName, m_request.input)) {
            QLabel *line = makeLabel(*description, TextStyle::callout, true, std::nullopt);
            line->setObjectName(QStringLiteral("permission.description"));
            column->addWidget(line);
        }
        if (hasInput)
            column->addWidget(makeInputBox());
        break;
    }
    case PermissionPresentation::plan:
        column->addWidget(makeHeader(QStringLiteral("lock.shield")));
        // If no plan can be read from the input, the card shows just its header, a reason if there
        // is one, and the buttons.
        if (const auto plan = PermissionPresentations::planText(m_request.input))
            column->addWidget(makePlanBox(*plan));
        break;
    }
    m_body = body;
    m_layout->insertWidget(0, body);

    // The reason goes to position 1, between the body and the buttons, so the body must already be
    // in at position 0. An empty reason gets no label, which would otherwise add a blank row and
    // its spacing.
    if (m_request.decisionReason && !m_request.decisionReason->isEmpty()) {
        m_reason = makeLabel(*m_request.decisionReason, TextStyle::caption, true, std::nullopt);
        m_reason->setObjectName(QStringLiteral("permission.reason"));
        m_layout->insertWidget(1, m_reason);
    }
    // The titles carry the tool name and Allow depends on the input, so a changed request reaches
    // the buttons only through this call.
    refreshButtons();
    updateGeometry();
}

void PermissionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border on whole pixels and keeps its outer edge
    // inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppPalette::color(PaletteColor::cautionCardBorder), 1));
    p.setBrush(AppPalette::color(PaletteColor::cautionCardFill));
    p.drawRoundedRect(bounds, kRadius, kRadius);
}

void PermissionCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QString text = announcement();
    // The accessibility alert is sent only while assistive technology is active, but announced()
    // goes out on every show, so listeners get the text either way. The accessible name is already
    // in place, as rebuild() set it in the constructor.
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    Q_EMIT announced(text);
}

} // namespace halvery
