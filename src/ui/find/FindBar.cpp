/*
 * Shows the window's find state for one session and turns typing, clicks and keys into calls on
 * it. The query, the current hit and the requests live in FindBarState; the bar keeps only the
 * last values it has seen and compares them in stateChanged() to tell what is new. Content changes
 * are gathered into one check per event loop turn, and a hidden bar does no searching because
 * showEvent() starts over. Signals, checks and appearances end in refresh(), which sets the labels
 * and buttons from a single reading of the position.
 */
#include "ui/find/FindBar.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "ui/find/FindUnits.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace halvery {

namespace {

// The rounded chip behind the field: a light accent fill with a hairline border.
class FieldChip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppLook &look = AppLook::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A dark look gets twice the fill strength of a light one. The look is read at paint time,
        // so a repaint is all a change needs.
        QColor fill = look.accent();
        fill.setAlphaF(look.isDark() ? 0.16f : 0.08f);
        p.setBrush(fill);
        p.setPen(QPen(AppPalette::color(PaletteColor::chipBorder, look.isDark()), 0.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
    }
};

class GlassIcon : public QWidget
{
public:
    explicit GlassIcon(QWidget *parent)
        : QWidget(parent)
    {
        // The same 14 by 14 as the icons in iconButton().
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Symbols::paint(p, QRectF(rect()), QStringLiteral("magnifyingglass"),
            AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
    }
};

QToolButton *iconButton(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setAccessibleName(title);
    b->setAutoRaise(true);
    b->setCursor(Qt::ArrowCursor);
    // The button never takes focus, so a click leaves the keyboard in the find field. Icons are
    // not set here, since applyLook() renders them in the current colours.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(14, 14));
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    return b;
}

} // namespace

FindBar::FindBar(AppStore &store, ShellState &shell, const QString &sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
    , m_id(sessionID)
{
    FindUnits::install();
    setObjectName(QStringLiteral("findBarView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    m_chip = new FieldChip(this);
    m_chip->setObjectName(QStringLiteral("findFieldChip"));
    auto *chip = new QHBoxLayout(m_chip);
    chip->setContentsMargins(8, 4, 8, 4);
    chip->setSpacing(6);
    chip->addWidget(new GlassIcon(m_chip));
    m_field = new QLineEdit(m_chip);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Lets eventFilter() see Return and Escape before the line edit does.
    m_field->installEventFilter(this);
    chip->addWidget(m_field, 1);
    m_clear = iconButton(QStringLiteral("findClear"), QStringLiteral("Clear"), m_chip);
    hoverHelp(m_clear, ButtonHelp::findClear);
    chip->addWidget(m_clear);
    row->addWidget(m_chip, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setTextInteractionFlags(Qt::NoTextInteraction);
    row->addWidget(m_count);
    m_previous = iconButton(QStringLiteral("findPrevious"), QStringLiteral("Previous Match"), this);
    hoverHelp(m_previous, ButtonHelp::findPrevious);
    row->addWidget(m_previous);
    m_next = iconButton(QStringLiteral("findNext"), QStringLiteral("Next Match"), this);
    hoverHelp(m_next, ButtonHelp::findNext);
    row->addWidget(m_next);
    m_done = new KitButton(KitButton::Look::glyph, this);
    m_done->setObjectName(QStringLiteral("findDone"));
    m_done->setText(QStringLiteral("Done"));
    m_done->setTextStyle(TextStyle::callout);
    m_done->setFocusPolicy(Qt::NoFocus);
    m_done->setForeground([] { return AppPalette::system(SystemColor::label, AppLook::current().isDark()); });
    hoverHelp(m_done, ButtonHelp::findClose);
    row->addWidget(m_done);

    FindBarState &find = m_shell.find();
    // Taken before the connections are made: older requests count as seen, and filling the field
    // does not echo back as a new query.
    m_seenFocusRequest = find.focusRequest();
    m_seenLandRequest = find.landRequest();
    m_seenQuery = find.query();
    m_field->setText(find.query());
    m_seenEarlierRows = m_store.state(m_id).earlierRows();

    // Also fires when stateChanged() sets the text; the query it then sends back equals the one
    // the state already holds.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_shell.find().setQuery(text); });
    // Clears the state's query and not the field; the field is emptied by stateChanged(), the same
    // path a query set elsewhere takes.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_shell.find().setQuery(QString());
        m_field->setFocus(Qt::OtherFocusReason);
    });
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_shell.find().step(-1, &m_store);
        m_field->setFocus(Qt::OtherFocusReason);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_shell.find().step(1, &m_store);
        m_field->setFocus(Qt::OtherFocusReason);
    });
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_shell.find().dismiss(&m_store); });
    connect(&find, &FindBarState::changed, this, &FindBar::stateChanged);
    connect(&m_store.state(m_id), &SessionState::changed, this, [this](SessionState::Field field) {
        using F = SessionState::Field;
        if (field == F::earlierRows) {
            const qint64 rows = m_store.state(m_id).earlierRows();
            // The field may be reported with the same number of rows, and only a changed number
            // counts as an arrival.
            if (rows != m_seenEarlierRows) {
                m_seenEarlierRows = rows;
                m_shell.find().earlierRowsArrived(&m_store);
            }
        }
        // Chat writes come in bursts while a session works: the hits are checked once
        // per turn of the event loop.
        if (!m_contentQueued && isVisible()) {
            m_contentQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Lowered before the check runs, so a change raised during the check queues
                // another one instead of being lost.
                m_contentQueued = false;
                contentChanged();
            });
        }
    });
    // Updates the labels and buttons only; the search is not started again.
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field) {
        if (isVisible())
            refresh();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &FindBar::applyLook);
    applyLook();
}

