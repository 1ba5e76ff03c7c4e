#pragma once

// The per-session model every session view reads: the chat and the board,
// the composer draft, sends awaiting confirmation, open panels and popovers,
// folding, and request counters through which one view asks another to
// scroll, focus or move the caret. Main thread only.
//
// Observation: every observed field reports through `changed(field)`. An
// assignment of an equal value is stored silently; a different value
// notifies once. In-place changes (counters, one id in a set, stepping the
// rewind picker) always notify. A field with a side effect runs it on every
// assignment, equal or not. Plain fields (memos, revisions, the editor's
// text) never notify.

#include "store/prefs/AppPreferences.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <concepts>
#include <functional>
#include <memory>

namespace halvery {

class CommandRunTracker;
class SessionState;

// Work the chat list and chat rows do on a session's state, installed by
// those features (the store cannot depend on them). The defaults keep a
// state usable on its own: one row per item, an idle activity, no carrying.
struct SessionStateHooks
{
    std::function<QList<ChatRowModel>(const QList<ChatItem> &, bool showsHidden, bool splitByAPICall)> groupRows;
    // The activity read from the chat; its count of running subagent calls is the
    // state's own, kept up as items are written.
    std::function<WorkingActivity(const QList<ChatItem> &)> activity;
    std::function<void(SessionState &)> carryOpenRowIDs;
    std::function<void(SessionState &)> openArrivedChatItems;
};

// Declares an observed field with a getter and a setter that notifies only
// on change.
// The setter is a template, so its comparison and assignment of the field's
// type are compiled only where it is called: as a plain inline function, every
// file that includes this header compiled them for every field.
#define HALVERY_OBSERVED(Type, name, Setter, ...)                                                                      \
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

class SessionState final : public QObject
{
    Q_OBJECT
public:
    // The observed fields.
    enum class Field {
        chat,
        info,
        turnOpen,
        activity,
        workflowAgentItems,
        board,
        serverBoard,
        pendingBoardDeletes,
        boardSeenAt,
        waitSeen,
        commands,
        permissions,
        placeholderPermissionIDs,
        errorMessage,
        draftPicks,
        draftText,
        draftImages,
        draftFiles,
        highlightedSuggestion,
        draftCaret,
        draftCaretRequest,
        editorFocusRequest,
        historyIndex,
        historyDraft,
        isLastSentExpanded,
        composerEditorHeight,
        pendingCacheSend,
        cachedAt,
        isLoaded,
        isBoardLoaded,
        collapsedSectionTitles,
        isBtwInputOpen,
        passageRequest,
        isTldrExpanded,
        expandedChatItemIDs,
        fullResultItemIDs,
        foldRevision,
        expandsNewToolRuns,
        expandsNewChatDetails,
        openedChatImage,
        openedBoardMedia,
        mcp,
        hooks,
        openedDraftImageID,
        newChatDividerItemID,
        isChatWatching,
        sentPromptCount,
        pendingSend,
        unconfirmedSend,
        sendFailure,
        hasConfirmedModelEffortChange,
        pendingModelEffortChange,
        optionsPopover,
        optionsHighlight,
        rewindPicker,
        isComposerEditing,
        receivedDraftWhileEditing,
        boardScrollRequest,
        earlierRows,
        earlierPrompts,
        earlierRuns,
        earlierRequest,
        earlierRevealRevision,
        isTopPending,
        isEarlierFilesOpen,
        isEarlierFilesListFull,
    };
    Q_ENUM(Field)

    explicit SessionState(
        std::shared_ptr<AppPreferences> preferences = AppPreferences::shared(), QObject *parent = nullptr);
    ~SessionState() override;

    static SessionStateHooks &extensionHooks();

    [[nodiscard]] const std::shared_ptr<AppPreferences> &preferences() const { return m_preferences; }
    [[nodiscard]] CommandRunTracker &commandRuns() const { return *m_commandRuns; }

