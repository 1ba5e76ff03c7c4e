#pragma once

// A routine in the sidebar: the fold chevron (shows or hides the sessions
// the routine started), the cleaned name, a short caption (its error, or its
// next run, "Disabled" or "Last run failed") and, while folded, the badge of
// one of its sessions that needs the user. Painted by the sidebar list from
// this value; the list owns the fold, the selection and the clicks.

#include "store/routines/RoutineCaption.h"
#include "store/sidebar/StatusLight.h"
#include "ui/sidebar/SidebarRowPainter.h"
#include "wire/server/RoutineInfo.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

class QPainter;

namespace halvery {

struct SessionInfo;

struct RoutineRow
{
    const RoutineInfo *routine = nullptr;
    double nowMs = 0;
    bool isOpen = false;
    const SessionInfo *attention = nullptr;
    std::optional<StatusLight> attentionLight {};
    bool isInCard = false;

    static constexpr double kChevronWidth = 16;
    static constexpr double kSpacing = 8;
    static constexpr double kPaddingY = 5;

    [[nodiscard]] static double leadingInset(bool inCard) { return inCard ? 10 : 18; }
    [[nodiscard]] static double trailingInset(bool inCard) { return inCard ? 2 : 10; }

    [[nodiscard]] QString title() const;
    // The routine's error as a plain caption, else its caption by state.
    [[nodiscard]] std::optional<RoutineCaption> caption() const;
    // "<title>" or "<title>, <caption>".
    [[nodiscard]] QString accessibilityLabel() const;
    // "Show sessions of <title>" / "Hide sessions of <title>".
    [[nodiscard]] QString foldLabel() const;
    [[nodiscard]] QString foldIdentifier() const;
    [[nodiscard]] QString rowIdentifier() const;
    [[nodiscard]] bool showsBadge() const { return attention && attentionLight && !isOpen; }

    [[nodiscard]] static double height(const SidebarRowPainter::Metrics &metrics);
    // The fold button's frame in a row at `rect`.
    [[nodiscard]] QRectF chevronRect(const QRectF &rect) const;
    void paint(QPainter &painter, const QRectF &rect, const SidebarRowPainter::RowState &state,
        const SidebarRowPainter::Metrics &metrics) const;
};

} // namespace halvery
