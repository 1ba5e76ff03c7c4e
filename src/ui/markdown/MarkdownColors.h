#pragma once

// The colours that rendered Markdown uses, resolved from the app palette for
// one appearance. Renderings hold resolved colours, so a theme carries them;
// `appearance` names a dark set and becomes part of the theme's cache key.
// The member defaults only stand in where no palette is at hand.

#include <QtCore/QString>
#include <QtGui/QColor>

namespace halvery {

struct MarkdownColors
{
    QString appearance; // empty = the light look the defaults below describe
    QColor label { 0, 0, 0, 217 };
    QColor secondaryLabel { 0, 0, 0, 128 };
    QColor link { 0, 104, 218 };
    QColor boardBodyInk { 0, 0, 0, 224 };
    QColor green { 0x2E, 0x9A, 0x4E };
    QColor errorText { 0xD7, 0x00, 0x15 };
    QColor amber { 0xE8, 0xA3, 0x3D };
    QColor accentBlue { 0x3B, 0x6F, 0xE0 };
    QColor inlineCodeFill { 142, 142, 147, 38 };
    QColor boardCodeChip { 0, 0, 0, 15 };
    QColor codeFill { 0, 0, 0, 15 };
    QColor chipBorder { 0, 0, 0, 32 };
    QColor separator { 0, 0, 0, 26 };
    QColor findMatch { 0xFF, 0xD6, 0x0A, 89 };
    QColor findCurrentMatch { 0xFF, 0xD6, 0x0A };
    QColor findCurrentMatchText { 0, 0, 0 };
    QColor findMatchText { 0, 0, 0 };
    QColor selection { 0x3B, 0x6F, 0xE0, 70 };

    // The app palette's colours for the light and the dark appearance.
    static MarkdownColors light();
    static MarkdownColors dark();
    // Those of the current look (GUI thread).
    static MarkdownColors current();
};

} // namespace halvery
