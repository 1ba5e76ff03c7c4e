/*
 * Lays out one caption row: a state glyph, text that shrinks to the room left, and two optional
 * buttons with key hints. setContent() replaces everything the row shows, including the stored
 * button actions, and showHints() then matches the hints to the buttons. The text cuts itself
 * while painting, so the width queries can report what the row would need uncut. Presses that miss
 * a small button but land close to it are caught by the row and turned into clicks.
 */
#include "ui/session/SessionCaptionLine.h"

#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LookColor.h"
#include "ui/session/CaptionButtons.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace halvery {

// The leading glyph: the 8-pt working indicator, pulsing on the frames of
// its clock (still without one), or the queued mark (three short lines), or
// nothing and no room for one.
class SessionCaptionLine::Glyph final : public QWidget
{
public:
    enum class Kind { none, working, queued };
    static constexpr double kIndicator = 8;
    static constexpr double kHalfPeriod = 0.7;

    explicit Glyph(QWidget *parent)
        : QWidget(parent)
    {
        // The fixed size also sets the minimum width, which controlsWidth() relies on for this
        // widget.
        setFixedSize(10, 10);
        hide();
    }
    // The shared frames hold a callback that captures this glyph, so it has to be taken out before
    // the glyph goes.
    ~Glyph() override
    {
        if (m_frames)
            m_frames->remove(this);
    }
    void setFrames(std::shared_ptr<WorkingPulseFrames> frames)
    {
        // Leaves the old frames before joining the new ones, or the old ones would keep calling
        // this glyph. A null pointer leaves it without a pulse.
        if (m_frames)
            m_frames->remove(this);
        m_frames = std::move(frames);
        updatePulse();
    }
    // Stores the kind before changing visibility, because showing can run showEvent() at once and
    // that reads the kind. The later updatePulse() covers what brings no show event: hiding, or a
    // switch between two visible kinds.
    void setKind(Kind kind)
    {
        m_kind = kind;
        setVisible(kind != Kind::none);
        updatePulse();
        update();
    }
    [[nodiscard]] Kind kind() const { return m_kind; }

protected:
    // Also runs when a parent is shown again, where setKind() has no part.
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        updatePulse();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        if (m_kind == Kind::working) {
            // Without frames the phase is 0 and motion is off; with them, motion still depends on
            // motionAllowed().
            WorkingIndicator::paint(painter, QRectF(rect()), AppPalette::color(PaletteColor::amber, dark), kIndicator,
                true, kHalfPeriod, m_frames ? m_frames->pulseMs() : 0, m_frames && WorkingPulseFrames::motionAllowed());
        } else if (m_kind == Kind::queued) {
            painter.setPen(
                QPen(AppPalette::system(SystemColor::secondaryLabel, dark), 1.2, Qt::SolidLine, Qt::RoundCap));
            for (const double y : { 2.5, 5.0, 7.5 })
                painter.drawLine(QPointF(1.5, y), QPointF(8.5, y));
        }
    }

private:
    void updatePulse()
    {
        if (!m_frames)
            return;
        // Each kind but working withdraws the request, so a queued mark causes no repaints.
        m_frames->setPulsing(this, m_kind == Kind::working, [this] { update(); });
    }

    Kind m_kind = Kind::none;
    std::shared_ptr<WorkingPulseFrames> m_frames;
};

