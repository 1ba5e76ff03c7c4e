/*
 * Shows the current notices of several centres as a column of cards and lets Ctrl+Z undo the
 * newest one. A change in a watched centre runs rebuild(), which collects and sorts the notices,
 * replaces the cards if the list of ids differs, and then tells the host. Apart from that, an
 * application-wide key filter asks the same kind of source list for live undos when the key
 * arrives. The cards and the key both end in the centre's undoNotice(), so neither path keeps undo
 * state of its own.
 */
#include "ui/kit/NoticeStack.h"

#include "ui/kit/AlertCard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/keys/Shortcuts.h"

#include "ui/theme/AppLook.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

AlertCard *NoticeBanner::make(NoticeCenter *center, QWidget *parent)
{
    const std::optional<AppNotice> &notice = center->notice();
    if (!notice)
        return nullptr;
    const bool error = notice->level == NoticeLevel::error;
    auto *card = new AlertCard(error ? AlertCardKind::error : AlertCardKind::notice,
        error ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle"), parent);
    card->setAnnouncement(notice->message);
    card->setText(notice->message);
    if (notice->action) {
        const NoticeAction &action = *notice->action;
        // The card's callbacks hold the centre through a guarded pointer, so a click after the
        // centre is gone does nothing.
        QPointer<NoticeCenter> guard(center);
        std::function<void()> run;
        if (action.isUndo) {
            run = [guard] {
                if (guard)
                    (void)guard->undoNotice();
            };
            card->setAction(action.title, run, ButtonHelpText::help(ButtonHelp::undoNotice),
                ShortcutCatalog::display(KitKey::undoNotice), QStringLiteral("notice.undo"));
        } else {
            card->setAction(action.title, action.perform, std::nullopt, std::nullopt, QStringLiteral("notice.undo"));
        }
    }
    QPointer<NoticeCenter> guard(center);
    card->setOnClose([guard] {
        if (guard)
            guard->closeNotice();
    });
    card->setFloating(true);
    return card;
}

NoticeStack::NoticeStack(NoticeSources sources, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8 - 2 * AlertCard::kShadowMargin);
    m_layout->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setAttribute(Qt::WA_TranslucentBackground);
    for (NoticeCenter *center : m_sources())
        watch(center);
    rebuild();
}

void NoticeStack::watch(NoticeCenter *center)
{
    // The unique connection makes a repeated watch() harmless; without it one change would run
    // rebuild() several times.
    connect(center, &NoticeCenter::noticeChanged, this, &NoticeStack::rebuild, Qt::UniqueConnection);
}

QList<NoticeStack::ShownNotice> NoticeStack::notices(const QList<NoticeCenter *> &centers)
{
    QList<ShownNotice> shown;
    for (NoticeCenter *center : centers) {
        if (center && center->notice())
            shown.append({ center, *center->notice() });
    }
    // Creation time ascending puts the newest card last, at the bottom of the column.
    std::stable_sort(shown.begin(), shown.end(),
        [](const ShownNotice &a, const ShownNotice &b) { return a.notice.createdAt < b.notice.createdAt; });
    return shown;
}

