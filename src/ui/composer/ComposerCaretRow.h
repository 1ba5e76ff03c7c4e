#pragma once

// Whether the editor's caret stands on the same visual row as the draft's
// start or end, from the caret's on-screen rectangles: a caret on the second
// row of a wrapped first line is not on the first row.

#include <QtCore/QString>

#include <optional>

namespace halvery {

class ComposerEditor;

namespace ComposerCaretRow {

// True on the same row as the start (toEnd false) or the end (true); false
// on another row or while an input method composes; none when the editor
// does not hold the keyboard or shows another text than `draft`.
[[nodiscard]] std::optional<bool> compare(const ComposerEditor *editor, const QString &draft, bool toEnd);

} // namespace ComposerCaretRow

} // namespace halvery
