#pragma once

// The compactions the client runs itself on one server: copying a compact
// summary of a conversation, or continuing it in a new session. At most one
// run per session and action; a run ends with a notice, or with the store's
// error and a retry. Its window is held weakly, the store too: a run whose
// store goes away ends at its next step without a word. GUI thread only.

#include "store/shell/window/CompactSheetModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace halvery {

class AppStore;
class ShellState;
class WorkspaceAPI;

struct CompactRun
{
    QString sessionID;
    CompactAction action = CompactAction::copy;
    QString instructions; // as typed; trimmed when sent
    QPointer<ShellState> shell;
};

class CompactRuns final : public QObject
{
    Q_OBJECT
public:
    // Puts text on the clipboard; the app installs the desktop's.
    using ClipboardWriter = std::function<void(const QString &)>;

    static constexpr int kListedRounds = 25;
    static constexpr qint64 kListedRoundMs = 200;

    // The store's registry, made on first use.
    static CompactRuns &of(AppStore &store);
    static void setDefaultClipboardWriter(ClipboardWriter writer);
    void setClipboardWriter(ClipboardWriter writer) { m_clipboard = std::move(writer); }

    [[nodiscard]] const QList<CompactRun> &runs() const { return m_runs; }
    [[nodiscard]] bool isRunning(const QString &sessionID, CompactAction action) const;
    // Starts a run; false when refused (store read-only or gone, or a run of
    // this action for this session in progress).
    bool start(const QString &sessionID, CompactAction action, const QString &instructions, ShellState *shell);

    // "compact.copy_summary", "compact.continue".
    [[nodiscard]] static QString featureKey(CompactAction action);
    // "Copied the compact summary of "<title>" · $0.12 · 3 earlier entries left out".
    [[nodiscard]] static QString noticeText(CompactAction action, const QString &title, double costUsd, qint64 omitted);
    // Whether the new session may replace what the window shows: it still
    // shows the source session of this server and nothing covers it.
    [[nodiscard]] static bool canSelect(const ShellState &shell, const AppStore &store, const QString &sourceID);
    // The store's workspace calls (AppStore::workspaceAPI()); a stand-in
    // whose calls fail with 404 once the store is gone.
    [[nodiscard]] std::shared_ptr<WorkspaceAPI> workspace() const;

Q_SIGNALS:
    void runsChanged();

private:
    explicit CompactRuns(AppStore &store);
    void end(const CompactRun &run);
    void copyToClipboard(const QString &text) const;

    QPointer<AppStore> m_store;
    QList<CompactRun> m_runs;
    ClipboardWriter m_clipboard;

    friend struct CompactRunTask;
};

} // namespace halvery
