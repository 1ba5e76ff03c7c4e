#pragma once

// A window's sidebar column ("sidebar"): the top actions (New Session and the
// search field), a hairline, the list area (the conversation search results
// while the conversation scope has a query, else the session list with its
// empty texts: "Connecting...", "No sessions", "No matching sessions"), the
// plan's usage limits, the demo banner in demo mode and the footer bar (the
// server's host while there is one server, and Settings). It mirrors the
// search field into the window's sidebar query (a new column starts it afresh;
// the column lives as long as its window).

#include "net/Clock.h"

#include <QtWidgets/QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace halvery {

class AppController;
class AppStore;
class Clock;
class SearchResultsList;
class SidebarActionButton;
class ServerHub;
class ShellState;
class SidebarListView;
class SidebarSearchField;
class UsageLimitsFooter;

class SidebarColumn final : public QWidget
{
    Q_OBJECT
public:
    // `controller` may be none (tests): no demo banner then.
    SidebarColumn(ServerHub &hub, ShellState &shell, AppController *controller, Clock *clock = nullptr,
        QWidget *parent = nullptr);
    ~SidebarColumn() override;

    [[nodiscard]] SidebarListView *list() const { return m_list; }
    [[nodiscard]] SearchResultsList *results() const { return m_results; }
    [[nodiscard]] SidebarSearchField *searchField() const { return m_search; }
    [[nodiscard]] SidebarActionButton *newSessionButton() const { return m_newSession; }
    [[nodiscard]] QLabel *emptyLabel() const { return m_empty; }
    // The "No sessions" title over its description.
    [[nodiscard]] QLabel *emptyTitle() const { return m_emptyTitle; }
    // The "No sessions" symbol and the "Connecting..." progress indicator.
    [[nodiscard]] QLabel *emptySymbol() const { return m_emptySymbol; }
    [[nodiscard]] QWidget *connectingIndicator() const { return m_connecting; }
    [[nodiscard]] bool showsConversationResults() const;
    // The open-new-session step shared by the top button and the empty state.
    void openNewSession();
    bool openOnlyListedSession();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void scheduleTick();
    [[nodiscard]] AppStore *selectedStore() const;

    static constexpr qint64 kTickMs = 30'000;

    ServerHub &m_hub;
    ShellState &m_shell;
    AppController *m_controller;
    Clock *m_clock;
    SidebarActionButton *m_newSession;
    SidebarSearchField *m_search;
    QStackedWidget *m_stack;
    SidebarListView *m_list;
    SearchResultsList *m_results;
    QLabel *m_empty;
    QLabel *m_emptyTitle;
    QLabel *m_emptySymbol;
    QWidget *m_connecting;
    QToolButton *m_emptyNewSession;
    QWidget *m_emptyBox;
    UsageLimitsFooter *m_usage;
    QWidget *m_banner = nullptr;
    QLabel *m_hostSymbol;
    QLabel *m_host;
    QToolButton *m_settings;
    TimerHandle m_tick;
};

} // namespace halvery
