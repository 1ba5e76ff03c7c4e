#pragma once

// The chat of one session inside the chat pane: turns the session state, the store and
// the preferences into the coordinator's input, hosts the painted list, and adds what
// floats over it: the empty-chat placeholder, the saved-copy bar, and the "New messages"
// and jump-to-bottom buttons. It loads earlier pages, answers row reveals, find and Vim
// scrolling, and tells the session state whether the person watches the end of the chat.

#include "net/Clock.h"
#include "ui/chat/list/ChatListEntryBuilder.h"
#include "ui/chat/list/ChatListScrollTarget.h"
#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace halvery {

class AppStore;
class ChatListCoordinator;
class ChatListView;
class FocusReturn;
class JumpArrowButton;
class SessionState;
class ShellState;

class ChatListPane final : public QWidget
{
    Q_OBJECT
public:
    // What the coordinator is given besides the entries; it is updated only when
    // this or the entries change.
    struct ListInput
    {
        qint64 chatCount = 0;
        qint64 foldRevision = 0;
        qint64 sentPromptCount = 0;
        qint64 earlierRows = 0;
        bool isTopPending = false;
        std::optional<QString> dividerRowID;
        bool operator==(const ListInput &) const = default;
    };

    ChatListPane(AppStore &store, ShellState &shell, QString sessionID, ChatColumnSpanSink onSpan,
        QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~ChatListPane() override;

    [[nodiscard]] const QString &sessionID() const { return m_id; }
    [[nodiscard]] ChatListCoordinator &coordinator() const { return *m_coordinator; }
    [[nodiscard]] ChatListView *list() const { return m_list; }
    [[nodiscard]] SessionState &state() const;

    // Builds the entries (the entry builder's list) and the rest of the input.
    [[nodiscard]] ListInput makeInput() const;
    // Rebuilds the input now and hands it on when it changed.
    void refresh();
    void watch();
    void revealRow(const QString &rowID);
    // The Vim keys' jump to the top: true when the caller still scrolls to the top itself.
    bool jumpToTop();
    void resolvePendingTop();
    static void loadEarlierPage(AppStore &store, const QString &id);
    // Installs the chat list's session state hooks (once).
    static void installHooks();
    // The find bar's scroll to a match, with the chat item it lies in when known.
    void scrollToFind(const QString &anchor, const std::optional<QString> &firstItemID);
    // The Vim keys' reading: offset, viewport height, content height.
    struct Reading
    {
        double offset = 0;
        double viewportHeight = 0;
        double contentHeight = 0;
    };
    [[nodiscard]] Reading reading() const;
    void perform(const ChatListScrollTarget &target);

    // The "New messages" button's press.
    void pressNewMessages();

    // Rows changed or built afresh from which a scheduled refresh takes more
    // than one turn (a page of a few hundred long replies and tool runs costs
    // as much to measure as thousands of short rows).
    static constexpr qsizetype kRowsPerStep = 250;
    // Rows whose entries such a refresh builds per turn (a cold heap makes the
    // first thousands cost a few microseconds each).
    static constexpr qsizetype kEntriesPerTurn = 500;
    // The time a turn of such a refresh spends measuring the rows it built
    // before the rest wait for the next turn (at least one group of rows).
    static constexpr qint64 kPrepareBudgetMs = 4;
    static constexpr qsizetype kRowsPreparedAtOnce = 16;
    // Reveal follow-up: how many checks run, this far apart.
    static constexpr int kRevealChecks = 40;
    static constexpr qint64 kRevealIntervalMs = 25;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void scheduleRefresh();
    // The scheduled refresh: like refresh(), but a change of thousands of rows
    // is grouped, built and handed on in turns of the event loop of their own.
    void refreshInSteps();
    void nextTurn(void (ChatListPane::*step)());
    // Brings m_rowsAhead to the first m_entriesAhead of `rows`: the rows kept
    // from the turns before stay, those changed since are taken again.
    void takeRowsAhead(const QList<ChatRowModel> &rows);
    // Prepares the heights and index of m_entriesToPrepare until the turn's
    // budget is spent; `rows`: the rows the whole change brings.
    void prepareEntriesAhead(qsizetype rows);
    // Takes a new input and its entries; answers whether they changed.
    bool takeInput(ListInput input);
    // Hands the input on to the coordinator when it has not seen it yet.
    void handOn();
    // Scrolls to the top the store waits for, once the list shows the rows
    // loaded for it; `refreshFirst` rebuilds the input before.
    void settlePendingTop(bool refreshFirst);
    void applyEnvironment();
    void updateOverlays();
    void placeOverlays();
    void reportSpan();
    void revealCheck(QString rowID, std::optional<double> expected, int remaining);

    AppStore &m_store;
    ShellState &m_shell;
    QString m_id;
    ChatColumnSpanSink m_onSpan;
    Clock &m_clock;
    ChatListCoordinator *m_coordinator = nullptr;
    ChatListView *m_list = nullptr;
    QWidget *m_savedCopy = nullptr;
    QLabel *m_savedCopyLabel = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyDetail = nullptr;
    QPushButton *m_newMessages = nullptr;
    JumpArrowButton *m_jumpToBottom = nullptr;
    // Both buttons go away once pressed: the focus goes back to where the person typed.
    FocusReturn *m_newMessagesFocus = nullptr;
    FocusReturn *m_jumpToBottomFocus = nullptr;
    std::optional<ListInput> m_input;
    // The entries of that input: a list of the pane's own, brought to each new build
    // in place (sharing the builder's, every build would copy it whole).
    QList<ChatListEntry> m_entries;
    // How many leading entries m_entries shares with the entry builder's list as it was
    // when last taken.
    qsizetype m_sharedWithBuilt = 0;
    // Shares the unchanged entries between builds (a cache, hence mutable).
    mutable ChatListEntryBuilder m_entryBuilder;
    // The generation of the session's rows the builder was last given (none after a slice).
    mutable std::optional<quint64> m_builtGeneration;
    bool m_refreshScheduled = false;
    TimerHandle m_revealCheck;
    bool m_rowsGrouped = false; // a large refresh grouped its rows; the next turns build
    qsizetype m_entriesAhead = 0; // leading rows whose entries that refresh built so far
    // Those rows, grown a slice a turn (a fresh copy of thousands of rows each
    // turn would cost more than their entries).
    QList<ChatRowModel> m_rowsAhead;
    // Entries built for those rows whose heights and index are still to be
    // prepared, and how many turns have prepared some.
    QList<ChatListEntry> m_entriesToPrepare;
    int m_preparingTurns = 0;
    bool m_handOnPending = false;
    bool m_topAfterRefresh = false; // the pending top waits for the refresh in flight
    bool m_isOnScreen = false;
    qint64 m_imageRevision = 0;
    bool m_imagesChangePending = false;
    std::optional<ChatColumnSpan> m_span;
};

} // namespace halvery
