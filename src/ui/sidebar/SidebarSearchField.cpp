/*
 * Builds a capsule row (glass, line edit, clear button) above an optional scope bar and keeps both
 * in step with the edit's text, the chosen scope and the searching flag. A change of text, a new
 * look and the scope and searching setters end in refresh(), which derives visibility, clear icon,
 * chosen segment and spinner from that state. Typing and the clear button share one path, through
 * textChanged to queryChanged; a picked segment goes out as scopeChanged. An event filter catches
 * Up, Down and Return before the edit does and hands them to the owner's callbacks.
 */
#include "ui/sidebar/SidebarSearchField.h"

#include "store/shell/ShellState.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <numbers>

namespace halvery {

namespace {

// The rounded capsule behind the field row.
class Capsule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is looked up on each paint, so a change between light and dark needs only a
        // repaint.
        p.setBrush(AppPalette::color(PaletteColor::rowHover, AppLook::current().isDark()));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

// The magnifying glass at the left of the row. The 14-point symbol sits centred in the fixed 20 by
// 16 box: 3 + 14 + 3 across and 1 + 14 + 1 down.
class GlassIcon : public QWidget
{
public:
    explicit GlassIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(20, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Symbols::paint(p, QRectF(3, 1, 14, 14), QStringLiteral("magnifyingglass"),
            AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
    }
};

// A small indeterminate spinner; its room is kept while hidden.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Stays within 0 to 11, one value for each tick; at 80 ms a step, a full turn takes
            // 960 ms.
            m_step = (m_step + 1) % 12;
            update();
        });
    }
    void setActive(bool active)
    {
        m_active = active;
        setEnabled(active);
        // With animations off an active spinner is still drawn, but its ticks stand still at the
        // current step.
        if (active && AppLook::current().animationsEnabled())
            m_timer.start();
        else
            m_timer.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Idle means painting nothing instead of hiding the widget: a hidden widget would give up
        // its place in the layout.
        if (!m_active)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
        const QPointF c = QRectF(rect()).center();
        for (int i = 0; i < 12; ++i) {
            QColor tick = ink;
            // Opacity runs from 0.25 at tick m_step up to 1.0 at the tick just before it. With
            // m_step 3, tick 3 gives 0 / 11 and so 0.25, while tick 2 gives 11 / 11 and so 1.0.
            // Adding 12 keeps the left side of the remainder from going negative when i is below
            // m_step.
            tick.setAlphaF(float(0.25 + 0.75 * ((i + 12 - m_step) % 12) / 11.0));
            p.setPen(QPen(tick, 1.5, Qt::SolidLine, Qt::RoundCap));
            // Tick 0 points right, and as y grows downwards the following ticks go clockwise, 30
            // degrees apart.
            const double a = 2 * std::numbers::pi * i / 12;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 3.5, c + QPointF(std::cos(a), std::sin(a)) * 6.5);
        }
    }

private:
    QTimer m_timer;
    int m_step = 0;
    bool m_active = false;
};

} // namespace

