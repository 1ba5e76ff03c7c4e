#pragma once

// Characters that change how a text reads without showing themselves: the
// bidirectional embeddings, overrides and isolates (U+202A–U+202E,
// U+2066–U+2069) and the zero-width and direction marks (U+200B–U+200F). A
// command to approve or run is shown with each of them as a visible mark
// ("⟨U+202E⟩"), so what the user reads is what runs; copies keep the exact text.

#include <QtCore/QString>

namespace halvery::HiddenMarks {

[[nodiscard]] bool isHidden(char16_t c);
// The text with each hidden character shown as its mark; the text itself when
// it holds none.
[[nodiscard]] QString revealed(const QString &text);

} // namespace halvery::HiddenMarks
