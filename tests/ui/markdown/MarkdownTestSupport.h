/*
 * Builds the chat and board themes that markdown tests render with, and flattens a rendering into
 * a comma-joined list of segment kinds so a test can compare its structure in one check.
 */
#pragma once

#include "ui/markdown/ChatMarkdownCache.h"

#include <QtGui/QFont>

namespace halvery::test {

inline ChatMarkdownTheme chatTheme(double size = 13)
{
    ChatMarkdownTheme theme;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size));
    theme.baseFont = font;
    theme.colors = MarkdownColors::light();
    return theme;
}

inline ChatMarkdownTheme boardTheme(double size = 13)
{
    ChatMarkdownTheme theme = chatTheme(size);
    theme.look = ChatMarkdownLook::board;
    // Derived from the base font chatTheme has just set, so it must follow that call.
    theme.strongBaseFont = ChatMarkdownTheme::semibold(theme.baseFont, size);
    return theme;
}

inline QString kinds(const ChatMarkdownRendering &r)
{
    QStringList out;
    // A segment that is neither text, code nor table counts as a rule.
    for (const ChatMarkdownSegment &s : r.segments)
        out << (s.text()    ? QStringLiteral("text")
                : s.code()  ? QStringLiteral("code")
                : s.table() ? QStringLiteral("table")
                            : QStringLiteral("rule"));
    return out.join(u',');
}

} // namespace halvery::test
