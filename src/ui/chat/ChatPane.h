#pragma once

// The chat pane of a session screen ("chat.pane"): owns the chat's keyboard focus (the
// window's chat focus zone), shows the find bar's highlight while the find bar works on
// the chat, draws the keyboard focus ring, and holds the chat of the session.

#include "net/Clock.h"
#include "ui/shell/ShellViewFactories.h"

#include <QtWidgets/QWidget>

namespace halvery {

class AppStore;
class ChatListPane;
class ShellState;

class ChatPane final : public QWidget
{
    Q_OBJECT
public:
    ChatPane(AppStore &store, ShellState &shell, QString sessionID, ChatColumnSpanSink onSpan,
        QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~ChatPane() override;

    [[nodiscard]] ChatListPane *listPane() const { return m_inner; }
    [[nodiscard]] bool chatHasFocus() const;

    // Gives the chat keyboard focus, taking it from any text field.
    void takeChatFocus();

    // Whether a widget is a text object that takes typing (an editable field).
    [[nodiscard]] static bool isEditableText(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dropFocus();
    void updateRing();

    AppStore &m_store;
    ShellState &m_shell;
    ChatListPane *m_inner = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace halvery
