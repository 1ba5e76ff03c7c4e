#pragma once

// The single line under the composer's field: on the left the permission
// mode (a menu), the model and the effort (each opens its choice list), the
// agent, a read-only mark, and after a divider the server host and the git
// worktree; on the right the prompt-cache clock, the session's cost and
// context size, the compact button and the context ring (the clock, the cost
// and the ring are built through the composer's slots). The row shows the first of the
// OptionsRowContent steps whose natural width fits; when even the last does
// not, it lays that one out at its natural width from the leading edge and
// clips it at the trailing edge. It keeps no state: everything is read from
// the session's state, the store and the window's shell state.

#include "ui/composer/OptionsChoiceList.h"
#include "ui/composer/OptionsRowContent.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QActionGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace halvery {

class AppStore;
class CompactButton;
class EffortBars;
class MarkedTextLabel;
class SessionState;
class ShellState;

class ComposerOptionsRow final : public QWidget
{
    Q_OBJECT
public:
    ComposerOptionsRow(AppStore &store, ShellState &shell, QString id, QWidget *parent = nullptr);
    ~ComposerOptionsRow() override;

    // Always this content instead of the fitting steps.
    void setFixedContent(std::optional<OptionsRowContent> content);
    [[nodiscard]] const OptionsRowContent &shownContent() const { return m_shown; }
    // The step's natural width (the candidates' widths are compared).
    [[nodiscard]] int naturalWidth(const OptionsRowContent &content);
    [[nodiscard]] QMenu *permissionMenu() const { return m_permissionMenu; }
    [[nodiscard]] OptionsChoiceList *choiceList() const { return m_list; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The context budget: the "contextBudgetTokens" preference, held to its range.
    [[nodiscard]] static qint64 budgetTokens();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void apply(const OptionsRowContent &content);
    void fit();
    void refreshPopover();
    void pickPermissionMode(int mode);

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_id;
    QPointer<SessionState> m_state;
    std::optional<OptionsRowContent> m_fixed;
    OptionsRowContent m_shown;

    QWidget *m_content = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QToolButton *m_permission = nullptr;
    QMenu *m_permissionMenu = nullptr;
    QActionGroup *m_permissionGroup = nullptr;
    QList<PermissionMode> m_menuModes;
    QToolButton *m_model = nullptr;
    QToolButton *m_effort = nullptr;
    EffortBars *m_effortBars = nullptr;
    QWidget *m_agent = nullptr;
    MarkedTextLabel *m_agentText = nullptr;
    QWidget *m_readOnly = nullptr;
    MarkedTextLabel *m_readOnlyText = nullptr;
    QWidget *m_leftDivider = nullptr;
    QWidget *m_host = nullptr;
    MarkedTextLabel *m_hostText = nullptr;
    QWidget *m_worktree = nullptr;
    MarkedTextLabel *m_worktreeText = nullptr;
    QWidget *m_cacheClock = nullptr;
    QWidget *m_clockDivider = nullptr;
    QWidget *m_numbers = nullptr;
    QWidget *m_cost = nullptr;
    QLabel *m_contextText = nullptr;
    CompactButton *m_compact = nullptr;
    QWidget *m_ring = nullptr;
    QPointer<OptionsChoiceList> m_list;
    std::optional<int> m_listShows; // which popover the list shows
    bool m_fitting = false;
    QSize m_fittedClockHint;
};

} // namespace halvery
