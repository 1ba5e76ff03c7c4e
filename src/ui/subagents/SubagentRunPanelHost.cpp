/*
 * Keeps one session's run panel column in step with the window's panel model and turns keys into
 * changes of that model. The host stores no open run of its own. refresh() runs on the change
 * signals of the model and the look, lets the route take the run and sets its visibility from
 * isShowingRun(). Escape, Option-arrow and close() change the model, and the display follows when
 * its changed signal arrives.
 */
#include "ui/subagents/SubagentRunPanelHost.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/SubagentStrip.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/subagents/SubagentPanelRoute.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace halvery {

void SubagentRunPanelHost::install(ShellViewFactories &factories)
{
    factories.runPanel = [](const SessionSlotContext &context) -> QWidget * {
        return new SubagentRunPanelHost(context.store, context.shell, context.sessionID, context.parent);
    };
}

SubagentRunPanelHost::SubagentRunPanelHost(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_route(new SubagentPanelRoute(store, shell, m_sessionID, this))
{
    setObjectName(QStringLiteral("run.panel"));
    setAccessibleName(QStringLiteral("Run panel"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 0, 0, 0); // the divider is painted in the leading point
    row->setSpacing(0);
    row->addWidget(m_route);
    m_route->setShowsClose(true);
    // The route's close control runs the same close() as Escape, so both hand the focus to the
    // composer.
    m_route->setOnClose([this] { close(); });
    connect(&shell.subagents(), &SubagentPanelModel::changed, this, &SubagentRunPanelHost::refresh);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SubagentRunPanelHost::refresh);
    // The signals report later changes only, so a run that is already open needs this first call.
    refresh();
}

bool SubagentRunPanelHost::isShowingRun() const
{
    if (!m_shell)
        return false;
    const SubagentPanelModel &model = m_shell->subagents();
    // One model serves the window, so a run open for another session must not show in this host.
    return model.sessionID() == m_sessionID && model.openRunID().has_value();
}

void SubagentRunPanelHost::refresh()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppPalette::system(SystemColor::windowBackground, AppLook::current().isDark()));
    setPalette(palette);
    // The route takes the new run before it shows, so a panel never starts on the old one.
    m_route->refresh();
    m_route->setVisible(isShowingRun());
    update();
}

void SubagentRunPanelHost::close()
{
    if (!m_shell || !m_store)
        return;
    m_shell->subagents().close();
    // The composer takes the focus on the next turn, once the panel has gone.
    SessionActions::focusComposer(m_sessionID, *m_store);
}

void SubagentRunPanelHost::keyPressEvent(QKeyEvent *event)
{
    if (!m_shell || !m_store || !isShowingRun())
        return QWidget::keyPressEvent(event);
    // Arrow keys can carry the keypad flag (they do on macOS), and with it the exact comparison
    // with AltModifier below would fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (!m_shell->subagents().back())
            close();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && modifiers == Qt::AltModifier) {
        // The strip content is worked out at each key press, so the step goes through the runs of
        // this moment.
        const SubagentStripContent content = SubagentStrip::content(*m_store, m_sessionID, m_store->clock().nowMs());
        m_shell->subagents().stepOpenRun(event->key() == Qt::Key_Down ? 1 : -1, content);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SubagentRunPanelHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 1, height()), AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
}

} // namespace halvery
