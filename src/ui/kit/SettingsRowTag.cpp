#include "ui/kit/SettingsRowTag.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace halvery {

namespace {
constexpr const char *kRowProperty = "settingsRowKey";
constexpr const char *kSectionProperty = "settingsSection";

std::optional<QString> stringProperty(const QWidget *widget, const char *name)
{
    if (!widget)
        return std::nullopt;
    const QVariant value = widget->property(name);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}
} // namespace

void SettingsRowTag::tag(QWidget *row, const QString &key)
{
    if (row)
        row->setProperty(kRowProperty, key);
}

std::optional<QString> SettingsRowTag::key(const QWidget *row)
{
    return stringProperty(row, kRowProperty);
}

namespace {
// The first tagged widget under `parent` in the order findChildren lists
// them (each child, then its own children), stopping there. Only widgets
// that carry dynamic properties are asked for the tag.
QWidget *findTagged(const QObject *parent, const QString &key)
{
    for (QObject *child : parent->children()) {
        if (child->isWidgetType() && child->dynamicPropertyNames().contains(kRowProperty)
            && SettingsRowTag::key(static_cast<QWidget *>(child)) == key)
            return static_cast<QWidget *>(child);
        if (QWidget *found = findTagged(child, key))
            return found;
    }
    return nullptr;
}
} // namespace

QWidget *SettingsRowTag::find(QWidget *root, const QString &key)
{
    if (!root)
        return nullptr;
    if (SettingsRowTag::key(root) == key)
        return root;
    return findTagged(root, key);
}

void SettingsRowTag::tagSection(QWidget *header, const QString &sectionName)
{
    if (header)
        header->setProperty(kSectionProperty, sectionName);
}

std::optional<QString> SettingsRowTag::section(const QWidget *header)
{
    return stringProperty(header, kSectionProperty);
}

} // namespace halvery