// The caption text group: the activity elided at its end, then the tail at
// its full width. Where not even a letter of the activity fits, it goes with
// the separator that joins it to the tail; where the tail alone does not fit
// either, it elides at its end. A cut text ends in "…" and no " · "
// separator stands at either end of what shows.
class SessionCaptionLine::CaptionText final : public QWidget
{
public:
    explicit CaptionText(QWidget *parent)
        : QWidget(parent)
    {
        // Ignoring the width hint lets the layout make the text narrower than its content;
        // otherwise a long caption would push the row wider and shown() would never need to cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        followLookFont(this, TextStyle::caption);
        fitHeight();
    }
    void setParts(const SessionFooterCaption::Parts &parts)
    {
        m_parts = parts;
        setAccessibleName(parts.activity.value_or(QString()) + parts.tail);
        updateGeometry();
        update();
    }
    // Worked out from the current width on each call, so a resize needs no stored text updated.
    // With activity 80 and tail 40 wide, a room of 100 leaves 60 for the activity, which is
    // elided. A room of 45 leaves it 5, too little for a letter, so the tail stands alone. A room
    // of 30 cuts the tail too.
    [[nodiscard]] QString shown() const
    {
        const QFontMetricsF metrics(font());
        const double room = width();
        const QString whole = m_parts.activity.value_or(QString()) + m_parts.tail;
        if (metrics.horizontalAdvance(whole) <= room)
            return whole;
        if (m_parts.activity) {
            const double tail = metrics.horizontalAdvance(m_parts.tail);
            const QString activity = metrics.elidedText(*m_parts.activity, Qt::ElideRight, std::max(0.0, room - tail));
            // An activity cut down to a bare "…" or to nothing fails this test, and digits count
            // as letters.
            if (hasLetters(activity))
                return activity + m_parts.tail;
        }
        return elided(withoutSeparators(m_parts.tail), metrics, room);
    }
    // Gives the width of the uncut text. The layout ignores it, but captionWidth() reports it.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return { int(std::ceil(metrics.horizontalAdvance(m_parts.activity.value_or(QString()) + m_parts.tail))),
            int(std::ceil(metrics.height())) };
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // The height is fixed, so a larger font would be clipped if this did not follow it.
        if (event->type() == QEvent::FontChange)
            fitHeight();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    // One line of its font, which follows the text size.
    void fitHeight() { setFixedHeight(int(std::ceil(QFontMetricsF(font()).height()))); }

    static constexpr QChar kEllipsis = QChar(0x2026);
    static constexpr QChar kSeparator = QChar(0x00B7);

    [[nodiscard]] static bool hasLetters(const QString &text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    }
    // The text without separators or blanks at its ends.
    [[nodiscard]] static QString withoutSeparators(QString text)
    {
        // Strips blanks and separators in any mix: "· 3 files ·" becomes "3 files". Separators
        // inside the text stay.
        const auto isEdge = [](QChar c) { return c == kSeparator || c.isSpace(); };
        while (!text.isEmpty() && isEdge(text.front()))
            text.remove(0, 1);
        while (!text.isEmpty() && isEdge(text.back()))
            text.chop(1);
        return text;
    }
    // `text` cut at its end to `room` with "…", never right after a separator.
    [[nodiscard]] static QString elided(const QString &text, const QFontMetricsF &metrics, double room)
    {
        if (metrics.horizontalAdvance(text) <= room)
            return text;
        // A cut to "edited · …" loses its ellipsis, then the blank and separator before it, and
        // comes out as "edited…". That is shorter than the measured cut, so it still fits. If
        // nothing is left, the result is empty and not a lone ellipsis.
        QString cut = metrics.elidedText(text, Qt::ElideRight, room);
        if (!cut.endsWith(kEllipsis))
            return cut;
        cut.chop(1);
        cut = withoutSeparators(cut);
        return cut.isEmpty() ? QString() : cut + kEllipsis;
    }

    SessionFooterCaption::Parts m_parts;
};

SessionCaptionLine::SessionCaptionLine(QWidget *parent)
    : QWidget(parent)
    , m_glyph(new Glyph(this))
    , m_text(new CaptionText(this))
    , m_sendNow(
          new RunningLineButton(QString(), ButtonHelpText::help(ButtonHelp::sendQueuedNow), TextStyle::caption, this))
    , m_sendNowHint(new KeyHintText(QString(), this))
    , m_background(new BackgroundCallsButton(QString(), BackgroundButtonState::hidden, TextStyle::caption, this))
    , m_backgroundHint(new KeyHintText(QString(), this))
{
    setObjectName(QStringLiteral("session.caption"));
    m_glyph->setObjectName(QStringLiteral("session.caption.glyph"));
    m_sendNow->setObjectName(QStringLiteral("session.caption.sendNow"));
    m_sendNowHint->setObjectName(QStringLiteral("session.caption.sendNowHint"));
    m_background->setObjectName(QStringLiteral("session.caption.background"));
    m_backgroundHint->setObjectName(QStringLiteral("session.caption.backgroundHint"));
    const ShortcutInfo &sendQueued = ShortcutCatalog::info(AppShortcut::sendQueuedNow);
    m_sendNowHint->setDisplay(ShortcutCatalog::display(Qt::Key_Return, sendQueued.modifiers));
    const ShortcutInfo &toBackground = ShortcutCatalog::info(AppShortcut::sendToBackground);
    m_backgroundHint->setDisplay(ShortcutCatalog::display(Qt::Key_B, toBackground.modifiers));
    // The background button needs no call here, as its constructor hides it for the hidden state.
    m_sendNow->hide();
    m_sendNowHint->hide();
    m_backgroundHint->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);
    // The stretch gives the text all spare width, which keeps the buttons at the row's far end.
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_sendNow, 0, Qt::AlignVCenter);
    row->addWidget(m_sendNowHint, 0, Qt::AlignVCenter);
    row->addWidget(m_background, 0, Qt::AlignVCenter);
    row->addWidget(m_backgroundHint, 0, Qt::AlignVCenter);
    // An action usually changes what the line shows, and the new content replaces the stored action: each runs
    // from a copy of its own, so its captures live until it returns.
    connect(m_sendNow, &QAbstractButton::clicked, this, [this] {
        // An empty action makes the click do nothing.
        if (const auto action = m_sendNowAction)
            action();
    });
    connect(m_background, &QAbstractButton::clicked, this, [this] {
        if (const auto action = m_backgroundAction)
            action();
    });
    // The text colour is read while painting, so a repaint is enough; font changes arrive through
    // changeEvent().
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] { m_text->update(); });
}

