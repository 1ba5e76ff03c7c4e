/*
 * Makes the labels of the usage views and maps each ink to a palette colour. The colour is looked
 * up for the look that is current at the call and stored in the label's palette, so after a look
 * change setInk() has to run again or the label be made anew.
 */
#include "ui/usage/UsageText.h"

#include "ui/kit/PointerSelectable.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QLabel>

namespace halvery::UsageText {

namespace {

QColor inkColor(Ink ink)
{
    const bool dark = AppLook::current().isDark();
    switch (ink) {
    case Ink::primary:
        return AppPalette::system(SystemColor::label, dark);
    case Ink::secondary:
        return AppPalette::system(SystemColor::secondaryLabel, dark);
    case Ink::tertiary:
        return AppPalette::system(SystemColor::tertiaryLabel, dark);
    case Ink::red:
        return AppPalette::color(PaletteColor::red, dark);
    }
    return {};
}

} // namespace

void setInk(QLabel *label, Ink ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, inkColor(ink));
    palette.setColor(QPalette::Text, inkColor(ink));
    label->setPalette(palette);
}

QLabel *label(const QString &text, TextStyle style, Ink ink, QWidget *parent, std::optional<FontWeight> weight)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppLook::current().font(style, weight));
    // Plain text keeps QLabel from guessing at markup: a text such as "<b>" shows as written.
    label->setTextFormat(Qt::PlainText);
    selectableByPointer(label);
    setInk(label, ink);
    return label;
}

} // namespace halvery::UsageText
