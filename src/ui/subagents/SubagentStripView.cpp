/*
 * Keeps one session's subagent strip in step with the store and the panel model: a painted header
 * line that folds and unfolds, above the scrolling list of lines. Store changes run through
 * rebuild, which derives content and summary; model changes go straight to refresh, which hands
 * the lines to the list, fixes the height and repaints what differs. Fold, focus, and open and
 * pending state live in the panel model, which serves one session at a time, so its session id is
 * compared with the strip's own before its state is taken as this strip's. Clicks and keys change
 * that model or the store, and the visible result comes back through their signals. A clock timer
 * refreshes running times, while shared pulse frames animate the working glyphs.
 */
#include "ui/subagents/SubagentStripView.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/session/SessionCopyItem.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/SubagentStrip.h"
#include "store/subagents/StopConfirmation.h"
#include "store/subagents/SubagentStripRows.h"
#include "ui/chat/rows/ToolCard.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// The header line for assistive technology: one button named "Subagents"
// and the summary, expandable and expanded or collapsed with the list, whose
// press folds or unfolds.
class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QWidget *heading)
        : QAccessibleWidget(heading, QAccessible::Button)
    {
    }
    // The strip is found through the widget's parent, so the heading has to stay a direct child of
    // it. Callers handle null.
    [[nodiscard]] SubagentStripView *strip() const
    {
        return qobject_cast<SubagentStripView *>(widget()->parentWidget());
    }
    QString text(QAccessible::Text t) const override
    {
        const SubagentStripView *view = strip();
        if (!view)
            return {};
        // An empty summary gives "Subagents" alone, without a dangling comma; a summary of "2
        // running" would read "Subagents, 2 running".
        if (t == QAccessible::Name) {
            const QString &summary = view->summary();
            return summary.isEmpty() ? QStringLiteral("Subagents") : QStringLiteral("Subagents, ") + summary;
        }
        if (t == QAccessible::Help)
            return view->headerHelp();
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const SubagentStripView *view = strip()) {
            // Expandable is set in both states, and expanded and collapsed are kept opposite, so a
            // folded strip is still announced as something that opens.
            s.expandable = true;
            s.expanded = view->isListOpen();
            s.collapsed = !s.expanded;
        }
        return s;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        // Press is the one action listed, so any other name is ignored.
        if (name == pressAction())
            if (SubagentStripView *view = strip())
                view->toggleFromHeading();
    }
};

// Qt asks installed factories about objects of many kinds. Both the object name and the parent's
// type must match here; null for anything else leaves the object to the other factories.
QAccessibleInterface *headingFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && object->objectName() == u"subagents.strip.heading"
        && qobject_cast<SubagentStripView *>(widget->parentWidget()))
        return new HeadingAccessible(widget);
    return nullptr;
}

