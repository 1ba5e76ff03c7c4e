/*
 * Measures the real caret and a probe cursor, which leaves the caret unmoved, and compares their
 * heights on screen.
 */
#include "ui/composer/ComposerCaretRow.h"

#include "ui/composer/ComposerEditor.h"

#include <QtGui/QTextBlock>

namespace halvery::ComposerCaretRow {

std::optional<bool> compare(const ComposerEditor *editor, const QString &draft, bool toEnd)
{
    if (!editor || !editor->hasFocus() || editor->text() != draft)
        return std::nullopt;
    if (editor->hasPreedit() || !editor->textCursor().block().layout()->preeditAreaText().isEmpty())
        return false;
    const QRect caret = editor->cursorRect();
    QTextCursor probe(editor->document());
    probe.setPosition(toEnd ? int(draft.size()) : 0);
    const QRect other = editor->cursorRect(probe);
    // With a 20 px caret, centres 3 px apart share a row; centres 20 px apart, past the limit of
    // 10, do not.
    return std::abs(caret.center().y() - other.center().y()) < caret.height() / 2.0;
}

} // namespace halvery::ComposerCaretRow
