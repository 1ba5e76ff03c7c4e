/*
 * Keeps the process-wide slot table and yields a widget for a slot even when its factory returns
 * null.
 */
#include "ui/composer/ComposerSlots.h"

#include <QtWidgets/QWidget>

namespace halvery {

ComposerSlots &ComposerSlots::shared()
{
    static ComposerSlots slots;
    return slots;
}

QWidget *ComposerSlots::make(const Slot &slot, const ComposerSlotContext &context, const QString &objectName)
{
    QWidget *widget = slot ? slot(context) : nullptr;
    if (!widget) {
        widget = new QWidget(context.parent);
        // An empty slot takes no height.
        widget->setFixedHeight(0);
    }
    widget->setObjectName(objectName);
    return widget;
}

} // namespace halvery
