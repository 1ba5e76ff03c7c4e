#pragma once

// The inline rename field that replaces the session's title in the top bar
// while its window renames that session. It edits the window's rename text;
// Return commits, Escape cancels and hands the focus to the composer. On
// showing it takes the focus and, 50 ms later, selects its whole text and
// settles; the first two focus losses before settling are undone on the
// next event-loop turn (the window's own focus moves while the field
// appears), a third one or any loss after settling cancels without saving.
// The session ending cancels too. GUI thread only.

#include "net/Clock.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

namespace halvery {

class AppStore;
class ShellState;

class SessionRenameField final : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 320;
    static constexpr qint64 kSettleDelayMs = 50;

    SessionRenameField(AppStore &store, ShellState &shell, const SessionInfo &session, QWidget *parent = nullptr);
    ~SessionRenameField() override;

    [[nodiscard]] int refocuses() const { return m_refocuses; }
    [[nodiscard]] bool hasSettled() const { return m_hasSettled; }

protected:
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onSessionsChanged();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    SessionStatus m_status;
    int m_refocuses = 0;
    bool m_hasSettled = false;
    bool m_wasShown = false;
    TimerHandle m_settle;
};

} // namespace halvery
