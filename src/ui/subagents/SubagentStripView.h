#pragma once

// The subagent strip above a session's composer: a header line (chevron,
// working dot or people icon, "Subagents", the folded summary, the key hint)
// and, while unfolded, up to five lines of the session's subagent runs,
// scripts and workflows that scroll, in a tool card. It holds only its own
// keyboard focus; folds, the focused row, the open run and the waiting stop
// are the window's SubagentPanelModel. The content is rebuilt when the
// session's chat or summary changes; a clock ticks the running times (every
// second while something runs, else every minute) without rebuilding it.
// Hidden while the session has nothing to show; its hooks keep the panel
// model in step with the session either way.

#include "net/Clock.h"
#include "store/subagents/SubagentStripContent.h"
#include "ui/subagents/StripLines.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace halvery {

class AppStore;
class ShellState;
class SubagentPanelModel;
class SubagentStripList;
class WorkingPulseFrames;
struct ComposerSlots;

class SubagentStripView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 24;
    static constexpr double kStackSpacing = 2;
    static constexpr qint64 kRunningTickMs = 1000;
    static constexpr qint64 kIdleTickMs = 60'000;

    SubagentStripView(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent = nullptr);
    ~SubagentStripView() override;

    // Sets the composer's "subagent.strip" slot to make strips.
    static void install(ComposerSlots &slots);

    [[nodiscard]] const QString &sessionID() const { return m_id; }
    [[nodiscard]] const SubagentStripContent &content() const { return m_content; }
    // The header's summary of the content.
    [[nodiscard]] const QString &summary() const { return m_summary; }
    [[nodiscard]] bool isListOpen() const;
    [[nodiscard]] SubagentStripList *list() const { return m_list; }
    [[nodiscard]] QRectF headerRect() const;
    [[nodiscard]] QString headerHelp() const;
    // The header line as assistive technology reads it: an expandable button,
    // expanded or collapsed with the list, whose action folds or unfolds it.
    [[nodiscard]] QWidget *heading() const { return m_heading; }
    void toggleFromHeading() { toggleList(); }
    // How often the content was rebuilt and the clock ticked (for tests).
    [[nodiscard]] quint64 rebuildCount() const { return m_rebuilds; }
    [[nodiscard]] quint64 tickCount() const { return m_ticks; }
    [[nodiscard]] qint64 tickInterval() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] SubagentPanelModel &model() const;
    [[nodiscard]] double nowMs() const;
    // The session's content again (chat or summary changed).
    void rebuild();
    // The lines again under the model's folds, the sizes, the focus; repaints the
    // header when what it shows changed (the lines repaint their own changes).
    void refresh();
    // A change of the panel model: the lines' open and focus looks too.
    void modelChanged();
    void placeList();
    void scheduleTick();
    void tick();
    void updatePulse();
    void toggleList();
    void click(int index, int part);
    void showMenu(int index, QPoint globalPos);
    void focusStrip();
    void focusComposer();
    [[nodiscard]] bool handleKey(int key);
    [[nodiscard]] bool isStripFocused() const;

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_id;
    Clock &m_clock;
    SubagentStripContent m_content;
    QString m_summary;
    bool m_wasEmpty = true;
    SubagentStripList *m_list;
    QWidget *m_heading;
    std::shared_ptr<WorkingPulseFrames> m_frames;
    TimerHandle m_tick;
    qint64 m_tickInterval = 0;
    std::optional<QString> m_lastFocusedRow;
    bool m_headerPressed = false;
    // What the header showed when it was last asked to repaint.
    struct HeaderLook
    {
        QString summary;
        bool isOpen = false;
        bool isRunning = false;
        bool isFocused = false;
        bool operator==(const HeaderLook &) const = default;
    };
    std::optional<HeaderLook> m_headerLook;
    quint64 m_rebuilds = 0;
    quint64 m_ticks = 0;
};

} // namespace halvery
