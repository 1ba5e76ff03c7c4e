#pragma once

// The follow-the-end state of one chat list and the rule that decides, for
// every geometry report, whether the list stays pinned to the end and
// whether it must be scrolled to the bottom. Coordinates are table
// coordinates: y is 0 at the top of the first row and grows downward.

#include <QtCore/QtGlobal>

#include <optional>

namespace halvery {

struct ChatScroll
{
    struct Geometry
    {
        double visibleMinY = 0; // table y at the top of the visible area
        double visibleMaxY = 0; // visibleMinY + containerHeight
        double contentHeight = 0; // bottom of the last row; 0 without rows
        double containerHeight = 0; // visible height less the insets, at least 0
        double containerWidth = 0;
        bool operator==(const Geometry &) const = default;
    };

    enum class Scroll { none, toBottom, toBottomLater };

    // Within this distance of the end counts as at the end.
    static constexpr double kNearEnd = 24;
    // Corrections smaller than this are not worth a scroll.
    static constexpr double kSlack = 0.5;

    bool isPinned = true;
    bool isAwaitingBottom = false;
    std::optional<qint64> lastFoldRevision;
    std::optional<qint64> countWhenUnpinned;
    bool isUserScrolling = false;
    bool followsEndThroughFoldAll = false;
    bool holdsRowThroughFoldAll = false;

    bool operator==(const ChatScroll &) const = default;

    // Decides pinning for a geometry report and what the caller scrolls.
    [[nodiscard]] Scroll geometryChanged(
        const Geometry &from, const Geometry &to, qint64 chatCount, qint64 foldRevision);
};

} // namespace halvery
