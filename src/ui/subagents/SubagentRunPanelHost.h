#pragma once

// The run panel column of a session screen (its "run.panel" slot): a divider
// on its leading edge and the route to the open run's panel, shown while the
// window's panel model has a run of this session open. Keys inside it:
// Escape goes back through the runs opened from inside other runs and closes
// the panel when there is none (always handled); Option-Up and Option-Down
// (Option alone, auto-repeat too) step the open run through the runs the strip
// can open (handled even when it did not move). Closing hands the keyboard
// focus to the session's composer.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace halvery {

class AppStore;
class ShellState;
class SubagentPanelRoute;
struct ShellViewFactories;

class SubagentRunPanelHost final : public QWidget
{
    Q_OBJECT
public:
    SubagentRunPanelHost(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    // Sets the shell's "run.panel" factory to make hosts.
    static void install(ShellViewFactories &factories);

    [[nodiscard]] bool isShowingRun() const;
    [[nodiscard]] SubagentPanelRoute *route() const { return m_route; }
    // Closes the panel; the composer of the session takes the focus.
    void close();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    SubagentPanelRoute *m_route;
};

} // namespace halvery