void installHeadingAccess()
{
    // The static's initializer runs once per process, so opening more strips does not add the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

constexpr double kHeaderPadding = 6;
constexpr double kHeaderSpacing = 8;
constexpr double kIconSlot = 20;
constexpr double kHeaderIndicator = 8;

QString shortcutDisplay()
{
    return ShortcutCatalog::display(Qt::Key_A, ShortcutCatalog::info(AppShortcut::focusSubagents).modifiers);
}

// The header's items from the leading edge, in the strip's coordinates.
struct HeaderLayout
{
    QRectF row;
    QRectF chevron;
    QRectF icon;
    QRectF label;
    QRectF summary;
    QRectF hint;
};

// The width of a header text in a font: the header's few texts are measured once per
// font, not at every paint.
double textWidth(const QFont &font, const QString &text)
{
    // The cache is shared by all strips and has no lock, so it belongs to the GUI thread. The key
    // joins font and text with a newline, which keeps the same text in two fonts apart.
    static QHash<QString, double> widths;
    const QString key = font.key() + u'\n' + text;
    if (const auto it = widths.constFind(key); it != widths.cend())
        return *it;
    // Summaries keep changing and would add entries without end, so the cache is emptied once it
    // holds more than 256. The cost is measuring the texts in use again.
    if (widths.size() > 256)
        widths.clear();
    // Rounded up so that a text given exactly this width is not elided for a fraction of a point:
    // 61.2 becomes 62.
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    widths.insert(key, width);
    return width;
}

// The disclosure chevron's and the icon's slots, which no text moves.
QRectF iconSlot(const QRectF &row)
{
    // This needs no text measuring, which lets each pulse frame find its repaint area cheaply.
    // headerLayout takes the icon from here too, so the painted and the repainted slot cannot
    // drift apart.
    const double x = row.left() + kHeaderPadding + DisclosureChevron::kFrameWidth + kHeaderSpacing;
    return { x, row.top(), kIconSlot, row.height() };
}

// Whether `dirty` lies where the card shows its fill alone: inside the border and
// clear of the rounded corners.
bool isInsideCardFill(const QRectF &card, const QRectF &dirty)
{
    constexpr double border = ToolCard::kBorderWidth;
    constexpr double corner = ToolCard::kRadius; // the border's arcs end there too
    // A dirty area that reaches the border needs the whole card painting, since a plain fill would
    // erase the line there.
    if (!card.adjusted(border, border, -border, -border).contains(dirty))
        return false;
    // Being inside the border is not enough: near a corner the arc cuts further into the card than
    // the straight edges do. The four squares of the radius' size cover those arcs, and touching
    // one sends the caller to the full painting.
    const QRectF corners[] = { { card.left(), card.top(), corner, corner },
        { card.right() - corner, card.top(), corner, corner }, { card.left(), card.bottom() - corner, corner, corner },
        { card.right() - corner, card.bottom() - corner, corner, corner } };
    return std::none_of(
        std::begin(corners), std::end(corners), [&dirty](const QRectF &c) { return c.intersects(dirty); });
}

// The part of the header a new summary repaints: from the label to the key hint.
QRectF summarySlot(const HeaderLayout &h)
{
    // The span does not depend on the summary's width, so a shorter text also clears the old one.
    // With the label ending at 90 and the hint starting at 360, 90 to 360 is repainted even if the
    // summary shrank from 200 to 80.
    return QRectF(QPointF(h.label.right(), h.summary.top()), QPointF(h.hint.left(), h.summary.bottom()));
}

// Lays out from both ends: chevron, icon and label from the left, the key hint from the right, and
// the summary in what remains. Painting and partial repaints both use it, so they agree on where
// each part is.
HeaderLayout headerLayout(const QRectF &row, const QString &summary)
{
    HeaderLayout h;
    h.row = row;
    const QFont callout = appFont(TextStyle::callout);
    const double lineHeight = std::ceil(QFontMetricsF(callout).height());
    const double y = row.center().y() - lineHeight / 2;
    h.chevron = QRectF(row.left() + kHeaderPadding, row.top(), DisclosureChevron::kFrameWidth, row.height());
    h.icon = iconSlot(row);
    double x = h.icon.right() + kHeaderSpacing;
    h.label = QRectF(x, y, textWidth(callout, QStringLiteral("Subagents")), lineHeight);
    x = h.label.right() + kHeaderSpacing;
    const double hintWidth = textWidth(KeyHintText::hintFont(), shortcutDisplay());
    h.hint = QRectF(row.right() - kHeaderPadding - hintWidth, y, hintWidth, lineHeight);
    // With x at 98 and the hint starting at 360, the room is 360 - 8 - 98 = 254: a summary 120
    // wide keeps 120, one 300 wide gets 254 and is elided when painted. In a row too narrow for
    // any summary the room stops at zero instead of going negative.
    const double summaryRoom = std::max(0.0, h.hint.left() - kHeaderSpacing - x);
    h.summary = QRectF(x, y, std::min(summaryRoom, textWidth(callout, summary)), lineHeight);
    return h;
}

} // namespace

void SubagentStripView::install(ComposerSlots &slots)
{
    // The widget is created with the slot's parent, which owns it by Qt's parent rule.
    slots.subagentStrip = [](const ComposerSlotContext &c) -> QWidget * {
        return new SubagentStripView(c.store, c.shell, c.sessionID, c.parent);
    };
}

