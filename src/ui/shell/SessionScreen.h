#pragma once

// One session laid out, top to bottom: the session top bar, a divider, the
// alert cards when there are any, then a row of the session column (the
// find bar while it is open, the chat pane, the board pane or both side by
// side, a divider, the composer lined up with the chat's reading column)
// and the subagent run panel, as a column of its own when the detail is
// wide enough and over the panes when it is not.
//
// The screen keeps the window's shell state informed of what it measures
// and shows (detail width, session column height, the panes find may
// search, where the picks tray goes), switches the pane choice when find or
// the Vim keys need a hidden pane, and marks the session's wait as seen,
// only while the window is the active window of an active application.

#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellTypes.h"
#include "ui/shell/PaneLayout.h"
#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class BoardPaneWithTray;
class ColumnFrameReporter;
class DetailAlerts;
class ResizableSplit;
class SessionState;
class ShellDivider;
class SplitFractionStore;
class StoreDetailAlertsSource;

class SessionScreen : public QWidget
{
    Q_OBJECT
public:
    SessionScreen(AppController &controller, AppStore &store, ShellState &shell, SplitFractionStore &splits,
        const QString &sessionID, QWidget *parent = nullptr);
    ~SessionScreen() override;

    [[nodiscard]] const QString &sessionID() const { return m_id; }
    [[nodiscard]] PaneMode shownMode() const { return m_mode; }
    [[nodiscard]] QWidget *chatPane() const { return m_chat; }
    [[nodiscard]] BoardPaneWithTray *boardPane() const { return m_board; }
    [[nodiscard]] QWidget *composer() const { return m_composer; }
    [[nodiscard]] QWidget *topBar() const { return m_topBar; }
    // The find bar, once find has been opened in this session.
    [[nodiscard]] QWidget *findBar() const { return m_findBar; }
    [[nodiscard]] ResizableSplit *split() const { return m_split; }
    // The run panel, once it was first shown.
    [[nodiscard]] QWidget *runPanel() const { return m_runPanel; }
    [[nodiscard]] const std::optional<PaneLayout::RunPanelPlacement> &runPanelPlacement() const { return m_placement; }
    [[nodiscard]] const std::optional<ChatColumnSpan> &chatColumnSpan() const { return m_span; }
    void setChatColumnSpan(const std::optional<ChatColumnSpan> &span);

    // Shows a pane that find or the Vim keys need, switching the session's
    // choice to that pane alone when it is hidden.
    void show(FindPane pane);
    using QWidget::show;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void applyPanes();
    void applyRunPanel();
    void layoutPanes();
    void layoutComposer();
    // The banners over the column's top, and the room kept for the lasting ones.
    void placeAlerts();
    void updateFindBar();
    void markWaitSeenIfAttended();

    AppController &m_controller;
    QPointer<AppStore> m_store;
    // The board's rows pinned above its list (the top row, the side-question
    // input, the status row), watched so errors floating over the panes keep below them.
    QList<QPointer<QWidget>> m_boardRows;
    ShellState &m_shell;
    SplitFractionStore &m_splits;
    QString m_id;
    QPointer<SessionState> m_state;
    std::optional<double> m_waitingSince;

    QWidget *m_topBarHost = nullptr;
    QWidget *m_topBar = nullptr;
    StoreDetailAlertsSource *m_alertsSource = nullptr;
    DetailAlerts *m_alerts = nullptr;
    ColumnFrameReporter *m_errorsFrame = nullptr;
    QWidget *m_findBar = nullptr;
    ShellDivider *m_findDivider = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_paneHost = nullptr;
    QWidget *m_chat = nullptr;
    BoardPaneWithTray *m_board = nullptr;
    ResizableSplit *m_split = nullptr;
    QWidget *m_composerHost = nullptr;
    QWidget *m_composer = nullptr;
    QWidget *m_runColumn = nullptr;
    QWidget *m_runPanel = nullptr;

    PaneMode m_mode = PaneMode::board;
    bool m_modeApplied = false;
    std::optional<PaneLayout::RunPanelPlacement> m_placement;
    std::optional<ChatColumnSpan> m_span;
    // What the chat pane reported last: it reports a change only, so a pane
    // shown again where it was reports nothing, and its column is this one.
    std::optional<ChatColumnSpan> m_reportedSpan;
};

} // namespace halvery
