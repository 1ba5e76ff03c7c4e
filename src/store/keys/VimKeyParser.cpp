/*
 * Turns one input at a time into at most one command, with m_pending as the only state between
 * calls. The two-key sequences are tried first, then the character is read as a single key.
 */
#include "store/keys/VimKeyParser.h"

namespace halvery {

bool VimCommand::isScroll() const
{
    switch (kind) {
    case Kind::scrollLine:
    case Kind::scrollHalfPage:
    case Kind::scrollPage:
    case Kind::scrollTop:
    case Kind::scrollBottom:
        return true;
    default:
        return false;
    }
}

std::optional<VimCommand> VimKeyParser::feed(const VimKeyInput &input)
{
    // Emptying the prefix up front means no return below can leave a stale one behind.
    const std::optional<QString> prefix = std::exchange(m_pending, std::nullopt);
    if (input.isEscape)
        return VimCommand::of(VimCommand::Kind::escape);
    const QString &c = input.character;
    if (prefix == QStringLiteral("g")) {
        if (c == u"g")
            return VimCommand::of(VimCommand::Kind::scrollTop);
        if (c == u"i")
            return VimCommand::of(VimCommand::Kind::focusComposer);
    }
    // A prefixed character that completes no sequence falls through to its own meaning: "g" then
    // "j" scrolls one line down.
    if (c == u"j")
        return VimCommand::scrollLine(1);
    if (c == u"k")
        return VimCommand::scrollLine(-1);
    if (c == u"d")
        return VimCommand::scrollHalfPage(1);
    if (c == u"u")
        return VimCommand::scrollHalfPage(-1);
    if (c == u"G")
        return VimCommand::of(VimCommand::Kind::scrollBottom);
    if (c == u"h")
        return VimCommand::focusPane(FindPane::chat);
    if (c == u"l")
        return VimCommand::focusPane(FindPane::board);
    if (c == u"/")
        return VimCommand::of(VimCommand::Kind::find);
    if (c == u"g")
        m_pending = QStringLiteral("g");
    return std::nullopt;
}

} // namespace halvery