    // ------------------------------------------------------------ chat
    [[nodiscard]] const QList<ChatItem> &chat() const { return m_chat; }
    // Runs the chat side effects on every write: revision, memo, turn and
    // activity, the new-messages divider, carrying open rows.
    void setChat(QList<ChatItem> chat);

    // What merging streamed items changed.
    struct ChatMerge
    {
        bool chatChanged = false;
        bool runsChanged = false;
    };
    // Merges streamed items by id, in place, touching only the rows that
    // change: an item whose id is loaded replaces that row when it differs
    // (the later row when an id repeats); one whose id is among the earlier
    // runs replaces that run; any other is appended, unless rows are held
    // back and it is older than the first loaded row (the pages bring it).
    // The result equals writing the merged list with setChat. With
    // `deferEffects` the write's notification, turn, activity and row
    // bookkeeping wait for finishChatWrite(), so that a drain of many updates
    // pays them once; the chat, its revision and the divider are current at
    // once.
    ChatMerge mergeChat(const QList<ChatItem> &items, bool deferEffects = false);
    // Runs what mergeChat deferred, once; nothing when nothing waits.
    void finishChatWrite();
    [[nodiscard]] bool isChatWriteDeferred() const { return m_chatWriteDeferred; }
    [[nodiscard]] const QList<ChatItem> &earlierRuns() const { return m_earlierRuns; }
    void setEarlierRuns(QList<ChatItem> runs);
    [[nodiscard]] qint64 sentPromptCount() const { return m_sentPromptCount; }
    // Every write clears the divider.
    void setSentPromptCount(qint64 count);
    void incrementSentPromptCount();
    [[nodiscard]] qint64 earlierRows() const { return m_earlierRows; }
    // A negative count is stored as 0.
    void setEarlierRows(qint64 rows);
    void incrementEarlierRevealRevision();

    // Earlier runs followed by the chat, memoised per chat write.
    [[nodiscard]] const QList<ChatItem> &runChat();
    // The grouped chat rows, memoised per chat write and preference flags.
    [[nodiscard]] const QList<ChatRowModel> &chatRows();
    // Names the rows chatRows() gave last, unique among every state's (0: none yet).
    [[nodiscard]] quint64 chatRowsGeneration() const;
    // How many leading rows of chatRows() are still the very rows (the same
    // lists) of `generation`: 0 when that is not known (another state's
    // generation, or one too old).
    [[nodiscard]] qsizetype chatRowsUnchangedSince(quint64 generation) const;
    // Tool calls of a working session still running in the foreground.
    [[nodiscard]] QStringList foregroundCallIDs() const;
    // Whether any of these tool calls is one of foregroundCallIDs(); looks
    // from the newest item back and stops at the first.
    [[nodiscard]] bool hasForegroundCall(const QSet<QString> &useIDs) const;
    // True (and clears the flag) when a pending jump to the top may happen.
    bool resolvePendingTop();
    [[nodiscard]] static bool turnIsOpen(const QList<ChatItem> &chat);
    // A tool call whose subagent is still running.
    [[nodiscard]] static bool isRunningSubagentCall(const ChatItem &item);
    // Whether any item of the chat is marked queued (a removed one too): counted as
    // items are written, so a reader of queued prompts need not go through a long chat.
    [[nodiscard]] bool hasQueuedItems() const { return m_chatTally.queued > 0; }

    // ------------------------------------------------------------ draft
    [[nodiscard]] const QString &draftText() const { return m_draftText; }
    // An empty text also resets the editor height the user dragged.
    void setDraftText(QString text);
    [[nodiscard]] bool isComposerEditing() const { return m_isComposerEditing; }
    // Ending editing applies a draft that arrived meanwhile; text of the
    // user's own (the draft differs from what the server held when that one
    // came) stays, below it.
    void setIsComposerEditing(bool editing);
    // Holds a server draft until editing ends (receivedDraftWhileEditing);
    // `acknowledged` is the draft the server held before it, what the
    // composer's text is measured against when editing ends.
    void parkReceivedDraft(const QString &text, const QString &acknowledged);
    [[nodiscard]] const std::optional<QString> &parkedOver() const { return m_parkedOver; }
    // Takes a draft text from elsewhere: replaces the text, moves the caret
    // to its end (in user-perceived characters) and asks the editor to
    // follow. An equal text changes nothing.
    void applyReceivedDraft(const QString &text);
    void incrementDraftCaretRequest();
    void incrementEditorFocusRequest();
    // Steps the open rewind picker in place (always notifies).
    void stepRewindPicker(qint64 by);

