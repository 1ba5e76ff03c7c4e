#pragma once

// What the run panel shows for a background script ("script:" + task id): the
// run panel header (description or command, state, live status line, "Copy
// output", stop while it runs) and the script's output as it streams in.
//
// While on screen the panel watches its script: the pair goes into the store's
// watched scripts and "script.output.watch" is sent (also while read-only);
// shown another script it first stops the old watch; going away it removes the
// pair, drops the stored output and sends "script.output.unwatch". Starting to
// watch turns following on.

#include "store/subagents/ScriptStripRow.h"
#include "ui/subagents/ScriptOutputChunks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace halvery {

class AppStore;
class RunPanelHeader;
class ScriptOutputView;
class ShellState;

class ScriptOutputPanel final : public QWidget
{
    Q_OBJECT
public:
    struct Script
    {
        ScriptStripRow row;
        std::optional<QString> sessionFolder;
        bool showsClose = true;
        std::optional<QString> position;
    };

    ScriptOutputPanel(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);
    ~ScriptOutputPanel() override;

    // The script to show; another task id while on screen moves the watch.
    void setScript(const Script &script);
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // The pair this panel watches now.
    [[nodiscard]] const std::optional<std::pair<QString, QString>> &watched() const { return m_watched; }
    void startWatching();
    void stopWatching();

    [[nodiscard]] RunPanelHeader *header() const { return m_header; }
    [[nodiscard]] ScriptOutputView *body() const { return m_body; }
    [[nodiscard]] const ScriptOutputChunks &chunks() const { return m_chunks; }
    // "Output over 1 MB: showing the last 1 MB." in the user's locale.
    [[nodiscard]] static QString truncatedNotice();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyHeader();
    void applyOutput();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_sessionID;
    Script m_script;
    bool m_hasScript = false;
    std::function<void()> m_onClose;
    std::optional<std::pair<QString, QString>> m_watched;
    RunPanelHeader *m_header;
    ScriptOutputView *m_body;
    ScriptOutputChunks m_chunks;
};

} // namespace halvery
