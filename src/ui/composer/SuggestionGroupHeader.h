#pragma once

// The caption over a run of suggestions ("Files", "Agents", "Sessions"), with
// an optional fold: a disclosure chevron before the caption and the group's
// count after it. Folding is the host list's business; the header only shows
// the state. Painted by the list that hosts it.

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>

class QPainter;

namespace halvery {

struct SuggestionGroupHeader
{
    struct Fold
    {
        bool isOpen = false;
        qint64 count = 0;
        bool operator==(const Fold &) const = default;
    };

    QString title;
    std::optional<Fold> fold;

    static constexpr double kSpacing = 4;

    // The header's height in the current look's fonts (one line).
    [[nodiscard]] double height() const;
    // Paints the header with its top-left at `origin`, at most `width` wide.
    void paint(QPainter &painter, QPointF origin, double width, bool isDark) const;

    bool operator==(const SuggestionGroupHeader &) const = default;
};

} // namespace halvery
