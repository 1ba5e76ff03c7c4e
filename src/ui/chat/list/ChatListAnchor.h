#pragma once

// Rows on screen and remembered reading places of a chat (or board) list.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace halvery {

// A row intersecting the visible area, in table coordinates.
struct ChatVisibleRow
{
    QString id; // the entry id
    double minY = 0;
    double maxY = 0;
    bool operator==(const ChatVisibleRow &) const = default;
};

struct ChatRowFrame
{
    double minY = 0;
    double maxY = 0;
    bool operator==(const ChatRowFrame &) const = default;
};

// Offsets of named spots inside a row (anchor id to y from the row's top).
using ChatInnerOffsets = QHash<QString, double>;

// A reading place: the row at the visible top and how far into it the top lies.
struct ChatListAnchor
{
    QString rowID;
    double gapFromVisibleTop = 0; // visibleMinY - row minY at capture
    std::optional<QString> innerAnchor;
    double innerOffset = 0; // the inner anchor's offset at capture; 0 without one

    bool operator==(const ChatListAnchor &) const = default;

    // The first row ending below the visible top, with the lowest inner
    // anchor at or above the top (else its highest one).
    [[nodiscard]] static std::optional<ChatListAnchor> capture(const QList<ChatVisibleRow> &rows, double visibleMinY,
        const std::function<ChatInnerOffsets(const QString &rowID)> &innerOffsets);
};

// A row held against the bottom edge of the visible area.
struct ChatRowAnchor
{
    QString rowID;
    double gapBelowRow = 0; // visibleMaxY - row maxY

    bool operator==(const ChatRowAnchor &) const = default;

    // The lowest-starting tool row that starts above the visible bottom
    // (without tool rows, the lowest-starting row).
    [[nodiscard]] static std::optional<ChatRowAnchor> bottomRow(
        const QHash<QString, ChatRowFrame> &frames, double visibleMaxY, const QSet<QString> &toolRowIDs);
};

} // namespace halvery
