#pragma once

// One entry of a keyboard-driven suggestion list: a symbol, the name
// (semibold callout, cut in the middle when short of room) and, when there is
// one, a description in the secondary ink after it. The name has the higher
// layout priority, but the description never gets less than
// `descriptionMinWidth`. A Markdown description is rendered through the
// Markdown module and, like everything a list paints, takes no mouse input.
// The composer's popup shows agents with it; the agent picker lists agents
// with more description lines.

#include "ui/composer/SuggestionRowLayout.h"

#include <optional>

namespace halvery {

struct SuggestionRow
{
    QString icon;
    QString name;
    std::optional<QString> description;
    int descriptionLines = 1;
    double descriptionMinWidth = 0;
    bool descriptionIsMarkdown = false;

    // The row's layout in the current look's fonts; an absent or empty
    // description reserves nothing.
    [[nodiscard]] SuggestionRowLayout layout() const;
};

} // namespace halvery
