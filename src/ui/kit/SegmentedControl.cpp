/*
 * Draws a track with checkable buttons on it and keeps the choice in an exclusive QButtonGroup,
 * with no second copy to hold in step. Clicks come in through the group's idClicked, arrow keys
 * through SegmentButton's key handler and step(), and both end in picked(), while setChosen()
 * stays silent. Each of these routes runs syncFocus(), which moves the Tab stop and the focus
 * proxy to the chosen segment. Assistive technology acts through SegmentAccessible, which clicks
 * the button and so joins the same route.
 */
#include "ui/kit/SegmentedControl.h"

#include "ui/kit/FocusRing.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace halvery {

namespace {

constexpr double kTrackRadius = 6;
constexpr double kSegmentRadius = 5;
constexpr int kSegmentPadding = 12;
constexpr int kTrackInset = 2;

// A segment as assistive technology reads it: a radio button named by its
// title, checked while chosen. Its press and its toggle both choose it as a
// click does (a plain toggle would check it without telling anyone).
class SegmentAccessible final : public QAccessibleWidget
{
public:
    explicit SegmentAccessible(SegmentButton *segment)
        : QAccessibleWidget(segment, QAccessible::RadioButton)
    {
    }
    [[nodiscard]] SegmentButton *segment() const { return static_cast<SegmentButton *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the button wins; the title only fills in when there is none.
        if (t == QAccessible::Name && segment()->accessibleName().isEmpty())
            return segment()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = segment()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        // A disabled segment offers no actions, and doAction() checks this list, so it ignores
        // requests for one as well.
        return segment()->isEnabled() ? QStringList { pressAction(), toggleAction() } : QStringList {};
    }
    void doAction(const QString &name) override
    {
        if (actionNames().contains(name))
            segment()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *segmentFactory(const QString &, QObject *object)
{
    // Null for other objects lets Qt go on to its other factories.
    if (auto *segment = qobject_cast<SegmentButton *>(object))
        return new SegmentAccessible(segment);
    return nullptr;
}

void installSegmentAccess()
{
    // The initialiser of a local static runs once, so the first segment built registers the
    // factory and later ones skip it.
    static const bool installed = [] {
        QAccessible::installFactory(segmentFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

SegmentButton::SegmentButton(const QString &text, SegmentedControl *control)
    : QPushButton(text, control)
    , m_control(control)
{
    setCheckable(true);
    // Inside a dialog a push button is auto-default unless told otherwise, and a focused segment
    // would then take Enter from the dialog's default button.
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    installSegmentAccess();
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title 40 wide in a font 17 high gives 64 by 25; a font 12 high would give 20 and is raised
    // to 22.
    return { metrics.horizontalAdvance(text()) + 2 * kSegmentPadding, std::max(22, metrics.height() + 8) };
}

QSize SegmentButton::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const QRectF bounds = QRectF(rect());
    const QColor accent = AppLook::current().accent();
    QColor text = AppPalette::system(SystemColor::label, dark);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? accent.darker(115) : accent);
        p.drawRoundedRect(bounds, kSegmentRadius, kSegmentRadius);
        text = Qt::white;
    } else if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::color(PaletteColor::pressedFill, dark));
        p.drawRoundedRect(bounds, kSegmentRadius, kSegmentRadius);
    }
    // On a chosen segment the ring is lightened, as the plain accent would vanish into the accent
    // fill.
    if (hasFocus())
        paintKeyboardFocusRing(p, bounds, isChecked() ? accent.lighter(150) : accent, kSegmentRadius);
    // Set after the fill and the ring are drawn, so that only the title is dimmed.
    if (!isEnabled())
        p.setOpacity(0.45);
    p.setPen(text);
    p.setFont(font());
    // Allows 6 a side where the size hint reserves 12, so a segment at its hinted width shows its
    // title whole and shortens it only when squeezed further.
    const QString shown = QFontMetrics(font()).elidedText(this->text(), Qt::ElideRight, width() - 2 * 6);
    p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void SegmentButton::keyPressEvent(QKeyEvent *event)
{
    // Arrows with these modifiers are left to the base class. Shift is not among them, so Shift
    // with an arrow still moves the choice.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right follow the screen: in a right-to-left layout the next segment lies to the
        // left. Up and Down follow the segment order in both layouts.
        m_control->step(rightToLeft ? 1 : -1);
        return;
    case Qt::Key_Right:
        m_control->step(rightToLeft ? -1 : 1);
        return;
    case Qt::Key_Up:
        m_control->step(-1);
        return;
    case Qt::Key_Down:
        m_control->step(1);
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kTrackInset, kTrackInset, kTrackInset, kTrackInset);
    row->setSpacing(kTrackInset);
    // idClicked comes from clicks and not from setChecked(), which is what keeps setChosen()
    // silent. Clicking the segment already chosen reports it again.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        syncFocus();
        Q_EMIT picked(id);
    });
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            syncFocus();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

