#pragma once

// One window's user-interface state that is not a server's data: the
// session or routine it shows, the sidebar's multi-selection, the requests
// that open its sheets and confirmations, the sidebar search, the pane
// choice and back/forward history, keyboard focus requests, hover overrides,
// the layout measurements its views report, and one each of the window's
// per-window models (find bar, Vim keys, subagent panel, picks tray, board
// focus, session bars, number badges, sidebar paging, session search).
//
// Observation: every observed field reports through `changed(field)`. An
// assignment of an equal value is stored silently; a different value
// notifies once. Request counters and the fields whose rules say so notify
// on every assignment. Main thread only.

#include "net/Clock.h"
#include "store/app/RoutineKey.h"
#include "store/routines/RoutineSheetModel.h"
#include "store/session/SessionKey.h"
#include "store/shell/NavigationHistory.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/SessionSelection.h"
#include "store/shell/ShellTypes.h"
#include "store/shell/window/QuickOpenTarget.h"
#include "store/shell/window/SettingsPage.h"
#include "wire/server/FolderEntry.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppStore;
class BoardKeyboardFocus;
class CompactSheetModel;
class FindBarState;
class PicksTrayModel;
class ServerHub;
class SessionBadgeHold;
class SessionBarsState;
class SessionSearchModel;
class SidebarPaging;
class SubagentPanelModel;
class VimKeysState;
enum class CompactAction;

