#pragma once

// The one-line title of a passage's pending card: list markers and leading
// pictographs go from every line, inline Markdown marks give way to their
// text, backticks go, white space becomes single spaces, and the result is
// cut to 48 user-perceived characters.

#include <QtCore/QString>

namespace halvery {

[[nodiscard]] QString passageCardTitle(const QString &passage);

namespace PassageTitlePatterns {

// Whether the line-lead expression uses the Extended_Pictographic property
// (PCRE2 10.40 or later); otherwise it spells the pictograph blocks out.
[[nodiscard]] bool usesPictographProperty();

} // namespace PassageTitlePatterns

} // namespace halvery
