#pragma once

// Case- and diacritic-insensitive text, without a locale: what searches and
// slugs compare when "Ünïcode" is to match "unicode".

#include <QtCore/QString>

namespace halvery::TextFold {

// Canonically decomposed, non-spacing marks dropped, case folded.
[[nodiscard]] QString folded(const QString &text);
// Trimmed of whitespace and newlines, then folded: the form sidebar and
// quick-open queries and their candidate texts are compared in.
[[nodiscard]] QString normalized(const QString &text);
// Whether the folded `text` contains the folded `part` (an empty part is
// contained in everything).
[[nodiscard]] bool contains(const QString &text, const QString &part);

} // namespace halvery::TextFold
