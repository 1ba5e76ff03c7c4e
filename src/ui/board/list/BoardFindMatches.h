#pragma once

// The find matches of one board text, in the palette's find colours: every match on
// the match fill, the current one on the current-match fill in its own ink.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtGui/QTextLayout>

namespace halvery::BoardFindMatches {

// As formats of a text layout that shows `plain`.
[[nodiscard]] QList<QTextLayout::FormatRange> formats(
    const FindHighlight &highlight, const QString &plain, const QString &key, bool isDark);
// As highlights of a laid-out text in which `plain` starts at `offset`.
void appendHighlights(QList<TextLayoutStack::Highlight> &out, const FindHighlight &highlight, const QString &plain,
    const QString &key, int offset, bool isDark);

// The text as rich text for a label, its matches on the find fills and line breaks kept;
// none while nothing matches.
[[nodiscard]] std::optional<QString> richText(
    const FindHighlight &highlight, const QString &plain, const QString &key, bool isDark);

} // namespace halvery::BoardFindMatches
