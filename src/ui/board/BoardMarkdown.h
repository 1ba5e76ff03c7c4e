#pragma once

// The light inline layer over board texts: spans with marks and links, plain
// text, the commands a text writes as inline code, and find texts.

#include "ui/board/BoardInlineSpan.h"
#include "ui/markdown/ChatMarkdownSegment.h"

#include <QtCore/QStringList>

namespace halvery::BoardMarkdown {

// The inline-only parse: block syntax stays text, white space stays as
// written. Never fails; the optional stands for a parse that gave nothing.
[[nodiscard]] std::optional<BoardInlineParse> parseInlineUncached(const QString &text);

// Spans from a parse of `markdown`: adjacent runs with equal marks and link
// merged, the parser's links of bare host names and e-mail addresses dropped,
// bare web addresses linked.
[[nodiscard]] QList<BoardInlineSpan> spans(const std::optional<BoardInlineParse> &parsed, const QString &markdown);

// The links a parser makes on its own from a bare host or e-mail address.
[[nodiscard]] bool isAutolinkedBareHost(const QString &text, const QUrl &url);

// The text without its Markdown marks.
[[nodiscard]] QString plainText(const QString &markdown);

// The code spans that read as shell commands, in order, duplicates kept.
[[nodiscard]] QStringList inlineCommands(const QString &markdown);

// The searchable texts of a board text, keyed by segment (and table cell).
// GUI thread only.
[[nodiscard]] QList<BoardFindText> findTexts(const QString &markdown);

// One suffix per segment: its index in decimal ("0", "1", ...).
inline QStringList segmentSuffixes(const ChatMarkdownRendering &rendering)
{
    QStringList out;
    out.reserve(rendering.segments.size());
    for (qsizetype i = 0; i < rendering.segments.size(); ++i)
        out << QString::number(i);
    return out;
}

} // namespace halvery::BoardMarkdown
