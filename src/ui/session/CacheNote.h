#pragma once

// The composer's quiet line once an idle session's prompt cache expired:
// a warning triangle and "Cache expired, next message ~$0.17", with the
// rewrite's tokens in its hover help. Hidden otherwise (and while the draft
// is a command the client handles itself). It redraws on its own at the
// cache's expiry plus one second, by one single-shot of the clock.

#include "net/Clock.h"
#include "wire/session/SessionInfo.h"

#include <QtWidgets/QWidget>

namespace halvery {

class CacheNote final : public QWidget
{
    Q_OBJECT
public:
    explicit CacheNote(Clock &clock, QWidget *parent = nullptr);
    ~CacheNote() override;

    void setSession(const SessionInfo &session);
    void setLocalCommandDraft(bool isLocalCommandDraft);

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    Clock &m_clock;
    SessionInfo m_session;
    bool m_isLocalCommandDraft = false;
    bool m_shown = false;
    TimerHandle m_timer;
};

} // namespace halvery