// The order of the cases matters: an empty query shows nothing at all, and loading hides the
// numbers while it lasts. The index counts from 0, so index 2 with 7 hits reads "3 of 7"; the same
// hits with no current one read "7 matches".
QString FindBar::countText(
    const QString &query, bool isLoadingEarlier, qsizetype hits, std::optional<qsizetype> currentIndex)
{
    if (query.isEmpty())
        return QString();
    if (isLoadingEarlier)
        return QStringLiteral("Loading earlier messages");
    if (hits > 0 && currentIndex)
        return QStringLiteral("%1 of %2").arg(*currentIndex + 1).arg(hits);
    if (hits == 1)
        return QStringLiteral("1 match");
    if (hits > 1)
        return QStringLiteral("%1 matches").arg(hits);
    return QStringLiteral("No match");
}

QString FindBar::countLabelText() const
{
    return m_count->text();
}

// Compares the state with the last seen values and acts on the differences. The calls below may
// change the state and so re-enter here; a nested call only sets m_again, and the outer loop takes
// another pass until nothing new was reported. That keeps one action from starting in the middle
// of another.
void FindBar::stateChanged()
{
    if (m_inUpdate) {
        m_again = true;
        return;
    }
    m_inUpdate = true;
    FindBarState &find = m_shell.find();
    do {
        m_again = false;
        // The query comes first, so that a landing asked for together with it works on the new
        // search. Each seen value is stored before acting on it, or the next pass would act on it
        // again.
        if (find.query() != m_seenQuery) {
            m_seenQuery = find.query();
            // setText() moves the cursor to the end, so it is skipped when the text came from the
            // field: typing in the middle of a word keeps its place.
            if (m_field->text() != m_seenQuery)
                m_field->setText(m_seenQuery);
            if (isVisible())
                find.queryChanged(&m_store);
        }
        if (find.landRequest() != m_seenLandRequest) {
            m_seenLandRequest = find.landRequest();
            // While the bar is hidden the request still counts as seen but is not carried out.
            if (isVisible())
                find.applyPendingLanding(&m_store);
        }
        if (find.focusRequest() != m_seenFocusRequest) {
            m_seenFocusRequest = find.focusRequest();
            if (isVisible())
                focusField();
        }
    } while (m_again);
    m_inUpdate = false;
    if (isVisible())
        refresh();
}

// Runs one turn after the change that queued it, and the bar may have been hidden in between.
void FindBar::contentChanged()
{
    if (!isVisible())
        return;
    FindBarState &find = m_shell.find();
    const FindHits hits = find.position(&m_store).hits;
    // Most useful while text streams in: if the hits are the same, the state is not told and only
    // the labels are set again. The new hits are stored first because the call may signal a change
    // and lead back into this class.
    if (hits != m_seenHits) {
        m_seenHits = hits;
        find.contentChanged(hits, &m_store);
    }
    refresh();
}

