#pragma once

// The removed and added line counts of a tool row header: "-3" in red, then "+12" in
// green, each shown only when above 0; read aloud as "3 lines removed, 12 lines added".

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>

class QFont;
class QPainter;

namespace halvery {

struct ChatItem;

struct DiffStatText
{
    static constexpr double kSpacing = 4;

    int added = 0;
    int removed = 0;

    // The totals over the items' edits: an "Edit" or "MultiEdit" adds its diff's counts
    // when every change can be diffed, a "Write" adds all its lines as added. None when no
    // item counted.
    [[nodiscard]] static std::optional<DiffStatText> counts(const QList<ChatItem> &items);

    [[nodiscard]] QString removedText() const; // "-3", empty at 0
    [[nodiscard]] QString addedText() const; // "+12", empty at 0
    [[nodiscard]] QString accessibleText() const;
    [[nodiscard]] bool isBlank() const { return added <= 0 && removed <= 0; }

    // Width of the counts in `font` (monospaced digits), 0 when blank.
    [[nodiscard]] double width(const QFont &font) const;
    // Paints the counts with their baseline at `baseline`; gives the width used.
    double paint(QPainter &painter, QPointF baseline, const QFont &font, bool isDark) const;

    bool operator==(const DiffStatText &) const = default;
};

} // namespace halvery
