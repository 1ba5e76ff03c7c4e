/*
 * Keeps a popup view in step with the picker held in the session's state. The state is the only
 * source: the view's actions write to the state or the store, the state reports the change, and
 * sync then creates, updates or removes the view. A hide from outside takes the same path, through
 * the event filter.
 */
#include "ui/chat/rewind/RewindPickerPresenter.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/chat/rewind/RewindPickerView.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace halvery {

// m_id is declared before m_state, so it already holds the moved ID when the state is looked up.
// The closing sync shows a picker that was open before the connection was made.
RewindPickerPresenter::RewindPickerPresenter(AppStore &store, QString sessionID, QWidget *anchor)
    : QObject(anchor)
    , m_store(&store)
    , m_id(std::move(sessionID))
    , m_state(&store.state(m_id))
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("rewind.presenter"));
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::rewindPicker)
            sync();
    });
    sync();
}

RewindPickerPresenter::~RewindPickerPresenter()
{
    if (m_view) {
        // The view hides as it goes: no hide of it is a click elsewhere now.
        m_view->removeEventFilter(this);
        m_view->disconnect(this);
        delete m_view.data();
    }
}

void RewindPickerPresenter::sync()
{
    if (!m_state)
        return;
    const std::optional<RewindPicker> &picker = m_state->rewindPicker();
    if (!picker) {
        if (m_view) {
            RewindPickerView *view = m_view;
            // Cleared before the hide, so the event filter no longer takes it for a click
            // elsewhere. The deletion is deferred because one of the view's own handlers may still
            // be running.
            m_view = nullptr;
            view->hide();
            view->deleteLater();
        }
        return;
    }
    if (m_view) {
        m_view->setPicker(*picker);
        return;
    }
    QPointer<RewindPickerPresenter> self(this);
    RewindPickerView::Actions actions;
    actions.step = [self](qint64 by) {
        if (!self || !self->m_state || !self->m_state->rewindPicker())
            return;
        // Steps a copy and stores it back; the view's highlight moves only when sync hands it the
        // new picker.
        RewindPicker moved = *self->m_state->rewindPicker();
        moved.step(by);
        self->m_state->setRewindPicker(moved);
    };
    actions.pick = [self](const QString &itemID) {
        if (self && self->m_store)
            self->m_store->rewind(self->m_id, itemID);
    };
    actions.close = [self] {
        if (self && self->m_state)
            self->m_state->setRewindPicker(std::nullopt);
    };
    actions.nowMs = [self] { return self && self->m_store ? self->m_store->clock().nowMs() : 0.0; };
    auto *view = new RewindPickerView(*picker, std::move(actions), m_anchor);
    view->setObjectName(QStringLiteral("rewind.picker"));
    view->setWindowFlags(Qt::Popup);
    m_view = view;
    if (m_anchor) {
        const QSize size = view->sizeHint();
        // The popup's bottom edge ends 4 above the anchor: a view 200 high starts at -204.
        view->move(m_anchor->mapToGlobal(QPoint(RewindPickerView::kInset, -size.height() - 4)));
    }
    view->show();
    // A click elsewhere hides the popup: the picker closes with it.
    view->installEventFilter(this);
}

bool RewindPickerPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_view && m_state && m_state->rewindPicker()) {
        QPointer<SessionState> state = m_state;
        // Queued so that the view is not taken down in the middle of its own hide event.
        QMetaObject::invokeMethod(
            this,
            [state] {
                if (state)
                    state->setRewindPicker(std::nullopt);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvery
