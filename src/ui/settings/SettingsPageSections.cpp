/*
 * Builds the widget for a fixed settings section and holds the callbacks through which the app
 * reports on its services. The callbacks live in function-local statics shared by the whole
 * process, empty until the app fills them. make() and updaterRuns() call them afresh, so an answer
 * follows the service's state at that moment.
 */
#include "ui/settings/SettingsPageSections.h"

#include "ui/settings/SettingsAboutSections.h"
#include "ui/settings/ScreenshotHotkeySettings.h"
#include "ui/settings/UpdatesSettings.h"

namespace halvery {

namespace {

std::function<bool()> &updaterHook()
{
    static std::function<bool()> hook;
    return hook;
}

} // namespace

QWidget *SettingsPageSections::make(SettingsSection section, SettingsPageView &page, ServerHub &hub)
{
    switch (section) {
    case SettingsSection::keyboard:
        return SettingsAboutSections::keyboard();
    case SettingsSection::setup:
        return SettingsAboutSections::setup();
    case SettingsSection::privacy:
        return SettingsAboutSections::privacy(hub);
    case SettingsSection::acknowledgements:
        return SettingsAboutSections::acknowledgements(page);
    case SettingsSection::screenshots: {
        const std::function<ScreenshotControls *()> &screenshots = appServices().screenshots;
        // There are two ways to have no page: the callback was never set, and calling an empty one
        // would throw, or it returns null.
        ScreenshotControls *controls = screenshots ? screenshots() : nullptr;
        return controls ? new ScreenshotHotkeySettings(*controls) : nullptr;
    }
    case SettingsSection::updates: {
        const std::function<UpdaterControls *()> &updater = appServices().updater;
        UpdaterControls *controls = updater ? updater() : nullptr;
        return controls ? new UpdatesSettings(*controls) : nullptr;
    }
    default:
        return nullptr;
    }
}

bool SettingsPageSections::updaterRuns()
{
    // False until a callback is set, and again after an empty one is passed.
    const std::function<bool()> &hook = updaterHook();
    return hook && hook();
}

SettingsPageSections::AppServices &SettingsPageSections::appServices()
{
    static AppServices services;
    return services;
}

void SettingsPageSections::setUpdaterRuns(std::function<bool()> runs)
{
    updaterHook() = std::move(runs);
}

} // namespace halvery
