#pragma once

// A scrolling pane's part in the Vim keys: it watches its window's scroll
// requests and carries out those meant for its pane and session, at once
// and without animation. A line is 40 px, half a page half the viewport, a
// page the viewport less 40 px of overlap; offsets stay within the content.
// The pane supplies how to read its geometry and how to scroll, and may
// answer a jump to the top itself (the chat loads its earlier rows first).

#include "store/shell/ShellTypes.h"
#include "ui/chat/list/ChatListScrollTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

namespace halvery {

class ShellState;
struct VimScrollRequest;

struct VimScroller
{
    struct Reading
    {
        double offset = 0;
        double viewportHeight = 0;
        double contentHeight = 0;
    };
    std::function<Reading()> reading;
    std::function<void(const ChatListScrollTarget &)> scroll;
};

class VimScrollTarget : public QObject
{
    Q_OBJECT
public:
    static constexpr double kLineStep = 40;

    // `beforeTop`: asked before going to the top; false means the pane has moved itself.
    VimScrollTarget(ShellState &shell, FindPane pane, QString sessionID, VimScroller scroller,
        std::function<bool()> beforeTop, QObject *parent);

    void perform(const VimScrollRequest &request);
    // Where a line, half-page or page step from `reading` lands.
    [[nodiscard]] static double target(const VimScroller::Reading &reading, double step);

private:
    QPointer<ShellState> m_shell;
    FindPane m_pane;
    QString m_id;
    VimScroller m_scroller;
    std::function<bool()> m_beforeTop;
};

} // namespace halvery
