#include "ui/board/cards/ThreadFollowUpEditor.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/board/cards/ThreadViewStates.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

namespace halvery::ThreadFollowUpEditor {

namespace {

const char *const kObjectName = "board.thread.followUp";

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

} // namespace

SideQuestionField *current(QWidget *viewport)
{
    return viewport ? viewport->findChild<SideQuestionField *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

SideQuestionField *open(QWidget *viewport, const QRectF &fieldRect, AppStore &store, const QString &sessionID,
    const QString &threadID, std::function<void()> changed)
{
    if (!viewport)
        return nullptr;
    if (SideQuestionField *old = current(viewport))
        old->deleteLater();
    auto *field = new SideQuestionField(QStringLiteral("Ask a follow-up"), false, viewport);
    field->setObjectName(QLatin1String(kObjectName));
    field->setGeometry(fieldRect.toAlignedRect());
    field->setText(ThreadViewStates::forSession(sessionID).thread(threadID).followUp);
    QPointer<AppStore> store_(&store);
    QPointer<SideQuestionField> guard(field);
    const auto close = [guard, changed] {
        if (!guard)
            return;
        guard->hide();
        guard->deleteLater();
        if (changed)
            changed();
    };
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, field, [sessionID, threadID](const QString &text) {
        ThreadViewStates::forSession(sessionID).thread(threadID).followUp = text;
    });
    field->onSubmit = [store_, sessionID, threadID, close] {
        if (!store_)
            return;
        const std::optional<BoardThread> thread = threadOf(*store_, sessionID, threadID);
        if (!thread)
            return;
        const QString before = ThreadViewStates::forSession(sessionID).thread(threadID).followUp;
        ThreadCard::sendFollowUp(*store_, sessionID, *thread);
        if (ThreadViewStates::forSession(sessionID).thread(threadID).followUp != before)
            close();
    };
    field->onEscape = close;
    // Losing the keyboard or scrolling the list closes the field; the text stays.
    QObject::connect(qApp, &QApplication::focusChanged, field, [guard, close](QWidget *, QWidget *now) {
        if (guard && now && !guard->isAncestorOf(now) && now != guard)
            close();
    });
    if (auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget()))
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, field, close);
    field->show();
    field->raise();
    field->lineEdit()->setFocus(Qt::MouseFocusReason);
    return field;
}

} // namespace halvery::ThreadFollowUpEditor
