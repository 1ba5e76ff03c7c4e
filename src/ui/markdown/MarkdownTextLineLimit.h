#pragma once

// Cuts a rendering to a number of lines at a width for previews: keeps the
// text segments that fit, cuts the last at a character and ends it with "…".
// Results are cached per text object, half-point width and limit. GUI thread.

#include "ui/markdown/ChatMarkdownSegment.h"

namespace halvery::MarkdownTextLineLimit {

inline constexpr int kCacheLimit = 2000;

struct Fit
{
    int lines = 0;
    AttributedTextPtr text;
    bool isCut = false;
};

[[nodiscard]] ChatMarkdownRendering limited(const ChatMarkdownRendering &rendering, int lines, double width);
[[nodiscard]] Fit fit(const AttributedTextPtr &text, int maxLines, double width);
[[nodiscard]] AttributedTextPtr truncated(const AttributedTextPtr &text, int lines, double width);
[[nodiscard]] int lineCount(const AttributedTextPtr &text, double width);
[[nodiscard]] AttributedTextPtr candidate(const AttributedText &text, int prefix);

[[nodiscard]] int cacheCount();

} // namespace halvery::MarkdownTextLineLimit
