#pragma once

// Type-ahead in a list of titles: the first title that begins with the typed
// text, both lower-cased by Unicode's full lower-casing (no accent or width
// folding). An empty text matches the first title.

#include <QtCore/QStringList>

#include <optional>

namespace halvery::KeyboardListCursor {

[[nodiscard]] std::optional<qsizetype> firstMatch(const QString &typed, const QStringList &titles);

} // namespace halvery::KeyboardListCursor
