#include "ui/shell/WindowChrome.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace halvery::WindowChrome {

void apply(QWidget &window)
{
    const QSize minimum(kMinimumWidth, kMinimumHeight);
    if (window.minimumSize() != minimum)
        window.setMinimumSize(minimum);
}

void padTitleBarRow(QLayout &row, int verticalPadding)
{
    row.setContentsMargins(kRowHorizontalPadding, verticalPadding, kRowHorizontalPadding, verticalPadding);
}

} // namespace halvery::WindowChrome
