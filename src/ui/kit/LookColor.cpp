/*
 * Each function wraps the restyling in a closure, runs it once, then connects it to the look
 * notifier with the widget as context, which ends the connection when the widget is destroyed.
 */
#include "ui/kit/LookColor.h"

#include "ui/theme/AppLook.h"

#include <QtWidgets/QWidget>

namespace halvery {

void followLookColor(QWidget *widget, QPalette::ColorRole role, std::function<QColor(bool isDark)> color)
{
    auto apply = [widget, role, color = std::move(color)] {
        QPalette palette = widget->palette();
        palette.setColor(role, color(AppLook::current().isDark()));
        widget->setPalette(palette);
    };
    // Must run before the connect below, which moves the closure away.
    apply();
    QObject::connect(&LookNotifier::instance(), &LookNotifier::changed, widget, std::move(apply));
}

void followLookFont(
    QWidget *widget, TextStyle style, std::optional<FontWeight> weight, std::optional<FontDesign> design)
{
    auto apply = [widget, style, weight, design] { widget->setFont(appFont(style, weight, design)); };
    apply();
    QObject::connect(&LookNotifier::instance(), &LookNotifier::changed, widget, std::move(apply));
}

} // namespace halvery
