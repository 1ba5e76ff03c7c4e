/*
 * Forwards to the side cards' own install functions, so the entry kind and factory of each stay
 * with that card.
 */
#include "ui/board/cards/BoardCardViews.h"

#include "ui/board/cards/BoardExtrasStripView.h"
#include "ui/board/cards/ExtraResultRow.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/board/cards/TldrStrip.h"

namespace halvery::BoardCardViews {

void install()
{
    TldrStripElement::install();
    ExtraResultElement::install();
    ThreadListElement::install();
    BoardExtrasStripView::install();
}

} // namespace halvery::BoardCardViews
