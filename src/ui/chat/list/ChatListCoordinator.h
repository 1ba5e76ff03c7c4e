#pragma once

// The per-session controller between the chat pane and the table list: diffs
// each new entry array, has the list apply it, and decides where the list
// stands afterwards: following the end while pinned, holding the reader's
// row while rows change, settling the new-messages divider at the top,
// restoring a remembered place, asking for earlier pages near the top, and
// driving the "New messages" and jump-to-bottom buttons. Main thread only.

#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatListScrollTarget.h"
#include "ui/chat/list/ChatScroll.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace halvery {

class ChatListPlatformList;
class Clock;

class ChatListCoordinator final : public QObject
{
    Q_OBJECT
public:
    // A find jump waiting until its item is listed.
    struct PendingFind
    {
        QString anchor;
        QString firstItemID;
        bool operator==(const PendingFind &) const = default;
    };

    static constexpr qint64 kFoldHoldMs = 3000;

    // `clock` reads the fold-all hold's time; the process clock by default.
    explicit ChatListCoordinator(QString sessionID, Clock *clock = nullptr, QObject *parent = nullptr);
    ~ChatListCoordinator() override;

    [[nodiscard]] const QString &sessionID() const { return m_sessionID; }
    // The list; set and cleared by the list. Held weakly: the list must call
    // setList(nullptr) before it goes.
    void setList(ChatListPlatformList *list) { m_list = list; }
    [[nodiscard]] ChatListPlatformList *list() const { return m_list; }

    // ---------------------------------------------------------- pane side
    // Indexes rows a large change is about to bring, in the turns before it
    // arrives: its update then indexes only the rows that were not prepared.
    // `expected`: room for that many rows (0: as they come).
    void prepareRows(const QList<ChatListEntry> &entries, qsizetype expected = 0);
    // Diffs `entries` against the listed ones in a turn before the update that
    // brings them: that update only checks both arrays are still the same.
    void prepareDiff(const QList<ChatListEntry> &entries);
    void update(const QList<ChatListEntry> &entries, qint64 chatCount, qint64 foldRevision,
        std::optional<qint64> sentPromptCount, qint64 earlierRows, bool isTopPending);
    // False only when the top jump waits for earlier rows.
    bool perform(const ChatListScrollTarget &target);
    void jumpToBottom();
    void jumpToDivider(qsizetype index);
    [[nodiscard]] std::optional<qsizetype> dividerIndex() const;
    [[nodiscard]] std::optional<qsizetype> firstVisibleEntryIndex() const;
    // Whether some of the new-messages divider shows in the list.
    [[nodiscard]] bool isDividerInView() const;
    // A fold or unfold of all details begins (before the rows change).
    void foldAllStarted();
    std::function<void()> onReachedTop;
    std::optional<PendingFind> pendingFind;

    [[nodiscard]] bool showsJumpToBottom() const { return m_showsJumpToBottom; }
    [[nodiscard]] bool showsNewMessages() const { return m_showsNewMessages; }
    [[nodiscard]] bool isPinned() const { return m_isPinned; }

    // ---------------------------------------------------------- list side
    void geometryChanged(const ChatScroll::Geometry &geometry);
    void userScrolling(bool isScrolling);
    void rowHeightsChanged(const QStringList &rowIDs);
    // The list moved its offset itself so that what shows stays in place (a row laid out
    // from its end changed height): the place to hold is where the view now is.
    void listHeldItsPlace();
    void restoreHeldRow(const std::optional<ChatListAnchor> &fallback, const QList<ChatListEntry> &replacingRows);

    // ---------------------------------------------------------- state
    [[nodiscard]] const QList<ChatListEntry> &entries() const { return m_entries; }
    [[nodiscard]] const ChatScroll &scroll() const { return m_scroll; }
    [[nodiscard]] const std::optional<ChatListAnchor> &anchor() const { return m_anchor; }
    [[nodiscard]] const std::optional<ChatRowAnchor> &foldAnchor() const { return m_foldAnchor; }
    [[nodiscard]] const std::optional<ChatListAnchor> &pendingRestore() const { return m_pendingRestore; }
    [[nodiscard]] const QHash<QString, QString> &firstItemIDByRowID() const { return m_firstItemIDByRowID; }
    [[nodiscard]] const ChatScroll::Geometry &lastGeometry() const { return m_lastGeometry; }
    [[nodiscard]] bool awaitsDividerTop() const { return m_awaitsDividerTop; }
    [[nodiscard]] bool awaitsEarlierPage() const { return m_awaitsEarlierPage; }
    [[nodiscard]] bool waitsToScrollTop() const { return m_waitsToScrollTop; }
    [[nodiscard]] bool holdsReadings() const { return m_holdsReadings; }
    // While the list applies a change the top jump waited for: the list is
    // scrolled to its top right after it.
    [[nodiscard]] bool scrollsTopAfterApply() const { return m_scrollsTopAfterApply; }

