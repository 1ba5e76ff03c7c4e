#pragma once

// Watches one window's keyboard for the session list: Ctrl pressed alone
// starts the number-badge hold, any other modifier, Ctrl's release or a key
// other than Ctrl+digit ends it, and the window going to the background
// hides the badges. It also takes three keys before the focused view sees
// them: Ctrl+Backspace or Ctrl+Delete on the focused session list (archive
// the shown session's batch, or ask to delete archived ones), the zone keys
// Alt+Ctrl+1 to 4, and the next/previous area keys. Ctrl stands for the
// other platform's Command; a modifier press or release stands for a
// modifier-flags change. Menu shortcuts would take Ctrl+digit before the
// focused widget sees the key press, so the shortcut-override step is
// watched as well. GUI thread only.

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace halvery {

class AppStore;
class ShellState;

class SessionBadgeHoldMonitor final : public QObject
{
    Q_OBJECT
public:
    using StoreFn = std::function<AppStore *()>;

    // Watches `window` (every widget inside it) until destroyed; the hold is
    // reset then.
    SessionBadgeHoldMonitor(QWidget *window, ShellState &shell, StoreFn store, QObject *parent = nullptr);
    ~SessionBadgeHoldMonitor() override;

    void setStore(StoreFn store) { m_store = std::move(store); }

    // What the monitor does with a key-down, decided from the window's state.
    enum class Consume { none, deleteKey, zone, stepZone };
    enum class HoldAction { reset, commandDown, keep };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool isForWindow(QObject *watched) const;
    void flagsChanged(Qt::KeyboardModifiers modifiers, qint64 timestamp);
    [[nodiscard]] HoldAction keyDownHold(const QKeyEvent &event) const;
    [[nodiscard]] Consume keyDownConsume(const QKeyEvent &event) const;
    bool perform(Consume consume, const QKeyEvent &event);
    [[nodiscard]] bool isSeenEvent(QObject *watched, const QKeyEvent &event) const;

    // The last key event handled and the widget it was handled on. A key
    // event not accepted travels on to the receiver's parents, and the filter
    // hears it at each of them; a new event may reuse the old one's memory,
    // so it is known by what it says and where it goes, not by its address.
    struct SeenKey
    {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat = false;
        QPointer<QWidget> receiver;
    };

    QPointer<QWidget> m_window;
    QPointer<ShellState> m_shell;
    StoreFn m_store;
    SeenKey m_seen;
};

} // namespace halvery
