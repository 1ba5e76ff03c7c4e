#pragma once

// The right column of the new-session sheet. Without a folder it asks for
// one; with a folder it shows the folder's page in one scrolling column:
// name and path, the launch pickers, the folder's saved options behind a
// closed "Folder defaults" disclosure, the store's error line and the
// folder's past sessions, filtered by the sheet's search text. It loads the
// folder's defaults and agents, keyed by the folder's path, and reports the
// loads as the window's new-session loading keys while they run.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace halvery {

class AgentPickerModel;
class AppStore;
class Clock;
class FolderAgentsModel;
class FolderDefaultsModel;
class FolderOptionsForm;
class LaunchPickers;
class MarkedTextLabel;
class PastSessionsList;
class ShellState;
class WorkspaceAPI;

class NewSessionDetail final : public QWidget
{
    Q_OBJECT
public:
    NewSessionDetail(ShellState &shell, Clock &clock, AgentPickerModel &picker, std::function<AppStore *()> store,
        QWidget *parent = nullptr);
    ~NewSessionDetail() override;

    [[nodiscard]] FolderDefaultsModel &defaults() const { return *m_defaults; }
    [[nodiscard]] FolderAgentsModel &agents() const { return *m_agents; }
    [[nodiscard]] LaunchPickers *pickers() const { return m_pickers; }
    [[nodiscard]] PastSessionsList *pastSessions() const { return m_pastSessions; }
    [[nodiscard]] FolderOptionsForm *optionsForm() const { return m_form; }
    [[nodiscard]] QToolButton *defaultsDisclosure() const { return m_disclosure; }
    [[nodiscard]] QWidget *placeholder() const { return m_placeholder; }
    [[nodiscard]] QScrollArea *page() const { return m_page; }
    [[nodiscard]] QLabel *errorLine() const { return m_error; }
    [[nodiscard]] bool showsPage() const;

    // The picked folder or the server changed: follows them.
    void follow();
    // The sheet's search text; the past sessions are filtered by it, blanks trimmed.
    void setSearchText(const QString &text);
    // Called after a past session was resumed.
    std::function<void()> onStarted;

    void setDefaultsOpen(bool open);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void refreshError();
    void reportLoading();
    void clearLoading();
    [[nodiscard]] std::shared_ptr<WorkspaceAPI> workspace() const;

    ShellState &m_shell;
    QPointer<ShellState> m_shellGuard;
    Clock &m_clock;
    std::function<AppStore *()> m_store;
    FolderDefaultsModel *m_defaults;
    FolderAgentsModel *m_agents;
    std::optional<QString> m_path;
    QPointer<AppStore> m_shownStore;
    QMetaObject::Connection m_storeLink;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_placeholder = nullptr;
    QScrollArea *m_page = nullptr;
    MarkedTextLabel *m_name = nullptr;
    QLabel *m_pathLabel = nullptr;
    LaunchPickers *m_pickers = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_formSlot = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    FolderOptionsForm *m_form = nullptr;
    QLabel *m_error = nullptr;
    PastSessionsList *m_pastSessions = nullptr;
};

} // namespace halvery