SubagentStripView::SubagentStripView(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_id(std::move(sessionID))
    , m_clock(store.clock())
    , m_list(new SubagentStripList(this))
    , m_heading(new QWidget(this))
    , m_frames(WorkingPulseFrames::forClock(store.clock()))
{
    setObjectName(QStringLiteral("subagents.strip"));
    setAccessibleName(QStringLiteral("Subagents"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);

    // The painted header line is read through this transparent stand-in.
    installHeadingAccess();
    m_heading->setObjectName(QStringLiteral("subagents.strip.heading"));
    // Mouse events pass through to the strip, whose own press, release and tooltip handling tests
    // the header rectangle.
    m_heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_heading->setFocusPolicy(Qt::NoFocus);
    // The callbacks capture this without a guard; the list is a child of the strip. They are in
    // place before the first rebuild gives the list any lines.
    m_list->nowMs = [this] { return nowMs(); };
    m_list->stateOf = [this](const StripLine &line) {
        StripPaintState s;
        s.nowMs = nowMs();
        s.pulseMs = m_frames->pulseMs();
        s.animate = WorkingPulseFrames::motionAllowed();
        const SubagentPanelModel &panel = model();
        // A run id alone does not decide it: the panel may be showing another session, so the
        // session is compared first.
        s.isOpen = panel.sessionID() == m_id && panel.openRunID() == line.id;
        s.isFocused = isStripFocused() && panel.focusedRowID() == line.id;
        s.isReadOnly = m_store && m_store->isReadOnly();
        // The background state is looked up for top-level agents alone; other lines keep the
        // default. click applies the same condition before acting.
        if (m_store && line.kind == StripLine::Kind::agent && line.row->depth == 0)
            s.background = m_store->backgroundButtonState(m_id, line.row->id);
        return s;
    };
    m_list->onClick = [this](int index, StripHit part) { click(index, int(part)); };
    m_list->onContextMenu = [this](int index, QPoint pos) { showMenu(index, pos); };
    new ColumnFrameReporter(this, &shell, QStringLiteral("subagentStrip"));
    // The list's parts move without the strip moving, on a scroll for example, so they have a
    // reporter of their own that is refreshed by placed.
    auto *lines = new ColumnFrameReporter(m_list, &shell, [list = m_list] { return list->frames(); });
    connect(m_list, &SubagentStripList::placed, lines, &ColumnFrameReporter::refresh);

    // The content is rebuilt for these three fields; other session changes are ignored here.
    connect(&store.state(m_id), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::chat || field == SessionState::Field::earlierRuns
            || field == SessionState::Field::info)
            rebuild();
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        // These fields change how lines look, not which lines there are, so a repaint is enough
        // and the content is kept.
        if (field == AppStore::Field::isReadOnly || field == AppStore::Field::backgroundPresses)
            m_list->viewport()->update();
    });
    connect(&model(), &SubagentPanelModel::changed, this, &SubagentStripView::modelChanged);
    // A new look can change fonts and with them the header's measures. refresh compares texts and
    // states and would not notice that, hence the full update.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        refresh();
        update();
    });

    rebuild();
    // The panel model follows the session whose strip comes on screen.
    QTimer::singleShot(0, this, [this] {
        if (m_shell)
            model().applyDefault(m_id, m_content);
    });
}

SubagentStripView::~SubagentStripView()
{
    // The tick's callback captures this directly, so it must not outlive the strip; the shared
    // pulse frames likewise have to forget it.
    m_tick.cancel();
    m_frames->remove(this);
}

SubagentPanelModel &SubagentStripView::model() const
{
    // Dereferences the shell, so code that may run without one checks m_shell first, as refresh
    // and focusOutEvent do.
    return m_shell->subagents();
}

double SubagentStripView::nowMs() const
{
    return m_clock.nowMs();
}

bool SubagentStripView::isStripFocused() const
{
    const SubagentPanelModel &panel = model();
    return panel.isStripFocused() && panel.sessionID() == m_id;
}

bool SubagentStripView::isListOpen() const
{
    const SubagentPanelModel &panel = model();
    // The panel's own flag counts when it follows this session. Otherwise the strip decides for
    // itself: open when it has listed rows and the session is not among the folded ones.
    if (panel.sessionID() == m_id)
        return panel.isListOpen();
    return !m_content.listed().isEmpty() && !panel.foldedSessions().contains(m_id);
}

