#include "ui/settings/SettingsPageSections.h"

#include "store/settings/SettingsCatalog.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/settings/SettingsForm.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>

namespace halvery {

namespace {

std::function<bool()> &updaterHook()
{
    static std::function<bool()> hook;
    return hook;
}

QString captionOf(SettingsSection section, const QString &key)
{
    for (const SettingsRowSpec &row : SettingsCatalog::rows(SettingsPage::section(section), SettingsCatalogInput {})) {
        if (row.key == key)
            return row.caption;
    }
    return {};
}

QWidget *keyboardSection()
{
    auto *section = new SettingsFormSection(QStringLiteral("Keyboard"), QStringLiteral("keyboard"));
    QCheckBox *vim = section->addToggle(QStringLiteral("vim-keys"), QStringLiteral("Vim keys"));
    section->setFooter({ captionOf(SettingsSection::keyboard, QStringLiteral("vim-keys")) });
    auto sync = [vim] {
        const QSignalBlocker block(vim);
        vim->setChecked(SettingsPreferences::boolValue(SettingsPreferences::kVimKeysKey));
    };
    QObject::connect(vim, &QCheckBox::toggled, section,
        [](bool on) { SettingsPreferences::setBool(SettingsPreferences::kVimKeysKey, on); });
    QObject::connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, section, sync);
    sync();
    return section;
}

} // namespace

QWidget *SettingsPageSections::make(SettingsSection section, SettingsPageView &, ServerHub &)
{
    switch (section) {
    case SettingsSection::keyboard:
        return keyboardSection();
    default:
        return nullptr;
    }
}

bool SettingsPageSections::updaterRuns()
{
    const std::function<bool()> &hook = updaterHook();
    return hook && hook();
}

void SettingsPageSections::setUpdaterRuns(std::function<bool()> runs)
{
    updaterHook() = std::move(runs);
}

} // namespace halvery
