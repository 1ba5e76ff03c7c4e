/*
 * Applies the shared minimum size, pads title-bar rows and estimates the width a native title bar
 * needs for the full title.
 */
#include "ui/shell/WindowChrome.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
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

int titleBarWidth(const QWidget &window)
{
    QString title = window.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    // Title "Notes" with application name "App" measures "Notes — App"; a title equal to the name,
    // or an empty name, adds nothing.
    if (!name.isEmpty() && title != name)
        title += QStringLiteral(" \u2014 ") + name;
    QFont font = window.font();
    // Bold glyphs usually run wider, so measuring the regular weight could come out too short.
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

} // namespace halvery::WindowChrome
