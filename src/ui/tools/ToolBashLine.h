#pragma once

// The Bash parts of a tool row that shows a Bash call: the Bash header (the "$" prompt,
// the command with its folder, the count suffix and, while the call runs or after it was
// moved to the background, the running line) in place of the general title, and once the
// row is open the Bash details of each call of the row, 8 points apart.
//
// The parts are built from the row value alone, which holds everything that decides their
// size; the row view then hands them the store's actions. So the chat list's off-thread
// height preparation builds the very parts the row paints (foldLineHeight), and the
// prepared height of a run is the laid-out one.

#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/bash/BashToolDetails.h"
#include "ui/tools/bash/BashToolHeader.h"

#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class ToolBashLine
{
public:
    struct Call
    {
        QString itemID;
        BashToolDetails details;
        QPointF origin; // where the details are placed
        [[nodiscard]] QRectF frame() const { return { origin, QSizeF(details.width(), details.height()) }; }
    };

    // Whether a row shows the Bash parts: a Bash call whose summary names no board file.
    [[nodiscard]] static bool applies(const ToolRow &row);

    // Fills the header from the row (in the row's font, with the session's folder) and,
    // when the row shows its details, one details part per call.
    void set(const ToolRow &row, const QFont &font, const std::optional<QString> &sessionFolder);

    // The header line's height: the header laid out `width` wide, at least the card icon.
    double layOutHeader(double width, const BashViewStyle &style);
    // The details laid out `width` wide and placed from `origin` down; their height (0
    // without details).
    double layOutDetails(QPointF origin, double width, const BashViewStyle &style);

    [[nodiscard]] Call *call(const QString &itemID) const;

    // The card input of the row `width` wide once the parts are laid out: the header
    // height and the details' height (images none).
    [[nodiscard]] static ChatCardLayout::Input cardInput(
        const ToolRow &row, double width, double headerHeight, double contentHeight);

    // The height of a line of an opened run `width` wide, as the row view lays it out: a
    // Bash line, or a closed line of another tool without images; none for any other
    // (their details are measured by their cells). Callable from any thread.
    [[nodiscard]] static std::optional<double> foldLineHeight(
        const ToolRow &row, double width, const QFont &font, const BashViewStyle &style);

    BashToolHeader header;
    std::vector<std::unique_ptr<Call>> calls;
};

} // namespace halvery
