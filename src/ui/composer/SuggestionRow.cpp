/*
 * Builds the row as one part for symbol and name and, when there is a description, a second part
 * of lower priority.
 */
#include "ui/composer/SuggestionRow.h"

#include "ui/theme/AppLook.h"

namespace halvery {

SuggestionRowLayout SuggestionRow::layout() const
{
    const QFont nameFont = appFont(TextStyle::callout, FontWeight::semibold);
    RowPart title;
    title.spacing = 4;
    title.priority = 2;
    title.pieces
        = { RowPiece::symbol(icon, nameFont), RowPiece::label(name, nameFont, RowInk::primary, Qt::ElideMiddle) };
    // Returning a single part also saves the gap between parts and descriptionMinWidth, so the
    // name can use the whole row.
    if (!description || description->isEmpty())
        return SuggestionRowLayout({ title });
    const QFont captionFont = appFont(TextStyle::caption);
    RowPiece text = descriptionIsMarkdown ? RowPiece::markdown(*description, captionFont)
                                          : RowPiece::label(*description, captionFont, RowInk::secondary);
    // A line count of zero or less still shows one line.
    text.maxLines = std::max(1, descriptionLines);
    RowPart details;
    details.priority = 1;
    details.minWidth = descriptionMinWidth;
    details.pieces = { text };
    return SuggestionRowLayout({ title, details });
}

} // namespace halvery