SegmentButton *SegmentedControl::addSegment(const QString &text, int id, const QString &objectName)
{
    auto *button = new SegmentButton(text, this);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    // The group reads an id of -1 as a request to assign one itself, counting down from -2, so
    // pass a different id if picked() is to report it.
    m_group->addButton(button, id);
    layout()->addWidget(button);
    syncFocus();
    return button;
}

SegmentButton *SegmentedControl::segment(int id) const
{
    // The cast relies on the group holding nothing but SegmentButtons, so code that reaches it
    // through group() must not add other buttons. An unknown id gives null.
    return static_cast<SegmentButton *>(m_group->button(id));
}

QList<SegmentButton *> SegmentedControl::segments() const
{
    QList<SegmentButton *> out;
    for (QAbstractButton *b : m_group->buttons())
        out.append(static_cast<SegmentButton *>(b));
    return out;
}

void SegmentedControl::setChosen(int id)
{
    if (QAbstractButton *button = m_group->button(id)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group keeps one checked: lift the rule to clear it.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    // Clearing the choice only toggles a segment off, which the idToggled handler ignores, so the
    // Tab stop has to be updated here.
    syncFocus();
}

int SegmentedControl::chosen() const
{
    return m_group->checkedId();
}

void SegmentedControl::step(int step)
{
    const QList<SegmentButton *> all = segments();
    if (all.isEmpty())
        return;
    // With nothing chosen the search starts at the first segment. Disabled ones are skipped in the
    // direction of travel: from 0 with 1 disabled, a step of 1 lands on 2. Another step is clamped
    // to 2, equals the current place and returns without a signal; so does running off the end
    // past disabled segments.
    const qsizetype at = all.indexOf(static_cast<SegmentButton *>(m_group->checkedButton()));
    qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, all.size() - 1);
    while (next >= 0 && next < all.size() && !all.at(next)->isEnabled())
        next += step < 0 ? -1 : 1;
    if (next < 0 || next >= all.size() || next == at)
        return;
    SegmentButton *target = all.at(next);
    // Read before setChecked(), after which checkedButton() is already the target and the old
    // segment's focus can't be asked for.
    const bool hadFocus = m_group->checkedButton() && m_group->checkedButton()->hasFocus();
    target->setChecked(true);
    if (hadFocus || at < 0)
        target->setFocus(Qt::TabFocusReason);
    // setChecked() does not raise idClicked, so an arrow key's pick is reported by hand.
    Q_EMIT picked(m_group->id(target));
}

void SegmentedControl::syncFocus()
{
    const QList<SegmentButton *> all = segments();
    QAbstractButton *stop = m_group->checkedButton();
    if (!stop && !all.isEmpty())
        stop = all.first();
    // Click focus keeps the other segments out of the Tab order while a mouse press can still
    // focus them.
    for (SegmentButton *b : all)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    // Not a stop of its own: a focus asked of the control goes to the chosen segment.
    setFocusProxy(stop);
    update();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    // A well the chosen segment's accent stands out of in either look (3:1
    // at least between the two fills, as a control's states need).
    const QColor track = AppPalette::system(SystemColor::controlBackground, dark);
    p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
    p.setBrush(track);
    // Half a pixel in, the 1-wide outline covers exactly the outermost pixel instead of blurring
    // over two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius, kTrackRadius);
}

} // namespace halvery