qint64 SubagentStripView::tickInterval() const
{
    return m_tick.isActive() ? m_tickInterval : 0;
}

void SubagentStripView::rebuild()
{
    if (!m_store)
        return;
    // The first build has no earlier state to compare with, so it never counts as a change of
    // emptiness; the constructor's delayed call applies the default then.
    const bool wasBuilt = m_rebuilds > 0;
    m_content = SubagentStrip::content(*m_store, m_id, nowMs());
    m_summary = SubagentStripRows::foldedSummary(m_content).shown();
    ++m_rebuilds;
    const bool isEmpty = m_content.listed().isEmpty() && m_content.workflows().isEmpty();
    const bool emptinessChanged = wasBuilt && isEmpty != m_wasEmpty;
    // Content, summary and this flag are all updated before the model is told, because its signal
    // can lead back into refresh before applyDefault returns.
    m_wasEmpty = isEmpty;
    if (emptinessChanged)
        model().applyDefault(m_id, m_content); // refreshes through the model's signal
    refresh();
}

// Brings the widget in line with content and model, and can be run at any time, since it compares
// with what was last shown. The lines must be set first: the height comes from the list's line
// count, and the list's place from the header.
void SubagentStripView::refresh()
{
    if (!m_shell)
        return;
    const bool open = isListOpen();
    // A folded list is given no lines at all, so it has nothing to lay out or paint.
    m_list->setLines(open ? StripLines::build(m_content, model()) : QList<StripLine>());
    m_list->setVisible(open);
    setVisible(!m_content.isEmpty());
    setFixedHeight(sizeHint().height());
    placeList();
    // The card's chrome follows the fold (a new height repaints it all); the header
    // follows its texts, its icon and its focus.
    const SubagentPanelModel &panel = model();
    const HeaderLook header { m_summary, open, m_content.hasRunning(),
        panel.isHeadingFocused() && panel.sessionID() == m_id };
    // The first pass has no earlier look and repaints everything, as do a fold and a focus change.
    // Otherwise just the summary's span or the icon's slot is repainted.
    if (!m_headerLook || m_headerLook->isOpen != open || m_headerLook->isFocused != header.isFocused) {
        if (m_headerLook && m_headerLook->isOpen != open && QAccessible::isActive()) {
            // In a state change event the flags name what changed, not the new values. Both flip
            // on a fold; the reader then asks the heading's state for the current ones.
            QAccessible::State changed;
            changed.expanded = true;
            changed.collapsed = true;
            QAccessibleStateChangeEvent event(m_heading, changed);
            QAccessible::updateAccessibility(&event);
        }
        update();
    } else {
        const HeaderLayout h = headerLayout(headerRect(), m_summary);
        if (m_headerLook->summary != header.summary)
            update(summarySlot(h).toAlignedRect());
        if (m_headerLook->isRunning != header.isRunning)
            update(h.icon.toAlignedRect());
    }
    m_headerLook = header;

    // Keyboard focus follows the model; the focused row is scrolled into view.
    if (isStripFocused() && !hasFocus() && isVisible())
        setFocus(Qt::OtherFocusReason);
    const std::optional<QString> focused = model().focusedRowID();
    // Scrolls when the focused row changes, not on each refresh; otherwise new content would pull
    // a list the user has scrolled back to the focused line.
    if (focused != m_lastFocusedRow) {
        m_lastFocusedRow = focused;
        if (focused)
            m_list->scrollToLine(m_list->indexOf(*focused));
    }
    scheduleTick();
    updatePulse();
}

void SubagentStripView::modelChanged()
{
    refresh();
    // An open or focused run changes its line's look, not the line.
    m_list->viewport()->update();
}

QRectF SubagentStripView::headerRect() const
{
    // The card's insets differ between folded and open, so the header can shift when the list is
    // toggled. Ask for it anew instead of keeping the rectangle.
    const QMarginsF insets = ToolCard::insets(!isListOpen());
    return QRectF(insets.left(), insets.top(), std::max(0.0, width() - insets.left() - insets.right()), kHeaderHeight);
}

