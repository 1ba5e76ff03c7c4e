#pragma once

// The small pages of the settings page view (keyboard, setup, about and the
// pages over app services), and what the app tells the settings about those
// services: whether the self-updater runs.

#include "store/settings/SettingsSection.h"

#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class ServerHub;
class ScreenshotControls;
class UpdaterControls;
class SettingsPageView;

namespace SettingsPageSections {

// The content of a fixed section other than notifications, sessions, chat
// and appearance; none for a section without a page of its own.
[[nodiscard]] QWidget *make(SettingsSection section, SettingsPageView &page, ServerHub &hub);

// Whether the self-updater runs (the updates page is listed only then).
[[nodiscard]] bool updaterRuns();
void setUpdaterRuns(std::function<bool()> runs);

// What the app gives the about pages: the privacy policy's address (none
// when the build has none) and opening the setup checklist for the store
// of the current window's server (false when there is no server).
struct AppServices
{
    std::function<std::optional<QUrl>()> privacyPolicyURL;
    std::function<bool()> openSetupChecklist;
    // The self-updater while it runs (none: no updates page).
    std::function<UpdaterControls *()> updater;
    // The screenshot hot key (none: the page stays empty).
    std::function<ScreenshotControls *()> screenshots;
};
[[nodiscard]] AppServices &appServices();

} // namespace SettingsPageSections

} // namespace halvery
