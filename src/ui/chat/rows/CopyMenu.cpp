/*
 * Builds menu entries as plain values first and turns them into menu actions in a separate step.
 * blockEntries is the base: the image menu appends its list after a separator, and extraButtons
 * strips its leading entry. populate is the step that touches a QMenu, so the lists can be built
 * and described without any widget.
 */
#include "ui/chat/rows/CopyMenu.h"

#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QIcon>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

namespace halvery::CopyMenus {

namespace {

CopyMenuItem copyEntry(const QString &title, const QString &text)
{
    CopyMenuItem item;
    item.title = title;
    // The text is captured by value, since the action runs when the entry is picked, after the
    // caller's string may be gone.
    item.action = [text] { Clipboard::copyText(text); };
    return item;
}

} // namespace

QList<CopyMenuItem> blockEntries(const CopyMenuContent &content, const QString &selectedText)
{
    QList<CopyMenuItem> items;
    if (!selectedText.isEmpty())
        items << copyEntry(QStringLiteral("Copy"), selectedText);
    items << copyEntry(content.title, content.text);
    for (const CopyMenuExtra &extra : content.extras) {
        CopyMenuItem item;
        item.title = extra.title;
        item.systemImage = extra.systemImage;
        // An extra without an isEnabled function counts as enabled; calling an empty std::function
        // would throw.
        item.isEnabled = extra.isEnabled ? extra.isEnabled() : true;
        item.isDestructive = extra.isDestructive;
        item.action = extra.action;
        items << item;
    }
    return items;
}

QList<CopyMenuItem> imageEntries(bool isEnabled, const std::optional<QString> &path, std::function<void()> copy,
    const std::optional<CopyMenuContent> &enclosing, const QString &selectedText)
{
    QList<CopyMenuItem> items;
    CopyMenuItem image;
    image.title = QStringLiteral("Copy Image");
    image.systemImage = QStringLiteral("doc.on.doc");
    image.isEnabled = isEnabled;
    image.action = std::move(copy);
    items << image;
    if (path)
        items << copyEntry(QStringLiteral("Copy Path"), *path);
    if (enclosing) {
        items << CopyMenuItem::separator();
        items << blockEntries(*enclosing, selectedText);
    }
    return items;
}

QList<CopyMenuItem> extraButtons(const QList<CopyMenuExtra> &extras)
{
    // With no selection, exactly one entry stands before the extras: three extras give four
    // entries, and removing the first leaves the three.
    QList<CopyMenuItem> items = blockEntries(CopyMenuContent { {}, {}, extras });
    items.removeFirst(); // the whole-block entry
    return items;
}

void populate(QMenu &menu, const QList<CopyMenuItem> &items, bool isDark)
{
    const QColor red = AppPalette::color(PaletteColor::red, isDark);
    for (const CopyMenuItem &item : items) {
        if (item.kind == CopyMenuItem::Kind::separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.isDestructive) {
            // A menu entry cannot colour its own title: a label in the palette red takes its place.
            auto *widgetAction = new QWidgetAction(&menu);
            auto *label = new QLabel(item.title);
            label->setContentsMargins(24, 4, 16, 4);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
            widgetAction->setDefaultWidget(label);
            // The label does the drawing, but the title is set on the action too, so that code
            // reading the action's text finds it.
            widgetAction->setText(item.title);
            menu.addAction(widgetAction);
            action = widgetAction;
        } else {
            action = menu.addAction(item.title);
        }
        // A symbol name that Symbols does not have leaves the entry without an icon.
        if (!item.systemImage.isEmpty() && Symbols::has(item.systemImage)) {
            const QColor color = item.isDestructive ? red : AppPalette::system(SystemColor::label, isDark);
            action->setIcon(QIcon(Symbols::pixmap(item.systemImage, QSizeF(16, 16), color, menu.devicePixelRatioF())));
        }
        action->setEnabled(item.isEnabled);
        // The menu is the context object, so the connection ends with it. An entry without an
        // action is shown but not connected.
        if (item.action)
            QObject::connect(action, &QAction::triggered, &menu, item.action);
    }
}

QStringList describe(const QList<CopyMenuItem> &items)
{
    QStringList out;
    for (const CopyMenuItem &item : items) {
        if (item.kind == CopyMenuItem::Kind::separator)
            out << QStringLiteral("-");
        else
            out << (item.isEnabled ? item.title : item.title + QStringLiteral(" (off)"));
    }
    return out;
}

} // namespace halvery::CopyMenus
