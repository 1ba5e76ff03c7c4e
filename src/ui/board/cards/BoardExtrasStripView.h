#pragma once

// The compact extras strip of a board list built with the strip option: one
// line per extra (the tidy result, the top threads) with a chevron, icon,
// title and one-line gist; pressing a line opens its card under it and closes
// the other. The open line belongs to the list (the cell environment's
// `openExtra`, written through `setOpen`). The board pane builds its list
// without that option (it shows the top threads and the tidy result in full),
// so the running app does not show the strip; it stays for lists built with it.

#include "store/board/BoardExtrasStrip.h"
#include "ui/board/cards/SideCardElement.h"

#include <functional>

namespace halvery {

class BoardExtrasStripView final : public SideCardElement
{
public:
    static constexpr double kRowMinimumHeight = 32;
    static constexpr double kSpacing = 6;

    using OpenSetter = std::function<void(std::optional<BoardExtraSlot>)>;

    BoardExtrasStripView(BoardListExtrasStrip strip, const BoardCellEnvironment &environment, BoardElementChanged changed,
        OpenSetter setOpen);

    // "Hide <title>" or "Show <title>".
    [[nodiscard]] static QString accessibilityLabel(const BoardExtraStripRow &row, bool isOpen);
    // The slot open after pressing a row's button.
    [[nodiscard]] static std::optional<BoardExtraSlot> pressed(std::optional<BoardExtraSlot> open, BoardExtraSlot slot);

    // The list's open slot for sessions whose list shows the strip.
    static std::optional<BoardExtraSlot> openSlot(const QString &sessionID);
    static void install();

protected:
    double build(BoardBlockPaint &paint, double width) override;

private:
    BoardListExtrasStrip m_strip;
    std::optional<BoardExtraSlot> m_open;
    OpenSetter m_setOpen;
};

} // namespace halvery
