#pragma once

// The agent option of the new-session sheet: a full-width button showing the
// chosen agent ("None" without one) that opens a popover below it: "Search
// agents", then one painted list ("None", the folder's agents in groups,
// foldable plug-in groups, the chosen agent checked). Up and Down move the
// highlight (kept in view), Return picks it or folds a group, Escape closes
// the popover alone. The choice goes to the window's shell state.

#include "store/newsession/AgentGroups.h"
#include "ui/kit/list/AccessibleRows.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace halvery {

class AgentPickerModel;
class AppStore;
class FolderAgentsModel;
class LaunchPickerButton;
class ShellState;
class SidebarSearchField;

// The popover's list, painted from per-row layouts measured once per
// content and font; read by assistive technology row by row (an agent by its
// name and description, a group by its title), a press picking the row.
class AgentPickerList final : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 380;
    static constexpr int kPadding = 6;

    struct Item
    {
        enum class Kind { none, agent, header, foldHeader, empty };
        Kind kind = Kind::none;
        AgentPickerStop stop;
        QString title;
        QString description;
        bool isCurrent = false;
        bool isOpen = false;
        qint64 count = 0;
        // Laid out: the row's top and height in the content.
        int top = 0;
        int height = 0;
    };

    explicit AgentPickerList(QWidget *parent = nullptr);

    void setContent(const QList<AgentGroup> &groups, const QString &query, const std::optional<QString> &selected,
        const AgentPickerStop &highlight);
    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] int contentHeight() const;
    // Scrolls the row or header of `stop` into view (no anchor).
    void scrollToStop(const AgentPickerStop &stop);

    QSize sizeHint() const override;

    // AccessibleRows: the rows by their places ("row:<index>").
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return indexOfRow(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowExpanded(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowIsHeading(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

Q_SIGNALS:
    void picked(const AgentPickerStop &stop);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();
    void updateScrollBar();
    [[nodiscard]] qsizetype indexOfRow(const QString &rowID) const;

    QList<Item> m_items;
    AgentPickerStop m_highlight;
};

class AgentPickerPopup final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    explicit AgentPickerPopup(QWidget *parent = nullptr);

    [[nodiscard]] SidebarSearchField *searchField() const { return m_search; }
    [[nodiscard]] AgentPickerList *list() const { return m_list; }

    std::function<void(int)> onMove;
    std::function<void()> onReturn;
    std::function<void()> onEscape;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SidebarSearchField *m_search;
    AgentPickerList *m_list;
};

class AgentPicker final : public QWidget
{
    Q_OBJECT
public:
    AgentPicker(FolderAgentsModel &agents, AgentPickerModel &picker, ShellState &shell,
        std::function<AppStore *()> store, QWidget *parent = nullptr);
    ~AgentPicker() override;

    [[nodiscard]] LaunchPickerButton *button() const { return m_button; }
    [[nodiscard]] AgentPickerPopup *popup() const { return m_popup; }
    // The groups the popover shows.
    [[nodiscard]] QList<AgentGroup> groups() const;
    [[nodiscard]] QStringList recentNames() const;

    void open();
    void pick(const AgentPickerStop &stop);
    void activate();
    // Hands the picker the folder's agents and recent names anew.
    void syncPicker();

private:
    void refreshButton();
    void refreshPopup();

    FolderAgentsModel &m_agents;
    AgentPickerModel &m_picker;
    ShellState &m_shell;
    std::function<AppStore *()> m_store;
    LaunchPickerButton *m_button;
    QPointer<AgentPickerPopup> m_popup;
};

} // namespace halvery
