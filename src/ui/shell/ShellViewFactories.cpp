/*
 * Holds the one table of view factories the shell mounts from, plus two helpers that turn a
 * factory's answer into a named, parented widget and give each sheet its object name.
 */
#include "ui/shell/ShellViewFactories.h"

#include <QtWidgets/QWidget>

namespace halvery {

ShellViewFactories &ShellViewFactories::shared()
{
    // Built on the first call and kept until exit, so a factory set through this reference is seen
    // by later callers.
    static ShellViewFactories factories;
    return factories;
}

namespace ShellSlots {

QWidget *make(QWidget *made, const QString &objectName, QWidget *parent)
{
    QWidget *widget = made ? made : new QWidget(parent);
    if (widget->parentWidget() != parent)
        widget->setParent(parent);
    // A name the factory already set wins over the slot's name.
    if (widget->objectName().isEmpty())
        widget->setObjectName(objectName);
    return widget;
}

QString sheetName(ShellSheet sheet)
{
    switch (sheet) {
    case ShellSheet::newSession:
        return QStringLiteral("sheet.newSession");
    case ShellSheet::settings:
        return QStringLiteral("sheet.settings");
    case ShellSheet::shortcuts:
        return QStringLiteral("sheet.shortcuts");
    case ShellSheet::quickOpen:
        return QStringLiteral("sheet.quickOpen");
    case ShellSheet::compact:
        return QStringLiteral("sheet.compact");
    // Leaves the switch for the shared return, so the function has an answer on every path.
    case ShellSheet::whatsNew:
        break;
    }
    return QStringLiteral("sheet.whatsNew");
}

} // namespace ShellSlots

} // namespace halvery
