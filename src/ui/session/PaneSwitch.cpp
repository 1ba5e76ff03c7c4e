/*
 * Lets the user pick the chat, the board or both, and paints the controls for it. Clicks do not
 * touch the controls' own look: they write a new choice to the shell, whose change signals lead
 * back to refresh(), which reads the resulting state and passes it to the tabs or the toggle. The
 * tab switch also listens to its session, for the title count and the dot. Colours and fonts are
 * read while painting, so a change of look needs no stored copies updated.
 */
#include "ui/session/PaneSwitch.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/usage/UsageBar.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace halvery {

namespace {

constexpr double kDot = 7;
constexpr double kDotGap = 5;
constexpr double kTabPadding = 8;

QColor tintFill()
{
    // The accent at a fifth of full opacity, shared by the selected tab and the split toggle.
    QColor tint = AppLook::current().accent();
    tint.setAlphaF(0.2f);
    return tint;
}

QFont tabFont(bool selected)
{
    return AppLook::current().font(
        TextStyle::callout, selected ? std::optional(FontWeight::semibold) : std::optional(FontWeight::regular));
}

// Falls back to the bare words when the shortcut has no display text, so no empty brackets appear.
// With "Chat" and "Ctrl+[" the result is "Chat (Ctrl+[)".
QString withShortcut(const QString &words, int key, AppShortcut shortcut)
{
    const QString keys = ShortcutCatalog::display(key, ShortcutCatalog::info(shortcut).modifiers);
    return keys.isEmpty() ? words : words + QStringLiteral(" (") + keys + QLatin1Char(')');
}

} // namespace

// ------------------------------------------------------------------ PaneTab

PaneTab::PaneTab(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaneTab::setContent(const QString &title, bool showsDot, bool isSelected)
{
    m_showsDot = showsDot;
    m_isSelected = isSelected;
    setText(title);
    // The dot is only painted, so the accessible name has to say it in words.
    setAccessibleName(showsDot ? title + QStringLiteral(", updated") : title);
    setAccessibleDescription(isSelected ? QStringLiteral("selected") : QString());
    updateGeometry();
    update();
}

// Measures with the semibold font in either state, so selecting a tab does not change its hint and
// move its neighbour. Text 30.2 wide with a dot gives 30.2 + 16 + 12 = 58.2, rounded up to 59;
// without the dot it is 46.2, so 47.
QSize PaneTab::sizeHint() const
{
    const QFontMetricsF metrics(tabFont(true));
    double width = metrics.horizontalAdvance(text()) + 2 * kTabPadding;
    if (m_showsDot)
        width += kDotGap + kDot;
    return { int(std::ceil(width)), std::max(22, int(std::ceil(metrics.height())) + 4) };
}

// Repeats the layout of paintEvent(), where text, gap and dot are centred as one group; both must
// change together. In a tab 100 by 22 with text 40 wide the group is 52 wide and starts at 24, so
// the dot starts at 24 + 40 + 5 = 69, with its top at 7.5. It assumes that the dot is shown.
QRectF PaneTab::dotRect() const
{
    const QFontMetricsF metrics(tabFont(m_isSelected));
    const double content = metrics.horizontalAdvance(text()) + kDotGap + kDot;
    const double left = (width() - content) / 2 + metrics.horizontalAdvance(text()) + kDotGap;
    return { left, (height() - kDot) / 2, kDot, kDot };
}

bool PaneTab::event(QEvent *event)
{
    // The dot has its own help: the board changed since it was last seen.
    if (event->type() == QEvent::ToolTip && m_showsDot) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Three extra pixels on each side turn the 7-wide dot into a target 13 wide.
        if (dotRect().adjusted(-3, -3, 3, 3).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), ButtonHelpText::help(ButtonHelp::unseenBoard), this);
            // Reporting the event as handled keeps the base class from putting up the tab's own
            // tool tip instead.
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void PaneTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    if (m_isSelected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintFill());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QFont font = tabFont(m_isSelected);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(AppPalette::system(isEnabled() ? SystemColor::label : SystemColor::tertiaryLabel, dark));
    const double textWidth = metrics.horizontalAdvance(text());
    // Without a dot the text is centred alone, so it shifts when the dot comes or goes.
    const double content = textWidth + (m_showsDot ? kDotGap + kDot : 0);
    const double left = (width() - content) / 2;
    // The extra unit gives the text box some slack against rounding; the dot's place does not
    // depend on it.
    painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_showsDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteColor::amber, dark));
        painter.drawEllipse(dotRect());
    }
}

// ------------------------------------------------------------------ PaneModeSwitch