    // Place holding, also used by the list.
    [[nodiscard]] std::optional<ChatListAnchor> captureAnchor() const;
    [[nodiscard]] ChatInnerOffsets callAnchorOffsets(const QString &rowID) const;
    [[nodiscard]] std::optional<ChatListAnchor> anchorToHold(
        const std::optional<ChatListAnchor> &candidate, const QList<ChatListEntry> &after) const;

Q_SIGNALS:
    void showsJumpToBottomChanged(bool shows);
    void showsNewMessagesChanged(bool shows);
    void isPinnedChanged(bool pinned);

private:
    // The prepared diff when it was taken of these very arrays, else the diff now.
    // `shared`: how many leading entries m_entries and `entries` share.
    [[nodiscard]] ChatListDiff takePreparedDiff(const QList<ChatListEntry> &entries, qsizetype shared);
    void applyEntries(const QList<ChatListEntry> &entries, const ChatListDiff &diff, bool holdsReadings);
    void follow(ChatScroll::Scroll action);
    void scrollTopNow();
    void refreshButtons();
    void pinToEnd();
    // Everything below the divider shows and the view is at the end (the divider
    // cannot reach the top): the list follows the end from here, as nothing new
    // waits below. Answers whether it did.
    bool followIfDividerEndsTheChat();
    void unpin();
    void scrollList(const ChatListScrollTarget &target);
    // `oldTail`: the entries the last array had from `from` on (those before are the
    // new array's).
    void updateRowIndex(const QList<ChatListEntry> &oldTail, qsizetype from);
    // Takes the prepared index for the rows in [from, to), where the prepared
    // rows stand in their order: what it holds of other rows leaves it, the
    // rows it lacks join it.
    bool takePreparedRows(qsizetype from, qsizetype to);
    bool restoreFoldRow();
    void endFoldHoldIfExpired();
    [[nodiscard]] QHash<QString, ChatRowFrame> rowFrames() const;
    [[nodiscard]] QSet<QString> toolRowIDs() const;
    bool settleDividerTop();
    void restore(const ChatListAnchor &anchor);
    void applyPendingRestore();
    // After heights changed or a gesture ended: re-hold the fold row or the
    // place, or snap a pinned list back to the end.
    void settleAfterChange(const std::optional<ChatListAnchor> &held);
    void rememberPlace(const ChatScroll::Geometry &geometry);
    [[nodiscard]] bool hasRowEntry(const QString &id) const;
    [[nodiscard]] double nowMs() const;
    [[nodiscard]] ChatScroll::Geometry listGeometry() const;

    QString m_sessionID;
    Clock *m_clock = nullptr;
    ChatListPlatformList *m_list = nullptr;
    bool m_showsJumpToBottom = false;
    bool m_showsNewMessages = false;
    bool m_isPinned = true;
    QList<ChatListEntry> m_entries;
    bool m_hasEntries = false;
    ChatScroll m_scroll;
    ChatScroll::Geometry m_lastGeometry;
    qint64 m_chatCount = 0;
    bool m_hasListedRows = false;
    qint64 m_foldRevision = 0;
    std::optional<qint64> m_sentPromptCount;
    qint64 m_earlierRows = 0;
    bool m_isTopPending = false;
    bool m_waitsToScrollTop = false;
    std::optional<ChatListAnchor> m_anchor;
    std::optional<ChatRowAnchor> m_foldAnchor;
    std::optional<double> m_foldAnchorExpiry;
    bool m_awaitsEarlierPage = false;
    QHash<QString, QString> m_firstItemIDByRowID;
    QHash<QString, qsizetype> m_runIndexByID; // tool runs: their entry index
    QSet<QString> m_listedFirstItemIDs;
    struct PreparedRows
    {
        QList<ChatListEntry> entries; // in their order
        QHash<QString, QString> firstItemIDByRowID;
        QSet<QString> listedFirstItemIDs;
    };
    PreparedRows m_prepared;
    struct PreparedDiff
    {
        QList<ChatListEntry> from; // copies sharing their arrays with the lists diffed
        QList<ChatListEntry> to;
        ChatListDiff diff;
    };
    std::optional<PreparedDiff> m_preparedDiff;
    bool m_awaitsDividerTop = false;
    std::optional<ChatListAnchor> m_pendingRestore;
    bool m_isRestoring = false;
    bool m_holdsReadings = false;
    bool m_scrollsTopAfterApply = false;
};

} // namespace halvery
