/*
 * Builds the forms' labels and keeps each caption's tone as a number in a property on the label
 * itself, so that the colour can be worked out again whenever the light or dark look changes.
 */
#include "ui/servers/FormText.h"

#include "ui/kit/KeptTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/WrappedLabel.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QLabel>

namespace halvery {

namespace {

const char *kToneProperty = "halveryTone";

// The switch names each tone without a default case; a number outside the enum falls through to an
// invalid colour.
QColor colorOf(TextTone tone)
{
    const bool dark = AppLook::current().isDark();
    switch (tone) {
    case TextTone::primary:
        return AppPalette::system(SystemColor::label, dark);
    case TextTone::secondary:
        return AppPalette::system(SystemColor::secondaryLabel, dark);
    case TextTone::error:
        return AppPalette::color(PaletteColor::errorText, dark);
    case TextTone::red:
        return AppPalette::color(PaletteColor::red, dark);
    case TextTone::caution:
        return AppPalette::color(PaletteColor::caution, dark);
    case TextTone::green:
        return AppPalette::color(PaletteColor::green, dark);
    }
    return {};
}

// Reads the tone back from the property, so the property must be set first. A label without one
// reads as 0, which is TextTone::primary.
void applyTone(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colorOf(TextTone(label->property(kToneProperty).toInt())));
    label->setPalette(p);
}

} // namespace

QLabel *formCaption(const QString &text, TextTone tone, QWidget *parent, bool wraps)
{
    QLabel *label = wraps ? static_cast<QLabel *>(new WrappedLabel(text, parent)) : new KeptTextLabel(text, parent);
    label->setWordWrap(wraps);
    selectableByPointer(label);
    label->setFont(appFont(tone == TextTone::primary ? TextStyle::body : TextStyle::caption));
    label->setProperty(kToneProperty, int(tone));
    applyTone(label);
    // The label is the connection's context, so the link ends with it and the lambda cannot run on
    // a deleted label.
    QObject::connect(&LookNotifier::instance(), &LookNotifier::changed, label, [label] { applyTone(label); });
    return label;
}

void setTone(QLabel *label, TextTone tone)
{
    label->setProperty(kToneProperty, int(tone));
    applyTone(label);
}

QLabel *formHeader(const QString &text, QWidget *parent)
{
    auto *label = new KeptTextLabel(text, parent);
    label->setFont(appFont(TextStyle::headline));
    return label;
}

// Created without a parent; the layout it is added to gives it one.
QLabel *formRowLabel(const QString &text, QWidget *field)
{
    auto *label = new KeptTextLabel(text);
    label->setBuddy(field);
    return label;
}

} // namespace halvery
