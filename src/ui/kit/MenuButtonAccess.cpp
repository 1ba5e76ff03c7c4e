/*
 * Supplies the interface that assistive technology gets for tool buttons in instant pop-up mode.
 * install() registers a factory with QAccessible; Qt asks it when it needs an interface for an
 * object, and it answers for such a button and declines the rest. The interface reads name, state
 * and actions from the live button on each request, so it holds no copy that could go stale.
 */
#include "ui/kit/MenuButtonAccess.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace halvery::MenuButtonAccess {

namespace {

class InstantMenuAccessible final : public QAccessibleWidget
{
public:
    explicit InstantMenuAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }
    [[nodiscard]] QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList { showMenuAction(), pressAction() } : QStringList {};
    }
    void doAction(const QString &name) override
    {
        // A disabled button offers no actions, so a request on it ends here, as does an unknown
        // name.
        if (!actionNames().contains(name))
            return;
        // The menu runs a loop of its own: the caller's action returns first.
        const QPointer<QToolButton> shown = button();
        // The button is the timer's context, so destroying it cancels the call. The enabled state
        // is tested again because it can change before the loop turns.
        QTimer::singleShot(0, shown, [shown] {
            if (!shown || !shown->isEnabled())
                return;
            // A button that opens a pop-up of its own on a click, else its menu.
            if (shown->menu())
                shown->showMenu();
            else
                shown->click();
        });
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *instantMenuFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QToolButton *>(object);
    if (button && button->popupMode() == QToolButton::InstantPopup)
        return new InstantMenuAccessible(button);
    // Null hands the object on to Qt's other ways of making an interface.
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(instantMenuFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace halvery::MenuButtonAccess
