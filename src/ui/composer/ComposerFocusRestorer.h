#pragma once

// Gives the composer the keyboard back when that is safe: when its window
// becomes active again, when a window-modal dialog of the window finishes and
// when a popup of the window closes. One per window, an event filter on the
// window (and on the application for its dialogs and popups hiding); the
// restore runs on the next turn of the event loop, if the window is still
// there, by asking the selected session's composer for focus.
//
// It does nothing without a selected session or before the session's record
// has arrived, while the composer already has focus, while an editable text
// field holds the keyboard, while a sheet is up or while the rewind picker is
// open.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace halvery {

class AppStore;
class ShellState;

class ComposerFocusRestorer final : public QObject
{
    Q_OBJECT
public:
    enum class Trigger { windowBecameKey, sheetEnded, popoverClosed };
    Q_ENUM(Trigger)

    ComposerFocusRestorer(QWidget *window, ShellState &shell);
    ~ComposerFocusRestorer() override;

    // The window's restorer, made on first use; `store` is the store of the
    // window's selected session.
    static ComposerFocusRestorer &ensure(QWidget *window, ShellState &shell, AppStore &store);
    void setStore(AppStore *store);

    // The restore rules, run now.
    static void restore(AppStore *store, ShellState &shell, QWidget *window, Trigger trigger);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule(Trigger trigger);

    QPointer<QWidget> m_window;
    QPointer<ShellState> m_shell;
    QPointer<AppStore> m_store;
};

} // namespace halvery
