#pragma once

// One main window. It owns the window's shell state for its whole life,
// registers it with the window registry when it is first shown, shows the
// root view for the selected server's store (a fresh one whenever that
// store changes) or the add-server view while no server is configured,
// names itself after the routine it shows or else the selected session,
// becomes the registry's current window whenever it is activated, and asks
// the controller to run the start-up sequence when it appears.
//
// The window keeps the desktop's own decorations (title bar, borders); its
// minimum size is 560 × 480. The session it was opened for is its
// presented key, which follows the selection afterwards.

#include "platform/WindowActivation.h"
#include "store/session/SessionKey.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <optional>

namespace halvery {

class AppController;
class AppStore;
class RootView;
class ShellState;
class SplitFractionStore;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString kProductName = QStringLiteral("Halvery");
    // The longest session title the window's title shows, in UTF-16 units
    // with its marks and the "…" of a cut.
    static constexpr qsizetype kTitleLimit = 200;

    MainWindow(AppController &controller, SplitFractionStore &splits, std::optional<SessionKey> sessionKey,
        QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] ShellState &shell() const { return *m_shell; }
    [[nodiscard]] const std::optional<SessionKey> &sessionKey() const { return m_sessionKey; }
    // The root view, or none while no server is configured.
    [[nodiscard]] RootView *rootView() const;
    // The routine's title while the window shows a routine, else the
    // session's title as the sidebar shows it, else the product name.
    [[nodiscard]] QString titleText() const;
    // Whether this window is the active window of an active application.
    [[nodiscard]] bool isAttended() const;

    // Shows the window in front, back from the launcher when minimized (a
    // maximized or full-screen window stays so), and asks the desktop to
    // make it the active window, for the start that carried `startup` (a
    // second start) or for the app itself (empty).
    void bringToFront(const StartupToken &startup = {});
    // What asks the window manager to activate the window; none: Qt's
    // request alone. Not owned; outlives the window.
    void setActivation(WindowActivation *activation) { m_activation = activation; }

    // Gives a new window its menu bar (set once by the menus feature).
    static std::function<void(MainWindow &)> &menuInstaller();

Q_SIGNALS:
    // The window painted for the first time.
    void firstPainted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void appear();
    void rebuildContent();
    void retire(QWidget *content);
    void updateTitle();
    void updateAttended();
    void followSelection();
    // Keeps the title in step with the shown routine's name.
    void followRoutine();
    // The store of the routine the window shows; none while it shows none.
    [[nodiscard]] AppStore *routineStore() const;
    void becomeCurrent();

    AppController &m_controller;
    SplitFractionStore &m_splits;
    ShellState *m_shell;
    std::optional<SessionKey> m_sessionKey;
    QPointer<RootView> m_root;
    QPointer<AppStore> m_contentStore;
    bool m_appeared = false;
    WindowActivation *m_activation = nullptr;
    bool m_painted = false;
    bool m_showsAddServer = false;
    QMetaObject::Connection m_infoConnection;
    QMetaObject::Connection m_routinesConnection;
};

} // namespace halvery