    // ------------------------------------------------------------ board
    // Whether the board has an update not seen here or on another device.
    [[nodiscard]] bool boardHasUpdate(std::optional<double> newest, std::optional<double> serverSeen) const;

    // ------------------------------------------------------------ folding
    [[nodiscard]] const QSet<QString> &expandedChatItemIDs() const { return m_expandedChatItemIDs; }
    void setExpandedChatItemIDs(QSet<QString> ids);
    [[nodiscard]] const QSet<QString> &fullResultItemIDs() const { return m_fullResultItemIDs; }
    void setFullResultItemIDs(QSet<QString> ids);
    // Opens or closes one chat item in place.
    void setChatItemExpanded(const QString &id, bool expanded);
    void setFullResultShown(const QString &id, bool shown);
    // Writes the two sets as the automatic opening of arrived items does:
    // each only when it differs, and neither counts as user folding.
    void applyOpenedItems(QSet<QString> expanded, QSet<QString> fullResults);
    [[nodiscard]] bool expandsNewToolRuns() const { return m_expandsNewToolRuns; }
    void setExpandsNewToolRuns(bool on);
    [[nodiscard]] bool expandsNewChatDetails() const { return m_expandsNewChatDetails; }
    void setExpandsNewChatDetails(bool on);
    [[nodiscard]] const QHash<QString, QList<ChatItem>> &workflowAgentItems() const { return m_workflowAgentItems; }
    void setWorkflowAgentItems(QHash<QString, QList<ChatItem>> items);
    [[nodiscard]] qint64 foldRevision() const { return m_foldRevision; }

    // ------------------------------------------------------------ plain fields
    struct ChatRowsMemo
    {
        qint64 revision = 0;
        bool showsHidden = false;
        bool splitByAPICall = false;
        QList<ChatRowModel> rows;
    };
    struct ChatDetailIDsMemo
    {
        qint64 revision = 0;
        bool includesBoard = false;
        bool splitByAPICall = false;
        ChatDetailIDs ids;
    };
    struct PanelToolItemsMemo
    {
        qint64 revision = 0;
        qint64 workflowRevision = 0;
        QString openID;
        QList<ChatItem> items;
    };
    qint64 chatRevision = 0;
    std::optional<QList<ChatItem>> runChatMemo;
    std::optional<ChatRowsMemo> chatRowsMemo;
    // Row id to first item id of the rows grouped last (a tool run without
    // items maps to itself), made when first asked for.
    [[nodiscard]] const QHash<QString, QString> &previousChatRowFirstItemIDs();
    std::optional<QHash<QString, QString>> previousChatRowFirstItemIDsMemo;
    qint64 workflowItemsRevision = 0;
    std::optional<ChatDetailIDsMemo> chatDetailIDsMemo;
    std::optional<bool> chatDetailIDsMemoIncludesHidden;
    std::optional<PanelToolItemsMemo> panelToolItemsMemo;
    std::optional<QString> expandModeSeenItemID;
    bool isOpeningArrivedItems = false;
    // The text the composer's editor shows, kept in step with draftText.
    QString editorText;

Q_SIGNALS:
    void changed(halvery::SessionState::Field field);

private:
    template <class T> void assign(T &slot, T value, Field field)
    {
        if (slot == value) {
            slot = std::move(value);
            return;
        }
        slot = std::move(value);
        Q_EMIT changed(field);
    }
    void placeDivider(const QList<ChatItem> &previous);
    void placeDividerAfter(qsizetype previousCount);
    void runChatWriteEffects(const QList<ChatItem> *previous);
    void ensureChatIndex();
    void startChatIndex();
    void dropChatIndexJob();
    void keepRoomForAppends();
    void foldRule(const QSet<QString> &previous, const QSet<QString> &now);
    void expandModeRule(bool previous, bool now);