void FindBar::refresh()
{
    FindBarState &find = m_shell.find();
    // Read once, so the count and the two arrows agree with each other.
    const FindBarState::Position position = find.position(&m_store);
    m_seenHits = position.hits;
    // The field's title is its placeholder and its name alike.
    const QString title
        = find.paneInUse() == FindPane::board ? QStringLiteral("Find in board") : QStringLiteral("Find in chat");
    m_field->setPlaceholderText(title);
    // Set only when the pane has changed, so assistive tools are not told of the same name again.
    if (m_field->accessibleName() != title)
        m_field->setAccessibleName(title);
    m_clear->setHidden(find.query().isEmpty());
    m_count->setText(
        countText(find.query(), find.isLoadingEarlier(&m_store), position.hits.size(), position.currentIndex));
    // With no hits there is nothing to step to, so both arrows go grey.
    m_previous->setEnabled(!position.hits.isEmpty());
    m_next->setEnabled(!position.hits.isEmpty());
}

void FindBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the dock is no new appearance of the bar.
    if (event->spontaneous())
        return;
    // Every appearance searches afresh and lands as typing does.
    FindBarState &find = m_shell.find();
    // Marked as seen before anything below can signal a change; otherwise stateChanged() would
    // take the waiting requests for new ones and search or focus a second time.
    m_seenQuery = find.query();
    m_seenLandRequest = find.landRequest();
    m_seenFocusRequest = find.focusRequest();
    if (m_field->text() != find.query())
        m_field->setText(find.query());
    // The current hit and the pending landing go before the search, so it starts without leftovers
    // from the last appearance.
    find.setCurrent(std::nullopt);
    find.forgetLanding();
    find.queryChanged(&m_store);
    m_seenHits = find.position(&m_store).hits;
    refresh();
    focusField();
}

// Waits one turn so that the event in progress, such as the show event, is finished before focus
// moves. The guarded pointer covers a field deleted meanwhile. Selecting the text lets the next
// typed letter replace the old query.
void FindBar::focusField()
{
    QPointer<QLineEdit> field(m_field);
    QTimer::singleShot(0, this, [field] {
        if (!field)
            return;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Escape belong to the field while it has focus, whatever window
    // shortcuts use them.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        // A key arrives twice: first as this override, which accepted keeps shortcuts from firing,
        // then as the press handled below. The conditions in both places must name the same keys.
        // The keypad flag is masked so that keypad Enter counts as Return.
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool returnKey = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
        if (returnKey || (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)) {
            event->accept();
            return true;
        }
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
            // Return steps forward and Shift+Return back, like the two arrows.
            m_shell.find().step(mods == Qt::ShiftModifier ? -1 : 1, &m_store);
            m_field->setFocus(Qt::OtherFocusReason);
            // Returning true ends the event here, so neither the line edit nor a parent acts on
            // the key as well.
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            m_shell.find().dismiss(&m_store);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Style sheets and icons carry their colours as fixed values, so they must be made again whenever
// the look changes; the constructor calls this once for the first set.
void FindBar::applyLook()
{
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const QFont font = look.font(TextStyle::callout);
    m_field->setFont(font);
    const QColor text = AppPalette::system(SystemColor::label, dark);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(text.name()));
    m_count->setFont(font);
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
    // The symbols are rendered for the screen's pixel ratio, which keeps them sharp on dense
    // displays.
    const qreal dpr = devicePixelRatioF();
    m_clear->setIcon(QIcon(Symbols::pixmap(QStringLiteral("xmark.circle.fill"), QSizeF(14, 14), secondary, dpr)));
    const auto arrows = [&](QToolButton *b, const QString &symbol) {
        QIcon icon;
        icon.addPixmap(Symbols::pixmap(symbol, QSizeF(14, 14), text, dpr), QIcon::Normal);
        // An explicit disabled picture at 0.3 opacity takes the place of the one Qt would derive
        // from the normal icon.
        QColor off = text;
        off.setAlphaF(0.3f);
        icon.addPixmap(Symbols::pixmap(symbol, QSizeF(14, 14), off, dpr), QIcon::Disabled);
        b->setIcon(icon);
    };
    arrows(m_previous, QStringLiteral("chevron.up"));
    arrows(m_next, QStringLiteral("chevron.down"));
    // The bar's background is painted in paintEvent() and not styled, so it needs its own repaint.
    update();
}

void FindBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::system(SystemColor::windowBackground, AppLook::current().isDark()));
}

} // namespace halvery
