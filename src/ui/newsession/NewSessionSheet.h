#pragma once

// The body of a window's new-session sheet: the server it works on, a search
// field that filters the recent folders and doubles as a typed path, the
// folder column (scratch and routine rows, the typed path, recent folders,
// the folder browser), the detail slot of the picked folder, and Cancel and
// Start. The keyboard alone can filter, browse, pick and start. Its state
// lives as long as one presentation; the picked folder and the launch
// choices live in the window's shell state.

#include "store/app/AppStore.h"
#include "store/newsession/NewSessionKeyboard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace halvery {

class SettingsFile;

class AgentPickerModel;
class Clock;
class FolderBrowserModel;
class FolderColumnView;
class NewSessionDetail;
class NewSessionKeyboardModel;
class ServerConnection;
class SegmentedControl;
class ServerHub;
class ShellState;
class SidebarSearchField;
class TypedFolderModel;
class WorkspaceAPI;
struct FolderColumnHit;
struct ShellViewFactories;

class NewSessionSheet final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qsizetype kRecentShown = 5;

    NewSessionSheet(ServerHub &hub, Clock &clock, ShellState &shell, SettingsFile *sizes, QWidget *parent = nullptr);
    ~NewSessionSheet() override;

    // Makes the sheet the body of the window's new-session sheet slot.
    static void installSheet(ShellViewFactories &factories);

    // ------------------------------------------------------------ state
    [[nodiscard]] ServerConnection *pickedConnection() const;
    [[nodiscard]] AppStore *pickedStore() const;
    void setPickedServerID(const QString &entryID);
    [[nodiscard]] QString searchText() const;
    void setSearchText(const QString &text);
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool showsAllRecent() const { return m_showsAllRecent; }
    [[nodiscard]] QList<FolderEntry> shownRecentFolders() const;
    [[nodiscard]] qsizetype hiddenRecentCount() const;
    [[nodiscard]] TypedFolderModel &typedFolder() const { return *m_typed; }
    [[nodiscard]] NewSessionKeyboardModel &keyboard() const { return *m_keyboard; }
    [[nodiscard]] FolderBrowserModel &browser() const { return *m_browser; }
    [[nodiscard]] AgentPickerModel &agentPicker() const { return *m_agentPicker; }
    [[nodiscard]] FolderColumnView *column() const { return m_column; }
    [[nodiscard]] QWidget *detailSlot() const { return m_detail; }
    [[nodiscard]] NewSessionDetail *folderPage() const { return m_folderPage; }
    [[nodiscard]] bool canStart() const;

    // ------------------------------------------------------------ actions
    // Start in the picked folder with the launch choices.
    void submit();
    // Return in the search field: a found typed folder is picked first,
    // started on a second Return.
    void searchReturn();
    QCoro::Task<void> loadRecentFolders();
    void expandRecents();
    void startScratch();
    void startRoutine();

    // ------------------------------------------------------------ keyboard
    [[nodiscard]] NewSessionStopInput stopInput() const;
    bool enterList();
    bool press(NewSessionKey key);
    void leaveList();
    void focusRow(const NewSessionStop &stop);
    void run(const NewSessionStop &stop);
    [[nodiscard]] std::optional<FolderEntry> folderEntry(const NewSessionStop &stop) const;
    void leaveBrowseFolder();

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void buildServerPicker();
    void followConnection();
    void rebuildRows();
    void refreshFooter();
    void clicked(const FolderColumnHit &hit);
    void leaveBrowserToLevel(qsizetype level);
    void loadBrowser();
    void pick(const std::optional<FolderEntry> &folder);
    void start(const QString &cwd, AppStore::StartChoices choices, std::optional<QString> prompt);
    void close();
    [[nodiscard]] std::shared_ptr<WorkspaceAPI> workspace() const;
    [[nodiscard]] bool typeIntoSearch(const QString &text, Qt::KeyboardModifiers modifiers);

    ServerHub &m_hub;
    Clock &m_clock;
    ShellState &m_shell;
    SettingsFile *m_sizes;
    TypedFolderModel *m_typed;
    NewSessionKeyboardModel *m_keyboard;
    FolderBrowserModel *m_browser;
    AgentPickerModel *m_agentPicker;

    std::optional<QString> m_pickedServerID;
    std::optional<QString> m_errorMessage;
    bool m_showsAllRecent = false;
    quint64 m_recentGeneration = 0;
    // What the sheet last worked on: the server's entry id and its store.
    std::optional<QString> m_shownEntryID;
    QPointer<AppStore> m_shownStore;
    QMetaObject::Connection m_storeLink;
    bool m_shownOnce = false;

    QWidget *m_serverSlot = nullptr;
    SegmentedControl *m_segments = nullptr;
    QComboBox *m_serverCombo = nullptr;
    QLabel *m_noServer = nullptr;
    SidebarSearchField *m_search = nullptr;
    FolderColumnView *m_column = nullptr;
    QWidget *m_detail = nullptr;
    NewSessionDetail *m_folderPage = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;
};

} // namespace halvery