QString SubagentStripView::headerHelp() const
{
    return (isListOpen() ? QStringLiteral("Hide the subagents") : QStringLiteral("Show the subagents"))
        + QStringLiteral(" (") + shortcutDisplay() + u')';
}

QSize SubagentStripView::sizeHint() const
{
    const bool open = isListOpen();
    const QMarginsF insets = ToolCard::insets(!open);
    // Folded, the height is the header and its insets. Open, the spacing and the list are added:
    // three lines bring 72 points, eight bring 120, as the list stops growing at five and scrolls.
    double height = insets.top() + kHeaderHeight + insets.bottom();
    if (open)
        height += kStackSpacing + m_list->listHeight();
    return { 300, int(std::ceil(height)) };
}

QSize SubagentStripView::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void SubagentStripView::placeList()
{
    const QRectF header = headerRect();
    m_heading->setGeometry(header.toAlignedRect());
    m_list->setGeometry(
        QRectF(header.left(), header.bottom() + kStackSpacing, header.width(), m_list->listHeight()).toAlignedRect());
}

void SubagentStripView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeList();
}

void SubagentStripView::scheduleTick()
{
    // Running times show in the list, so a folded or empty strip needs no timer.
    const bool ticks = !m_content.isEmpty() && isListOpen();
    if (!ticks) {
        m_tick.cancel();
        return;
    }
    const qint64 interval = m_content.hasRunning() ? kRunningTickMs : kIdleTickMs;
    // refresh comes here often. A pending tick with the right interval is left to run, as
    // restarting it each time could put it off for as long as changes keep arriving.
    if (m_tick.isActive() && interval == m_tickInterval)
        return;
    m_tickInterval = interval;
    m_tick.cancel();
    m_tick = m_clock.schedule(interval, [this] { tick(); });
}

void SubagentStripView::tick()
{
    ++m_ticks;
    // The timer fires once. Clearing its handle first makes scheduleTick arm the next one instead
    // of taking the fired one for still pending.
    m_tick = TimerHandle();
    m_list->repaintFigures();
    scheduleTick();
}

void SubagentStripView::updatePulse()
{
    // The header's icon pulses while something runs, even with the list folded; a visible pulsing
    // line is enough as well.
    const bool pulsing = !m_content.isEmpty() && (m_content.hasRunning() || m_list->hasVisiblePulse());
    // The callback is held by the shared frames object, so it checks through a guarded pointer
    // that the strip still exists.
    QPointer<SubagentStripView> self(this);
    m_frames->setPulsing(this, pulsing, [self] {
        if (!self)
            return;
        self->update(iconSlot(self->headerRect()).toAlignedRect());
        if (self->m_list->isVisible())
            self->m_list->repaintPulses();
    });
}

void SubagentStripView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The last refresh may have run while the strip was hidden, so what pulses is decided again on
    // showing.
    updatePulse();
}

