#pragma once

// Turns the run open in the window's panel model into the panel that shows
// it: "script:" + task id a script output panel (or "This script is no longer
// listed."), a workflow agent's id ("workflow:" + task + ":" + agent, the agent
// not starting with "#") a workflow agent panel, any other id the subagent
// run panel of that tool use id. Also works out the run's position among the
// runs the strip can open ("3 of 7"). The strip content is built afresh at
// every change; a panel of the same kind is kept and given the new run. A
// panel that goes while it holds the keyboard focus hands it to the panel
// that comes (its body, where a click would have put it), so the panel's keys
// keep working when the open run moves to another kind of run.

#include "store/subagents/SubagentStripContent.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace halvery {

class AppStore;
class ShellState;
class SubagentPanelModel;

class SubagentPanelRoute final : public QWidget
{
    Q_OBJECT
public:
    SubagentPanelRoute(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);

    void setShowsClose(bool showsClose);
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // Shows the model's open run again.
    void refresh();

    // The panel shown now (a script output panel, a workflow agent panel, a
    // subagent run panel or the missing-script text); none while no run is open.
    [[nodiscard]] QWidget *shown() const { return m_shown; }
    // Where the keyboard focus goes in `panel`: its body (a run's steps, a
    // script's output); none for a panel without one.
    [[nodiscard]] static QWidget *body(QWidget *panel);
    // "i of n" for the model's open run among the openable runs of `content`.
    [[nodiscard]] static std::optional<QString> position(const SubagentPanelModel &model, const SubagentStripContent &content);

private:
    template <class Panel, class Make> Panel *ensure(const QString &identity, Make make);
    void showOpenRun();
    void close();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    bool m_showsClose = true;
    std::function<void()> m_onClose;
    QWidget *m_shown = nullptr;
    QString m_identity;
    // The panel that went held the focus: the one shown next takes it.
    bool m_passesFocus = false;
};

} // namespace halvery