void SessionCaptionLine::setContent(const SessionFooterCaption::Parts &parts, bool isWorking, bool isQueued,
    const std::optional<QString> &identifier, const std::optional<BackgroundControl> &background,
    const std::optional<SendNowControl> &sendNow)
{
    // Working wins when both flags are set.
    m_glyph->setKind(isWorking ? Glyph::Kind::working : isQueued ? Glyph::Kind::queued : Glyph::Kind::none);
    m_text->setParts(parts);
    m_text->setObjectName(identifier.value_or(QStringLiteral("session.caption.text")));

    m_sendNow->setVisible(sendNow.has_value());
    // Without a control the old action is dropped, so its captures do not stay alive behind a
    // hidden button.
    m_sendNowAction = sendNow ? sendNow->action : nullptr;
    if (sendNow)
        m_sendNow->setText(sendNow->title);

    const bool showsBackground = background && background->state != BackgroundButtonState::hidden;
    // A control passed in with the hidden state counts as none, and its action is not kept.
    m_backgroundAction = showsBackground ? background->action : nullptr;
    if (showsBackground) {
        m_background->setText(background->title);
        m_background->setState(background->state);
    } else {
        m_background->setState(BackgroundButtonState::hidden);
    }
    // Comes last because the hints follow the visibility just given to the buttons.
    showHints();
}

void SessionCaptionLine::showHints()
{
    // Asks isHidden() and not isVisible(), which is also false while a parent is not on screen;
    // content set before the row appears would then lose its hints.
    m_sendNowHint->setVisible(m_showsKeyHints && !m_sendNow->isHidden());
    m_backgroundHint->setVisible(m_showsKeyHints && !m_background->isHidden());
}

void SessionCaptionLine::setShowsKeyHints(bool shows)
{
    if (m_showsKeyHints == shows)
        return;
    m_showsKeyHints = shows;
    showHints();
}

// Adds up everything but the text, with one gap per item for its border with the next. A glyph of
// 10, a button of 60 and a hint of 30 at spacing 4 make 14 + 64 + 34 = 112. The parameter stands
// in for the current hint setting, so a caller can ask about either case without changing the row.
int SessionCaptionLine::controlsWidth(bool withKeyHints) const
{
    const int spacing = layout()->spacing();
    int width = 0;
    const auto add = [&](const QWidget *item, bool shown) {
        // The glyph has no size hint of its own, so its minimum width of 10 is what counts.
        if (shown)
            width += std::max(item->sizeHint().width(), item->minimumWidth()) + spacing;
    };
    add(m_glyph, m_glyph->kind() != Glyph::Kind::none);
    add(m_sendNow, !m_sendNow->isHidden());
    add(m_sendNowHint, withKeyHints && !m_sendNow->isHidden());
    add(m_background, !m_background->isHidden());
    add(m_backgroundHint, withKeyHints && !m_background->isHidden());
    return width;
}

int SessionCaptionLine::captionWidth() const
{
    return m_text->sizeHint().width();
}

QString SessionCaptionLine::shownText() const
{
    return m_text->shown();
}

void SessionCaptionLine::setPulseClock(Clock &clock)
{
    m_glyph->setFrames(WorkingPulseFrames::forClock(clock));
}

bool SessionCaptionLine::showsWorkingGlyph() const
{
    return m_glyph->kind() == Glyph::Kind::working;
}

bool SessionCaptionLine::showsQueuedGlyph() const
{
    return m_glyph->kind() == Glyph::Kind::queued;
}

// Grows each button's area evenly to at least kHitSide; were that 24, a button 16 high would gain
// 4 above and 4 below. Larger buttons are not shrunk. Where the grown areas overlap, the send
// button wins as it is tried first.
QAbstractButton *SessionCaptionLine::controlNear(const QPoint &pos) const
{
    for (QAbstractButton *button :
        { static_cast<QAbstractButton *>(m_sendNow), static_cast<QAbstractButton *>(m_background) }) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        QRect area = button->geometry();
        const int growX = std::max(0, kHitSide - area.width()) / 2;
        const int growY = std::max(0, kHitSide - area.height()) / 2;
        if (area.adjusted(-growX, -growY, growX, growY).contains(pos))
            return button;
    }
    return nullptr;
}

void SessionCaptionLine::mousePressEvent(QMouseEvent *event)
{
    // A press right on an enabled button goes to that button, so this sees the ones beside it.
    m_pressed = controlNear(event->position().toPoint());
    if (!m_pressed)
        QWidget::mousePressEvent(event);
}

void SessionCaptionLine::mouseReleaseEvent(QMouseEvent *event)
{
    // Clears the stored button before clicking, since the action may change the row. The second
    // lookup cancels the click if the pointer has moved off or the button was hidden or disabled
    // meanwhile.
    QAbstractButton *pressed = std::exchange(m_pressed, nullptr);
    if (pressed && controlNear(event->position().toPoint()) == pressed)
        pressed->click();
    else
        QWidget::mouseReleaseEvent(event);
}

} // namespace halvery