void SubagentStripView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const QRectF dirty(event->rect());
    // A frame of the pulse, a new summary or the lines' changes repaint parts of the card:
    // inside its border and away from its rounded corners, the card is its fill.
    if (isInsideCardFill(QRectF(rect()), dirty))
        p.fillRect(dirty, AppPalette::color(PaletteColor::disclosureFill, dark));
    else
        ToolCard::paint(p, QRectF(rect()), dark);

    const StripColors colors = StripColors::make(dark, look.accent());
    const QString &summary = m_summary;
    const HeaderLayout h = headerLayout(headerRect(), summary);
    const SubagentPanelModel &panel = model();
    StripRowHighlight::paint(p, h.row, false, panel.isHeadingFocused() && panel.sessionID() == m_id, colors);
    const QRegion &region = event->region();
    // Tested against the region, not its bounding rectangle: an update of the icon and one of the
    // hint would otherwise redraw the summary between them. Qt clips to the region, so a part that
    // is merely touched can be drawn whole.
    const auto reaches = [&region](const QRectF &part) { return region.intersects(part.toAlignedRect()); };
    if (reaches(h.chevron))
        DisclosureChevron::paint(p, h.chevron, isListOpen(), true, colors.tertiary);
    if (reaches(h.icon) && m_content.hasRunning()) {
        WorkingIndicator::paint(p, h.icon, AppPalette::color(PaletteColor::amber, dark), kHeaderIndicator, true, 0.7,
            m_frames->pulseMs(), WorkingPulseFrames::motionAllowed());
    } else if (reaches(h.icon)) {
        const double side = 13;
        Symbols::paint(p, QRectF(h.icon.center().x() - side / 2, h.icon.center().y() - side / 2, side, side),
            QStringLiteral("person.2"), colors.secondary);
    }
    const QFont callout = appFont(TextStyle::callout);
    if (reaches(h.label)) {
        p.setFont(callout);
        p.setPen(colors.secondary);
        p.drawText(h.label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Subagents"));
    }
    if (reaches(h.summary)) {
        p.setFont(callout);
        p.setPen(colors.tertiary);
        // The layout may have cut the width to the room available; a summary that fits passes
        // through unchanged.
        p.drawText(h.summary, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(callout).elidedText(summary, Qt::ElideRight, h.summary.width()));
    }
    if (reaches(h.hint)) {
        p.setPen(colors.tertiary);
        p.setFont(KeyHintText::hintFont());
        p.drawText(h.hint, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shortcutDisplay());
    }
}

// ---------------------------------------------------------------- input

void SubagentStripView::mousePressEvent(QMouseEvent *event)
{
    // A click counts when it both starts and ends in the header. Pressing there and releasing
    // elsewhere does nothing, and neither does the reverse.
    m_headerPressed = event->button() == Qt::LeftButton && headerRect().contains(event->position());
    event->accept();
}

void SubagentStripView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = m_headerPressed;
    m_headerPressed = false;
    event->accept();
    if (pressed && event->button() == Qt::LeftButton && headerRect().contains(event->position()))
        toggleList();
}

bool SubagentStripView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (headerRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), headerHelp(), this);
        else
            QToolTip::hideText();
        // Handled in both cases, so no tooltip of a parent appears over the rest of the strip.
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The strip's keys go to the strip before any shortcut while it has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out because arrow keys carry it on macOS, as does the keypad's
        // Enter. Any other modifier, as in Shift+Up, leaves the key to the shortcuts.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                // Accepting the override makes Qt deliver the key as an ordinary press, which then
                // reaches keyPressEvent.
                event->accept();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::event(event);
}

void SubagentStripView::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && handleKey(event->key())) {
        event->accept();
        return;
    }
    // An ignored key goes on to the parent widget, so keys the strip has no use for still work
    // around it.
    event->ignore();
}

// Returns whether the key was used; false lets it travel on. Up and Down need an open list, Left
// and Right need the panel to be following this session.
bool SubagentStripView::handleKey(int key)
{
    SubagentPanelModel &panel = model();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!isListOpen())
            return false;
        panel.moveFocus(key == Qt::Key_Up ? -1 : 1, m_content);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (panel.isListOpen() || panel.isHeadingFocused())
            return panel.enter(m_content);
        return panel.focusStrip(m_id, m_content);
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (panel.sessionID() != m_id)
            return false;
        return panel.stepHorizontally(key == Qt::Key_Right ? 1 : -1, m_content);
    case Qt::Key_Escape:
        panel.close();
        focusComposer();
        return true;
    default:
        return false;
    }
}

void SubagentStripView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void SubagentStripView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The window or a popup taking the focus for a while leaves the strip's focus as it is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason && m_shell
        && isStripFocused())
        model().setStripFocused(false);
    update();
}

void SubagentStripView::toggleList()
{
    if (isListOpen()) {
        // Folding hands the keyboard back to the composer, whereas unfolding asks the panel to
        // focus this session's strip.
        model().foldList();
        focusComposer();
    } else {
        (void)model().focusStrip(m_id, m_content);
    }
}

void SubagentStripView::focusStrip()
{
    // Sets the model's flag alone; the widget takes the keyboard in refresh, which follows that
    // flag.
    model().setStripFocused(true);
}

