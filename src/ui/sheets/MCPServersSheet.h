#pragma once

// The MCP servers of one session: a row per server with its status dot and
// word, its name, tool count and scope, its last error and "Reconnect"; the
// states for a failure, an unreachable server and loading. While a listed
// server is still connecting and nothing is outstanding, a fresh list is
// asked for 2 s after each reply (on the store's clock; a change of that
// condition cancels the wait, and a cancelled wait never asks).

#include "net/Clock.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace halvery {

class AppStore;
class SessionState;
class SheetForm;

// How a server's status looks: the dot's colour, the word, a ring or a disc.
struct MCPServerLight
{
    QColor color;
    QString text;
    bool isHollow = false;

    explicit MCPServerLight(McpServerState state);
};

class MCPServersSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kPollDelayMs = 2000;

    MCPServersSheet(AppStore &store, QString id, QWidget *parent = nullptr);
    ~MCPServersSheet() override;

    [[nodiscard]] static QString caption(const McpServerInfo &server) { return server.caption(); }
    [[nodiscard]] SheetForm *form() const { return m_form; }
    [[nodiscard]] bool isPolling() const { return m_poll.isActive(); }

private:
    void scheduleRefresh();
    void refresh();
    void followNeedsRefresh();
    QWidget *makeRow(const McpServerInfo &server, const MCPServersState &mcp);

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    SheetForm *m_form = nullptr;
    bool m_refreshPending = false;
    std::optional<bool> m_needsRefresh;
    TimerHandle m_poll;
};

} // namespace halvery
