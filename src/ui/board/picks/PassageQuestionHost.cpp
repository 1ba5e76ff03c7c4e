/*
 * Keeps at most one live question field in step with the passage request in the session state.
 * Each place() call compares the request with the one remembered, drops a field that no longer
 * fits, and creates or moves one when the drawn frame is in view. The typed text is held here
 * rather than in the field, so a new field can take it up again.
 */
#include "ui/board/picks/PassageQuestionHost.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/picks/PassagePendingCard.h"
#include "ui/kit/FocusReturn.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace halvery {

const QString PassageQuestionHost::kFrameName = QStringLiteral("boardPassageField");

PassageQuestionHost::PassageQuestionHost(QWidget *viewport, QObject *parent)
    : QObject(parent)
    , m_viewport(viewport)
{
}

void PassageQuestionHost::place(AppStore *store, const QString &sessionID, const std::optional<QRectF> &field)
{
    const std::optional<PassageRequest> request = store ? store->state(sessionID).passageRequest() : std::nullopt;
    if (!request || request->phase != PassageRequest::Phase::typing) {
        drop();
        m_request.reset();
        m_text.clear();
        return;
    }
    const std::pair<double, QString> key { request->startedAt, request->text };
    // A new start time, passage, store or session means another question, so neither the old field
    // nor its text may carry over.
    if (m_request != key || store != m_store || sessionID != m_sessionID) {
        drop();
        m_request = key;
        m_text.clear();
    }
    if (!field) {
        drop();
        return;
    }
    m_store = store;
    m_sessionID = sessionID;
    if (!m_field) {
        auto *created = new SideQuestionField(QStringLiteral("Ask about this passage"), false, m_viewport);
        created->setObjectName(QStringLiteral("board.passage.question"));
        // Text kept from a field that scrolled away goes in before textChanged is connected.
        created->setText(m_text);
        created->setFocusOnAppear(true);
        connect(created->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) { m_text = text; });
        const QPointer<AppStore> storeRef(store);
        // Escape, a send or the card closing gives the keyboard back to where the person typed before.
        m_focusReturn = new FocusReturn(
            created,
            [storeRef, sessionID] {
                if (storeRef)
                    storeRef->state(sessionID).incrementEditorFocusRequest();
            },
            FocusReturn::Control::input);
        created->setFocusReturn(m_focusReturn);
        created->onSubmit = [storeRef, sessionID, guard = QPointer<SideQuestionField>(created)] {
            if (!storeRef || !guard || storeRef->isReadOnly())
                return;
            const QString question = guard->text().trimmed();
            if (!question.isEmpty())
                storeRef->sendPassageQuestion(sessionID, question);
        };
        created->onEscape = [storeRef, sessionID] {
            if (storeRef)
                PassagePendingCard::close(*storeRef, sessionID);
        };
        m_field = created;
    }
    // Rounds outward to whole pixels: a frame at 10.4, 5.6 sized 100.2 by 20 becomes 10, 5 sized
    // 101 by 21.
    m_field->setGeometry(field->toAlignedRect());
    if (!m_field->isVisible()) {
        m_field->show();
        m_field->raise();
    }
}

void PassageQuestionHost::drop()
{
    if (!m_field)
        return;
    SideQuestionField *field = m_field.data();
    // Cleared first, so a drop() reached again while the focus moves returns at once.
    m_field.clear();
    // It may be sending from its own key press; the keyboard goes back first.
    if (m_focusReturn)
        m_focusReturn->giveBack();
    field->hide();
    // Deletion waits for the event loop, as onSubmit or onEscape of this field may still be
    // running.
    field->deleteLater();
}

} // namespace halvery