// An observed field with a getter and a setter that notifies only on change.
// The setter is a template, so its comparison and assignment of the field's
// type are compiled only where it is called: as a plain inline function, every
// file that includes this header compiled them for every field.
#define HALVERY_SHELL_FIELD(Type, name, Setter, ...)                                                                   \
public:                                                                                                                \
    [[nodiscard]] const Type &name() const                                                                             \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    template <std::convertible_to<Type> Value = Type> void Setter(Value &&value)                                       \
    {                                                                                                                  \
        assign(m_##name, static_cast<Type>(std::forward<Value>(value)), Field::name);                                  \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name __VA_OPT__(= __VA_ARGS__);

class ShellState final : public QObject
{
    Q_OBJECT
public:
    enum class Field {
        // new-session sheet
        showsNewSession,
        isNewSessionSheetUp,
        pendingOpen,
        pendingOpenServer,
        pendingComposerFocus,
        newSessionFolder,
        newSessionServerID,
        newSessionModel,
        newSessionEffort,
        newSessionPermissionMode,
        newSessionAgent,
        newSessionLoading,
        // sidebar selection and session confirmations
        sessionSelection,
        isSelectingSessions,
        removeCandidates,
        deleteArchivedScope,
        bypassCandidate,
        renamingSessionID,
        renameText,
        // settings and shortcuts sheets
        showsSettings,
        settingsPage,
        settingsQuery,
        settingsResultID,
        settingsFocusesSearch,
        showsShortcuts,
        shortcutsQuery,
        // quick open
        showsQuickOpen,
        quickOpenQuery,
        quickOpenSelection,
        quickOpenPending,
        // selection
        selectedID,
        selectedServerID,
        defaultServerID,
        // sidebar search
        sidebarQuery,
        sidebarSearchScope,
        appliedSidebarQuery,
        // routines
        shownRoutine,
        routineSheetModel,
        // hover overrides
        sidebarHoverOverride,
        chatReplyHoverOverride,
        sidebarFolderHoverOverride,
        sidebarPointerFolder,
        sidebarFolderHoverPinnedOff,
        // layout measurements
        detailWidth,
        sessionContentHeight,
        isWindowNarrow,
        isSidebarShown,
        // focus
        sessionListFocusRequest,
        sidebarShowRequest,
        sessionListBlurRequest,
        sessionListScrollRequest,
        isSessionListFocused,
        isChatFocused,
        chatFocusRequest,
        focusRingsFromKeyboard,
        isComposerFocused,
        // others
        dismissedSuggestionDrafts,
        compactSheet,
        picksTrayPlace,
        isBoardOff,
        isAttended,
    };
    Q_ENUM(Field)

    // Per composer id, the draft text at which its suggestions were dismissed.
    using SuggestionDrafts = QHash<QString, QString>;

    static constexpr qint64 kTitleSearchDebounceMs = 300;
    static constexpr qint64 kSessionSearchDebounceMs = 300;
    static constexpr qint64 kBadgeDelayMs = 250;

    // The app's shared pane memory and a 0.3 s title-search debounce.
    explicit ShellState(QObject *parent = nullptr);
    // `paneModes` none: the app's shared pane memory; `clock` none: the system clock.
    ShellState(
        PaneModeMemory *paneModes, qint64 titleSearchDebounceMs, Clock *clock = nullptr, QObject *parent = nullptr);
    ~ShellState() override;

    // ------------------------------------------------------------ per-window models
    [[nodiscard]] FindBarState &find() const { return *m_find; }
    [[nodiscard]] VimKeysState &vim() const { return *m_vim; }
    [[nodiscard]] PaneModeMemory &paneModes() const { return *m_paneModes; }
    [[nodiscard]] NavigationHistory &history() { return m_history; }
    [[nodiscard]] const NavigationHistory &history() const { return m_history; }
    [[nodiscard]] SessionSearchModel &sessionSearch() const { return *m_sessionSearch; }
    [[nodiscard]] SidebarPaging &sidebarPaging() const { return *m_sidebarPaging; }
    [[nodiscard]] SessionBadgeHold &sessionBadges() const { return *m_sessionBadges; }
    [[nodiscard]] SubagentPanelModel &subagents() const { return *m_subagents; }
    [[nodiscard]] PicksTrayModel &picksTray() const { return *m_picksTray; }
    [[nodiscard]] BoardKeyboardFocus &boardKeys() const { return *m_boardKeys; }
    [[nodiscard]] SessionBarsState &bars() const { return *m_bars; }
    [[nodiscard]] qint64 titleSearchDebounceMs() const { return m_titleSearchDebounceMs; }

    // The window that hosts this state (set by the main window), and the
    // action that raises it (a no-op until the window installs one).
    QPointer<QObject> hostWindow;
    std::function<void()> bringToFront;

    // ------------------------------------------------------------ selection
    [[nodiscard]] std::optional<SessionKey> selectedKey() const;
    // Shows a session of a server (the default server when `serverID` is
    // none), or clears the selection for a nil id.
    void select(const std::optional<QString> &id, const std::optional<QString> &serverID);
    // Shows a routine instead of a session; none hides the routine.
    void selectRoutine(const std::optional<RoutineKey> &key);
    // The sessions a batch action of the session list applies to.
    [[nodiscard]] QList<SessionKey> pickedKeys() const;
    void setDefaultServerID(std::optional<QString> id)
    {
        assign(m_defaultServerID, std::move(id), Field::defaultServerID);
    }
    [[nodiscard]] const std::optional<QString> &selectedID() const { return m_selectedID; }
    [[nodiscard]] const std::optional<QString> &selectedServerID() const { return m_selectedServerID; }
    [[nodiscard]] const std::optional<QString> &defaultServerID() const { return m_defaultServerID; }
    [[nodiscard]] const std::optional<RoutineKey> &shownRoutine() const { return m_shownRoutine; }

    // ------------------------------------------------------------ inline rename
    // Sends the typed name through the store (which cleans it and refuses
    // what it must), ends renaming and focuses the session's composer.
    // Nothing while the window renames nothing.
    void commitRenaming(AppStore &store);
    // Ends renaming without sending; with a store the session's composer
    // takes the focus. While renaming nothing, only empties the text.
    void cancelRenaming(AppStore *store);

    // ------------------------------------------------------------ panes and history
    [[nodiscard]] PaneChoice paneChoice() const;
    void setPaneChoice(const PaneChoice &choice);
    void togglePane();
    [[nodiscard]] PaneMode shownPaneMode() const;
    [[nodiscard]] bool fitsBothPanes() const;
    // The run panel's column (panel and divider); 0 when no run is open or
    // the detail is too narrow for a column (the panel then floats over the
    // panes). Beside chat and board side by side it leaves them their room.
    [[nodiscard]] double runPanelColumnWidth() const;
    [[nodiscard]] bool canNavigate(NavigationDirection direction, const ServerHub &hub) const;
    void navigate(NavigationDirection direction, ServerHub &hub);

    // ------------------------------------------------------------ focus zones
    [[nodiscard]] QList<FocusZone> availableZones(const AppStore &store) const;
    void focusZone(FocusZone zone, AppStore &store);
    [[nodiscard]] std::optional<FocusZone> focusedZone(AppStore &store) const;
    void toggleBoardKeyboardFocus(AppStore &store);
    void requestComposerFocusOnOpen(const QString &id);
    // True (and the request consumed) when a request for `id` was pending
    // and the new-session sheet is not up.
    bool takeComposerFocusOnOpen(const QString &id);
    // +1 requests; the session-list and chat requests also turn keyboard
    // focus rings on.
    void requestSessionListFocus();
    void requestSidebarShow();
    void requestSessionListBlur();
    void requestSessionListScroll();
    void requestChatFocus();
    [[nodiscard]] qint64 sessionListFocusRequest() const { return m_sessionListFocusRequest; }
    [[nodiscard]] qint64 sidebarShowRequest() const { return m_sidebarShowRequest; }
    [[nodiscard]] qint64 sessionListBlurRequest() const { return m_sessionListBlurRequest; }
    [[nodiscard]] qint64 sessionListScrollRequest() const { return m_sessionListScrollRequest; }
    [[nodiscard]] qint64 chatFocusRequest() const { return m_chatFocusRequest; }
    // The chatFocusRequest value a chat pane of this window last acted on; kept with the
    // window, so a new window never inherits another's.
    [[nodiscard]] qint64 handledChatFocusRequest() const { return m_handledChatFocusRequest; }
    void setHandledChatFocusRequest(qint64 request) { m_handledChatFocusRequest = request; }

    // ------------------------------------------------------------ search, quick open, sheets
    [[nodiscard]] QString sidebarTitleQuery() const;
    void setSidebarQuery(const QString &query);
    [[nodiscard]] const QString &sidebarQuery() const { return m_sidebarQuery; }
    void commitSidebarTitleQuery();
    void updateSessionSearch(ServerHub *hub);
    void toggleQuickOpen();
    void setShowsNewSession(bool shows);
    // Asks for the new-session sheet with this folder picked; an open sheet
    // keeps its folder. `known` are the server's folders (its recent list):
    // the git flag comes from there, else it is false.
    void openNewSession(const QString &path, const QList<FolderEntry> &known = {});
    // The same with a folder worked out already (none: no folder picked).
    void presentNewSession(const std::optional<FolderEntry> &folder);
    // The folder to preset for a session: none without a session, for one
    // whose folder is missing, or with an empty folder path.
    [[nodiscard]] static std::optional<FolderEntry> prefillFolder(
        const std::optional<SessionInfo> &session, const QList<FolderEntry> &known = {});
    // The entry of a folder path: the known entry of that path, else the
    // last path component as its name and no git flag.
    [[nodiscard]] static FolderEntry folderEntry(const QString &path, const QList<FolderEntry> &known = {});
    [[nodiscard]] bool showsNewSession() const { return m_showsNewSession; }
    void setNewSessionFolder(const std::optional<FolderEntry> &folder);
    [[nodiscard]] const std::optional<FolderEntry> &newSessionFolder() const { return m_newSessionFolder; }
    // Always notifies, also when the set did not change.
    void setNewSessionLoading(const QString &key, bool loading);
    [[nodiscard]] const QSet<QString> &newSessionLoading() const { return m_newSessionLoading; }
    void openCompactSheet(const QString &sessionID, CompactAction action, const QString &instructions);
    [[nodiscard]] CompactSheetModel *compactSheet() const { return m_compactSheet.get(); }
    void closeCompactSheet();
    [[nodiscard]] const std::optional<QString> &pendingComposerFocus() const { return m_pendingComposerFocus; }

    // `isAttended`: the window is the active window of an active application.
    // The main window keeps it in step; seen marks are sent only while it holds.

    HALVERY_SHELL_FIELD(bool, isNewSessionSheetUp, setIsNewSessionSheetUp, false)
    HALVERY_SHELL_FIELD(std::optional<QString>, pendingOpen, setPendingOpen)
    HALVERY_SHELL_FIELD(std::optional<QString>, pendingOpenServer, setPendingOpenServer)
    HALVERY_SHELL_FIELD(std::optional<QString>, newSessionServerID, setNewSessionServerID)
    HALVERY_SHELL_FIELD(std::optional<QString>, newSessionModel, setNewSessionModel)
    HALVERY_SHELL_FIELD(std::optional<EffortLevel>, newSessionEffort, setNewSessionEffort)
    HALVERY_SHELL_FIELD(std::optional<PermissionMode>, newSessionPermissionMode, setNewSessionPermissionMode)
    HALVERY_SHELL_FIELD(std::optional<QString>, newSessionAgent, setNewSessionAgent)
    HALVERY_SHELL_FIELD(SessionSelection, sessionSelection, setSessionSelection)
    HALVERY_SHELL_FIELD(bool, isSelectingSessions, setIsSelectingSessions, false)
    HALVERY_SHELL_FIELD(QList<SessionInfo>, removeCandidates, setRemoveCandidates)
    HALVERY_SHELL_FIELD(std::optional<DeleteArchivedScope>, deleteArchivedScope, setDeleteArchivedScope)
    HALVERY_SHELL_FIELD(std::optional<SessionInfo>, bypassCandidate, setBypassCandidate)
    HALVERY_SHELL_FIELD(std::optional<QString>, renamingSessionID, setRenamingSessionID)
    HALVERY_SHELL_FIELD(QString, renameText, setRenameText)
    HALVERY_SHELL_FIELD(bool, showsSettings, setShowsSettings, false)
    HALVERY_SHELL_FIELD(std::optional<SettingsPage>, settingsPage, setSettingsPage)
    HALVERY_SHELL_FIELD(QString, settingsQuery, setSettingsQuery)
    HALVERY_SHELL_FIELD(std::optional<QString>, settingsResultID, setSettingsResultID)
    HALVERY_SHELL_FIELD(bool, settingsFocusesSearch, setSettingsFocusesSearch, false)
    HALVERY_SHELL_FIELD(bool, showsShortcuts, setShowsShortcuts, false)
    HALVERY_SHELL_FIELD(QString, shortcutsQuery, setShortcutsQuery)
    HALVERY_SHELL_FIELD(bool, showsQuickOpen, setShowsQuickOpen, false)
    HALVERY_SHELL_FIELD(QString, quickOpenQuery, setQuickOpenQuery)
    HALVERY_SHELL_FIELD(qint64, quickOpenSelection, setQuickOpenSelection, 0)
    HALVERY_SHELL_FIELD(std::optional<QuickOpenTarget>, quickOpenPending, setQuickOpenPending)
    HALVERY_SHELL_FIELD(SidebarSearchScope, sidebarSearchScope, setSidebarSearchScope, SidebarSearchScope::titles)
    HALVERY_SHELL_FIELD(QString, appliedSidebarQuery, setAppliedSidebarQuery)
    HALVERY_SHELL_FIELD(RoutineSheetModel, routineSheetModel, setRoutineSheetModel)
    HALVERY_SHELL_FIELD(std::optional<SessionKey>, sidebarHoverOverride, setSidebarHoverOverride)
    HALVERY_SHELL_FIELD(std::optional<QString>, chatReplyHoverOverride, setChatReplyHoverOverride)
    HALVERY_SHELL_FIELD(std::optional<SidebarFolderKey>, sidebarFolderHoverOverride, setSidebarFolderHoverOverride)
    HALVERY_SHELL_FIELD(std::optional<SidebarFolderKey>, sidebarPointerFolder, setSidebarPointerFolder)
    HALVERY_SHELL_FIELD(bool, sidebarFolderHoverPinnedOff, setSidebarFolderHoverPinnedOff, false)
    HALVERY_SHELL_FIELD(double, detailWidth, setDetailWidth, 0)
    HALVERY_SHELL_FIELD(double, sessionContentHeight, setSessionContentHeight, 0)
    HALVERY_SHELL_FIELD(bool, isWindowNarrow, setIsWindowNarrow, false)
    HALVERY_SHELL_FIELD(bool, isSidebarShown, setIsSidebarShown, false)
    HALVERY_SHELL_FIELD(bool, isSessionListFocused, setIsSessionListFocused, false)
    HALVERY_SHELL_FIELD(bool, isChatFocused, setIsChatFocused, false)
    HALVERY_SHELL_FIELD(bool, focusRingsFromKeyboard, setFocusRingsFromKeyboard, false)
    HALVERY_SHELL_FIELD(bool, isComposerFocused, setIsComposerFocused, false)
    HALVERY_SHELL_FIELD(SuggestionDrafts, dismissedSuggestionDrafts, setDismissedSuggestionDrafts)
    HALVERY_SHELL_FIELD(PicksTrayPlace, picksTrayPlace, setPicksTrayPlace, PicksTrayPlace::composer)
    HALVERY_SHELL_FIELD(bool, isBoardOff, setIsBoardOff, false)
    HALVERY_SHELL_FIELD(bool, isAttended, setIsAttended, false)

public:
Q_SIGNALS:
    void changed(halvery::ShellState::Field field);
    // The selected session or its server changed.
    void selectionChanged();

private:
    // The run panel's column beside both panes, or beside one.
    [[nodiscard]] double runPanelColumn(bool besideBothPanes) const;
    template <class T> void assign(T &slot, T value, Field field)
    {
        if (slot == value)
            return;
        slot = std::move(value);
        Q_EMIT changed(field);
    }
    void setSelectedID(const std::optional<QString> &id);
    void setShownRoutine(const std::optional<RoutineKey> &key);
    void recordHistory(const SessionKey &key, const PaneChoice &choice);
    void resetLaunchOptions();
    void bump(qint64 &counter, Field field);

    PaneModeMemory *m_paneModes;
    qint64 m_titleSearchDebounceMs;
    Clock *m_clock;
    std::unique_ptr<FindBarState> m_find;
    std::unique_ptr<VimKeysState> m_vim;
    NavigationHistory m_history;
    std::unique_ptr<SessionSearchModel> m_sessionSearch;
    std::unique_ptr<SidebarPaging> m_sidebarPaging;
    std::unique_ptr<SessionBadgeHold> m_sessionBadges;
    std::unique_ptr<SubagentPanelModel> m_subagents;
    std::unique_ptr<PicksTrayModel> m_picksTray;
    std::unique_ptr<BoardKeyboardFocus> m_boardKeys;
    std::unique_ptr<SessionBarsState> m_bars;
    std::unique_ptr<CompactSheetModel> m_compactSheet;

    bool m_showsNewSession = false;
    std::optional<FolderEntry> m_newSessionFolder;
    QSet<QString> m_newSessionLoading;
    std::optional<QString> m_pendingComposerFocus;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_selectedServerID;
    std::optional<QString> m_defaultServerID;
    QString m_sidebarQuery;
    TimerHandle m_titleSearchTask;
    TimerHandle m_composerFocusTask;
    std::optional<RoutineKey> m_shownRoutine;
    qint64 m_sessionListFocusRequest = 0;
    qint64 m_sidebarShowRequest = 0;
    qint64 m_sessionListBlurRequest = 0;
    qint64 m_sessionListScrollRequest = 0;
    qint64 m_chatFocusRequest = 0;
    qint64 m_handledChatFocusRequest = 0;
};

#undef HALVERY_SHELL_FIELD

} // namespace halvery
