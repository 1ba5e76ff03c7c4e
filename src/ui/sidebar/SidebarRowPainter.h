#pragma once

// How the sidebar list measures and paints its rows: the row chrome (radius
// 7: the lifted look of a selected row, the hover fill, the 2-point focus
// ring inside the row), section and server headers, session rows, fold
// lines and paging rows, and the places of the controls a click can hit.
// Measurements come from one Metrics value per look generation.

#include "store/hub/ServerLight.h"
#include "store/sidebar/StatusLight.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace halvery {

struct SessionInfo;
struct SessionRowText;
struct SidebarListRow;

namespace SidebarRowPainter {

inline constexpr double kRadius = 7;
inline constexpr double kListInset = 8; // left, right and bottom of the list
inline constexpr double kRowSpacing = 2;
inline constexpr double kButtonSide = 20;

struct Metrics
{
    QFont body;
    QFont bodySemibold;
    QFont caption;
    QFont callout;
    double bodyLine = 16;
    double captionLine = 13;
    double calloutLine = 15;

    // The fonts of the current look.
    [[nodiscard]] static Metrics current();

    [[nodiscard]] double headerHeight() const { return 16 + bodyLine + 4; }
    [[nodiscard]] double foldLineHeight() const { return 5 + calloutLine + 5; }
    [[nodiscard]] double sessionHeight(qsizetype lines) const
    {
        const double title = std::max(bodyLine, 16.0);
        return 5 + title + (lines > 0 ? 2 + lines * captionLine + (lines - 1) * 2 : 0) + 5;
    }
};

// What a row looks like right now.
struct RowState
{
    bool isDark = false;
    QColor accent;
    bool isSelected = false; // lifted look
    bool isHovered = false;
    bool isFocused = false; // keyboard ring
    bool showsChrome = false; // folder header controls
    bool isReadOnly = false;
    bool isPinned = false;
    std::optional<int> numberBadge;
    bool isArchivedOpen = false;
    bool hasArchived = false;
    bool showsUnopenedDot = false;
    bool isOpen = false; // fold lines
    qint64 pulseMs = 0;
    bool animate = true;
};

// Places of a row's controls, in the row's coordinates.
enum class Control { none, row, chevron, hoverButton, archivedToggle, newSession, showMore, hide };

[[nodiscard]] double height(const SidebarListRow &row, qsizetype lineCount, const Metrics &metrics);

// The row background (lifted, hovered or nothing) and, over the content,
// the focus ring.
void paintBackground(QPainter &painter, const QRectF &rect, const RowState &state);
void paintFocusRing(QPainter &painter, const QRectF &rect, const RowState &state);

void paintSession(QPainter &painter, const QRectF &rect, const SidebarListRow &row, const SessionRowText &text,
    StatusLight light, const RowState &state, const Metrics &metrics);
// A session row's status icon alone (what a pulse frame changes).
void paintSessionIcon(QPainter &painter, const QRectF &rect, const SidebarListRow &row, StatusLight light,
    const RowState &state, const Metrics &metrics);
// Where a session row's status icon is painted (the row at `rect`): a pulse
// frame repaints just this.
[[nodiscard]] QRectF sessionIconRect(
    const QRectF &rect, const SidebarListRow &row, StatusLight light, const Metrics &metrics);
void paintSectionHeader(
    QPainter &painter, const QRectF &rect, const SidebarListRow &row, const RowState &state, const Metrics &metrics);
void paintFoldLine(QPainter &painter, const QRectF &rect, const QString &title, const RowState &state,
    const SessionInfo *attention, std::optional<StatusLight> attentionLight, bool inCard, const Metrics &metrics);
void paintPaging(QPainter &painter, const QRectF &rect, qint64 remaining, bool inCard, std::optional<Control> focused,
    const RowState &state, const Metrics &metrics);

// The control under `point` (row coordinates, the row at `rect`).
[[nodiscard]] Control hit(
    const SidebarListRow &row, const QRectF &rect, const QPointF &point, const RowState &state, const Metrics &metrics);
// The rectangle of a control (empty when the row has none).
[[nodiscard]] QRectF controlRect(
    const SidebarListRow &row, const QRectF &rect, Control control, const RowState &state, const Metrics &metrics);

// The texts of the server light.
[[nodiscard]] QString lightText(ServerLight light);

} // namespace SidebarRowPainter

} // namespace halvery
