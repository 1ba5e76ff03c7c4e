/*
 * Keeps one background script's header and output body in step with the store, and tells the
 * server when its output is wanted. A new script, a change of its stored output or a change of
 * look runs applyHeader, applyOutput or both, which read the state afresh and hand the child
 * widgets a complete config or content. The watch follows visibility: showing starts it, hiding
 * ends it, and m_watched remembers the pair actually asked for, so it can be undone after m_script
 * has moved on. m_script means something only once m_hasScript is set.
 */
#include "ui/subagents/ScriptOutputPanel.h"

#include "net/socket/MessageSource.h"
#include "store/app/AppStore.h"
#include "store/app/ScriptOutputStore.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/StopConfirmation.h"
#include "store/subagents/SubagentStripText.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputView.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/bash/BashCommandText.h"

#include <QtCore/QLocale>
#include <QtWidgets/QBoxLayout>

namespace halvery {

namespace {

// An ended script shares the stopped glyph. The return after the switch covers a value outside the
// enumerators; without a default case, compilers can still warn when a new state is not handled.
SubagentState glyphState(ScriptState state)
{
    switch (state) {
    case ScriptState::running:
        return SubagentState::running;
    case ScriptState::done:
        return SubagentState::done;
    case ScriptState::failed:
        return SubagentState::failed;
    case ScriptState::stopped:
    case ScriptState::ended:
        return SubagentState::stopped;
    }
    return SubagentState::stopped;
}

} // namespace

ScriptOutputPanel::ScriptOutputPanel(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_header(new RunPanelHeader(store, this))
    , m_body(new ScriptOutputView(this))
{
    setObjectName(QStringLiteral("scriptOutput.panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body, 1);
    // The store announces changes of any script, so both ids are compared. The menu is invalidated
    // too, because its copy item exists only while there is output.
    connect(&store.scriptOutputs(), &ScriptOutputStore::changed, this,
        [this](const QString &sessionID, const QString &taskId) {
            if (sessionID == m_sessionID && m_hasScript && taskId == m_script.row.taskId) {
                applyOutput();
                m_header->menuButton()->invalidate();
            }
        });
    // Fonts and colours are built into the title and the output pieces, so a change of look has to
    // make both again.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        if (!m_hasScript)
            return;
        applyHeader();
        applyOutput();
    });
}

ScriptOutputPanel::~ScriptOutputPanel() = default;

// The traditional format counts in steps of 1024 but writes MB, so 1048576 bytes read "1 MB". A
// single arg() fills both %1 places.
QString ScriptOutputPanel::truncatedNotice()
{
    const QString size
        = QLocale().formattedDataSize(ScriptOutputStore::kCapBytes, 0, QLocale::DataSizeTraditionalFormat);
    return QStringLiteral("Output over %1: showing the last %1.").arg(size);
}

void ScriptOutputPanel::setScript(const Script &script)
{
    // Pieces of another task are no use to the new text. For the same task they stay, so setText
    // can build on them when only the row changed.
    if (m_hasScript && script.row.taskId != m_script.row.taskId)
        m_chunks.clear();
    // Stored before startWatching, which takes the task id from here; the old watch is still ended
    // correctly, as stopWatching goes by m_watched.
    m_script = script;
    m_hasScript = true;
    // On screen, the panel watches the script it shows (another one moves the watch).
    if (isVisible())
        startWatching();
    applyHeader();
    applyOutput();
}

void ScriptOutputPanel::startWatching()
{
    if (!m_store || !m_hasScript)
        return;
    // Asking again for the pair already watched does nothing, so row updates neither send a second
    // request nor turn following back on after the user scrolled away.
    const std::pair<QString, QString> pair { m_sessionID, m_script.row.taskId };
    if (m_watched == pair)
        return;
    stopWatching();
    m_store->watchedScripts.insert(WatchedScript { pair.first, pair.second });
    m_store->source().send(AppToServer { AppToServer::WatchScriptOutput { pair.first, pair.second } });
    m_watched = pair;
    ScriptOutputView::setFollowing(true);
}

void ScriptOutputPanel::stopWatching()
{
    if (!m_watched)
        return;
    // The ids are copied out first, since reset() destroys the pair. Clearing it before the store
    // check ends the watch here even when the store is gone.
    const auto [sessionID, taskId] = *m_watched;
    m_watched.reset();
    if (!m_store)
        return;
    m_store->watchedScripts.remove(WatchedScript { sessionID, taskId });
    // The kept output is dropped: reopening the script starts from what the server sends anew.
    m_store->scriptOutputs().forget(sessionID, taskId);
    m_store->source().send(AppToServer { AppToServer::UnwatchScriptOutput { sessionID, taskId } });
}

void ScriptOutputPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startWatching();
    // Hiding dropped the stored output while the body kept its old pieces, so the body is filled
    // again from what the store holds now.
    applyOutput();
}

void ScriptOutputPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopWatching();
}

