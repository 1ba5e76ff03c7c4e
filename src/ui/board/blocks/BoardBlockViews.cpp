#include "ui/board/blocks/BoardBlockViews.h"

#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/blocks/BoardTodosElement.h"

namespace halvery::BoardBlockViews {

void install()
{
    BoardBlockElement::install();
    BoardTodosElement::install();
}

} // namespace halvery::BoardBlockViews