SidebarSearchField::SidebarSearchField(const QString &prompt, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarSearchField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // No spacing here: the gap under the capsule is the scope bar's own top margin of 8, so it
    // goes away together with the bar.
    column->setSpacing(0);

    m_row = new Capsule(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    row->addWidget(new GlassIcon(m_row));
    m_edit = new QLineEdit(m_row);
    m_edit->setObjectName(QStringLiteral("sidebarSearchEdit"));
    m_edit->setPlaceholderText(prompt);
    // Read aloud by its prompt, as the field is labelled nowhere else.
    m_edit->setAccessibleName(prompt);
    // Frame, focus ring and background are all turned off so that the capsule behind the edit is
    // the only visible shape.
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_edit->setFont(appFont(TextStyle::body));
    // Key presses reach eventFilter() before the edit handles them.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_clear = new QToolButton(m_row);
    m_clear->setObjectName(QStringLiteral("sidebarSearchClear"));
    m_clear->setAccessibleName(QStringLiteral("Clear Search"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setIconSize(QSize(14, 14));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The button asks a pixel more than the text line: it takes the line's
    // height, so the field keeps its height when the first letter shows it.
    m_clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    hoverHelp(m_clear, ButtonHelp::clearSearch);
    row->addWidget(m_clear);
    column->addWidget(m_row);

    m_scopeBar = new QWidget(this);
    m_scopeBar->setObjectName(QStringLiteral("sidebarScopeBar"));
    auto *bar = new QHBoxLayout(m_scopeBar);
    bar->setContentsMargins(10, 8, 10, 0);
    bar->setSpacing(8);
    // A choice of one: a screen reader reads two radio buttons, the chosen
    // one checked; the arrow keys move the choice; the chosen segment is
    // filled with the accent, so it stands out in either look.
    m_segments = new SegmentedControl(m_scopeBar);
    m_segments->setObjectName(QStringLiteral("sidebarScopeSegments"));
    m_segments->setAccessibleName(QStringLiteral("Search Scope"));
    // The segment ids are the enum's integer values. The picked handler casts an id back to the
    // scope and refresh() passes the scope as an id to setChosen(), so all three places must use
    // the same mapping.
    m_titles = m_segments->addSegment(sidebarSearchScopeTitle(SidebarSearchScope::titles),
        int(SidebarSearchScope::titles), QStringLiteral("sidebarScopeTitles"));
    m_conversations = m_segments->addSegment(sidebarSearchScopeTitle(SidebarSearchScope::conversations),
        int(SidebarSearchScope::conversations), QStringLiteral("sidebarScopeConversations"));
    for (QPushButton *b : { m_titles, m_conversations }) {
        b->setFont(appFont(TextStyle::caption));
        b->setAccessibleDescription(QStringLiteral("Search Scope"));
    }
    m_segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addWidget(m_segments);
    m_spinner = new Spinner(m_scopeBar);
    m_spinner->setObjectName(QStringLiteral("sidebarScopeSpinner"));
    bar->addWidget(m_spinner);
    bar->addStretch(1);
    column->addWidget(m_scopeBar);

    // The clear button and scope bar are brought up to date before the signal, so a receiver that
    // asks isClearShown() or isScopeBarShown() gets the answer for the new text.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        refresh();
        Q_EMIT queryChanged(text);
    });
    // Clearing the edit fires textChanged, which refreshes the field and emits queryChanged;
    // emitting it here as well would report the change twice.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_edit->clear(); });
    // The scope is stored before the signal goes out, so scope() already returns the new choice
    // inside a receiver.
    connect(m_segments, &SegmentedControl::picked, this, [this](int id) {
        m_scope = SidebarSearchScope(id);
        Q_EMIT scopeChanged(*m_scope);
    });
    // Fonts are stored in the widgets and have to be set again for a new look. The clear icon is a
    // stored pixmap, which refresh() redraws when the look's generation has changed.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        m_edit->setFont(appFont(TextStyle::body));
        for (QPushButton *b : { m_titles, m_conversations })
            b->setFont(appFont(TextStyle::caption));
        refresh();
        update();
    });
    // Sets the starting state, with clear button and scope bar hidden. It has to come after the
    // widgets are built, since refresh() uses them without null checks.
    refresh();
}

QString SidebarSearchField::query() const
{
    return m_edit->text();
}

void SidebarSearchField::setQuery(const QString &query)
{
    // Setting the same text again would still move the cursor to the end and drop the selection. A
    // different text fires textChanged, so queryChanged is emitted for a query set from code too.
    if (query != m_edit->text())
        m_edit->setText(query);
}

void SidebarSearchField::setScope(std::optional<SidebarSearchScope> scope)
{
    m_scope = scope;
    refresh();
}

void SidebarSearchField::setSearching(bool searching)
{
    m_searching = searching;
    refresh();
}

bool SidebarSearchField::isScopeBarShown() const
{
    // Asks for the explicit hidden flag, not isVisible(), so the answer also holds while the
    // window itself is not on screen.
    return !m_scopeBar->isHidden();
}

bool SidebarSearchField::isClearShown() const
{
    return !m_clear->isHidden();
}

// Derives the state of the child widgets from text, scope and searching flag. It can be called
// repeatedly, as it emits none of this class's signals itself.
void SidebarSearchField::refresh()
{
    const bool hasText = !m_edit->text().isEmpty();
    m_clear->setHidden(!hasText);
    // Drawn again only for a new look or pixel ratio: a new icon lays the
    // field's row out again and repaints the button on every typed key.
    const std::pair<quint64, qreal> look { AppLook::current().generation(), devicePixelRatioF() };
    // An empty m_clearIconLook differs from any value, so the first call draws the icon.
    if (m_clearIconLook != look) {
        m_clearIconLook = look;
        m_clear->setIcon(QIcon(Symbols::pixmap(QStringLiteral("xmark.circle.fill"), QSizeF(14, 14),
            AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()), devicePixelRatioF())));
    }
    m_scopeBar->setHidden(!m_scope || !hasText);
    // Without a scope the segments keep their last choice, unseen because the bar is hidden.
    if (m_scope)
        m_segments->setChosen(int(*m_scope));
    // m_spinner is declared as a plain QWidget because Spinner is local to this source; the
    // constructor assigns it a Spinner, which makes the cast valid.
    static_cast<Spinner *>(m_spinner)->setActive(m_searching);
    m_spinner->setAccessibleName(m_searching ? QStringLiteral("Searching conversations") : QString());
}

bool SidebarSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift and the keypad flag are not in the mask, so Shift+Down still moves the highlight,
        // while Ctrl+Down goes on to the edit.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            if (!onMoveHighlight)
                return false;
            onMoveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
            // Consumes the key, so the edit does not also act on it.
            return true;
        }
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Committing comes before the callback, so the pending query is applied by the time
            // the owner opens the highlighted row. The pointer is a QPointer and turns null if the
            // shell is destroyed first.
            if (m_shell)
                m_shell->commitSidebarTitleQuery();
            return onOpenHighlighted && onOpenHighlighted();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarSearchField::setShell(ShellState *shell)
{
    m_shell = shell;
}

} // namespace halvery
