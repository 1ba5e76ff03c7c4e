/*
 * Keeps real input fields as direct children of the board list's viewport, marked by object name
 * and by thread and session properties, so the widget tree itself is the only record of which
 * fields exist. The typed text is held in ThreadViewStates: a field is filled from it when made,
 * writes each edit back to it, and is compared with it again after a send and on each placing.
 * Placing reuses, makes or drops fields to match the frames it is given, while opening handles one
 * thread and also moves the keyboard there.
 */
#include "ui/board/cards/ThreadFollowUpEditor.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/board/cards/ThreadViewStates.h"
#include "ui/kit/FocusReturn.h"

#include <QtCore/QSet>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace halvery::ThreadFollowUpEditor {

namespace {

const char *const kObjectName = "board.thread.followUp";
const char *const kThreadProperty = "threadID";
// A field's callbacks capture the session they were made for, so a field found by thread id is
// reused only when this property matches too.
const char *const kSessionProperty = "sessionID";
const char *const kFocusReturnName = "board.thread.followUp.focusReturn";

// Looks the thread up afresh and returns a copy, so a submit acts on the board as it is then, not
// as it was when the field was made. Empty when the board, its extras or the thread is gone.
std::optional<BoardThread> threadOf(AppStore &store, const QString &sessionID, const QString &threadID)
{
    const std::optional<BoardView> &board = store.state(sessionID).board();
    if (!board || !board->extras)
        return std::nullopt;
    for (const BoardThread &thread : board->extras->threads) {
        if (thread.id == threadID)
            return thread;
    }
    return std::nullopt;
}

QList<SideQuestionField *> fieldsIn(QWidget *viewport)
{
    // Direct children only: widgets nested deeper in the viewport are never taken for fields. A
    // null viewport gives an empty list.
    return viewport
        ? viewport->findChildren<SideQuestionField *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
        : QList<SideQuestionField *> {};
}

QString threadOfField(const SideQuestionField *field)
{
    return field->property(kThreadProperty).toString();
}

SideQuestionField *make(QWidget *viewport, AppStore &store, const QString &sessionID, const QString &threadID,
    std::function<void()> changed)
{
    auto *field = new SideQuestionField(QStringLiteral("Ask a follow-up"), false, viewport);
    field->setObjectName(QLatin1String(kObjectName));
    field->setProperty(kThreadProperty, threadID);
    field->setProperty(kSessionProperty, sessionID);
    // Filled before textChanged is connected below, so loading the stored text does not write it
    // back.
    field->setText(ThreadViewStates::forSession(sessionID).thread(threadID).followUp);
    QPointer<AppStore> store_(&store);
    auto *back = new FocusReturn(
        field,
        [store_, sessionID] {
            if (store_)
                store_->state(sessionID).incrementEditorFocusRequest();
        },
        FocusReturn::Control::input);
    back->setObjectName(QLatin1String(kFocusReturnName));
    field->setFocusReturn(back);
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, field, [sessionID, threadID](const QString &text) {
        ThreadViewStates::forSession(sessionID).thread(threadID).followUp = text;
    });
    QPointer<SideQuestionField> guard(field);
    // The callback can outlive the store, hence the guarded pointers. Whether the send went
    // through is read from the stored text: if sendFollowUp left it alone, it still equals the
    // field's text, so nothing is reset and `changed` does not run.
    field->onSubmit = [store_, sessionID, threadID, guard, changed = std::move(changed)] {
        if (!store_ || !guard)
            return;
        const std::optional<BoardThread> thread = threadOf(*store_, sessionID, threadID);
        if (!thread)
            return;
        ThreadCard::sendFollowUp(*store_, sessionID, *thread);
        // Sent: the field empties as the typed text did.
        const QString typed = ThreadViewStates::forSession(sessionID).thread(threadID).followUp;
        if (guard->text() != typed) {
            guard->setText(typed);
            if (changed)
                changed();
        }
    };
    // Escape empties the field (and the typed text with it) and gives the keyboard back; nothing more.
    field->onEscape = [] {};
    return field;
}