void SubagentStripView::focusComposer()
{
    if (m_store)
        SessionActions::focusComposer(m_id, *m_store);
}

void SubagentStripView::click(int index, int part)
{
    // The index comes from the list and is checked against its current lines, so a stale or
    // negative one does nothing.
    if (index < 0 || index >= m_list->lines().size() || !m_store)
        return;
    // A copy, not a reference: the panel calls below can signal a change, and refresh then
    // replaces the list's lines while this one is still in use.
    const StripLine line = m_list->lines()[index];
    SubagentPanelModel &panel = model();
    switch (StripHit(part)) {
    case StripHit::stop: {
        // The same rule that shows the stop slot is checked again, and a read-only store refuses.
        // What follows just gives the panel a confirmation to hold; nothing is stopped here.
        if (!StripLinePainter::showsStop(line) || m_store->isReadOnly())
            return;
        std::optional<StopConfirmation> stop;
        if (line.kind == StripLine::Kind::agent)
            stop = StopConfirmation::agent(line.row->agentType, line.row->title, line.row->stopTaskID, m_id);
        else if (line.kind == StripLine::Kind::script)
            stop = StopConfirmation::script(*line.script, m_id);
        else if (line.kind == StripLine::Kind::workflowHeading)
            stop = StopConfirmation::workflow(*line.group, m_id);
        if (stop)
            panel.setPendingStop(stop);
        return;
    }
    case StripHit::background:
        // The press goes through while the button is idle; in any other state the click has no
        // effect.
        if (line.kind == StripLine::Kind::agent && line.row->depth == 0
            && m_store->backgroundButtonState(m_id, line.row->id) == BackgroundButtonState::idle)
            m_store->backgroundTask(m_id, line.row->id);
        return;
    case StripHit::chevron:
        if (line.kind == StripLine::Kind::agent && line.hasScriptsUnder) {
            focusStrip();
            // The default fold of this agent is passed along, so the panel can toggle from it when
            // the user has not folded or unfolded the agent yet.
            panel.toggleAgent(line.id, m_content.agentOpensByDefault(line.id));
        }
        return;
    case StripHit::body:
        break;
    case StripHit::none:
        return;
    }
    // Lines whose body does nothing are dropped before the focus moves, so clicking them leaves
    // the keyboard where it was.
    if (!StripLinePainter::isBodyEnabled(line))
        return;
    focusStrip();
    // Lines that stand for a run open it; the earlier line, workflow headings and phases take the
    // row focus and fold or unfold.
    switch (line.kind) {
    case StripLine::Kind::agent:
    case StripLine::Kind::workflowAgent:
    case StripLine::Kind::script:
        panel.open(line.id, m_id);
        break;
    case StripLine::Kind::earlier:
        panel.setFocusedRowID(line.id);
        panel.setEarlierOpen(!panel.isEarlierOpen());
        break;
    case StripLine::Kind::workflowHeading:
        panel.setFocusedRowID(line.id);
        panel.toggleWorkflow(*line.group);
        break;
    case StripLine::Kind::phaseHeader:
        panel.setFocusedRowID(line.id);
        panel.togglePhase(*line.group, *line.phase);
        break;
    }
}

void SubagentStripView::showMenu(int index, QPoint globalPos)
{
    if (index < 0 || index >= m_list->lines().size())
        return;
    const StripLine &line = m_list->lines()[index];
    if (line.kind != StripLine::Kind::agent)
        return;
    const QList<SessionCopyItem> items = SessionCopyItem::items(line.row->agentId, line.row->transcriptPath);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("subagents.strip.copyMenu"));
    // popup returns at once, so the menu lives on after this method and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = AppPalette::system(SystemColor::label, AppLook::current().isDark());
    for (const SessionCopyItem &item : items) {
        QAction *action = menu->addAction(
            QIcon(Symbols::pixmap(item.symbolName(), QSizeF(16, 16), ink, devicePixelRatioF())), item.title());
        // Captured by value, because the items are gone by the time an action is chosen.
        const QString text = item.copyText();
        connect(action, &QAction::triggered, menu, [text] { Clipboard::copyText(text); });
    }
    menu->popup(globalPos);
}

} // namespace halvery
