#pragma once

// One extra's result as a side card (the tidy result, and inside the extras
// strip): while running its title word, a stop button and the running line;
// otherwise its title with the age, a fold toggle, Ask again and Drop, and,
// while open, the answer and the cost. Every button is one board press.

#include "store/board/ExtraResultModel.h"
#include "ui/board/cards/SideCardElement.h"
#include "ui/board/cards/SideCardPaint.h"

namespace halvery {

// The painted form of an icon button that presses a board key.
[[nodiscard]] SideCard::HeaderButton extraIconButton(const BoardBlockPaint &paint, const QString &key,
    const QString &systemImage, const QString &help, const QString &accessibilityLabel, std::optional<QColor> tint,
    Qt::Alignment glyphAlignment);
// A 24 × 24 spinner in a header button's place while a result refreshes.
[[nodiscard]] SideCard::HeaderButton extraRefreshSpinner(const QString &accessibilityLabel);

namespace ExtraResultRow {
// Lays out the card; its height.
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const ExtraKind &kind, const ExtraResult &result);
}

// The tidy result's own list row.
class ExtraResultElement final : public SideCardElement
{
public:
    ExtraResultElement(ExtraKind kind, ExtraResult result, const BoardCellEnvironment &environment);

    static void install();

protected:
    double build(BoardBlockPaint &paint, double width) override;

private:
    ExtraKind m_kind;
    ExtraResult m_result;
};

} // namespace halvery