// The control Tab stops at before the list (the fields follow it), if any.
QWidget *stopBefore(QWidget *list)
{
    if (!list)
        return nullptr;
    // Walks the focus chain backwards, which is circular, so coming round to the list again ends
    // the search. Widgets inside the list are skipped; otherwise a field laid earlier could be
    // picked as the stop before itself.
    for (QWidget *w = list->previousInFocusChain(); w && w != list; w = w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !list->isAncestorOf(w))
            return w;
    }
    return nullptr;
}

void drop(SideQuestionField *field)
{
    // It may be sending from its own key press; the keyboard goes back first.
    if (QObject *back = field->findChild<QObject *>(QLatin1String(kFocusReturnName), Qt::FindDirectChildrenOnly))
        static_cast<FocusReturn *>(back)->giveBack();
    // Deletion is deferred, so the field stays a child of the viewport for a while. Without its
    // name fieldsIn no longer finds it, and a replacement for the same thread can be made at once.
    field->setObjectName(QString());
    field->hide();
    field->deleteLater();
}

} // namespace

SideQuestionField *current(QWidget *viewport)
{
    const QList<SideQuestionField *> fields = fieldsIn(viewport);
    for (SideQuestionField *field : fields) {
        if (field->lineEdit()->hasFocus())
            return field;
    }
    // Opening raises a field: the last child is the one opened last.
    return fields.isEmpty() ? nullptr : fields.last();
}

SideQuestionField *of(QWidget *viewport, const QString &threadID)
{
    for (SideQuestionField *field : fieldsIn(viewport)) {
        if (threadOfField(field) == threadID)
            return field;
    }
    return nullptr;
}

SideQuestionField *open(QWidget *viewport, const QRectF &fieldRect, AppStore &store, const QString &sessionID,
    const QString &threadID, std::function<void()> changed)
{
    if (!viewport)
        return nullptr;
    SideQuestionField *field = of(viewport, threadID);
    if (field && field->property(kSessionProperty).toString() != sessionID) {
        drop(field);
        field = nullptr;
    }
    // `changed` is used only for a new field; one already laid keeps the callback it was made
    // with.
    if (!field)
        field = make(viewport, store, sessionID, threadID, std::move(changed));
    field->setGeometry(fieldRect.toAlignedRect());
    field->show();
    field->raise();
    field->lineEdit()->setFocus(Qt::MouseFocusReason);
    return field;
}

void place(QWidget *viewport, AppStore *store, const QString &sessionID,
    const QList<std::pair<QString, QRectF>> &fields, std::function<void()> changed)
{
    if (!viewport)
        return;
    // With no store or a read-only one nothing enters `laid`, so the loop at the end drops every
    // field.
    const bool lays = store && !store->isReadOnly();
    QSet<QString> laid;
    QWidget *before = lays ? stopBefore(viewport->parentWidget()) : nullptr;
    for (const auto &[threadID, frame] : fields) {
        // A thread id listed twice gets one field, at its first frame.
        if (!lays || laid.contains(threadID))
            continue;
        laid.insert(threadID);
        SideQuestionField *field = of(viewport, threadID);
        if (field && field->property(kSessionProperty).toString() != sessionID) {
            drop(field);
            field = nullptr;
        }
        if (!field)
            field = make(viewport, *store, sessionID, threadID, changed);
        // The typed text changes here only from elsewhere (the drawn Ask sent it).
        const QString typed = ThreadViewStates::forSession(sessionID).thread(threadID).followUp;
        if (field->text() != typed)
            field->setText(typed);
        // Rounds outwards to whole pixels so the drawn field is fully covered: x 10.4 with width
        // 20.2 spans 10.4 to 30.6 and becomes x 10, width 21.
        field->setGeometry(frame.toAlignedRect());
        if (!field->isVisible())
            field->show();
        // Tab reaches the fields in reading order, where it would reach the list.
        if (before)
            QWidget::setTabOrder(before, field->lineEdit());
        // Each field becomes the stop before the next one, which chains them in the order of
        // `fields`.
        before = field->lineEdit();
    }
    for (SideQuestionField *field : fieldsIn(viewport)) {
        if (!laid.contains(threadOfField(field)))
            drop(field);
    }
}

} // namespace halvery::ThreadFollowUpEditor
