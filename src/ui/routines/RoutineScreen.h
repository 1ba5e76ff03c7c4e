#pragma once

// What a window shows in place of the session screen while it shows a
// routine: a header (a back button when narrow, the title, the schedule,
// Run Now or its spinner, Edit in a Session, the open-in menu, the
// "Enabled" switch, an error line) over the routine's list and detail, side
// by side from 540 points on, one at a time below. The screen starts and
// clears the store's loads of the routine's lists and feeds them, and the
// outcomes of run-now requests, into the window's routine sheet model.

#include "net/Clock.h"
#include "store/app/RoutineLoads.h"
#include "store/routines/RoutineSheetModel.h"
#include "wire/server/RoutineInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace halvery {

class AppStore;
class EnabledSwitch;
class HeaderIconButton;
class ResizableSplit;
class RoutineOpenMenuButton;
class RoutineScreenDetail;
class RoutineScreenList;
class ShellState;
class SheetSpinner;
class SplitFractionStore;

class RoutineScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kNarrowLimit = 540;
    static constexpr double kFractionLower = 0.2;
    static constexpr double kFractionUpper = 0.6;
    static constexpr double kDefaultFraction = 0.34;
    static constexpr double kMinimumListWidth = 220;
    static inline const QString kSplitFractionKey = QStringLiteral("routineSplitFraction");

    enum class Layout { split, list, detail };

    RoutineScreen(AppStore &store, ShellState &shell, QString routineID, SplitFractionStore &splits,
        Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~RoutineScreen() override;

    [[nodiscard]] const QString &routineID() const { return m_routineID; }
    [[nodiscard]] std::optional<RoutineInfo> routine() const;
    [[nodiscard]] Layout layoutShown() const { return m_layout; }
    [[nodiscard]] bool showsDetailOnly() const { return m_showsDetailOnly; }
    // The header's error line (none when hidden).
    [[nodiscard]] std::optional<QString> summaryError() const;
    [[nodiscard]] const std::optional<QString> &actionError() const { return m_actionError; }
    // Times read in this zone (the system's by default).
    void setTimeZone(const QTimeZone &zone);

    [[nodiscard]] RoutineScreenList *list() const { return m_list; }
    [[nodiscard]] RoutineScreenDetail *detail() const { return m_detail; }
    [[nodiscard]] ResizableSplit *split() const { return m_split; }
    [[nodiscard]] HeaderIconButton *backButton() const { return m_back; }
    [[nodiscard]] HeaderIconButton *runNowButton() const { return m_runNow; }
    [[nodiscard]] HeaderIconButton *editButton() const { return m_edit; }
    [[nodiscard]] SheetSpinner *runSpinner() const { return m_runSpinner; }
    [[nodiscard]] EnabledSwitch *enabledSwitch() const { return m_enabled; }
    [[nodiscard]] RoutineOpenMenuButton *openInButton() const { return m_openIn; }
    [[nodiscard]] QLabel *scheduleLabel() const { return m_schedule; }
    [[nodiscard]] QLabel *errorLabel() const { return m_error; }

    // What the list's callbacks do.
    void select(const RoutineSheetSelection &selection);
    bool press(RoutineSheetKey key);
    void toggleGroup(double newestAt);
    void runNow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startLoads();
    void disappear();
    void apply(const std::optional<RoutineRunOutcome> &outcome);
    void applyRuns(const std::optional<RoutineRunsLoad> &load);
    void applyFiles(const std::optional<RoutineFilesLoad> &load);
    void changeModel(const std::function<void(RoutineSheetModel &)> &change);
    void onStoreChanged(int field);
    void setEnabledFlag(bool enabled);
    void applyLayout();
    void refreshHeader();
    void refreshPanes();
    // Schedules the next renewal of the shown times, unless one is due as soon.
    void scheduleTick();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_routineID;
    SplitFractionStore &m_splits;
    Clock &m_clock;
    QTimeZone m_zone;
    double m_nowMs = 0;
    TimerHandle m_tick;
    double m_tickAtMs = 0;

    std::optional<QString> m_actionError;
    // The width last measured; 0 until the first resize, which counts as narrow.
    double m_screenWidth = 0;
    bool m_showsDetailOnly = false;
    Layout m_layout = Layout::list;
    bool m_disappeared = true;

    // What the change handlers compare with.
    QStringList m_routineIDs;
    std::optional<double> m_lastRunAt;
    bool m_isRunningInStore = false;
    std::optional<RoutineRunOutcome> m_outcome;
    std::optional<RoutineRunsLoad> m_runsLoad;
    std::optional<RoutineFilesLoad> m_filesLoad;

    HeaderIconButton *m_back;
    QLabel *m_title;
    QLabel *m_schedule;
    HeaderIconButton *m_runNow;
    SheetSpinner *m_runSpinner;
    QWidget *m_runSpinnerFrame;
    QWidget *m_runSlot;
    HeaderIconButton *m_edit;
    RoutineOpenMenuButton *m_openIn;
    EnabledSwitch *m_enabled;
    QLabel *m_error;
    QWidget *m_body;
    RoutineScreenList *m_list;
    RoutineScreenDetail *m_detail;
    ResizableSplit *m_split = nullptr;
};

} // namespace halvery
