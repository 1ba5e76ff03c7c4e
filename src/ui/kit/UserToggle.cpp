#include "ui/kit/UserToggle.h"

#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>

namespace halvery::UserToggle {

namespace {
constexpr const char *kShowingProperty = "halvery.showingState";
} // namespace

void connect(QAbstractButton *button, QObject *context, std::function<void(bool)> changed)
{
    QObject::connect(button, &QAbstractButton::toggled, context, [button, changed = std::move(changed)](bool on) {
        if (!button->property(kShowingProperty).toBool())
            changed(on);
    });
}

void show(QAbstractButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    // Shown from within a change the user made (the switch goes back to the
    // value the app holds) as well as from outside.
    const QVariant was = button->property(kShowingProperty);
    button->setProperty(kShowingProperty, true);
    button->setChecked(checked);
    button->setProperty(kShowingProperty, was);
}

} // namespace halvery::UserToggle
