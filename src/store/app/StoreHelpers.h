#pragma once

// Small text and mapping rules the store applies on its way: quoting a
// passage into a draft, the usage counter of a board extra, and a taken-back
// prompt returning into the draft.

#include "wire/messages/FeatureKey.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

class SessionState;

namespace QuoteFormat {
// "<quote>" + the trimmed passage + "</quote> - "; empty for a blank passage.
[[nodiscard]] QString quote(const QString &text);
// The draft with the passage's quote on a new line at its end (trailing
// newlines of the draft dropped); a blank draft becomes the quote alone.
[[nodiscard]] QString appending(const QString &text, const QString &draft);
} // namespace QuoteFormat

// "explain"/"explain-again" count as board.tldr, "cleanup"/"cleanup-again"
// as board.tidy; any other key (compared exactly) counts as nothing.
[[nodiscard]] std::optional<FeatureKey> featureForExtraPress(const QString &key);

// Puts a restored prompt ahead of what the user typed since, moves the caret
// to the end and drops a parked server draft.
void mergeRestoredText(const QString &text, SessionState &state);

} // namespace halvery