void NoticeStack::rebuild()
{
    const QList<ShownNotice> shown = notices(m_sources());
    QList<QUuid> ids;
    for (const ShownNotice &s : shown)
        ids.append(s.notice.id);
    // Cards are keyed by id and order alone: while these stay the same the cards live on, with any
    // running fade. A new text therefore shows up only under a new id.
    if (ids == m_shownIds)
        return;
    const QList<QUuid> before = m_shownIds;
    m_shownIds = ids;
    // A rebuild can be set off by a click on one of these cards, so they are hidden at once but
    // deleted later, after their own handlers have returned.
    for (AlertCard *card : std::as_const(m_banners)) {
        m_layout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_banners.clear();
    for (const ShownNotice &s : shown) {
        AlertCard *card = NoticeBanner::make(s.center, this);
        if (!card)
            continue;
        m_banners.append(card);
        m_layout->addWidget(card);
        // A new notice fades in (0.2 s, ease in and out) unless animations are off.
        const int duration = AppLook::current().animationDuration(200);
        // All cards are made anew, but only ids missing from the previous list fade. With A and B
        // shown and C arriving, A and B appear at full opacity and C fades in.
        if (duration > 0 && !before.contains(s.notice.id)) {
            auto *effect = new QGraphicsOpacityEffect(card);
            effect->setOpacity(0);
            card->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", card);
            fade->setDuration(duration);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->setEasingCurve(QEasingCurve::InOutQuad);
            // Taking the effect off deletes it, and the card is painted directly again. Effect and
            // animation belong to the card, so both go with it if it is removed in mid-fade.
            QObject::connect(fade, &QPropertyAnimation::finished, card, [card] { card->setGraphicsEffect(nullptr); });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    setVisible(!m_banners.isEmpty());
    updateGeometry();
    // Emitted last, so a host that measures the stack in its slot sees the new cards and
    // visibility.
    Q_EMIT noticesChanged();
}

int NoticeStack::heightForWidth(int width) const
{
    int height = 0;
    for (AlertCard *card : m_banners)
        height += card->heightForWidth(width);
    // Gaps lie between cards: heights of 60 and 80 give 140 plus one spacing. Without the test an
    // empty stack would count minus one gap instead of returning 0.
    if (m_banners.size() > 1)
        height += m_layout->spacing() * int(m_banners.size() - 1);
    return height;
}

QSize NoticeStack::sizeHint() const
{
    // The height depends on the width through text wrapping, so both parts of the hint use the
    // same 420.
    return QSize(420, heightForWidth(420));
}

namespace {

// The one installed filter. The application object becomes its parent; uninstall() deletes it
// earlier, which also takes it off the application's filter list.
NoticeUndoKey *g_installed = nullptr;

std::optional<AppNotice> countingUndo(NoticeCenter *center)
{
    return center ? center->liveUndo() : std::nullopt;
}

} // namespace

NoticeUndoKey::NoticeUndoKey(NoticeSources sources)
    : m_sources(std::move(sources))
{
}

void NoticeUndoKey::install(NoticeSources sources)
{
    if (g_installed || !qApp)
        return;
    g_installed = new NoticeUndoKey(std::move(sources));
    g_installed->setParent(qApp);
    qApp->installEventFilter(g_installed);
}

void NoticeUndoKey::uninstall()
{
    delete g_installed;
    g_installed = nullptr;
}

bool NoticeUndoKey::hasUndo(const QList<NoticeCenter *> &centers)
{
    return std::any_of(centers.begin(), centers.end(), [](NoticeCenter *c) { return countingUndo(c).has_value(); });
}

bool NoticeUndoKey::undoNewest(const QList<NoticeCenter *> &centers)
{
    NoticeCenter *newest = nullptr;
    double newestAt = 0;
    for (NoticeCenter *center : centers) {
        const std::optional<AppNotice> undo = countingUndo(center);
        if (!undo)
            continue;
        // The first live undo is taken whatever its time, later ones only if strictly newer. Times
        // 10, 20, 20 pick the second centre, so a tie goes to the earlier one in the list.
        if (!newest || undo->createdAt > newestAt) {
            newest = center;
            newestAt = undo->createdAt;
        }
    }
    return newest && newest->undoNotice();
}

// Tells whether the focused editor has a use for the key itself. Read-only editors and other kinds
// of widget give false, which leaves the key to the notices.
bool NoticeUndoKey::focusedTextCanUndo()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly() && line->isUndoAvailable();
    // A multi-line editor only blocks while it has text: an empty one never does.
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly() && !text->document()->isEmpty() && text->document()->isUndoAvailable();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return !plain->isReadOnly() && !plain->document()->isEmpty() && plain->document()->isUndoAvailable();
    return false;
}

bool NoticeUndoKey::isUndoKey(const QKeyEvent &event)
{
    // Holding the key down undoes one notice, not a whole row of them.
    if (event.isAutoRepeat())
        return false;
    // The remaining modifiers must equal Ctrl exactly, so Ctrl+Shift+Z, often redo, does not
    // match.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier)
        return false;
    // The character, not the key position: Qt's key code follows the keyboard layout.
    return event.key() == Qt::Key_Z;
}

bool NoticeUndoKey::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Only the event as delivered to a window's widget, once.
    if (!watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isUndoKey(*key))
        return false;
    // Asked afresh for each key, so centres that came or went since install() are taken into
    // account.
    const QList<NoticeCenter *> centers = m_sources ? m_sources() : QList<NoticeCenter *>();
    if (!hasUndo(centers) || focusedTextCanUndo())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no application shortcut takes it; the key press follows.
        event->accept();
        return true;
    }
    // If the undo fails, the result is false and the key press goes on to the focused widget.
    return undoNewest(centers);
}

} // namespace halvery