    std::shared_ptr<AppPreferences> m_preferences;
    std::unique_ptr<CommandRunTracker> m_commandRuns;

    QList<ChatItem> m_chat;
    // Position of each loaded id (the later one when an id repeats), taken on
    // the first merge after a whole write and kept up by merges.
    QHash<QString, qsizetype> m_chatIndex;
    bool m_isChatIndexed = false;
    // A long chat's index is built off this thread as soon as the chat is set, so the
    // first streamed item does not wait for it.
    static constexpr qsizetype kChatIndexOffThreadFrom = 2'000;
    struct ChatIndexJob;
    std::shared_ptr<ChatIndexJob> m_chatIndexJob;
    bool m_chatWriteDeferred = false;
    // Grows the chat in a turn of the event loop of its own (see keepRoomForAppends).
    QTimer m_roomCheck;
    // Items of the chat counted as they are written (a streamed item does not read a
    // long chat again): running subagent calls, items marked queued.
    struct ChatTally
    {
        qint64 runningSubagentCalls = 0;
        qint64 queued = 0;
        // Counts `item` in (sign 1) or out (sign -1).
        void count(const ChatItem &item, int sign);
    };
    ChatTally m_chatTally;
    QList<ChatItem> m_earlierRuns;
    qint64 m_sentPromptCount = 0;
    qint64 m_earlierRows = 0;
    QString m_draftText;
    bool m_isComposerEditing = false;
    std::optional<QString> m_parkedOver;
    QSet<QString> m_expandedChatItemIDs;
    QSet<QString> m_fullResultItemIDs;
    bool m_expandsNewToolRuns = false;
    bool m_expandsNewChatDetails = false;
    QHash<QString, QList<ChatItem>> m_workflowAgentItems;
    qint64 m_foldRevision = 0;
    qint64 m_draftCaretRequest = 0;
    qint64 m_editorFocusRequest = 0;
    qint64 m_earlierRevealRevision = 0;