void ScriptOutputPanel::applyHeader()
{
    const ScriptStripRow &row = m_script.row;
    const AppLook &look = AppLook::current();
    RunPanelHeader::Config c;
    c.title = row.description;
    c.isMonospacedTitle = true;
    if (row.command) {
        const QFont font = look.font(TextStyle::callout, FontWeight::semibold, FontDesign::monospaced);
        c.attributedTitle = BashCommandText::attributed(BashToolText::headerLine(*row.command, m_script.sessionFolder),
            false, font, BashTextColors::make(look.isDark(), look.accent()));
    }
    c.glyphState = glyphState(row.state);
    c.isLive = row.state == ScriptState::running;
    // The row is captured by value: the line is computed for the time passed in, from the row as
    // it was when this config was made.
    c.statusLine = [row](double nowMs) { return MarkedText::name(SubagentStripText::scriptStatusLine(row, nowMs)); };
    const QPointer<AppStore> store = m_store;
    const QString sessionID = m_sessionID;
    const QString taskId = row.taskId;
    // The items are worked out on request, and none are offered without output. The copy action
    // reads the store once more, so it copies the text as it stands when chosen, not when the menu
    // was built.
    c.menu = RunPanelMenu { sessionID + u'|' + taskId,
        [store, sessionID, taskId]() -> QList<RunPanelMenuItem> {
            if (!store)
                return {};
            const auto output = store->scriptOutputs().output(sessionID, taskId);
            if (!output || output->text.isEmpty())
                return {};
            return { RunPanelMenuItem::copyOutput([store, sessionID, taskId]() -> std::optional<QString> {
                if (!store)
                    return std::nullopt;
                const auto output = store->scriptOutputs().output(sessionID, taskId);
                return output ? output->text : QString();
            }) };
        } };
    // Stopping only sets a pending confirmation, and a script that no longer runs gets no stop
    // callback.
    if (row.state == ScriptState::running) {
        const QPointer<ShellState> shell = m_shell;
        c.onStop = [shell, row, sessionID] {
            if (shell)
                shell->subagents().setPendingStop(StopConfirmation::script(row, sessionID));
        };
    }
    c.stopLabel = QStringLiteral("Stop script");
    c.stopHelp = QStringLiteral("Stop this script");
    c.showsClose = m_script.showsClose;
    // m_onClose is looked up at the click, so setOnClose also works after the header was
    // configured.
    c.onClose = [this] {
        if (m_onClose)
            m_onClose();
    };
    c.position = m_script.position;
    if (row.summary)
        c.summary = row.summary->source(); // Markdown: marked where it is rendered
    c.summaryTone
        = row.state == ScriptState::failed ? RunPanelHeader::SummaryTone::error : RunPanelHeader::SummaryTone::primary;
    m_header->setConfig(std::move(c));
}

void ScriptOutputPanel::applyOutput()
{
    if (!m_store || !m_hasScript)
        return;
    const ScriptStripRow &row = m_script.row;
    const ScriptOutputStore::Output output
        = m_store->scriptOutputs().output(m_sessionID, row.taskId).value_or(ScriptOutputStore::Output {});
    const QString none = row.state == ScriptState::running ? QStringLiteral("No output yet")
                                                           : QStringLiteral("The script wrote no output");
    // No stored output and an empty one read the same.
    if (output.isAvailable && output.text.isEmpty()) {
        m_chunks.clear();
        m_body->setContent(row.command, none, std::nullopt, nullptr);
        return;
    }
    if (!output.isAvailable) {
        m_chunks.clear();
        m_body->setContent(row.command, QStringLiteral("The output file is gone"), std::nullopt, nullptr);
        return;
    }
    const AppLook &look = AppLook::current();
    BashToolText::AnsiPaint paint;
    paint.font = look.font(TextStyle::caption, std::nullopt, FontDesign::monospaced);
    paint.defaultColor = AppPalette::system(SystemColor::secondaryLabel, look.isDark());
    paint.primary = AppPalette::system(SystemColor::label, look.isDark());
    // The pieces must be up to date before setContent, which reads them through the pointer it is
    // given. The origin lets a grown or head-cut text of the same generation be taken in without
    // comparing texts.
    m_chunks.setText(output.text, paint, ScriptOutputChunks::Origin { output.generation, output.cutUnits });
    m_body->setContent(
        row.command, std::nullopt, output.isTruncated ? std::optional(truncatedNotice()) : std::nullopt, &m_chunks);
}

} // namespace halvery
