#pragma once

// Small pieces shared by the texts of subagent runs, workflows, scripts and
// routines: the " · " join, the cost and short model texts, the two trimmers
// and the guarded whole-second conversion of a time difference.

#include "net/text/MarkedText.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery::RunTexts {

// " · " (blank, middle dot, blank).
inline constexpr QStringView kSeparator = u" \u00b7 ";

// The parts joined with " · "; empty parts are kept as they are given.
[[nodiscard]] QString joined(const QStringList &parts);
[[nodiscard]] MarkedText joined(const QList<MarkedText> &parts);

// The cost of an amount in US dollars: empty when absent or not above 0,
// "<$0.01" below 0.005, else "$%.2f".
[[nodiscard]] QString costText(const std::optional<double> &usd);

// A model name without its "claude-" prefix and a trailing "-" and eight
// digits ("claude-sonnet-4-5-20250929" -> "sonnet-4-5"); none for an absent or
// empty model.
[[nodiscard]] std::optional<QString> shortModelName(const std::optional<QString> &model);
// The same of a server's model name, marked.
[[nodiscard]] std::optional<MarkedText> shortModelName(const std::optional<MarkedText> &model);

// A server's Markdown or prose, marked; none stays none.
[[nodiscard]] std::optional<MarkedText> markedProse(const std::optional<QString> &text);

// Trimmed of spaces (any Unicode space separator) and tabs at both ends; line
// breaks stay.
[[nodiscard]] QString trimmedBlanks(const QString &text);
// Whether a character is a space separator or a tab.
[[nodiscard]] bool isBlank(QChar c);

// The trimmed text (white space and line breaks), or none when it is empty.
[[nodiscard]] std::optional<QString> trimmedOrNone(const QString &text);

// floor(seconds) as a whole number; 0 for a value that is not finite or does
// not fit a 64-bit integer (a server's absurd time), so no conversion is
// undefined.
[[nodiscard]] qint64 wholeSeconds(double seconds);

} // namespace halvery::RunTexts