    // Observed fields without side effects.
    HALVERY_OBSERVED(std::optional<SessionInfo>, info, setInfo)
    HALVERY_OBSERVED(bool, turnOpen, setTurnOpen, false)
    HALVERY_OBSERVED(WorkingActivity, activity, setActivity)
    HALVERY_OBSERVED(std::optional<BoardView>, board, setBoard)
    HALVERY_OBSERVED(std::optional<BoardView>, serverBoard, setServerBoard)
    HALVERY_OBSERVED(QList<BoardPendingDelete>, pendingBoardDeletes, setPendingBoardDeletes)
    HALVERY_OBSERVED(std::optional<double>, boardSeenAt, setBoardSeenAt)
    HALVERY_OBSERVED(std::optional<double>, waitSeen, setWaitSeen)
    HALVERY_OBSERVED(QList<CommandInfo>, commands, setCommands)
    HALVERY_OBSERVED(QList<PermissionRequest>, permissions, setPermissions)
    HALVERY_OBSERVED(QSet<QString>, placeholderPermissionIDs, setPlaceholderPermissionIDs)
    HALVERY_OBSERVED(std::optional<QString>, errorMessage, setErrorMessage)
    HALVERY_OBSERVED(QList<Pick>, draftPicks, setDraftPicks)
    HALVERY_OBSERVED(QList<DraftImage>, draftImages, setDraftImages)
    HALVERY_OBSERVED(QList<DraftFile>, draftFiles, setDraftFiles)
    HALVERY_OBSERVED(qint64, highlightedSuggestion, setHighlightedSuggestion, 0)
    HALVERY_OBSERVED(std::optional<qint64>, draftCaret, setDraftCaret)
    HALVERY_OBSERVED(std::optional<qint64>, historyIndex, setHistoryIndex)
    HALVERY_OBSERVED(QString, historyDraft, setHistoryDraft)
    HALVERY_OBSERVED(bool, isLastSentExpanded, setIsLastSentExpanded, false)
    HALVERY_OBSERVED(std::optional<double>, composerEditorHeight, setComposerEditorHeight)
    HALVERY_OBSERVED(std::optional<PendingSend>, pendingCacheSend, setPendingCacheSend)
    HALVERY_OBSERVED(std::optional<double>, cachedAt, setCachedAt)
    HALVERY_OBSERVED(bool, isLoaded, setIsLoaded, false)
    HALVERY_OBSERVED(bool, isBoardLoaded, setIsBoardLoaded, false)
    HALVERY_OBSERVED(QSet<QString>, collapsedSectionTitles, setCollapsedSectionTitles)
    HALVERY_OBSERVED(bool, isBtwInputOpen, setIsBtwInputOpen, false)
    HALVERY_OBSERVED(std::optional<PassageRequest>, passageRequest, setPassageRequest)
    HALVERY_OBSERVED(bool, isTldrExpanded, setIsTldrExpanded, true)
    // The board's changed files: the earlier section unfolded, and showing all its files.
    HALVERY_OBSERVED(bool, isEarlierFilesOpen, setIsEarlierFilesOpen, false)
    HALVERY_OBSERVED(bool, isEarlierFilesListFull, setIsEarlierFilesListFull, false)
    HALVERY_OBSERVED(std::optional<OpenedChatImage>, openedChatImage, setOpenedChatImage)
    HALVERY_OBSERVED(std::optional<OpenedBoardMedia>, openedBoardMedia, setOpenedBoardMedia)
    HALVERY_OBSERVED(MCPServersState, mcp, setMcp)
    HALVERY_OBSERVED(HooksListingState, hooks, setHooks)
    HALVERY_OBSERVED(std::optional<QString>, openedDraftImageID, setOpenedDraftImageID)
    HALVERY_OBSERVED(std::optional<QString>, newChatDividerItemID, setNewChatDividerItemID)
    HALVERY_OBSERVED(bool, isChatWatching, setIsChatWatching, false)
    HALVERY_OBSERVED(std::optional<PendingSendPreview>, pendingSend, setPendingSend)
    HALVERY_OBSERVED(std::optional<UnconfirmedSend>, unconfirmedSend, setUnconfirmedSend)
    HALVERY_OBSERVED(std::optional<QString>, sendFailure, setSendFailure)
    HALVERY_OBSERVED(bool, hasConfirmedModelEffortChange, setHasConfirmedModelEffortChange, false)
    HALVERY_OBSERVED(std::optional<ModelEffortChange>, pendingModelEffortChange, setPendingModelEffortChange)
    HALVERY_OBSERVED(std::optional<OptionsPopover>, optionsPopover, setOptionsPopover)
    HALVERY_OBSERVED(std::optional<qint64>, optionsHighlight, setOptionsHighlight)
    HALVERY_OBSERVED(std::optional<RewindPicker>, rewindPicker, setRewindPicker)
    HALVERY_OBSERVED(std::optional<QString>, receivedDraftWhileEditing, setReceivedDraftWhileEditing)
    HALVERY_OBSERVED(std::optional<BoardScrollRequest>, boardScrollRequest, setBoardScrollRequest)
    HALVERY_OBSERVED(QStringList, earlierPrompts, setEarlierPrompts)
    HALVERY_OBSERVED(std::optional<EarlierRequest>, earlierRequest, setEarlierRequest)
    HALVERY_OBSERVED(bool, isTopPending, setIsTopPending, false)

public:
    [[nodiscard]] qint64 draftCaretRequest() const { return m_draftCaretRequest; }
    [[nodiscard]] qint64 editorFocusRequest() const { return m_editorFocusRequest; }
    [[nodiscard]] qint64 earlierRevealRevision() const { return m_earlierRevealRevision; }
};

#undef HALVERY_OBSERVED

} // namespace halvery
