/*
 * Turns the scroll requests of the window's Vim state into calls on the pane's scroller. The
 * signal leads to perform(), which drops requests for another pane or session, reads the geometry
 * for relative steps and lets target() clamp the result.
 */
#include "ui/keys/VimScrollTarget.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/VimKeysState.h"

#include <algorithm>

namespace halvery {

VimScrollTarget::VimScrollTarget(ShellState &shell, FindPane pane, QString sessionID, VimScroller scroller,
    std::function<bool()> beforeTop, QObject *parent)
    : QObject(parent)
    , m_shell(&shell)
    , m_pane(pane)
    , m_id(std::move(sessionID))
    , m_scroller(std::move(scroller))
    , m_beforeTop(std::move(beforeTop))
{
    setObjectName(QStringLiteral("keys.scrollTarget"));
    VimKeysState &vim = shell.vim();
    connect(&vim, &VimKeysState::scrollRequestChanged, this, [this, &vim] {
        if (const std::optional<VimScrollRequest> &request = vim.scrollRequest())
            perform(*request);
    });
}

double VimScrollTarget::target(const VimScroller::Reading &reading, double step)
{
    // With content 1000 and viewport 600 the limit is 400, so offset 380 plus 40 lands on 400.
    // Content shorter than the viewport gives 0, and the negated test below also turns NaN into 0.
    const double limit = std::max(reading.contentHeight - reading.viewportHeight, 0.0);
    double to = reading.offset + step;
    if (!(to > 0))
        to = 0;
    return std::min(to, limit);
}

void VimScrollTarget::perform(const VimScrollRequest &request)
{
    using K = VimCommand::Kind;
    if (request.pane != m_pane || request.sessionID != m_id || !m_scroller.scroll)
        return;
    const VimCommand &command = request.command;
    switch (command.kind) {
    case K::scrollTop: {
        // The callback may delete this object, so the pointer is checked before m_scroller is
        // used.
        QPointer<VimScrollTarget> self(this);
        const bool goOn = m_beforeTop ? m_beforeTop() : true;
        if (self && goOn)
            m_scroller.scroll(ChatListScrollTarget::top());
        return;
    }
    case K::scrollBottom:
        m_scroller.scroll(ChatListScrollTarget::bottom());
        return;
    case K::scrollLine:
    case K::scrollHalfPage:
    case K::scrollPage: {
        if (!m_scroller.reading)
            return;
        // A page in a viewport of 600 moves 560 times the count, and a negative count moves up. A
        // viewport under 40 gives a page step of 0.
        const VimScroller::Reading r = m_scroller.reading();
        double step = 0;
        if (command.kind == K::scrollLine)
            step = kLineStep * command.count;
        else if (command.kind == K::scrollHalfPage)
            step = 0.5 * r.viewportHeight * command.count;
        else
            step = std::max(r.viewportHeight - kLineStep, 0.0) * command.count;
        m_scroller.scroll(ChatListScrollTarget::offset(target(r, step)));
        return;
    }
    default:
        return;
    }
}

} // namespace halvery