PaneModeSwitch::PaneModeSwitch(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(shell)
    , m_sessionID(std::move(sessionID))
    , m_chat(new PaneTab(this))
    , m_board(new PaneTab(this))
{
    setObjectName(QStringLiteral("pane.switch"));
    m_chat->setObjectName(QStringLiteral("pane.chat"));
    m_board->setObjectName(QStringLiteral("pane.board"));
    m_chat->setToolTip(help(PaneMode::chat));
    m_board->setToolTip(help(PaneMode::board));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_chat);
    row->addWidget(m_board);
    // Starts from the current choice and changes it by the picked mode. The shell is held by
    // reference and must outlive the switch.
    const auto pick = [this](PaneMode mode) { m_shell.setPaneChoice(m_shell.paneChoice().choosing(mode)); };
    connect(m_chat, &QAbstractButton::clicked, this, [pick] { pick(PaneMode::chat); });
    connect(m_board, &QAbstractButton::clicked, this, [pick] { pick(PaneMode::board); });

    connect(&shell, &ShellState::changed, this, &PaneModeSwitch::refresh);
    connect(&shell.paneModes(), &PaneModeMemory::choicesChanged, this, &PaneModeSwitch::refresh);
    connect(&shell.paneModes(), &PaneModeMemory::lastChosenChanged, this, &PaneModeSwitch::refresh);
    // Uses the member, as the parameter has been moved from by now. Fields that neither tab shows,
    // such as draftText, are passed over, so typing does not lay out the tabs again.
    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::draftPicks || field == SessionState::Field::board
            || field == SessionState::Field::boardSeenAt || field == SessionState::Field::info)
            refresh();
    });
    // Goes through setContent(), which renews the tabs' size hints as well as their paint, since
    // their font may have changed.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &PaneModeSwitch::refresh);
    refresh();
}

QString PaneModeSwitch::title(PaneMode mode, qsizetype draftPicks)
{
    if (mode == PaneMode::chat)
        return QStringLiteral("Chat");
    return draftPicks > 0 ? QStringLiteral("Board (%1)").arg(draftPicks) : QStringLiteral("Board");
}

bool PaneModeSwitch::showsDot(PaneMode mode, PaneMode shown, bool boardHasUpdate, qsizetype draftPicks)
{
    // With both panes shown the board is already in view, and with drafted picks the count in the
    // title takes the dot's place.
    return mode == PaneMode::board && shown == PaneMode::chat && boardHasUpdate && draftPicks == 0;
}

QString PaneModeSwitch::help(PaneMode mode)
{
    if (mode == PaneMode::chat)
        return withShortcut(QStringLiteral("Chat"), Qt::Key_BracketLeft, AppShortcut::showChat);
    return withShortcut(QStringLiteral("Board"), Qt::Key_BracketRight, AppShortcut::showBoard);
}

void PaneModeSwitch::refresh()
{
    // The store may be destroyed before this widget; the tabs then keep their last content.
    if (!m_store)
        return;
    const PaneMode shown = m_shell.shownPaneMode();
    const qsizetype picks = m_store->state(m_sessionID).draftPicks().size();
    const bool update = m_store->boardHasUpdate(m_sessionID);
    // Each tab compares the shown mode with its own, so when both panes are shown neither tab is
    // tinted.
    m_chat->setContent(title(PaneMode::chat, picks), false, shown == PaneMode::chat);
    m_board->setContent(
        title(PaneMode::board, picks), showsDot(PaneMode::board, shown, update, picks), shown == PaneMode::board);
}

// ------------------------------------------------------------------ PaneSplitToggle

PaneSplitToggle::PaneSplitToggle(ShellState &shell, QWidget *parent)
    : QAbstractButton(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("pane.split"));
    setAccessibleName(QStringLiteral("Split view"));
    setFixedSize(24, 22);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &PaneSplitToggle::toggle);
    connect(&shell, &ShellState::changed, this, &PaneSplitToggle::refresh);
    connect(&shell.paneModes(), &PaneModeMemory::choicesChanged, this, &PaneSplitToggle::refresh);
    connect(&shell.paneModes(), &PaneModeMemory::lastChosenChanged, this, &PaneSplitToggle::refresh);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

bool PaneSplitToggle::isTinted() const
{
    // Reads the chosen split and not the shown mode, so a window too narrow for it does not clear
    // the tint.
    return m_shell.paneChoice().isSplit;
}

void PaneSplitToggle::refresh()
{
    const bool fits = m_shell.fitsBothPanes();
    // When the panes do not fit, the button is disabled and its tool tip gives the reason in place
    // of the shortcut.
    setEnabled(fits);
    setToolTip(fits ? withShortcut(QStringLiteral("Split view"), Qt::Key_Backslash, AppShortcut::splitView)
                    : ButtonHelpText::help(ButtonHelp::bothPanesTooNarrow));
    setAccessibleDescription(isTinted() ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

void PaneSplitToggle::toggle()
{
    // Edits a copy and writes it back whole, so the single pane survives a round trip: chat
    // without split becomes chat with split, then chat again. A single value of both names no one
    // pane to return to, so it becomes the board first.
    PaneChoice choice = m_shell.paneChoice();
    if (choice.single == PaneMode::both)
        choice.single = PaneMode::board;
    choice.isSplit = !choice.isSplit;
    m_shell.setPaneChoice(choice);
}

void PaneSplitToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isTinted()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintFill());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const bool dark = AppLook::current().isDark();
    QColor ink = AppPalette::system(SystemColor::label, dark);
    // Disabled is tested first, so the two fades never multiply.
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.45f);
    else if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.5f);
    // Centres the 15-unit symbol: in the fixed 24 by 22 button it starts at 4.5, 3.5.
    Symbols::paint(painter, QRectF((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15),
        QStringLiteral("rectangle.split.2x1"), ink);
}

// ------------------------------------------------------------------ PaneSwitchTrack

PaneSwitchTrack::PaneSwitchTrack(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The track becomes the content's parent and so deletes it along with itself.
    content->setParent(this);
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

void PaneSwitchTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor track = UsageBar::quaternary(AppLook::current().isDark());
    // Halves the colour's own alpha rather than setting a fixed one, so differences between light
    // and dark remain.
    track.setAlphaF(track.alphaF() * 0.5f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace halvery
