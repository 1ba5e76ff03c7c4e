#pragma once

// Characters that change how a text reads without showing themselves:
// Unicode's bidirectional controls (embeddings, overrides, isolates, the
// direction marks and the Arabic letter mark), every default-ignorable code
// point (zero-width characters, joiners, the word joiner, the byte order
// mark, the soft hyphen, tag characters, fillers) and the line and paragraph
// separators. A text from outside that a user reads to approve, run or open
// is shown with each of them as a visible mark ("⟨U+202E⟩"), so what the user
// reads is what runs; copies keep the exact text.

#include <QtCore/QString>

namespace halvery::HiddenMarks {

[[nodiscard]] bool isHidden(char32_t c);
// The text with each hidden character shown as its mark; the text itself when
// it holds none.
[[nodiscard]] QString revealed(const QString &text);
// A text from a peer cut to `limit` characters (and "…"), a surrogate pair
// never split, then revealed.
[[nodiscard]] QString revealedCapped(const QString &text, qsizetype limit);

} // namespace halvery::HiddenMarks
