/*
 * Edits the window's rename text in place and ends the rename on Return, Escape, a lost focus or
 * the end of the session. Typed text goes to the shell state and changes made there come back, so
 * that state is the one that counts. The field commits or cancels through the shell and never
 * removes itself; its owner does that once the renaming session id changes.
 */
#include "ui/session/SessionRenameField.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

namespace halvery {

SessionRenameField::SessionRenameField(AppStore &store, ShellState &shell, const SessionInfo &session, QWidget *parent)
    : QLineEdit(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(session.id)
    , m_status(session.status)
{
    setObjectName(QStringLiteral("session.renameField"));
    setAccessibleName(QStringLiteral("Session name"));
    setPlaceholderText(QStringLiteral("Session name"));
    setFont(appFont(TextStyle::headline));
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(shell.renameText());
    // textEdited fires for the user's edits and not for setText, so text taken over from the shell
    // is not written back to it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_shell)
            m_shell->setRenameText(text);
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        // The comparison matters because setText moves the cursor to the end and drops the
        // selection even when the text is the same.
        if (field == ShellState::Field::renameText && m_shell && m_shell->renameText() != text())
            setText(m_shell->renameText());
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::sessions)
            onSessionsChanged();
    });
    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::info)
            onSessionsChanged();
    });
}

SessionRenameField::~SessionRenameField()
{
    m_settle.cancel();
}

void SessionRenameField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    // A widget gets a show event each time it is shown again; only the first may take the focus
    // and select the text.
    if (m_wasShown || !m_store)
        return;
    m_wasShown = true;
    setFocus(Qt::OtherFocusReason);
    QPointer<SessionRenameField> self(this);
    m_settle = m_store->clock().schedule(kSettleDelayMs, [self] {
        if (!self)
            return;
        self->selectAll();
        self->m_hasSettled = true;
    });
}

void SessionRenameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The window going to the background, or a menu popping up, leaves the
    // field where it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A commit or cancel has already cleared or changed the id when the field is hidden, and the
    // focus loss that follows must not cancel another session's rename.
    if (!m_shell || m_shell->renamingSessionID() != m_sessionID)
        return;
    // The first two early losses raise the count to 1 and then 2; the third finds 2 < 2 false and
    // falls through to the cancel.
    if (!m_hasSettled && m_refocuses < 2) {
        ++m_refocuses;
        QPointer<SessionRenameField> self(this);
        // Waits for the next turn because Qt is still in the middle of moving the focus here.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    m_shell->cancelRenaming(nullptr);
}

void SessionRenameField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_shell && m_store)
            m_shell->commitRenaming(*m_store);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_shell)
            m_shell->cancelRenaming(m_store.data());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SessionRenameField::onSessionsChanged()
{
    if (!m_store)
        return;
    std::optional<SessionInfo> session = m_store->state(m_sessionID).info();
    if (!session)
        session = m_store->session(m_sessionID);
    // Only a change of status counts, so a field opened on a session that had already ended is not
    // cancelled by later updates.
    if (!session || session->status == m_status)
        return;
    m_status = session->status;
    if (m_status == SessionStatus::ended && m_shell && m_shell->renamingSessionID() == m_sessionID)
        m_shell->cancelRenaming(nullptr);
}

} // namespace halvery
