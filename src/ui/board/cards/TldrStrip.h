#pragma once

// The board's tl;dr as a side card at the top of the board: a grid of
// labelled rows (what is done, now or last, next, the cost) that folds to its
// first row. Whether the result is open belongs to the server; whether the
// open grid shows in full is the session's `isTldrExpanded`.

#include "store/board/ExtraResultModel.h"
#include "ui/board/cards/SideCardElement.h"

namespace halvery {

namespace TldrAnswerGrid {
// The label column: at least as wide as "Done" in the caption style, semibold.
[[nodiscard]] double labelWidth(const BoardBlockPaint &paint);
// Lays out the grid; its height. Value cells answer find under "b:tldr:<position>".
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const ExtraResultModel &model, bool isExpanded,
    bool isSessionWorking);
}

class TldrStripElement final : public SideCardElement
{
public:
    TldrStripElement(ExtraResult result, const BoardCellEnvironment &environment, BoardElementChanged changed);

    // The looks of the strip.
    [[nodiscard]] static bool folds(const ExtraResultModel &model);
    [[nodiscard]] static bool isBodyExpanded(const ExtraResult &result, bool isTldrExpanded);
    [[nodiscard]] static bool showsBody(const ExtraResult &result);

    // A click on the header: opens the grid in full, folds it, or asks the server to open the result.
    static void headerTap(AppStore &store, const QString &id, const ExtraResult &result);

    static void install();

protected:
    double build(BoardBlockPaint &paint, double width) override;

private:
    ExtraResult m_result;
    bool m_isWorking = false;
};

} // namespace halvery
