/*
 * Keeps one child panel that matches the session's open run. Changes in the panel model and the
 * session both lead to refresh(), which lets showOpenRun() pick the kind of panel from the form of
 * the run's id; ensure() then returns the present panel or replaces it, and the run is handed to
 * the result. Focus passes in two steps: ensure() parks it on the route and sets m_passesFocus,
 * and refresh() moves it on after the new panel has been given its run.
 */
#include "ui/subagents/SubagentPanelRoute.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/SubagentStrip.h"
#include "store/subagents/WorkflowRows.h"
#include "ui/subagents/RunPanelFrame.h"
#include "ui/subagents/ScriptOutputPanel.h"
#include "ui/subagents/ScriptOutputView.h"
#include "ui/subagents/SubagentRunPanelContent.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/WorkflowAgentPanel.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <utility>

namespace halvery {

// Builds no panel itself; the first one comes with setShowsClose(), refresh() or a change signal.
SubagentPanelRoute::SubagentPanelRoute(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
{
    setObjectName(QStringLiteral("runPanel.route"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(&shell.subagents(), &SubagentPanelModel::changed, this, &SubagentPanelRoute::refresh);
    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::chat || field == SessionState::Field::earlierRuns
            || field == SessionState::Field::info)
            refresh();
    });
}

void SubagentPanelRoute::setShowsClose(bool showsClose)
{
    m_showsClose = showsClose;
    refresh();
}

std::optional<QString> SubagentPanelRoute::position(const SubagentPanelModel &model, const SubagentStripContent &content)
{
    const std::optional<std::pair<qsizetype, qsizetype>> at = model.openRunPosition(content);
    if (!at)
        return std::nullopt;
    return QString::number(at->first) + QStringLiteral(" of ") + QString::number(at->second);
}

void SubagentPanelRoute::close()
{
    if (m_onClose)
        m_onClose();
}

// Keeps the present panel only if both its class and its identity match. Scripts and plain runs
// use a fixed identity, so moving from one script to the next reuses the panel. A workflow agent's
// identity contains its id, because that panel gets its task and agent in the constructor and
// cannot be pointed at another.
template <class Panel, class Make> Panel *SubagentPanelRoute::ensure(const QString &identity, Make make)
{
    if (auto *panel = qobject_cast<Panel *>(m_shown); panel && identity == m_identity)
        return panel;
    if (m_shown) {
        // The route holds the focus while the panels change: hiding the
        // focused panel would otherwise send it on along the window's chain.
        QWidget *focus = window()->focusWidget();
        if (focus && (focus == m_shown || m_shown->isAncestorOf(focus))) {
            m_passesFocus = true;
            setFocus(Qt::OtherFocusReason);
        }
        // Hidden first, so a script panel ends its watch before it goes.
        m_shown->hide();
        // From here until the assignment below m_shown must not be used, so make() may not read
        // it.
        delete m_shown;
    }
    Panel *panel = make();
    m_shown = panel;
    m_identity = identity;
    layout()->addWidget(panel);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    panel->setVisible(true);
    return panel;
}

QWidget *SubagentPanelRoute::body(QWidget *panel)
{
    // qobject_cast gives null for a null pointer, so calling this with no panel shown is fine and
    // yields no body.
    if (auto *run = qobject_cast<SubagentRunPanelContent *>(panel))
        return run->body();
    if (auto *agent = qobject_cast<WorkflowAgentPanel *>(panel))
        return agent->body();
    if (auto *script = qobject_cast<ScriptOutputPanel *>(panel))
        return script->body();
    return nullptr;
}

void SubagentPanelRoute::refresh()
{
    showOpenRun();
    // The flag is cleared on every pass, even if the handover is then dropped. If the focus has
    // meanwhile left the route, something else took it and keeps it.
    if (!std::exchange(m_passesFocus, false) || window()->focusWidget() != this)
        return;
    // The new panel's body, once it shows its run; else the first widget
    // around the route that takes the focus (the run panel's column).
    QWidget *target = body(m_shown);
    if (!target || !target->isVisible()) {
        target = nullptr;
        for (QWidget *around = parentWidget(); around && !target; around = around->parentWidget()) {
            // The window itself is still tried before the loop ends. If nothing accepts the focus,
            // it stays on the route.
            if (around->focusPolicy() != Qt::NoFocus)
                target = around;
            if (around->isWindow())
                break;
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void SubagentPanelRoute::showOpenRun()
{
    // Both are guarded pointers that turn null once the store or the shell is destroyed.
    if (!m_store || !m_shell)
        return;
    const SubagentPanelModel &model = m_shell->subagents();
    if (model.sessionID() != m_sessionID || !model.openRunID())
        return; // the host hides the panel; what it showed stays until another run opens
    const QString openID = *model.openRunID();
    AppStore &store = *m_store;
    ShellState &shell = *m_shell;
    const SubagentStripContent content = SubagentStrip::content(store, m_sessionID, store.clock().nowMs());
    const std::optional<QString> at = position(model, content);
    const auto onClose = [this] { close(); };

    if (openID.startsWith(QLatin1String("script:"))) {
        // Drops the 7 characters of the prefix: "script:t12" gives "t12".
        const QString taskId = openID.mid(7);
        std::optional<ScriptStripRow> row;
        // Current scripts are searched before earlier ones and the first match wins, so a task id
        // found in both lists shows its current row.
        for (const QList<ScriptStripRow> *list : { &content.scripts(), &content.earlierScripts() }) {
            for (const ScriptStripRow &script : *list) {
                if (!row && script.taskId == taskId)
                    row = script;
            }
        }
        if (!row) {
            auto *missing = ensure<QLabel>(QStringLiteral("missing-script"), [this] {
                auto *label = new QLabel(QStringLiteral("This script is no longer listed."), this);
                label->setObjectName(QStringLiteral("scriptOutput.missing"));
                label->setMargin(12);
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                return label;
            });
            // Done outside the maker so that a label kept from an earlier pass is styled again
            // too.
            RunPanelFrame::styleMessage(missing);
            return;
        }
        auto *panel = ensure<ScriptOutputPanel>(QStringLiteral("script"),
            [&] { return new ScriptOutputPanel(store, shell, m_sessionID, this); });
        panel->setOnClose(onClose);
        panel->setScript({ *row, content.sessionFolder(), m_showsClose, at });
        return;
    }
    // Must be tested before the fallback below, which takes whatever id is left as a tool use id.
    if (const std::optional<WorkflowRows::AgentUseID> agent = WorkflowRows::parseAgentUseID(openID)) {
        auto *panel = ensure<WorkflowAgentPanel>(QStringLiteral("agent|") + openID, [&] {
            return new WorkflowAgentPanel(store, shell, m_sessionID, agent->taskID, agent->agentID, this);
        });
        panel->setOnClose(onClose);
        panel->setShowsClose(m_showsClose);
        panel->setPosition(at);
        return;
    }
    auto *panel = ensure<SubagentRunPanelContent>(
        QStringLiteral("run"), [&] { return new SubagentRunPanelContent(store, shell, m_sessionID, this); });
    panel->setOnClose(onClose);
    panel->setRun(openID, m_showsClose, at);
}

} // namespace halvery
